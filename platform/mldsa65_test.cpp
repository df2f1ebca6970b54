/*
 * Checks ML-DSA-65 key generation, signing, verification and key decoding against JSON vector
 * files and hand-made edge cases. The vector tests share a fixture that selects the signing and
 * Keccak code paths before a test and puts the earlier choice back after it. They walk groups of
 * cases, build or decode the group's key, and in the signing tests pass each case to one checker
 * that compares exact signature bytes. The other tests start from generated keys and cover the
 * random source, length limits, altered private keys and the bound on signing rounds.
 */
#include "platform/mldsa65.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "platform/hex.h"
#include "platform/keccak.h"
#include "tests/support/vectors.h"

namespace platform::mldsa65 {
namespace {

using tests::support::LoadVectors;

// An absent field gives empty bytes without a failure, so optional fields can be read
// unconditionally. Bad hex records a failure, but the test goes on with empty bytes.
Bytes Hex(const nlohmann::json& test, const char* field) {
  if (!test.contains(field)) return {};
  auto bytes = hex::Decode(test[field].get<std::string>());
  EXPECT_TRUE(bytes.has_value()) << field;
  return bytes ? *bytes : Bytes{};
}

std::string Trace(const nlohmann::json& test) {
  return "tcId " + std::to_string(test["tcId"].get<int>()) + ": " + test["comment"].get<std::string>();
}

// Signs one vector case (with the case's rnd, else the deterministic zero rnd) and checks the outcome.
void CheckSigning(const PrivateKey& key, const PublicKey& pub, const nlohmann::json& test) {
  // A missing field and an empty one look the same in these values, so the branches below ask the
  // JSON itself which inputs the case has.
  const Bytes msg = Hex(test, "msg"), ctx = Hex(test, "ctx"), mu = Hex(test, "mu"), sig = Hex(test, "sig");
  std::array<uint8_t, kRandomBytes> rnd{};
  if (test.contains("rnd")) {
    const Bytes given = Hex(test, "rnd");
    // Must come before the copy: a longer value would be written past the end of the array. A
    // failed ASSERT leaves only this helper, so the calling loop still goes on to its next case.
    ASSERT_EQ(given.size(), rnd.size());
    std::copy(given.begin(), given.end(), rnd.begin());
  }
  const bool valid = test["result"] == "valid";
  if (test.contains("msg")) {
    auto made = key.SignWithRandom(msg, ctx, rnd);
    // Signing must succeed exactly when the case is valid. The return that follows keeps a refused
    // case from reading a signature that does not exist.
    ASSERT_EQ(made.has_value(), valid);
    if (!valid) return;
    EXPECT_EQ(hex::EncodeUpper(*made), hex::EncodeUpper(sig));
    EXPECT_TRUE(pub.Verify(msg, ctx, *made));
  }
  // Not an alternative to the branch above: a valid case with both fields is signed both ways and
  // must give the same published signature.
  if (test.contains("mu")) {
    // Signing from a ready mu is never expected to be refused here, so a case marked otherwise
    // stops at this point.
    ASSERT_TRUE(valid);
    // The fixed-size span built next requires exactly this many bytes.
    ASSERT_EQ(mu.size(), kMuBytes);
    auto made = key.SignMu(std::span<const uint8_t, kMuBytes>(mu.data(), kMuBytes), rnd);
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(hex::EncodeUpper(*made), hex::EncodeUpper(sig));
  }
}

// The vector tests run once with the vector code (where the processor has it) and once without, Keccak
// included.
class MlDsa65Vectors : public ::testing::TestWithParam<bool> {
 protected:
  // Both setters return the setting they replace. It is kept for TearDown, since the choice would
  // otherwise carry over into tests that run later.
  void SetUp() override {
    previous_ = detail::SetVectorCode(GetParam());
    previous_keccak_ = keccak::detail::SetFourWay(GetParam() ? keccak::FourWay::kAvx512 : keccak::FourWay::kPortable);
  }
  void TearDown() override {
    detail::SetVectorCode(previous_);
    keccak::detail::SetFourWay(previous_keccak_);
  }

 private:
  bool previous_ = false;
  keccak::FourWay previous_keccak_ = keccak::FourWay::kPortable;
};

// The name function makes the two runs distinguishable in reports: the test names end in "/Vector"
// and "/Portable" instead of an index.
INSTANTIATE_TEST_SUITE_P(Code, MlDsa65Vectors, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Vector" : "Portable"; });

TEST_P(MlDsa65Vectors, SeedVectorsGiveTheirKeysAndSignatures) {
  const auto vectors = LoadVectors("wycheproof_mldsa_65_sign_seed_test.json");
  int checked = 0;
  for (const auto& group : vectors["testGroups"]) {
    const Bytes seed = Hex(group, "privateSeed");
    if (seed.size() != kSeedBytes) {
      // Only a 32-byte seed can be passed at all; such groups hold only rejections.
      for (const auto& test : group["tests"]) EXPECT_EQ(test["result"], "invalid") << Trace(test);
      // These cases are not added to the count, so the total at the end covers only those that
      // reached signing.
      continue;
    }
    const KeyPair pair = GenerateKey(std::span<const uint8_t, kSeedBytes>(seed.data(), kSeedBytes));
    // Fatal on purpose: with a wrong key, every signature comparison after it would fail too and
    // hide the cause.
    ASSERT_EQ(hex::EncodeUpper(pair.public_key.Encode()), hex::EncodeUpper(Hex(group, "publicKey")));
    EXPECT_EQ(pair.private_key.Public(), pair.public_key);
    // Encoding, decoding and encoding again must give the same bytes, which shows that decoding
    // keeps everything the encoding holds.
    auto reparsed = PrivateKey::Decode(pair.private_key.Encode());
    ASSERT_TRUE(reparsed.has_value());
    EXPECT_EQ(reparsed->Encode(), pair.private_key.Encode());
    for (const auto& test : group["tests"]) {
      SCOPED_TRACE(Trace(test));
      CheckSigning(pair.private_key, pair.public_key, test);
      ++checked;
    }
  }
  // An exact total catches a loop that ran over fewer cases than expected, where no other check
  // would fail. It has to be updated together with the vector file.
  EXPECT_EQ(checked, 102);
}

TEST_P(MlDsa65Vectors, EncodedKeyVectorsSignAsPublished) {
  const auto vectors = LoadVectors("wycheproof_mldsa_65_sign_noseed_test.json");
  int checked = 0;
  for (const auto& group : vectors["testGroups"]) {
    auto key = PrivateKey::Decode(Hex(group, "privateKey"));
    // Refusing a key is right only if every case in its group is marked invalid. Unlike in the
    // seed test, these cases are counted, because the refusal is their checked outcome.
    if (!key) {
      for (const auto& test : group["tests"]) EXPECT_EQ(test["result"], "invalid") << Trace(test);
      checked += static_cast<int>(group["tests"].size());
      continue;
    }
    // The public key is derived from the private one, then compared with the published bytes
    // before it is used to verify signatures.
    const PublicKey pub = key->Public();
    EXPECT_EQ(hex::EncodeUpper(pub.Encode()), hex::EncodeUpper(Hex(group, "publicKey")));
    EXPECT_EQ(key->Encode(), Hex(group, "privateKey"));
    for (const auto& test : group["tests"]) {
      SCOPED_TRACE(Trace(test));
      CheckSigning(*key, pub, test);
      ++checked;
    }
  }
  EXPECT_EQ(checked, 78);
}

TEST_P(MlDsa65Vectors, VerifyVectorsGetTheirVerdicts) {
  const auto vectors = LoadVectors("wycheproof_mldsa_65_verify_test.json");
  int checked = 0;
  for (const auto& group : vectors["testGroups"]) {
    auto pub = PublicKey::Decode(Hex(group, "publicKey"));
    for (const auto& test : group["tests"]) {
      SCOPED_TRACE(Trace(test));
      const bool expected = test["result"] == "valid";
      // A public key that does not decode is no failure in itself: the verdict becomes false for
      // each case of the group, which suits only invalid ones. The short circuit also keeps Verify
      // from being called without a key.
      const bool got = pub && pub->Verify(Hex(test, "msg"), Hex(test, "ctx"), Hex(test, "sig"));
      EXPECT_EQ(got, expected);
      ++checked;
    }
  }
  EXPECT_EQ(checked, 210);
}

// A predictable source that counts upwards and goes on counting across calls: starting at 0x40 it
// gives 0x40, 0x41, 0x42 and so on, and 0xFF is followed by 0x00.
class FixedRandom final : public RandomSource {
 public:
  explicit FixedRandom(uint8_t byte) : byte_(byte) {}
  Result<void> Fill(std::span<uint8_t> out) override {
    for (auto& b : out) b = byte_++;
    return Ok();
  }

 private:
  uint8_t byte_;
};

// Refuses each request with a recognisable text, so that a test can tell whether the error came
// through signing or key generation unchanged.
class FailingRandom final : public RandomSource {
 public:
  Result<void> Fill(std::span<uint8_t>) override { return Error("getrandom: no entropy"); }
};

TEST(MlDsa65, HedgedSigningDrawsRndFromTheSecureSource) {
  std::array<uint8_t, kSeedBytes> seed{};
  seed[0] = 7;
  const KeyPair pair = GenerateKey(seed);
  const Bytes msg = ToBytes("hedged"), ctx = ToBytes("ctx");

  std::array<uint8_t, kRandomBytes> rnd;
  // The same bytes that the fixed source will hand out from its start, so signing with them
  // explicitly must give the same signature as the hedged call.
  for (size_t i = 0; i < rnd.size(); ++i) rnd[i] = static_cast<uint8_t>(0x40 + i);
  FixedRandom fixed(0x40);
  {
    // Limited to this block, so that the two signatures made after it come from the default source
    // again.
    ScopedRandomSource scope(fixed);
    auto hedged = pair.private_key.Sign(msg, ctx);
    ASSERT_TRUE(hedged.has_value());
    EXPECT_EQ(*hedged, *pair.private_key.SignWithRandom(msg, ctx, rnd));
  }

  auto first = pair.private_key.Sign(msg, ctx), second = pair.private_key.Sign(msg, ctx);
  ASSERT_TRUE(first && second);
  // Same key, message and context, so only fresh randomness can make the two signatures differ.
  // Both must still verify.
  EXPECT_NE(*first, *second);
  EXPECT_TRUE(pair.public_key.Verify(msg, ctx, *first));
  EXPECT_TRUE(pair.public_key.Verify(msg, ctx, *second));
  EXPECT_FALSE(pair.public_key.Verify(msg, ToBytes("ctx2"), *first));
  EXPECT_FALSE(pair.public_key.Verify(ToBytes("hedgeD"), ctx, *first));

  FailingRandom failing;
  // Sign meets the failing source through this scope, while GenerateKey gets it as an argument.
  // The scope lasts to the end of the test.
  ScopedRandomSource scope(failing);
  auto failed = pair.private_key.Sign(msg, ctx);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().text(), "getrandom: no entropy");
  auto no_key = GenerateKey(failing);
  ASSERT_FALSE(no_key.has_value());
  EXPECT_EQ(no_key.error().text(), "getrandom: no entropy");
}

TEST(MlDsa65, RejectsContextsOverTheLimitAndBadLengths) {
  const KeyPair pair = GenerateKey(std::array<uint8_t, kSeedBytes>{});
  const Bytes msg = ToBytes("m");
  const std::array<uint8_t, kRandomBytes> rnd{};
  // 255 bytes is the longest context accepted and 256 the first refused, so both sides of the
  // limit are tried.
  auto at_limit = pair.private_key.SignWithRandom(msg, Bytes(255, 'c'), rnd);
  ASSERT_TRUE(at_limit.has_value());
  EXPECT_TRUE(pair.public_key.Verify(msg, Bytes(255, 'c'), *at_limit));
  auto over = pair.private_key.SignWithRandom(msg, Bytes(256, 'c'), rnd);
  ASSERT_FALSE(over.has_value());
  EXPECT_EQ(over.error().text(), "context string longer than 255 bytes");

  Bytes sig = *at_limit;
  sig.push_back(0);
  EXPECT_FALSE(pair.public_key.Verify(msg, Bytes(255, 'c'), sig));
  // Drops the byte added above and one more, so the signature is now one byte short instead of one
  // too long.
  sig.resize(kSignatureBytes - 1);
  EXPECT_FALSE(pair.public_key.Verify(msg, Bytes(255, 'c'), sig));

  struct Case {
    size_t size;
    bool ok;
  };
  for (const Case c : {Case{kPublicKeyBytes - 1, false}, Case{kPublicKeyBytes, true}, Case{kPublicKeyBytes + 1, false}}) {
    auto decoded = PublicKey::Decode(Bytes(c.size));
    EXPECT_EQ(decoded.has_value(), c.ok) << c.size;
    if (!decoded) {
      EXPECT_EQ(decoded.error().text(), "invalid ML-DSA-65 public key length");
    }
  }
  auto short_key = PrivateKey::Decode(Bytes(kPrivateKeyBytes - 1));
  ASSERT_FALSE(short_key.has_value());
  EXPECT_EQ(short_key.error().text(), "invalid ML-DSA-65 private key length");
}

TEST(MlDsa65, DecodingChecksEveryEtaCoefficient) {
  const KeyPair pair = GenerateKey(std::array<uint8_t, kSeedBytes>{1});
  const Bytes good = pair.private_key.Encode();
  // Half-byte 8 is -4 (allowed), 9 would be -5; the first and last packed eta bytes, in s1 and s2.
  struct Case {
    size_t offset;
    uint8_t value;
    bool ok;
  };
  // The first 128 bytes come before s1. Each packed polynomial of s1 and s2 takes 128 bytes, five
  // in s1 and six in s2, so s2 starts at 128 + 640 = 768 and t0 at 128 + 1408 = 1536.
  const size_t s1 = 128, s2 = 128 + 5 * 128, t0 = 128 + 11 * 128;
  // A byte packs two coefficients, each stored as 4 minus its value. 0x09 has the bad half low and
  // 0x90 has it high, so a decoder that looked at only one half would fail a case.
  const Case cases[] = {{s1, 0x88, true},         {s1, 0x09, false},    {s1, 0x90, false},
                        {s2 - 1, 0x98, false},    {s2, 0xF8, false},    {t0 - 1, 0x89, false},
                        {t0, 0xFF, true},  // t0 takes every 13-bit value
                        {64, 0x00, true}};  // tr is not checked
  for (const Case& c : cases) {
    // A fresh copy for each case, so that exactly one byte is replaced and the outcome depends on
    // it alone.
    Bytes bad = good;
    bad[c.offset] = c.value;
    auto decoded = PrivateKey::Decode(bad);
    EXPECT_EQ(decoded.has_value(), c.ok) << c.offset << " " << int(c.value);
    if (!decoded) {
      EXPECT_EQ(decoded.error().text(), "invalid ML-DSA-65 private key: coefficient out of range");
    }
  }
}

TEST(MlDsa65, CheckedPublicKeyRefusesStoredValuesThatDoNotFollow) {
  const KeyPair pair = GenerateKey(std::array<uint8_t, kSeedBytes>{1});
  const Bytes good = pair.private_key.Encode();
  auto same = pair.private_key.CheckedPublic();
  ASSERT_TRUE(same.has_value());
  EXPECT_EQ(*same, pair.public_key);

  const size_t tr = 64, t0 = 128 + 11 * 128;
  // The first and last byte of tr, then the first, an inner and the last byte of t0, which ends
  // the encoded key.
  const size_t offsets[] = {tr, tr + 63, t0, t0 + 1000, kPrivateKeyBytes - 1};
  for (const size_t offset : offsets) {
    Bytes bad = good;
    // Flipping a bit changes the byte whatever it held. Decode accepts any value in tr and t0, so
    // the refusal has to come from CheckedPublic, which compares them with what the rest of the
    // key gives.
    bad[offset] ^= 2;
    auto decoded = PrivateKey::Decode(bad);
    ASSERT_TRUE(decoded.has_value()) << offset;
    auto checked = decoded->CheckedPublic();
    ASSERT_FALSE(checked.has_value()) << offset;
    EXPECT_EQ(checked.error().text(), "inconsistent ML-DSA-65 private key");
  }
}

TEST(MlDsa65, SigningLoopBoundFails) {
  // A case that needs many rounds: it fails under a bound of one.
  const auto vectors = LoadVectors("wycheproof_mldsa_65_sign_seed_test.json");
  for (const auto& group : vectors["testGroups"]) {
    for (const auto& test : group["tests"]) {
      if (test["tcId"] != 73) continue;
      const Bytes seed = Hex(group, "privateSeed");
      const KeyPair pair = GenerateKey(std::span<const uint8_t, kSeedBytes>(seed.data(), kSeedBytes));
      const Bytes mu = Hex(test, "mu");
      const std::array<uint8_t, kRandomBytes> rnd{};
      // The last argument caps the rejection rounds at one. The error text repeats that number.
      auto failed = pair.private_key.SignMu(std::span<const uint8_t, kMuBytes>(mu.data(), kMuBytes), rnd, 1);
      ASSERT_FALSE(failed.has_value());
      EXPECT_EQ(failed.error().text(), "no signature after 1 rejection rounds");
      return;
    }
  }
  // Reached only if the loops never found the case. Without this the test would pass having
  // checked nothing.
  FAIL() << "case 73 not found";
}

}  // namespace
}  // namespace platform::mldsa65
