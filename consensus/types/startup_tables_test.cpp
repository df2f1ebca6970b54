/*
 * Checks the fixed tables and values that consensus code looks things up in: key type names,
 * signed message names, the voting power error, event queries and the height at which vote
 * extensions start. The table tests read through accessors without filling anything themselves, so
 * start-up must have run before them; the short names, for one, are empty until
 * FillSignedMsgTypeShortNames is called. The vote extension test builds its own values and needs
 * no table.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>

#include "consensus/types/errors.h"
#include "consensus/types/events.h"
#include "consensus/types/key_types.h"
#include "consensus/types/params.h"
#include "consensus/types/signed_msg_type.h"
#include "consensus/types/voting_power.h"
#include "tests/support/program_stop.h"

namespace consensus::types {
namespace {

TEST(ConsensusTables, KeyTypesAndShortNames) {
  const auto& keys = ConsensusKeyTypeNames();
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys.at("ed25519_mldsa65"), "vyr/PubKeyEd25519MLDSA65");
  EXPECT_EQ(keys.at("ed25519"), "tendermint/PubKeyEd25519");
  EXPECT_EQ(keys.at("secp256k1"), "tendermint/PubKeySecp256k1");

  struct Case {
    SignedMsgType type;
    const char* short_name;
    const char* name;
    int number;
  };
  const Case cases[] = {
      {SignedMsgType::SIGNED_MSG_TYPE_UNKNOWN, "unknown", "SIGNED_MSG_TYPE_UNKNOWN", 0},
      {SignedMsgType::SIGNED_MSG_TYPE_PREVOTE, "prevote", "SIGNED_MSG_TYPE_PREVOTE", 1},
      {SignedMsgType::SIGNED_MSG_TYPE_PRECOMMIT, "precommit", "SIGNED_MSG_TYPE_PRECOMMIT", 2},
      {SignedMsgType::SIGNED_MSG_TYPE_PROPOSAL, "proposal", "SIGNED_MSG_TYPE_PROPOSAL", 32},
  };
  // Equal sizes also rule out an extra entry, which the loop would miss because it looks up only
  // the listed types.
  EXPECT_EQ(SignedMsgTypeShortNames().size(), std::size(cases));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SignedMsgTypeShortNames().at(c.type), c.short_name);
    EXPECT_EQ(fmt::format("{:v}", c.type), c.name);
    EXPECT_EQ(fmt::format("{}", c.type), c.name);
    EXPECT_EQ(fmt::format("{:d}", c.type), std::to_string(c.number));
  }
  // 7 lies in the gap between 2 and 32, so it has no name and prints as its number even in the
  // name format.
  EXPECT_EQ(fmt::format("{:v}", static_cast<SignedMsgType>(7)), "7");
}

TEST(ConsensusTables, OverflowErrorIsOneValueFoundThroughWrapping) {
  const auto& overflow = ErrTotalVotingPowerOverflow();
  EXPECT_EQ(overflow.text(), "total voting power of resulting valset exceeds max 1152921504606846975");
  // This is 2^60 - 1, or INT64_MAX / 8 rounded down.
  EXPECT_EQ(TotalVotingPowerLimit, 1152921504606846975);
  ASSERT_NE(overflow.kind(), nullptr);
  const auto wrapped = platform::Error::Wrap(platform::Error::Wrap(overflow, "inner"), "outer");
  EXPECT_TRUE(platform::Is(wrapped, *overflow.kind()));
  // Another fixed error with the same text but another code is a different error.
  const auto other = NewFixedError(static_cast<FixedErrorCode>(99), overflow.text());
  // Identity rests on the kind, not the text: neither the same text under code 99 nor a plain
  // error with that text counts as the overflow.
  EXPECT_FALSE(platform::Is(other, *overflow.kind()));
  EXPECT_FALSE(platform::Is(platform::Error(overflow.text()), *overflow.kind()));
}

TEST(ConsensusTables, EventQueriesMatchTheirOwnTypeOnly) {
  const auto& queries = EventQueries();
  struct Case {
    const libs::pubsub::query::Query* query;
    std::string_view name;
  };
  const Case cases[] = {
      {&queries.CompleteProposal, kEventCompleteProposal},
      {&queries.Lock, kEventLock},
      {&queries.NewBlock, kEventNewBlock},
      {&queries.NewBlockHeader, kEventNewBlockHeader},
      {&queries.NewBlockEvents, kEventNewBlockEvents},
      {&queries.NewEvidence, kEventNewEvidence},
      {&queries.NewRound, kEventNewRound},
      {&queries.NewRoundStep, kEventNewRoundStep},
      {&queries.Polka, kEventPolka},
      {&queries.Relock, kEventRelock},
      {&queries.TimeoutPropose, kEventTimeoutPropose},
      {&queries.TimeoutWait, kEventTimeoutWait},
      {&queries.Tx, kEventTx},
      {&queries.Unlock, kEventUnlock},
      {&queries.ValidatorSetUpdates, kEventValidatorSetUpdates},
      {&queries.ValidBlock, kEventValidBlock},
      {&queries.Vote, kEventVote},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    ASSERT_FALSE(c.query->IsAbsent());
    EXPECT_EQ(c.query->String(), fmt::format("tm.event = '{}'", c.name));
    // Each of the 17 queries meets each of the 17 names, 289 pairs. Names that begin alike, such
    // as NewBlock and NewBlockHeader, show that the whole value is compared and not a prefix.
    for (const auto& other : cases) {
      const libs::pubsub::Events events{{"tm.event", {std::string(other.name)}}};
      auto matched = c.query->Matches(events);
      ASSERT_TRUE(matched.has_value());
      EXPECT_EQ(*matched, other.name == c.name) << other.name;
    }
  }
  // The right value stands under another key, and a longer name under the right key; together they
  // must not add up to a match.
  auto none = queries.NewBlock.Matches({{"tm.event", {"NewBlockHeader"}}, {"tx.height", {"NewBlock"}}});
  ASSERT_TRUE(none.has_value());
  EXPECT_FALSE(*none);
}

TEST(ABCIParams, VoteExtensionsEnabled) {
  struct Case {
    int64_t enable_height;
    int64_t height;
    bool enabled;
  };
  // Enable height 0 leaves extensions off even at 1000000. Otherwise the enable height itself
  // counts, so 5 gives false at 4 and true at 5.
  const Case cases[] = {
      {0, 1, false}, {0, 1000000, false}, {5, 4, false}, {5, 5, true}, {5, 6, true}, {1, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(fmt::format("enable {} at {}", c.enable_height, c.height));
    EXPECT_EQ(ABCIParams{c.enable_height}.VoteExtensionsEnabled(c.height), c.enabled);
  }
  EXPECT_PROGRAM_STOP(ABCIParams{5}.VoteExtensionsEnabled(0),
                      "cannot check if vote extensions enabled for height 0 (< 1)");
  // Extensions are off here, yet the height is still checked, so the off case must not return
  // before that check.
  EXPECT_PROGRAM_STOP(ABCIParams{0}.VoteExtensionsEnabled(-1),
                      "cannot check if vote extensions enabled for height -1 (< 1)");
  EXPECT_EQ(ABCIParams::FromProto(ABCIParams{7}.ToProto()).vote_extensions_enable_height, 7);
}

}  // namespace
}  // namespace consensus::types
