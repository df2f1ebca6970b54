/*
 * Tests the ZIP-215 verifier against stored vector files and against signatures made on the spot
 * from fixed seeds. The single-signature tests pin down the verdicts first; the batch tests then
 * require the same verdicts from the batch, alone and in company. EdgeCases supplies the stored
 * cases to both groups, and Signatures supplies valid entries that the batch tests use as they are
 * or corrupt. Most refusal tests also show that the untouched input passes, so a refusal can be
 * put down to the change made.
 */
#include "platform/ed25519_zip215.h"

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/ed25519.h"
#include "platform/hex.h"
#include "tests/support/hex.h"
#include "tests/support/vectors.h"

namespace platform::ed25519 {
namespace {

using tests::support::Hex;
using tests::support::LoadVectors;

struct Vector {
  int number;
  Bytes key, msg, sig;
  bool zip215;  // the expected verdict
};

// The point edge cases (every combination of small-order, non-canonical and mixed A and R) with their
// ZIP-215 verdicts.
const std::vector<Vector>& EdgeCases() {
  // The files are parsed once, on the first call. The vector then lives until the program ends, so
  // a test may keep a pointer to one of its elements.
  static const std::vector<Vector> cases = [] {
    const auto vectors = LoadVectors("cctv_ed25519vectors.json");
    const auto verdicts = LoadVectors("cctv_ed25519vectors_zip215_verdicts.json");
    std::vector<Vector> out;
    for (const auto& v : vectors) {
      const int number = v["number"].get<int>();
      // The message is taken as plain text, unlike the hex key and signature. A number missing
      // from the verdict file makes at() throw instead of passing for a rejection.
      out.push_back({number, Hex(v["key"].get<std::string>()), ToBytes(v["msg"].get<std::string>()),
                     Hex(v["sig"].get<std::string>()), verdicts.at(std::to_string(number)).get<bool>()});
    }
    return out;
  }();
  return cases;
}

TEST(Zip215, EdgeCaseVerdicts) {
  int accepted = 0;
  for (const auto& v : EdgeCases()) {
    SCOPED_TRACE(v.number);
    const bool got = VerifyZip215(v.key, v.msg, v.sig);
    EXPECT_EQ(got, v.zip215);
    const auto key = VerificationKey::FromBytes(v.key);
    ASSERT_TRUE(key.has_value());  // every A of the set is on the curve
    EXPECT_EQ(VerifyZip215(*key, v.msg, v.sig), v.zip215);
    accepted += got;
  }
  // The fixed totals catch a shortened vector file, which the loop alone would pass. They leave
  // 914 - 826 = 88 rejected cases.
  EXPECT_EQ(EdgeCases().size(), 914u);
  EXPECT_EQ(accepted, 826);
}

// Wycheproof states RFC 8032's verdicts. ZIP-215 departs from them only where RFC 8032 refuses an encoding
// that ZIP-215 reads permissively.
TEST(Zip215, WycheproofVerdictsWithTheRuleDifferences) {
  const std::map<int, const char*> differences = {
      {151, "R is y = 1 with the sign bit set: decoded as the identity (x = 0), and the equation holds"},
  };
  const auto vectors = LoadVectors("wycheproof_ed25519_test.json");
  int checked = 0;
  std::map<int, bool> seen;
  for (const auto& group : vectors["testGroups"]) {
    const Bytes pub = Hex(group["publicKey"]["pk"].get<std::string>());
    for (const auto& test : group["tests"]) {
      const int id = test["tcId"].get<int>();
      SCOPED_TRACE(id);
      const bool rfc8032 = test["result"] == "valid";
      const bool differs = differences.contains(id);
      // A listed id flips the stated verdict: for an invalid test in the map, false != true
      // expects acceptance. For ids outside the map the stated verdict stands.
      EXPECT_EQ(VerifyZip215(pub, Hex(test["msg"].get<std::string>()), Hex(test["sig"].get<std::string>())),
                rfc8032 != differs);
      if (differs) seen[id] = true;
      ++checked;
    }
  }
  EXPECT_EQ(checked, 151);
  // Fails when a listed id no longer occurs in the vectors, so the map cannot keep stale
  // exceptions.
  EXPECT_EQ(seen.size(), differences.size());
}

TEST(Zip215, WrongLengthsNeverVerify) {
  const Bytes priv = *PrivateKeyFromSeed(Bytes(32, 7));
  // The private key carries the public key from byte 32 on.
  const Bytes pub(priv.begin() + 32, priv.end());
  const Bytes msg = ToBytes("message");
  const Bytes sig = *Sign(priv, msg);
  ASSERT_TRUE(VerifyZip215(pub, msg, sig));
  Bytes longer_sig = sig, longer_pub = pub;
  longer_sig.push_back(0);
  longer_pub.push_back(0);
  // The cases hold views, not copies, so the buffers they point into must be named variables that
  // outlive the loop.
  struct Case {
    ByteView pub, sig;
    const char* why;
  };
  const Case cases[] = {
      {ByteView(pub).first(31), sig, "31-byte key"},
      {longer_pub, sig, "33-byte key"},
      {pub, ByteView(sig).first(63), "63-byte signature"},
      {pub, longer_sig, "65-byte signature"},
      {{}, {}, "empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_FALSE(VerifyZip215(c.pub, msg, c.sig));
  }
  EXPECT_FALSE(VerificationKey::FromBytes(ByteView(pub).first(31)).has_value());
}

TEST(Zip215, RefusesWhatTheRulesRefuse) {
  const Bytes priv = *PrivateKeyFromSeed(Bytes(32, 9));
  const Bytes pub(priv.begin() + 32, priv.end());
  const Bytes msg = ToBytes("message");
  const Bytes sig = *Sign(priv, msg);
  // S + L: the same value modulo L, but not below it.
  Bytes s_plus_l = sig;
  {
    const Bytes l = Hex("edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010");
    unsigned carry = 0;
    for (size_t i = 0; i < 32; ++i) {
      // Adds byte by byte from the low end, since both numbers are little-endian: 0xff + 0xed =
      // 0x1ec stores 0xec and carries 1. S + L is below 2^254, so nothing is carried out of the
      // last byte.
      const unsigned sum = s_plus_l[32 + i] + l[i] + carry;
      s_plus_l[32 + i] = static_cast<uint8_t>(sum);
      carry = sum >> 8;
    }
  }
  Bytes r_off_curve = sig;  // y = 2 has no x
  std::fill(r_off_curve.begin(), r_off_curve.begin() + 32, 0);
  r_off_curve[0] = 2;
  Bytes other_msg = msg;
  // Flipping one bit keeps the length, so only the hash k changes.
  other_msg.back() ^= 1;
  const Bytes key_off_curve = Hex("0200000000000000000000000000000000000000000000000000000000000000");
  struct Case {
    ByteView pub, msg, sig;
    const char* why;
  };
  const Case cases[] = {
      {pub, msg, s_plus_l, "S not below L"},
      {pub, msg, r_off_curve, "R not on the curve"},
      {key_off_curve, msg, sig, "A not on the curve"},
      {pub, other_msg, sig, "another message"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_FALSE(VerifyZip215(c.pub, c.msg, c.sig));
  }
  EXPECT_FALSE(VerificationKey::FromBytes(key_off_curve).has_value());
}

// Reports failure without writing to the buffer, so a verifier that ignored the result would go on
// with coefficients that were never drawn.
class FailingSource : public RandomSource {
 public:
  Result<void> Fill(std::span<uint8_t>) override { return Error("no randomness"); }
};

struct Signed {
  Bytes pub, msg, sig;
};

// Entry i is signed with a seed of 32 bytes equal to i + 1, so keys are distinct for n up to 256
// and repeat after that. ErrorsThatCancelInASumStillFail rebuilds the first key from this pattern.
std::vector<Signed> Signatures(size_t n) {
  std::vector<Signed> out;
  for (size_t i = 0; i < n; ++i) {
    const Bytes priv = *PrivateKeyFromSeed(Bytes(32, static_cast<uint8_t>(i + 1)));
    Bytes msg = ToBytes("message " + std::to_string(i));
    out.push_back({Bytes(priv.begin() + 32, priv.end()), msg, *Sign(priv, msg)});
  }
  return out;
}

TEST(Zip215Batch, AgreesWithSingleVerificationOnEveryEdgeCase) {
  // Alone, each edge case gets its single verdict.
  for (const auto& v : EdgeCases()) {
    SCOPED_TRACE(v.number);
    Zip215BatchVerifier batch;
    batch.Add(v.key, v.msg, v.sig);
    EXPECT_EQ(batch.Verify(), v.zip215);
  }
  // All the accepted ones, small-order and non-canonical points included, hold together, also mixed
  // with ordinary signatures.
  Zip215BatchVerifier batch;
  for (const auto& v : EdgeCases()) {
    if (v.zip215) batch.Add(v.key, v.msg, v.sig);
  }
  for (const auto& s : Signatures(4)) batch.Add(s.pub, s.msg, s.sig);
  // The 826 accepted edge cases plus 4 ordinary signatures.
  EXPECT_EQ(batch.size(), 830u);
  EXPECT_TRUE(batch.Verify());
}

TEST(Zip215Batch, OneBadEntryFailsTheBatchAtEveryPosition) {
  const auto good = Signatures(8);
  {
    Zip215BatchVerifier batch;
    for (const auto& s : good) batch.Add(s.pub, s.msg, s.sig);
    EXPECT_TRUE(batch.Verify());
  }
  const Vector* rejected_edge_case = nullptr;
  for (const auto& v : EdgeCases()) {
    // Keeps the last rejected case; the pointer stays valid because EdgeCases returns a static
    // vector.
    if (!v.zip215) rejected_edge_case = &v;
  }
  ASSERT_NE(rejected_edge_case, nullptr);

  using Corrupt = void (*)(Signed&);
  struct Case {
    Corrupt corrupt;
    const char* why;
  };
  // The changes reach different refusals. Setting the high bits of byte 63 lifts S above L, whose
  // top byte is 0x10; flipping a bit of byte 40 moves S by 2^64. The altered key may decode to
  // another point or to none, and the batch must fail either way.
  const Case cases[] = {
      {[](Signed& s) { s.msg.push_back('!'); }, "another message"},
      {[](Signed& s) { s.sig[63] |= 0xf0; }, "S not below L"},
      {[](Signed& s) { s.sig[40] ^= 1; }, "another S"},
      {[](Signed& s) { std::fill(s.sig.begin(), s.sig.begin() + 32, 0);
                     s.sig[0] = 2; }, "R not on the curve"},
      {[](Signed& s) { std::fill(s.pub.begin(), s.pub.end(), 0);
                     s.pub[0] = 2; }, "A not on the curve"},
      {[](Signed& s) { s.sig.pop_back(); }, "63-byte signature"},
      {[](Signed& s) { s.pub.pop_back(); }, "31-byte key"},
      {[](Signed& s) { s.pub[0] ^= 1; }, "another key"},
  };
  for (const auto& c : cases) {
    for (size_t bad = 0; bad < good.size(); ++bad) {
      SCOPED_TRACE(std::string(c.why) + " at " + std::to_string(bad));
      Zip215BatchVerifier batch;
      for (size_t i = 0; i < good.size(); ++i) {
        // Works on a copy, so the good entries stay intact for the next position.
        Signed s = good[i];
        if (i == bad) c.corrupt(s);
        batch.Add(s.pub, s.msg, s.sig);
      }
      // Entries that fail to parse are counted too; without that, a batch could pass on its
      // remaining good entries.
      EXPECT_EQ(batch.size(), good.size());
      EXPECT_FALSE(batch.Verify());
    }
  }
  // A ZIP-215 rejection from the edge cases, among good entries.
  Zip215BatchVerifier batch;
  for (const auto& s : good) batch.Add(s.pub, s.msg, s.sig);
  batch.Add(rejected_edge_case->key, rejected_edge_case->msg, rejected_edge_case->sig);
  EXPECT_FALSE(batch.Verify());
}

// Two bad signatures whose errors cancel in a plain sum (S + 1 and S - 1 under the same key) must not
// pass: the random coefficients keep them apart.
TEST(Zip215Batch, ErrorsThatCancelInASumStillFail) {
  auto good = Signatures(2);
  good[1].pub = good[0].pub;
  const Bytes priv = *PrivateKeyFromSeed(Bytes(32, 1));
  // Signed anew because k covers the public key, which has just been replaced. The seed is the one
  // behind good[0].
  good[1].sig = *Sign(priv, good[1].msg);
  auto shift = [](Bytes& sig, const edwards25519::Scalar& delta) {
    const auto s = edwards25519::Scalar::FromCanonical(std::span<const uint8_t, 32>(sig.data() + 32, 32));
    // A failed assertion leaves only this lambda, not the test, and needs the lambda to return
    // void.
    ASSERT_TRUE(s.has_value());
    // The sum is reduced modulo L, so the shifted S still passes the range check and the refusal
    // has to come from the equation.
    const auto shifted = (*s + delta).ToBytes();
    std::copy(shifted.begin(), shifted.end(), sig.begin() + 32);
  };
  std::array<uint8_t, 32> one{};
  one[0] = 1;
  const auto delta = *edwards25519::Scalar::FromCanonical(one);
  shift(good[0].sig, delta);
  shift(good[1].sig, -delta);
  for (const auto& s : good) ASSERT_FALSE(VerifyZip215(s.pub, s.msg, s.sig));
  // The errors combine to [z_0 - z_1]B, which vanishes only when both coefficients are equal, a
  // chance of 2^-128 for uniform draws. With every z_i = 1 the batch would pass. Each attempt
  // draws new coefficients.
  for (int attempt = 0; attempt < 4; ++attempt) {
    Zip215BatchVerifier batch;
    for (const auto& s : good) batch.Add(s.pub, s.msg, s.sig);
    EXPECT_FALSE(batch.Verify());
  }
}

TEST(Zip215Batch, KeysDecodedOnceVerifyLikeRawKeys) {
  const auto good = Signatures(3);
  Zip215BatchVerifier batch;
  for (const auto& s : good) batch.Add(*VerificationKey::FromBytes(s.pub), s.msg, s.sig);
  EXPECT_TRUE(batch.Verify());
  // Key, R and S all decode here, so this failure comes from the combined equation and not from
  // the entry count. It also shows that a batch can grow after Verify.
  batch.Add(*VerificationKey::FromBytes(good[0].pub), good[1].msg, good[0].sig);
  EXPECT_FALSE(batch.Verify());
}

TEST(Zip215Batch, EmptyBatchOrNoRandomnessFails) {
  EXPECT_FALSE(Zip215BatchVerifier().Verify());
  Zip215BatchVerifier batch;
  for (const auto& s : Signatures(2)) batch.Add(s.pub, s.msg, s.sig);
  FailingSource failing;
  EXPECT_FALSE(batch.Verify(failing));
  // The same batch passes once randomness is available, so the refusal above came from the source
  // and left the entries unchanged.
  EXPECT_TRUE(batch.Verify());
}

}  // namespace
}  // namespace platform::ed25519
