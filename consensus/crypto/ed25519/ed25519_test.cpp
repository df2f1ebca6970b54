/*
 * Checks the Ed25519 keys and the batch verifier against published vectors and against keys made
 * from fixed seeds. Single verification comes first, compared with the recorded ZIP-215 verdicts;
 * the batch tests then hold the verifier to those verdicts or to the single answer for the same
 * input. The remaining tests cover refusals, text and JSON forms, signing, equality and use from
 * several threads. The decoded-key cache is process-wide, so keys seen in one test may already be
 * cached in the next, and no test relies on starting with an empty one.
 */
#include "consensus/crypto/ed25519/ed25519.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <atomic>
#include <thread>

#include "consensus/libs/json/json.h"
#include "consensus/crypto/sr25519/sr25519.h"
#include "platform/ed25519.h"
#include "platform/hex.h"
#include "platform/sha256.h"
#include "tests/support/hex.h"
#include "tests/support/vectors.h"

namespace consensus::crypto::ed25519 {
namespace {

using tests::support::LoadVectors;
using tests::support::Hex;
using platform::Bytes;
using platform::ToBytes;

// The seed is 32 copies of `fill`, so equal fills give equal keys on every run and no random
// source is involved.
PrivKey KeyOfSeed(uint8_t fill) { return PrivKey(*platform::ed25519::PrivateKeyFromSeed(Bytes(32, fill))); }

// `key` and `sig` are decoded from hexadecimal, while `msg` is the text's own bytes. `zip215` is
// the expected answer, not one computed here.
struct Vector {
  int number;
  Bytes key;
  Bytes sig;
  Bytes msg;
  bool zip215;
};

// Joins two files: the verdicts are looked up by the vector's number written as a decimal string,
// not by position. The null check uses EXPECT because a gtest ASSERT cannot be used in a function
// that returns a value.
std::vector<Vector> CctvVectors() {
  const auto vectors = LoadVectors("cctv_ed25519vectors.json");
  const auto verdicts = LoadVectors("cctv_ed25519vectors_zip215_verdicts.json");
  EXPECT_FALSE(vectors.is_null() || verdicts.is_null());
  std::vector<Vector> out;
  for (const auto& v : vectors) {
    const int number = v["number"];
    out.push_back({number, Hex(v["key"].get<std::string>()), Hex(v["sig"].get<std::string>()),
                   ToBytes(v["msg"].get<std::string>()), verdicts[std::to_string(number)].get<bool>()});
  }
  return out;
}

// Each vector is verified twice through separate PubKey objects, so a cached decoding has to give
// the same answer as a fresh one, for refused vectors as well.
TEST(Ed25519PubKey, CctvVectorsFollowZip215) {
  const auto vectors = CctvVectors();
  ASSERT_EQ(vectors.size(), 914u);
  int accepted = 0;
  for (const auto& v : vectors) {
    SCOPED_TRACE(v.number);
    const bool ok = PubKey(v.key).VerifySignature(v.msg, v.sig);
    EXPECT_EQ(ok, v.zip215);
    accepted += ok ? 1 : 0;
    // Again, now from the cache.
    EXPECT_EQ(PubKey(v.key).VerifySignature(v.msg, v.sig), v.zip215);
  }
  // 826 of 914 leaves 88 refused. The fixed total also pins the verdict file, whose changes the
  // comparison per vector would simply follow.
  EXPECT_EQ(accepted, 826);
}

// Uses the recorded verdicts as the expected batch answers, first with nothing bad in the batch,
// then with good and bad entries mixed.
TEST(Ed25519BatchVerifier, CctvVectorsInBatches) {
  const auto vectors = CctvVectors();
  // Every accepted vector in one batch.
  BatchVerifier all;
  size_t added = 0;
  for (const auto& v : vectors) {
    if (!v.zip215) continue;
    ASSERT_TRUE(all.Add(std::make_shared<PubKey>(v.key), v.msg, v.sig).has_value());
    ++added;
  }
  auto [ok, each] = all.Verify();
  EXPECT_TRUE(ok);
  // `added` counts the entries actually put in, so a missing or surplus answer fails here too.
  EXPECT_EQ(each, std::vector<bool>(added, true));

  // Batches of 16 consecutive vectors, refused ones among them: one answer per entry, as single.
  for (size_t start = 0; start < vectors.size(); start += 16) {
    BatchVerifier batch;
    std::vector<bool> expected;
    // The upper bound is clipped for the last batch: 914 is 57 times 16 plus 2, so batch 58 holds
    // two vectors.
    for (size_t i = start; i < std::min(start + 16, vectors.size()); ++i) {
      // Even vectors that must be refused are accepted by Add, which reports only wrong types and
      // lengths; the verdict comes from Verify.
      ASSERT_TRUE(batch.Add(std::make_shared<PubKey>(vectors[i].key), vectors[i].msg, vectors[i].sig).has_value());
      expected.push_back(vectors[i].zip215);
    }
    auto [batch_ok, batch_each] = batch.Verify();
    SCOPED_TRACE(start);
    EXPECT_EQ(batch_each, expected);
    // The overall answer is yes exactly when no entry of this batch is expected to fail.
    EXPECT_EQ(batch_ok, std::find(expected.begin(), expected.end(), false) == expected.end());
  }
}

// Spoils one entry at a time: 12 positions by 3 kinds of damage make 36 batches, each with 11 good
// entries around the bad one. This shows that the fallback blames the right index, the first and
// last included.
TEST(Ed25519BatchVerifier, AgreesWithSingleForEveryBadPosition) {
  constexpr size_t kEntries = 12;
  std::vector<std::shared_ptr<const crypto::PubKey>> keys;
  std::vector<Bytes> messages;
  std::vector<Bytes> signatures;
  for (size_t i = 0; i < kEntries; ++i) {
    const PrivKey priv = KeyOfSeed(static_cast<uint8_t>(i + 1));
    keys.push_back(priv.PubKey());
    messages.push_back(ToBytes("vote " + std::to_string(i)));
    signatures.push_back(*priv.Sign(messages.back()));
  }
  for (size_t bad = 0; bad < kEntries; ++bad) {
    SCOPED_TRACE(bad);
    for (const int kind : {0, 1, 2}) {  // wrong message, wrong signature byte, wrong key
      BatchVerifier batch;
      std::vector<bool> single;
      for (size_t i = 0; i < kEntries; ++i) {
        Bytes message = messages[i];
        Bytes signature = signatures[i];
        auto key = keys[i];
        if (i == bad && kind == 0) message.push_back('!');
        // Byte 40 lies in the second half of the signature, the scalar S, so the point R in bytes
        // 0 to 31 stays as signed.
        if (i == bad && kind == 1) signature[40] ^= 0x01;
        // The neighbour's key is a valid one, so the entry fails on the signature equation and not
        // on decoding. The modulo wraps entry 11 round to key 0.
        if (i == bad && kind == 2) key = keys[(i + 1) % kEntries];
        ASSERT_TRUE(batch.Add(key, message, signature).has_value());
        // Computed from the same altered values that went into the batch, so the two answers can
        // be compared entry by entry.
        single.push_back(key->VerifySignature(message, signature));
      }
      auto [ok, each] = batch.Verify();
      EXPECT_FALSE(ok);
      EXPECT_EQ(each, single);
      // Needed beside the comparison above, which would also hold if both verifiers wrongly
      // accepted the bad entry.
      EXPECT_FALSE(each[bad]);
    }
  }
}

// One verifier is used throughout, so a refused Add that still left an entry behind would show in
// the later results.
TEST(Ed25519BatchVerifier, AddRefusalsAndEmptyBatch) {
  BatchVerifier batch;
  const auto sr = std::make_shared<sr25519::PubKey>(Bytes(32));
  const Bytes sig(64);
  struct Case {
    std::shared_ptr<const crypto::PubKey> key;
    Bytes signature;
    const char* error;
  };
  // A null key gets the same error as a key of another class. The length cases sit one byte either
  // side of 64, or one byte short of 32.
  const Case cases[] = {
      {sr, sig, "pubkey is not Ed25519"},
      {nullptr, sig, "pubkey is not Ed25519"},
      {std::make_shared<PubKey>(Bytes(31)), sig, "pubkey size is incorrect; expected: 32, got 31"},
      {std::make_shared<PubKey>(Bytes(32)), Bytes(63), "invalid signature"},
      {std::make_shared<PubKey>(Bytes(32)), Bytes(65), "invalid signature"},
  };
  for (const auto& c : cases) {
    auto result = batch.Add(c.key, ToBytes("m"), c.signature);
    ASSERT_FALSE(result.has_value()) << c.error;
    EXPECT_EQ(result.error().text(), c.error);
  }
  EXPECT_FALSE(batch.Verify().first);  // nothing was added

  // A key whose bytes are no curve point is added, and fails.
  const Bytes no_point = Hex("0200000000000000000000000000000000000000000000000000000000000000");
  // Confirms the premise: these bytes have the right length but do not decode, so Add has no
  // reason to refuse them.
  ASSERT_FALSE(platform::ed25519::VerificationKey::FromBytes(no_point).has_value());
  const PrivKey priv = KeyOfSeed(7);
  ASSERT_TRUE(batch.Add(std::make_shared<PubKey>(no_point), ToBytes("m"), *priv.Sign(ToBytes("m"))).has_value());
  ASSERT_TRUE(batch.Add(priv.PubKey(), ToBytes("m"), *priv.Sign(ToBytes("m"))).has_value());
  auto [ok, each] = batch.Verify();
  EXPECT_FALSE(ok);
  // Exactly two answers, in order of adding: the five refused calls left no trace, and the
  // undecodable key does not spoil the good entry after it.
  EXPECT_EQ(each, (std::vector<bool>{false, true}));
}

TEST(Ed25519PubKey, Forms) {
  const PubKey key(Bytes(32, 0x01));
  std::string ones;
  for (int i = 0; i < 32; ++i) ones += "01";
  EXPECT_EQ(key.String(), "PubKeyEd25519{" + ones + "}");
  const auto digest = platform::Sha256(Bytes(32, 0x01));
  EXPECT_EQ(key.Address().Bytes(), Bytes(digest.begin(), digest.begin() + 20));
  EXPECT_EQ(key.Type(), "ed25519");
  EXPECT_TRUE(key.Equals(PubKey(Bytes(32, 0x01))));
  EXPECT_FALSE(key.Equals(PubKey(Bytes(32, 0x02))));
  // The same 32 bytes in another key class are not equal, because the class is compared as well.
  EXPECT_FALSE(key.Equals(sr25519::PubKey(Bytes(32, 0x01))));
  EXPECT_THROW((void)PubKey(Bytes(31)).Address(), platform::ProgramStop);

  // Expects the registered name around the base64 value: three bytes 01 become "AQEB", and 32
  // bytes end in one "=".
  const std::shared_ptr<const crypto::PubKey> held = std::make_shared<PubKey>(Bytes(32, 0x01));
  EXPECT_EQ(*libs::json::Marshal(held), R"({"type":"tendermint/PubKeyEd25519","value":"AQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQE="})");
}

TEST(Ed25519PrivKey, SignsWithTheSeedsOwnPublicKey) {
  // RFC 8032, test 1.
  const Bytes seed = Hex("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60");
  const Bytes pub = Hex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
  Bytes full = seed;
  platform::Append(full, pub);
  const PrivKey priv(full);
  // The message is empty, as the vector requires; an empty message is valid input for both signing
  // and verifying.
  const auto sig = priv.Sign({});
  ASSERT_TRUE(sig.has_value());
  EXPECT_EQ(platform::hex::EncodeUpper(*sig),
            "E5564300C360AC729086E2CC806E828A84877F1EB8E5D974D873E065224901555FB8821590A33BACC61E3970"
            "1CF9B46BD25BF5F0595BBE24655141438E7A100B");
  EXPECT_EQ(priv.PubKey()->Bytes(), pub);
  EXPECT_TRUE(priv.PubKey()->VerifySignature({}, *sig));
  EXPECT_EQ(priv.Type(), "ed25519");

  // A stored public half that is not the seed's does not enter the signature.
  Bytes mismatched = seed;
  platform::Append(mismatched, Bytes(32, 0x09));
  EXPECT_EQ(*PrivKey(mismatched).Sign({}), *sig);
}

// A public half that is all zero and one that is absent both stop the program instead of yielding
// a key.
TEST(Ed25519PrivKey, PublicHalfAndEquality) {
  Bytes seed_only(32, 0x05);
  platform::Append(seed_only, Bytes(32, 0));
  EXPECT_THROW((void)PrivKey(seed_only).PubKey(), platform::ProgramStop);
  EXPECT_THROW((void)PrivKey(Bytes(32, 0x05)).PubKey(), platform::ProgramStop);

  const PrivKey a = KeyOfSeed(1);
  EXPECT_TRUE(a.Equals(KeyOfSeed(1)));
  EXPECT_FALSE(a.Equals(KeyOfSeed(2)));
  // 65 bytes that agree with `a` in the first 64, so comparing only the common part would wrongly
  // call them equal.
  Bytes longer = a.Bytes();
  longer.push_back(0);
  EXPECT_FALSE(a.Equals(PrivKey(longer)));
  EXPECT_FALSE(a.Equals(*sr25519::PrivKey::FromMiniSecret(Bytes(32, 1))));
}

TEST(Ed25519PubKey, SignatureLengthAndZip215Acceptance) {
  const PrivKey priv = KeyOfSeed(3);
  const auto pub = priv.PubKey();
  const Bytes sig = *priv.Sign(ToBytes("m"));
  EXPECT_TRUE(pub->VerifySignature(ToBytes("m"), sig));
  EXPECT_FALSE(pub->VerifySignature(ToBytes("m"), Bytes(sig.begin(), sig.end() - 1)));
  Bytes longer = sig;
  longer.push_back(0);
  EXPECT_FALSE(pub->VerifySignature(ToBytes("m"), longer));
  // A key of the wrong length answers no here, whereas Address() stops the program for the same
  // key.
  EXPECT_FALSE(PubKey(Bytes(31)).VerifySignature(ToBytes("m"), sig));

  // CCTV vector 0 (identity key and R, S = 0): refused by the strict check, accepted here.
  const Bytes zero_key(32, 0);
  EXPECT_FALSE(platform::ed25519::Verify(zero_key, ToBytes("ed25519vectors 3"), Bytes(64, 0)));
  EXPECT_TRUE(PubKey(zero_key).VerifySignature(ToBytes("ed25519vectors 3"), Bytes(64, 0)));
}

// Makes 4 threads times 3 rounds times 64 keys times 2 messages, or 1536 verifications, with the
// threads meeting both new and already decoded keys.
TEST(Ed25519PubKey, CacheIsSharedAcrossThreads) {
  // One cache behind verifications on several threads at once.
  std::vector<PrivKey> keys;
  for (int i = 0; i < 64; ++i) keys.push_back(KeyOfSeed(static_cast<uint8_t>(i)));
  std::vector<Bytes> sigs;
  for (const auto& k : keys) sigs.push_back(*k.Sign(ToBytes("m")));
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < 4; ++t) {
    // `t` is captured by value because the loop changes it while threads run. The rest is captured
    // by reference, which holds because the threads are joined before those locals end.
    threads.emplace_back([&, t] {
      for (int round = 0; round < 3; ++round) {
        for (size_t i = 0; i < keys.size(); ++i) {
          // Each thread starts 16 keys further on, at 0, 16, 32 and 48, so different keys are
          // being looked up at the same moment.
          const size_t j = (i + static_cast<size_t>(t) * 16) % keys.size();
          if (!keys[j].PubKey()->VerifySignature(ToBytes("m"), sigs[j])) ++failures;
          // The signature is for "m", so "n" must be refused; a mix-up between cached keys would
          // show in the line above.
          if (keys[j].PubKey()->VerifySignature(ToBytes("n"), sigs[j])) ++failures;
        }
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
}  // namespace consensus::crypto::ed25519
