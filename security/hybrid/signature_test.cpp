/*
 * Checks the transcript layout, the order of its checks, and signing and verifying with both
 * halves. Most tests share one deterministic key pair from Key() and compare exact error texts,
 * which tell which check or which half refused. Expected transcripts are assembled by hand from
 * literals, so a change to a frozen label or to the field order shows up here. The last test
 * replaces the random source to make the ML-DSA-65 half fail.
 */
#include "security/hybrid/signature.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/random.h"
#include "security/hybrid/keys_fixture_test.h"

namespace security::hybrid {
namespace {

using platform::Bytes;
using platform::ToBytes;
using testing::CountingRandom;
using testing::MakeKey;

constexpr std::string_view kChain = "vyr-lab-test-1";

// Built on first use and then shared, since key generation is costly to repeat. It is const, so a
// test that needs a damaged key changes a copy.
const KeyPair& Key() {
  static const KeyPair pair = MakeKey(10);
  return pair;
}

// A separate encoder, so that the byte order written by the transcript code is not checked against
// itself.
Bytes BigEndian(uint32_t n) {
  return {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8),
          static_cast<uint8_t>(n)};
}

TEST(HybridTranscript, Layout) {
  const Bytes message = ToBytes("hello");
  auto transcript = Transcript(Key().public_key, kChain, "transaction", message);
  ASSERT_TRUE(transcript.has_value());

  Bytes expected = ToBytes(std::string("Talvoren/signature/v1", 21));
  expected.push_back(0);
  ASSERT_EQ(expected.size(), 22u);
  expected.push_back(1);
  // The order is part of the format: scheme, chain, purpose, signer's key, message. The label and
  // version ahead of them carry no length.
  for (const Bytes& field : {ToBytes("ed25519-ml-dsa-65-and-v1"), ToBytes(kChain), ToBytes("transaction"),
                             *Key().public_key.Bytes(), message}) {
    platform::Append(expected, BigEndian(static_cast<uint32_t>(field.size())));
    platform::Append(expected, field);
  }
  EXPECT_EQ(*transcript, expected);
  // Five prefixes of 4 bytes each; with the 14-character chain and the 5-byte message the sum is
  // 2082.
  EXPECT_EQ(transcript->size(), 22u + 1 + 4 + 24 + 4 + 14 + 4 + 11 + 4 + 1985 + 4 + 5);
}

TEST(HybridTranscript, ChecksInOrder) {
  const PublicKey none;
  const Bytes small = ToBytes("m");
  // One byte past the limit; the limit itself is accepted, as SignAndVerify shows.
  const Bytes over(kMaxMessageSize + 1, 'x');
  struct Case {
    const char* what;
    std::string chain;
    std::string purpose;
    // A pointer, so the megabyte message is not copied into the cases that use it.
    const Bytes* message;
    const PublicKey* key;
    const char* text;  // nullptr: accepted
  };
  // Rows with two faults pin the order, because the text must name the earlier check: a bad chain
  // wins over a bad purpose, a bad purpose over a long message, and a long message over a missing
  // key.
  const Case cases[] = {
      {"two-character chain", "ab", "transaction", &small, &Key().public_key, "invalid chain ID"},
      {"51-character chain", std::string(51, 'c'), "transaction", &small, &Key().public_key, "invalid chain ID"},
      {"chain starting with a hyphen", "-abc", "transaction", &small, &Key().public_key, "invalid chain ID"},
      {"chain with a trailing line feed", "abc\n", "transaction", &small, &Key().public_key, "invalid chain ID"},
      {"letter, hyphen, underscore", "a-_", "transaction", &small, &Key().public_key, nullptr},
      {"50-character chain", std::string(50, 'c'), "transaction", &small, &Key().public_key, nullptr},
      {"bad chain and bad purpose", "ab", "Transaction", &small, &Key().public_key, "invalid chain ID"},
      {"capitalised purpose", "abc", "Transaction", &small, &Key().public_key, "unsupported signature purpose"},
      {"purpose with a trailing blank", "abc", "transaction ", &small, &Key().public_key,
       "unsupported signature purpose"},
      {"empty purpose", "abc", "", &small, &Key().public_key, "unsupported signature purpose"},
      {"bad purpose and long message", "abc", "vote", &over, &Key().public_key, "unsupported signature purpose"},
      {"message over the limit", "abc", "transaction", &over, &Key().public_key, "signature payload exceeds limit"},
      {"long message and no key", "abc", "transaction", &over, &none, "signature payload exceeds limit"},
      {"uninitialised key", "abc", "transaction", &small, &none, "uninitialized hybrid public key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto transcript = Transcript(*c.key, c.chain, c.purpose, *c.message);
    if (c.text == nullptr) {
      EXPECT_TRUE(transcript.has_value()) << transcript.error().text();
    } else {
      ASSERT_FALSE(transcript.has_value());
      EXPECT_EQ(transcript.error().text(), c.text);
    }
  }
  for (const SignaturePurpose purpose : kSignaturePurposes) {
    EXPECT_TRUE(Transcript(Key().public_key, kChain, purpose, small).has_value()) << purpose;
  }
}

TEST(HybridSignature, SignAndVerify) {
  const Bytes message = ToBytes("a transaction body");
  auto first = Sign(Key().private_key, kChain, "transaction", message);
  // Same inputs as the first call, so any difference between the two results comes from the
  // signer's own randomness.
  auto second = Sign(Key().private_key, kChain, "transaction", message);
  ASSERT_TRUE(first.has_value()) << first.error().text();
  ASSERT_TRUE(second.has_value());
  ASSERT_EQ(first->size(), 3374u);
  EXPECT_EQ((*first)[0], 1);
  // Ed25519 is deterministic, ML-DSA-65 hedged.
  EXPECT_EQ(Bytes(first->begin(), first->begin() + 65), Bytes(second->begin(), second->begin() + 65));
  // Offset 65 is the version byte plus 64 bytes of Ed25519. Verification must accept both
  // variants, as the checks below require.
  EXPECT_NE(Bytes(first->begin() + 65, first->end()), Bytes(second->begin() + 65, second->end()));
  EXPECT_TRUE(Verify(Key().public_key, kChain, "transaction", message, *first).has_value());
  EXPECT_TRUE(Verify(Key().public_key, kChain, "transaction", message, *second).has_value());

  // The two ends of the allowed range: an empty message, and one of exactly 1048576 bytes, which
  // the `>` comparison lets through.
  for (const Bytes& edge : {Bytes(), Bytes(kMaxMessageSize, 'z')}) {
    SCOPED_TRACE(edge.size());
    auto sig = Sign(Key().private_key, kChain, "consensus-vote", edge);
    ASSERT_TRUE(sig.has_value());
    EXPECT_TRUE(Verify(Key().public_key, kChain, "consensus-vote", edge, *sig).has_value());
  }
}

TEST(HybridSignature, VerifyFailures) {
  const Bytes message = ToBytes("vote bytes");
  const Bytes good = *Sign(Key().private_key, kChain, "consensus-vote", message);
  const PublicKey other = MakeKey(11).public_key;
  // Flips one bit of one byte and leaves length and version intact, so the failure comes from the
  // signature check itself.
  auto flipped = [&](size_t offset) {
    Bytes b = good;
    b[offset] ^= 0x04;
    return b;
  };
  struct Case {
    const char* what;
    const PublicKey* key;
    std::string chain;
    std::string purpose;
    Bytes signature;
    const char* text;
  };
  // Offsets 1 and 64 are the ends of the Ed25519 half, 65 and 3373 those of the ML-DSA-65 half.
  // Another purpose, chain or key changes the transcript for both halves, but Ed25519 is checked
  // first and so gives the error. The 10-byte signature with chain "x" shows that the signature's
  // shape is tested before the transcript is built.
  const Case cases[] = {
      {"3373 bytes", &Key().public_key, std::string(kChain), "consensus-vote", Bytes(good.begin(), good.end() - 1),
       "invalid hybrid signature length or version"},
      {"3375 bytes", &Key().public_key, std::string(kChain), "consensus-vote",
       [&] { Bytes b = good; b.push_back(0); return b; }(), "invalid hybrid signature length or version"},
      {"version 2", &Key().public_key, std::string(kChain), "consensus-vote",
       [&] { Bytes b = good; b[0] = 2; return b; }(), "invalid hybrid signature length or version"},
      {"bad length before bad chain", &Key().public_key, "x", "consensus-vote", Bytes(10),
       "invalid hybrid signature length or version"},
      {"bad chain", &Key().public_key, "x", "consensus-vote", good, "invalid chain ID"},
      {"bit in the Ed25519 half", &Key().public_key, std::string(kChain), "consensus-vote", flipped(1),
       "invalid Ed25519 component"},
      {"last bit of the Ed25519 half", &Key().public_key, std::string(kChain), "consensus-vote", flipped(64),
       "invalid Ed25519 component"},
      {"bit in the ML-DSA-65 half", &Key().public_key, std::string(kChain), "consensus-vote", flipped(65),
       "invalid ML-DSA-65 component"},
      {"bit in the ML-DSA-65 hints", &Key().public_key, std::string(kChain), "consensus-vote", flipped(3373),
       "invalid ML-DSA-65 component"},
      {"other purpose", &Key().public_key, std::string(kChain), "transaction", good, "invalid Ed25519 component"},
      {"other chain", &Key().public_key, "vyr-lab-test-2", "consensus-vote", good, "invalid Ed25519 component"},
      {"other key", &other, std::string(kChain), "consensus-vote", good, "invalid Ed25519 component"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto verified = Verify(*c.key, c.chain, c.purpose, message, c.signature);
    ASSERT_FALSE(verified.has_value());
    EXPECT_EQ(verified.error().text(), c.text);
  }

  // A valid Ed25519 half over this transcript with a foreign ML-DSA-65 half.
  Bytes mixed = good;
  // Signed by key 11, so its transcript holds that key as well. After the splice the Ed25519 half
  // still passes, which proves that one valid half does not carry the signature.
  const Bytes foreign = *Sign(MakeKey(11).private_key, kChain, "consensus-vote", message);
  std::copy(foreign.begin() + 65, foreign.end(), mixed.begin() + 65);
  EXPECT_EQ(Verify(Key().public_key, kChain, "consensus-vote", message, mixed).error().text(),
            "invalid ML-DSA-65 component");
}

TEST(HybridSignature, SignFailures) {
  const Bytes message = ToBytes("m");
  PrivateKey short_classical = Key().private_key;
  // Leaves the seed without its public key while the ML-DSA-65 half stays present, so the size
  // test alone must refuse it.
  short_classical.classical.resize(32);
  PrivateKey no_pq = Key().private_key;
  no_pq.pq.reset();
  struct Case {
    const char* what;
    const PrivateKey* key;
    std::string chain;
    const char* text;
  };
  const PrivateKey zero;
  // The key without an ML-DSA-65 half is paired with the bad chain "x": the key error must win, as
  // Sign looks at the key before it builds the transcript.
  const Case cases[] = {
      {"zero key", &zero, std::string(kChain), "uninitialized hybrid private key"},
      {"32-byte Ed25519 half", &short_classical, std::string(kChain), "uninitialized hybrid private key"},
      {"no ML-DSA-65 half", &no_pq, "x", "uninitialized hybrid private key"},
      {"bad chain", &Key().private_key, "x", "invalid chain ID"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto sig = Sign(*c.key, c.chain, "transaction", message);
    ASSERT_FALSE(sig.has_value());
    EXPECT_EQ(sig.error().text(), c.text);
  }

  // A limit of 0 makes the very first Fill fail. Ed25519 signing runs earlier and needs no
  // randomness, so the error comes from the hedged ML-DSA-65 half and carries its prefix; the
  // finished Ed25519 half is not returned.
  CountingRandom failing(0, 0);
  platform::ScopedRandomSource scope(failing);
  auto sig = Sign(Key().private_key, kChain, "transaction", message);
  ASSERT_FALSE(sig.has_value());
  EXPECT_EQ(sig.error().text(), "ML-DSA-65 signing: getrandom: no entropy");
}

}  // namespace
}  // namespace security::hybrid
