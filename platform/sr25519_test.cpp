#include "platform/sr25519.h"

#include <gtest/gtest.h>

#include "platform/hex.h"
#include "platform/sha512.h"

namespace platform::sr25519 {
namespace {

// Fills each request with one repeated byte and then steps that byte, so FixedRandom(9) gives 9s,
// then 10s. Later calls differ, while a new instance with the same start replays the sequence.
class FixedRandom final : public RandomSource {
 public:
  explicit FixedRandom(uint8_t fill) : fill_(fill) {}
  Result<void> Fill(std::span<uint8_t> out) override {
    std::fill(out.begin(), out.end(), fill_++);
    return Ok();
  }

 private:
  uint8_t fill_;
};

// Reports an error and leaves the buffer alone, to drive the error return of Sign and the fallback
// of VerifyBatch.
class FailingRandom final : public RandomSource {
 public:
  Result<void> Fill(std::span<uint8_t>) override { return Error("no entropy"); }
};

// The size is right by construction, so the result can be dereferenced unchecked.
KeyPair Pair(uint8_t fill) { return *KeyPair::FromMiniSecret(Bytes(kMiniSecretKeyBytes, fill)); }

TEST(Sr25519, ExpansionDividesTheClampedScalarByTheCofactor) {
  // 8 times the public key is the generator times the Ed25519-clamped first half of SHA-512(mini).
  for (const uint8_t fill : {0x00, 0x42, 0xFF}) {
    SCOPED_TRACE(fill);
    const Bytes mini(kMiniSecretKeyBytes, fill);
    const Sha512Digest h = Sha512(mini);
    // The upper 32 bytes stay zero, so the wide value equals the clamped one. It is at least
    // 2^254, above the group order, so FromCanonical would refuse it and FromWide has to reduce
    // it.
    std::array<uint8_t, 64> clamped{};
    std::copy(h.begin(), h.begin() + 32, clamped.begin());
    clamped[0] &= 248;
    clamped[31] &= 63;
    clamped[31] |= 64;
    std::array<uint8_t, 32> eight{};
    // Scalars are little-endian, so the value 8 sits in byte 0.
    eight[0] = 8;
    // Multiplying by 8 undoes the division: 8 * (c/8) * B is c * B for the clamped value c.
    const auto times_eight = *ristretto255::Scalar::FromCanonical(eight) * KeyPair::FromMiniSecret(mini)->PublicKey().point();
    EXPECT_EQ(times_eight, ristretto255::Element::MulBase(ristretto255::Scalar::FromWide(clamped)));
  }
  EXPECT_FALSE(KeyPair::FromMiniSecret(Bytes(31)).has_value());
  EXPECT_FALSE(KeyPair::FromMiniSecret(Bytes(33)).has_value());
}

TEST(Sr25519, SignsAndVerifiesTranscripts) {
  const SigningContext context(Bytes{});
  const KeyPair pair = Pair(1);
  FixedRandom random(9);
  const Bytes message = ToBytes("hello");
  auto sig = pair.Sign(context.Transcript(message), random);
  ASSERT_TRUE(sig.has_value());
  EXPECT_TRUE(Verify(pair.PublicKey(), context.Transcript(message), *sig));

  // Decode of the encoding gives the same signature back.
  const auto encoded = sig->Encode();
  EXPECT_NE(encoded[63] & 0x80, 0);
  auto decoded = Signature::Decode(encoded);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->Encode(), encoded);

  // Message, key and context are changed one at a time, and each must break the signature.
  EXPECT_FALSE(Verify(pair.PublicKey(), context.Transcript(ToBytes("hellO")), *sig));
  EXPECT_FALSE(Verify(Pair(2).PublicKey(), context.Transcript(message), *sig));
  EXPECT_FALSE(Verify(pair.PublicKey(), SigningContext(ToBytes("substrate")).Transcript(message), *sig));
  // Offsets 0 and 31 lie in R, 32 and 62 in s.
  for (const size_t at : {0u, 31u, 32u, 62u}) {
    auto bad = encoded;
    bad[at] ^= 1;
    auto parsed = Signature::Decode(bad);
    // Decode does not examine R, so those flips reach Verify. A flipped s may already be refused
    // as non-canonical, which is just as good.
    if (parsed) {
      EXPECT_FALSE(Verify(pair.PublicKey(), context.Transcript(message), *parsed)) << at;
    }
  }
}

TEST(Sr25519, SigningIsRandomised) {
  const SigningContext context(Bytes{});
  const KeyPair pair = Pair(3);
  // a and b replay the same bytes and c does not, so equal or different signatures follow from the
  // randomness alone.
  FixedRandom a(1);
  FixedRandom b(1);
  FixedRandom c(2);
  const auto first = pair.Sign(context.Transcript(ToBytes("m")), a)->Encode();
  EXPECT_EQ(pair.Sign(context.Transcript(ToBytes("m")), b)->Encode(), first);  // same randomness
  EXPECT_NE(pair.Sign(context.Transcript(ToBytes("m")), c)->Encode(), first);
  FailingRandom failing;
  auto failed = pair.Sign(context.Transcript(ToBytes("m")), failing);
  ASSERT_FALSE(failed.has_value());
  // Sign puts its own prefix in front of the source's message.
  EXPECT_EQ(failed.error().text(), "random source: no entropy");
}

TEST(Sr25519, DecodingRefusals) {
  const SigningContext context(Bytes{});
  FixedRandom random(5);
  const auto good = Pair(4).Sign(context.Transcript(ToBytes("m")), random)->Encode();

  struct Case {
    Bytes bytes;
    const char* error;
  };
  Bytes unmarked(good.begin(), good.end());
  // Everything else is still a good signature, so only the marker check can refuse it.
  unmarked[63] &= 0x7F;
  // The all-zero R plays no part, as Decode stores R without parsing it.
  Bytes high_s(64, 0);
  high_s[63] = 0xFF;  // s = 2^255 - 1 after the marker is cleared: above the order
  const Case cases[] = {
      {Bytes(good.begin(), good.end() - 1), "signature is not 64 bytes"},
      {unmarked, "signature is not marked as sr25519"},
      {high_s, "signature scalar is not canonical"},
  };
  for (const auto& c : cases) {
    auto sig = Signature::Decode(c.bytes);
    ASSERT_FALSE(sig.has_value()) << c.error;
    EXPECT_EQ(sig.error().text(), c.error);
  }
  // This is the little-endian value 1. Canonical ristretto255 encodings are even, so it is refused
  // although its length is right.
  auto bad_key = PublicKey::Decode(*hex::Decode("0100000000000000000000000000000000000000000000000000000000000000"));
  ASSERT_FALSE(bad_key.has_value());
  EXPECT_EQ(bad_key.error().text(), "public key is not a canonical ristretto255 encoding");
  // One byte short, so the length check answers before any point decoding.
  EXPECT_EQ(PublicKey::Decode(Bytes(31)).error().text(), "public key is not 32 bytes");
  auto round = PublicKey::Decode(Pair(4).PublicKey().Encode());
  ASSERT_TRUE(round.has_value());
  EXPECT_EQ(round->Encode(), Pair(4).PublicKey().Encode());
}

TEST(Sr25519, BatchAgreesWithSingleForEveryBadPosition) {
  const SigningContext context(Bytes{});
  FixedRandom random(11);
  constexpr size_t kEntries = 6;
  std::vector<BatchEntry> good;
  for (size_t i = 0; i < kEntries; ++i) {
    const KeyPair pair = Pair(static_cast<uint8_t>(20 + i));
    const Bytes message = ToBytes("message " + std::to_string(i));
    // The transcript is built twice because the entry needs its state before signing, without the
    // key and R.
    good.push_back({pair.PublicKey(), context.Transcript(message), *pair.Sign(context.Transcript(message), random)});
  }
  auto [all, each] = VerifyBatch(good, random);
  EXPECT_TRUE(all);
  EXPECT_EQ(each, std::vector<bool>(kEntries, true));

  for (size_t bad = 0; bad < kEntries; ++bad) {
    SCOPED_TRACE(bad);
    std::vector<BatchEntry> entries = good;
    // Changes only the challenge. R still decodes, so the combined equation is evaluated, fails,
    // and leaves the answer to the single checks.
    entries[bad].transcript = context.Transcript(ToBytes("another message"));
    auto [batch_all, batch_each] = VerifyBatch(entries, random);
    EXPECT_FALSE(batch_all);
    for (size_t i = 0; i < kEntries; ++i) {
      // Compared with Verify and with the known bad index, so a mistake shared by batch and single
      // verification would still show.
      EXPECT_EQ(batch_each[i], Verify(entries[i].key, entries[i].transcript, entries[i].signature)) << i;
      EXPECT_EQ(batch_each[i], i != bad);
    }
  }
  // A failing source still gives the per-entry answers.
  FailingRandom failing;
  // The entries are good, so an unavailable source must not turn them into failures.
  EXPECT_TRUE(VerifyBatch(good, failing).first);
  EXPECT_FALSE(VerifyBatch({}, random).first);
}

}  // namespace
}  // namespace platform::sr25519
