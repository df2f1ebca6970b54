/*
 * Tests Ed25519 key derivation, signing and verification against published vectors, length limits
 * and OpenSSL's own verifier. Most of the weight is on Verify, whose strict rules decide cases
 * where implementations differ: the vector tests compare it with recorded verdicts, and the last
 * test compares it with OpenSslVerify on altered signatures and keys. Fixed totals guard against
 * vectors that go missing.
 */
#include "platform/ed25519.h"

#include <gtest/gtest.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include <nlohmann/json.hpp>
#include <string>

#include "platform/hex.h"
#include "tests/support/hex.h"
#include "tests/support/vectors.h"

namespace platform::ed25519 {
namespace {

using tests::support::Hex;
using tests::support::LoadVectors;

TEST(Ed25519, KeyAndSignatureOfTheFirstRfc8032Vector) {
  const Bytes seed = Hex("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60");
  const Bytes pub = Hex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
  auto priv = PrivateKeyFromSeed(seed);
  ASSERT_TRUE(priv.has_value());
  // The 64-byte private key is the seed followed by the public key, so the expected value is the
  // two joined.
  Bytes expected = seed;
  Append(expected, pub);
  EXPECT_EQ(*priv, expected);
  auto sig = Sign(*priv, {});
  ASSERT_TRUE(sig.has_value());
  EXPECT_EQ(*sig, Hex("e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e3970"
                      "1cf9b46bd25bf5f0595bbe24655141438e7a100b"));
  EXPECT_TRUE(Verify(pub, {}, *sig));
  EXPECT_EQ(*Sign(*priv, {}), *sig);  // deterministic
}

TEST(Ed25519, RejectsBadLengths) {
  EXPECT_FALSE(PrivateKeyFromSeed(Bytes(31)).has_value());
  EXPECT_FALSE(PrivateKeyFromSeed(Bytes(33)).has_value());
  // A bare 32-byte seed is not accepted as a private key, since Sign needs the public half as
  // well.
  EXPECT_FALSE(Sign(Bytes(32), ToBytes("m")).has_value());
  const Bytes priv = *PrivateKeyFromSeed(Bytes(32, 1));
  const Bytes sig = *Sign(priv, ToBytes("m"));
  // The public key is the second half of the private key. This is a view, so priv must outlive it.
  const ByteView pub = ByteView(priv).subspan(32);
  EXPECT_TRUE(Verify(pub, ToBytes("m"), sig));
  EXPECT_FALSE(Verify(pub.first(31), ToBytes("m"), sig));
  EXPECT_FALSE(Verify(pub, ToBytes("m"), ByteView(sig).first(63)));
  // The first 64 bytes are still a valid signature; the extra byte alone must cause the refusal.
  Bytes longer = sig;
  longer.push_back(0);
  EXPECT_FALSE(Verify(pub, ToBytes("m"), longer));
}

TEST(Ed25519, WycheproofVerdicts) {
  const auto vectors = LoadVectors("wycheproof_ed25519_test.json");
  int checked = 0;
  for (const auto& group : vectors["testGroups"]) {
    const Bytes pub = Hex(group["publicKey"]["pk"].get<std::string>());
    for (const auto& test : group["tests"]) {
      SCOPED_TRACE(test["tcId"].get<int>());
      const bool valid = test["result"] == "valid";
      EXPECT_EQ(Verify(pub, Hex(test["msg"].get<std::string>()), Hex(test["sig"].get<std::string>())), valid);
      ++checked;
    }
  }
  // Guards against a file that loads with fewer tests, which would otherwise pass unnoticed.
  EXPECT_EQ(checked, 151);
}

// Edge cases of the points A and R: the strict check accepts exactly the listed 208 of 914.
TEST(Ed25519, StrictVerdictsOnPointEdgeCases) {
  const auto vectors = LoadVectors("cctv_ed25519vectors.json");
  const auto verdicts = LoadVectors("cctv_ed25519vectors_strict_verdicts.json");
  int accepted = 0;
  for (const auto& v : vectors) {
    const int number = v["number"].get<int>();
    SCOPED_TRACE(number);
    // The verdict file is keyed by the vector number as text. at() throws for a missing key, so a
    // gap cannot pass as a false verdict.
    const bool expected = verdicts.at(std::to_string(number)).get<bool>();
    const std::string msg = v["msg"].get<std::string>();
    const bool got = Verify(Hex(v["key"].get<std::string>()), AsBytes(msg), Hex(v["sig"].get<std::string>()));
    EXPECT_EQ(got, expected);
    // A true verdict adds 1 and a false one 0.
    accepted += got;
  }
  EXPECT_EQ(vectors.size(), 914u);
  EXPECT_EQ(accepted, 208);
}

// OpenSSL's verification, which ours replaced; its verdicts are the ones the strict rules give.
bool OpenSslVerify(ByteView public_key, ByteView message, ByteView signature) {
  EVP_PKEY* key = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, public_key.data(), public_key.size());
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  // The digest argument is null because Ed25519 does its own hashing. A null key or context
  // short-circuits to false, and both free calls below accept null.
  const bool valid = key && ctx && EVP_DigestVerifyInit_ex(ctx, nullptr, nullptr, nullptr, nullptr, key, nullptr) == 1 &&
                     EVP_DigestVerify(ctx, signature.data(), signature.size(), message.data(), message.size()) == 1;
  EVP_MD_CTX_free(ctx);
  EVP_PKEY_free(key);
  // Refused signatures can leave entries in OpenSSL's error queue, which would otherwise pile up
  // over hundreds of calls.
  ERR_clear_error();
  return valid;
}

// Every single-bit change of the key or the signature, and S pushed to L and beyond: the same verdict as
// OpenSSL's.
TEST(Ed25519, AgreesWithOpenSslOnEveryOneBitChange) {
  const Bytes priv = *PrivateKeyFromSeed(Bytes(32, 7));
  const Bytes pub(priv.begin() + 32, priv.end());
  const Bytes message = ToBytes("one bit at a time");
  const Bytes sig = *Sign(priv, message);
  int accepted = 0;
  // The key has 32 bytes and the signature 64, so the loop tries 8 * 96 = 768 single-bit changes.
  // Bits 0 to 255 fall in the key, the rest in the signature.
  for (size_t bit = 0; bit < 8 * (pub.size() + sig.size()); ++bit) {
    SCOPED_TRACE(bit);
    Bytes key = pub, changed = sig;
    Bytes& target = bit < 8 * pub.size() ? key : changed;
    const size_t at = bit < 8 * pub.size() ? bit : bit - 8 * pub.size();
    // Bit 300, for example, is bit 44 of the signature: byte 44 / 8 = 5, mask 1 << 4. Fresh copies
    // on each pass keep the changes from adding up.
    target[at / 8] ^= static_cast<uint8_t>(1 << (at % 8));
    const bool ours = Verify(key, message, changed);
    EXPECT_EQ(ours, OpenSslVerify(key, message, changed));
    accepted += ours;
  }
  // Agreement alone would also hold if both verifiers accepted a changed input, so the count shows
  // that none was accepted.
  EXPECT_EQ(accepted, 0);
  // S + L encodes the same residue but is not below L.
  const Bytes order = Hex("edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010");
  Bytes plus_l = sig;
  unsigned carry = 0;
  // S is the second half of the signature and little-endian, so the addition runs upward from byte
  // 32. S and L are both below 2^253, so the sum fits in 32 bytes and no carry is left at the end.
  for (size_t i = 0; i < 32; ++i) {
    const unsigned sum = plus_l[32 + i] + order[i] + carry;
    plus_l[32 + i] = static_cast<uint8_t>(sum);
    carry = sum >> 8;
  }
  // The unchanged signature must pass, so that the two refusals below can be put down to S + L
  // alone.
  EXPECT_TRUE(Verify(pub, message, sig));
  EXPECT_FALSE(Verify(pub, message, plus_l));
  EXPECT_FALSE(OpenSslVerify(pub, message, plus_l));
}

}  // namespace
}  // namespace platform::ed25519
