/*
 * Tests P-256 keys, point compression, signing and verification, using Wycheproof vectors and
 * hand-made edge cases. The vector test turns DER signatures into the (r, s) pair that Verify
 * takes and round-trips its public keys through Compress and Decompress. The remaining tests pin
 * the curve constants and walk the boundaries: scalars around n, r at 0 and n, and malformed
 * compressed points.
 */
#include "platform/ecdsa.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "platform/hex.h"
#include "platform/sha256.h"
#include "tests/support/der_signature.h"
#include "tests/support/hex.h"
#include "tests/support/vectors.h"

namespace platform::ecdsa {
namespace {

using tests::support::LoadVectors;
using tests::support::Hex;

TEST(EcdsaP256, WycheproofVerdicts) {
  const auto vectors = LoadVectors("wycheproof_ecdsa_secp256r1_sha256_test.json");
  // A null result means the vectors did not load, and going on would index into nothing.
  ASSERT_FALSE(vectors.is_null());
  const Curve& curve = Curve::P256();
  int checked = 0;
  for (const auto& group : vectors["testGroups"]) {
    const auto& pub = group["publicKey"];
    const PublicKey key{&curve, Hex(pub["wx"].get<std::string>()), Hex(pub["wy"].get<std::string>())};
    // wx and wy are minimal two's complement: strip a sign byte, pad to 32.
    PublicKey padded = key;
    // For example, a 33-byte wx with a leading 00 loses that byte, while a 31-byte one gains a
    // zero in front.
    for (Bytes* c : {&padded.x, &padded.y}) {
      while (c->size() > 32 && c->front() == 0) c->erase(c->begin());
      while (c->size() < 32) c->insert(c->begin(), 0);
    }
    // The compressed form decodes back to the same point.
    const auto back = Decompress(curve, Compress(padded));
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(back->Equal(padded));
    for (const auto& test : group["tests"]) {
      // Verify takes bare numbers, so entries whose signature gives no pair under the strict DER
      // reader have nothing to test here and are skipped.
      const auto rs = vyrop::testing::StrictDerValues(Hex(test["sig"].get<std::string>()), 32);
      if (!rs) continue;
      SCOPED_TRACE(test["tcId"].get<int>());
      const Sha256Digest digest = Sha256(Hex(test["msg"].get<std::string>()));
      EXPECT_EQ(Verify(padded, digest, rs->first, rs->second), test["result"] == "valid");
      ++checked;
    }
  }
  // The fixed count makes the test fail if entries start being skipped or the vector file changes.
  EXPECT_EQ(checked, 249);
}

TEST(EcdsaP256, CurveParameters) {
  const Curve& curve = Curve::P256();
  EXPECT_EQ(curve.BitSize(), 256);
  EXPECT_EQ(hex::EncodeUpper(curve.Order()), "FFFFFFFF00000000FFFFFFFFFFFFFFFFBCE6FAADA7179E84F3B9CAC2FC632551");
  EXPECT_EQ(hex::EncodeUpper(curve.Prime()), "FFFFFFFF00000001000000000000000000000000FFFFFFFFFFFFFFFFFFFFFFFF");
}

TEST(EcdsaP256, KeysSignaturesAndRefusals) {
  const Curve& curve = Curve::P256();
  Bytes one(32, 0);
  one[31] = 1;
  const auto key = PrivateKeyFromScalar(curve, one);
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(hex::EncodeUpper(Compress(key->public_key)),
            "036B17D1F2E12C4247F8BCE6E563A440F277037D812DEB33A0F4A13945D898C296");
  // n + 1 is the same point as 1 but a different secret; zero and n have no point.
  Bytes n_plus_one = curve.Order();
  // The order ends in 0x51, so adding one gives 0x52 with no carry into the next byte.
  n_plus_one[31] += 1;
  const auto same_point = PrivateKeyFromScalar(curve, n_plus_one);
  ASSERT_TRUE(same_point.has_value());
  EXPECT_TRUE(same_point->public_key.Equal(key->public_key));
  EXPECT_FALSE(same_point->Equal(*key));
  EXPECT_TRUE(key->Equal(*PrivateKeyFromScalar(curve, one)));
  EXPECT_FALSE(PrivateKeyFromScalar(curve, Bytes(32, 0)).has_value());
  EXPECT_FALSE(PrivateKeyFromScalar(curve, curve.Order()).has_value());

  const Sha256Digest digest = Sha256(AsBytes("message"));
  const auto a = Sign(*key, digest);
  // This key stores n + 1, so the call exercises the reduction in Sign; the result must verify
  // under the public key of the scalar 1.
  const auto b = Sign(*same_point, digest);
  ASSERT_TRUE(a.has_value() && b.has_value());
  EXPECT_EQ(a->r.size(), 32u);
  EXPECT_NE(a->r, b->r);  // a fresh nonce each time
  EXPECT_TRUE(Verify(key->public_key, digest, a->r, a->s));
  EXPECT_TRUE(Verify(key->public_key, digest, b->r, b->s));
  EXPECT_FALSE(Verify(key->public_key, Sha256(AsBytes("other")), a->r, a->s));
  // r must lie in 1 .. n-1, so both ends just outside that range, 0 and n, are refused.
  EXPECT_FALSE(Verify(key->public_key, digest, Bytes(32, 0), a->s));
  EXPECT_FALSE(Verify(key->public_key, digest, curve.Order(), a->s));
  // A zero in front leaves the value of r unchanged but makes it 33 bytes, which the length limit
  // refuses.
  Bytes longer(1, 0);
  Append(longer, a->r);
  EXPECT_FALSE(Verify(key->public_key, digest, longer, a->s));

  const Bytes compressed = Compress(key->public_key);
  struct Case {
    Bytes bytes;
    const char* why;
  };
  // The length stays right at 33 bytes, so only the tag is wrong.
  Bytes tag4 = compressed;
  tag4[0] = 0x04;
  // Tag and length are valid here, so the input gets as far as the comparison of x with the prime.
  Bytes beyond_prime{0x02};
  Append(beyond_prime, curve.Prime());
  Bytes off_curve{0x02};
  Append(off_curve, Bytes(32, 0));
  // Index 32 is the last of the 33 bytes, as the tag sits at index 0.
  off_curve[32] = 1;  // x = 1: x^3 - 3x + b is no square modulo p
  const Case cases[] = {
      {tag4, "tag 4"},
      {Bytes(compressed.begin(), compressed.end() - 1), "32 bytes"},
      {beyond_prime, "x = p"},
      {off_curve, "no point with x = 1"},
      {Bytes{}, "empty"},
  };
  for (const auto& c : cases) EXPECT_FALSE(Decompress(curve, c.bytes).has_value()) << c.why;
}

}  // namespace
}  // namespace platform::ecdsa
