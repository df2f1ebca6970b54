/*
 * Checks key derivation, signing and verification against published vectors and hand-built edge
 * cases. The Wycheproof run converts DER signatures to the 64-byte form and compares verdicts; the
 * other tests use fixed secrets, whose signatures are reproducible. Secret handling is observed
 * through public keys, since secrets that reduce to the same scalar must give the same key.
 */
#include "platform/secp256k1.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "platform/hex.h"
#include "tests/support/der_signature.h"
#include "tests/support/hex.h"
#include "tests/support/high_s.h"
#include "tests/support/vectors.h"

namespace platform::secp256k1 {
namespace {

using tests::support::LoadVectors;
using tests::support::Hex;

// Taken from test support, not from the implementation's own constant, so a wrong byte there can
// show up here.
const Bytes& kOrder = vyrop::testing::kSecp256k1Order;

TEST(Secp256k1, WycheproofBitcoinVerdicts) {
  const auto vectors = LoadVectors("wycheproof_ecdsa_secp256k1_sha256_bitcoin_test.json");
  ASSERT_FALSE(vectors.is_null());
  // R or S at or above n is reduced first; these two are valid signatures with n added to R.
  const std::set<int> valid_once_reduced = {347, 357};
  int checked = 0;
  for (const auto& group : vectors["testGroups"]) {
    const Bytes uncompressed = Hex(group["publicKey"]["uncompressed"].get<std::string>());
    for (const auto& test : group["tests"]) {
      const int id = test["tcId"];
      const auto compact = vyrop::testing::CompactFromDer(Hex(test["sig"].get<std::string>()));
      // Verify takes no DER, so a signature that does not convert is skipped and left out of the
      // count.
      if (!compact) continue;
      SCOPED_TRACE(id);
      const Sha256Digest digest = Sha256(Hex(test["msg"].get<std::string>()));
      // Any result other than "valid" must be refused, apart from the two ids above.
      const bool expected = test["result"] == "valid" || valid_once_reduced.contains(id);
      EXPECT_EQ(Verify(uncompressed, digest, *compact), expected);
      ++checked;
    }
  }
  // Pins the number of cases run, so a converter that starts to reject more input cannot quietly
  // shrink the test.
  EXPECT_EQ(checked, 231);
}

TEST(Secp256k1, DeterministicLowSSignatures) {
  // Private key 1, "Satoshi Nakamoto": a published RFC 6979 case.
  Bytes one(32, 0);
  one[31] = 1;
  // Exact bytes can be expected because the nonce depends only on the key and the digest. The S
  // half starts with 0x24, below the 0x7F of n/2, so it is in low form.
  const auto sig = Sign(one, Sha256(AsBytes("Satoshi Nakamoto")));
  ASSERT_TRUE(sig.has_value());
  EXPECT_EQ(hex::EncodeUpper(*sig),
            "934B1EA10A4B3C1757E2B0C017D0B6143CE3C9A7E6A4A49860D7A6AB210EE3D8"
            "2442CE9D2B916064108014783E923EC36B49743E2FFA1C4496F01A512AAFD9E5");
  const auto pub = PublicKeyFromSecret(one);
  ASSERT_TRUE(pub.has_value());
  // For key 1 the public key is the generator itself: 02 for an even y, then its x.
  EXPECT_EQ(hex::EncodeUpper(*pub), "0279BE667EF9DCBBAC55A06295CE870B07029BFCDB2DCE28D959F2815B16F81798");
  EXPECT_TRUE(Verify(*pub, Sha256(AsBytes("Satoshi Nakamoto")), *sig));
}

TEST(Secp256k1, SecretsAreReducedAndPadded) {
  // n + 1 and a single 0x01 byte both mean 1; 0 and n mean zero (no key); beyond 32 bytes is ignored.
  Bytes n_plus_one = kOrder;
  // The order ends in 0x41, so this gives 0x42 without a carry into the next byte.
  n_plus_one[31] += 1;
  const auto one = PublicKeyFromSecret(Bytes{0x01});
  ASSERT_TRUE(one.has_value());
  EXPECT_EQ(PublicKeyFromSecret(n_plus_one), one);
  Bytes longer(32, 0);
  longer[31] = 1;
  // The extra byte goes at the back to tell the two ends apart: reading the last 32 bytes would
  // give 0x01AB instead of 1.
  longer.push_back(0xAB);
  EXPECT_EQ(PublicKeyFromSecret(longer), one);
  EXPECT_FALSE(PublicKeyFromSecret(Bytes(32, 0)).has_value());
  EXPECT_FALSE(PublicKeyFromSecret(kOrder).has_value());
  // An empty secret is nothing but padding, hence zero.
  EXPECT_FALSE(PublicKeyFromSecret(Bytes{}).has_value());
  EXPECT_FALSE(Sign(kOrder, Sha256(AsBytes("m"))).has_value());
}

TEST(Secp256k1, VerificationRefusals) {
  const Bytes secret(32, 0x11);
  const Sha256Digest digest = Sha256(AsBytes("message"));
  const Signature sig = *Sign(secret, digest);
  const CompressedPublicKey pub = *PublicKeyFromSecret(secret);
  // The unmodified input has to pass first, or the refusals below would prove nothing.
  ASSERT_TRUE(Verify(pub, digest, sig));

  // If (R, S) satisfies the ECDSA equation, so does (R, n - S); only the limit on S can refuse
  // such a twin.
  const Bytes high_s = vyrop::testing::HighSTwin(sig, kOrder);
  Bytes with_recovery_byte{0x00};
  Append(with_recovery_byte, sig);
  Bytes zero_r(sig.begin(), sig.end());
  std::fill(zero_r.begin(), zero_r.begin() + 32, 0);
  // S stays that of the good signature, so R alone is at fault.
  Bytes r_is_n(kOrder);
  Append(r_is_n, ByteView(sig).subspan(32));

  struct Case {
    const char* why;
    Bytes key;
    Bytes signature;
  };
  const Case cases[] = {
      {"high-S twin", Bytes(pub.begin(), pub.end()), high_s},
      {"65 bytes with a recovery byte", Bytes(pub.begin(), pub.end()), with_recovery_byte},
      {"63 bytes", Bytes(pub.begin(), pub.end()), Bytes(sig.begin(), sig.end() - 1)},
      {"R zero", Bytes(pub.begin(), pub.end()), zero_r},
      {"R equal to n, zero once reduced", Bytes(pub.begin(), pub.end()), r_is_n},
      {"key with an unknown prefix", [&] {
         Bytes k(pub.begin(), pub.end());
         // The length stays 33, so the prefix check refuses this key before the library parses it.
         k[0] = 0x05;
         return k;
       }(), Bytes(sig.begin(), sig.end())},
      {"key not on the curve", [&] {
         Bytes k(pub.begin(), pub.end());
         // Prefix and length stay acceptable, so the refusal has to come from the library calls.
         k[1] ^= 1;
         return k;
       }(), Bytes(sig.begin(), sig.end())},
      {"empty key", {}, Bytes(sig.begin(), sig.end())},
  };
  // The label names the failing case, since all of them share this one line.
  for (const auto& c : cases) EXPECT_FALSE(Verify(c.key, digest, c.signature)) << c.why;
}

TEST(Secp256k1, UncompressedKeysVerifyButHybridFormsDoNot) {
  // Private key 1: the generator, whose y is even; the hybrid form 0x06 || x || y is refused.
  const Bytes x = Hex("79BE667EF9DCBBAC55A06295CE870B07029BFCDB2DCE28D959F2815B16F81798");
  const Bytes y = Hex("483ADA7726A3C4655DA4FBFC0E1108A8FD17B448A68554199C47D08FFB10D4B8");
  Bytes one(32, 0);
  one[31] = 1;
  const Sha256Digest digest = Sha256(AsBytes("m"));
  const Signature sig = *Sign(one, digest);
  Bytes uncompressed{0x04};
  Append(uncompressed, x);
  Append(uncompressed, y);
  EXPECT_TRUE(Verify(uncompressed, digest, sig));
  // Only byte 0 changes, so length and coordinates are the ones just accepted.
  Bytes hybrid = uncompressed;
  hybrid[0] = 0x06;
  EXPECT_FALSE(Verify(hybrid, digest, sig));
  // 0x07 states an odd y, which does not fit this point. The 0x06 form above does fit, so that
  // case depends on the prefix check alone.
  hybrid[0] = 0x07;
  EXPECT_FALSE(Verify(hybrid, digest, sig));
}

}  // namespace
}  // namespace platform::secp256k1
