/*
 * Checks transcripts against one known answer and, beyond that, by comparison: equal inputs must
 * give equal output and a one-character change must alter it. Challenge draws from a copy, so one
 * transcript can be queried repeatedly, and FixedRandom makes the witness generator repeatable.
 */
#include "platform/merlin.h"

#include <gtest/gtest.h>

#include "platform/hex.h"

namespace platform::merlin {
namespace {

// Fills with one constant byte, so two draws differ only through the transcript, the witness or
// the chosen fill.
class FixedRandom final : public RandomSource {
 public:
  explicit FixedRandom(uint8_t fill) : fill_(fill) {}
  Result<void> Fill(std::span<uint8_t> out) override {
    std::fill(out.begin(), out.end(), fill_);
    return Ok();
  }

 private:
  uint8_t fill_;
};

// Takes the transcript by value: drawing a challenge changes the state, and the caller's
// transcript must stay as it was for later comparisons.
std::string Challenge(Transcript t, std::string_view label, size_t size = 32) {
  Bytes out(size);
  t.ChallengeBytes(label, out);
  return hex::EncodeUpper(out);
}

TEST(Merlin, PublishedSimpleTranscript) {
  Transcript t("test protocol");
  t.AppendMessage("some label", AsBytes("some data"));
  EXPECT_EQ(Challenge(t, "challenge"), "D5A21972D0D5FE320C0D263FAC7FFFB8145AA640AF6E9BCA177C03C7EFCF0615");
}

TEST(Merlin, EveryInputChangesTheChallenge) {
  Transcript base("test protocol");
  base.AppendMessage("some label", AsBytes("some data"));
  const std::string reference = Challenge(base, "challenge");

  Transcript other_protocol("test protocoL");
  other_protocol.AppendMessage("some label", AsBytes("some data"));
  Transcript other_label("test protocol");
  other_label.AppendMessage("some labeL", AsBytes("some data"));
  Transcript other_data("test protocol");
  other_data.AppendMessage("some label", AsBytes("some datA"));
  // The length prefix keeps the split between label and message unambiguous.
  Transcript moved_split("test protocol");
  // Label and message join to the same 19 bytes as in base (11 + 8 instead of 10 + 9), so plain
  // concatenation could not tell them apart.
  moved_split.AppendMessage("some labels", AsBytes("ome data"));
  for (const auto* t : {&other_protocol, &other_label, &other_data, &moved_split}) {
    EXPECT_NE(Challenge(*t, "challenge"), reference);
  }
  EXPECT_NE(Challenge(base, "challengE"), reference);
}

TEST(Merlin, LongInputsCrossPermutationBlocks) {
  // Messages and outputs longer than the 166-byte rate; successive challenges differ and the transcript
  // state carries forward.
  Transcript a("test protocol");
  Transcript b("test protocol");
  // At 166 bytes a block, 1024 bytes of input cross six block boundaries and 500 bytes of output
  // cross three.
  const Bytes data(1024, 99);
  a.AppendMessage("bigdata", data);
  b.AppendMessage("bigdata", data);
  Bytes first(500);
  Bytes second(500);
  a.ChallengeBytes("challenge", first);
  // Same label and length as before; the result differs because the first draw moved the state on.
  a.ChallengeBytes("challenge", second);
  EXPECT_NE(first, second);
  Bytes again(500);
  b.ChallengeBytes("challenge", again);
  EXPECT_EQ(first, again);
}

TEST(Merlin, WitnessDependsOnTranscriptWitnessAndRandomness) {
  Transcript t("test protocol");
  t.AppendMessage("some label", AsBytes("some data"));
  auto draw = [&](const Transcript& from, std::string_view witness, uint8_t fill) {
    FixedRandom random(fill);
    // The chain must stay in one expression: the rekey step returns a reference to the temporary
    // builder, which lives only until the statement ends.
    auto rng = from.BuildRng().RekeyWithWitnessBytes("witness", AsBytes(witness)).Finalize(random);
    EXPECT_TRUE(rng.has_value());
    Bytes out(64);
    rng->FillBytes(out);
    return out;
  };
  const Bytes reference = draw(t, "secret", 1);
  EXPECT_EQ(draw(t, "secret", 1), reference);
  EXPECT_NE(draw(t, "secreT", 1), reference);
  EXPECT_NE(draw(t, "secret", 2), reference);
  // Extends a copy, because t is compared with a fresh transcript below.
  Transcript u = t;
  u.AppendMessage("more", AsBytes("x"));
  EXPECT_NE(draw(u, "secret", 1), reference);
  // Building a generator leaves the transcript as it was.
  EXPECT_EQ(Challenge(t, "challenge"), Challenge([] {
              Transcript fresh("test protocol");
              fresh.AppendMessage("some label", AsBytes("some data"));
              return fresh;
            }(), "challenge"));
}

}  // namespace
}  // namespace platform::merlin
