/*
 * Tests the validator set through its public calls and compares what it holds with worked numbers,
 * exact error texts and invariants. MakeSet builds sets through a change set, which leaves them
 * without a proposer until one is asked for or a round is run. FromWire builds them from a
 * protobuf message, so that a test can start from chosen priorities. Snapshot turns a set into one
 * string for before-and-after checks of refused updates. The last test drives random change sets
 * through the same calls and checks order, totals and centring after each accepted one.
 */
#include "consensus/types/validator_set.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "consensus/crypto/hybrid/hybrid.h"
#include "consensus/crypto/merkle/tree.h"
#include "consensus/types/errors.h"
#include "consensus/types/validator_test_keys_test.h"
#include "platform/base64.h"
#include "platform/hex.h"
#include "platform/sha256.h"
#include "tests/support/program_stop.h"

namespace consensus::types {
namespace {

// Wide enough to add up many 64-bit priorities without overflow; `__extension__` keeps pedantic
// builds from warning about the non-standard type.
__extension__ typedef __int128 Int128ForTest;

using testing::Ed25519Key;
using testing::Ed25519Validator;

// The ends of the 64-bit range, used where sums and differences of priorities or powers no longer
// fit in an int64_t.
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

std::string Upper(platform::ByteView bytes) { return platform::hex::EncodeUpper(bytes); }

// One entry of a set or of a change. The seed stands for a repeatable key: tests find a member
// again by calling Ed25519Key with the same seed. In a change, power 0 asks for removal.
struct Member {
  uint32_t seed;
  int64_t power;
};

// A set filled through a change set, as a new chain's first set is.
ValidatorSet MakeSet(const std::vector<Member>& members) {
  std::vector<Validator> changes;
  for (const auto& m : members) changes.push_back(Ed25519Validator(m.seed, m.power));
  ValidatorSet set;
  auto updated = set.UpdateWithChangeSet(changes);
  // EXPECT rather than ASSERT, because gtest's fatal assertions need a function that returns void.
  // The error text is read only when the check fails.
  EXPECT_TRUE(updated.has_value()) << updated.error().text();
  // Moved out, since the set cannot be copied. It holds no proposer yet: a change set does not
  // store one, so ToProto on a non-empty result fails until GetProposer or
  // IncrementProposerPriority has run.
  return set;
}

struct WireMember {
  uint32_t seed;
  int64_t power;
  int64_t priority;
};

// The priority is set on the record after construction and then carried by the message. The
// conversion result is dereferenced unchecked, so the seed and power must give a validator that
// ToProto accepts.
tendermint::types::Validator WireValidator(const WireMember& m) {
  Validator v(Ed25519Key(m.seed), m.power);
  v.proposer_priority = m.priority;
  return *v.ToProto();
}

// The protobuf form of a set with these members, the proposer being `proposer`.
tendermint::types::ValidatorSet WireSet(const std::vector<WireMember>& members, const WireMember& proposer) {
  tendermint::types::ValidatorSet message;
  // Members go in as given, unsorted and unchecked, so a test can build messages with repeated
  // addresses, negative powers or no members at all.
  for (const auto& m : members) *message.add_validators() = WireValidator(m);
  *message.mutable_proposer() = WireValidator(proposer);
  return message;
}

// Gives a set whose priorities are exactly those listed, which a change set cannot do because it
// works out a newcomer's priority itself. `members` must not be empty, since its first entry
// becomes the proposer, and the message must pass the set's own check.
ValidatorSet FromWire(const std::vector<WireMember>& members) {
  const auto message = WireSet(members, members.front());
  auto read = ValidatorSetFromProto(&message);
  EXPECT_TRUE(read.check.has_value()) << read.check.error().text();
  return std::move(*read.value);
}

int64_t PriorityOf(const ValidatorSet& set, uint32_t seed) {
  auto [index, v] = set.GetByAddress(Ed25519Key(seed)->Address().Bytes());
  // A missing member is recorded as a failure here; the 0 returned below merely lets the test go
  // on and is not a meaningful priority.
  EXPECT_GE(index, 0);
  return v ? v->proposer_priority : 0;
}

// Everything a caller can observe of a set's contents.
std::string Snapshot(const ValidatorSet& set) {
  // A non-empty set without a proposer has no protobuf form, so the error text takes its place and
  // the two hashes still cover priorities, keys and powers. The total is not part of the message,
  // which is why tests compare TotalVotingPower separately.
  auto message = set.ToProto();
  return (message ? message->SerializeAsString() : message.error().text()) + "|" +
         Upper(set.ProposerPriorityHash()) + "|" + Upper(set.Hash());
}

// Runs the rotation one round at a time against fixed sequences, then checks that six rounds in
// one call end where six calls do.
TEST(ValidatorSet, ProposerRotationFollowsTheIntegerModel) {
  // Expected sequences from testdata/proposer_rotation.py.
  struct Case {
    std::vector<Member> members;
    std::vector<uint32_t> proposers;
  };
  // In a round each priority gains its validator's power and the chosen one loses the total. With
  // powers 3, 2, 1 and total 6, the priorities after each round are (-3,2,1), (0,-2,2), (-3,0,3),
  // (0,2,-2), (3,-2,-1), (0,0,0), giving proposers 1, 2, 1, 3, 2, 1. The third round is a tie at 3
  // between validators 1 and 3, settled by address.
  const Case cases[] = {
      {{{1, 3}, {2, 2}, {3, 1}}, {1, 2, 1, 3, 2, 1, 1, 2, 1, 3, 2, 1}},
      {{{4, 1}, {5, 1}, {6, 1}}, {5, 6, 4, 5, 6, 4}},
      {{{7, 10}, {8, 1}}, {7, 7, 7, 7, 7, 8, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 8, 7, 7, 7, 7, 7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.proposers.size());
    ValidatorSet set = MakeSet(c.members);
    for (size_t i = 0; i < c.proposers.size(); ++i) {
      set.IncrementProposerPriority(1);
      ASSERT_NE(set.Proposer(), nullptr);
      EXPECT_EQ(set.Proposer()->address, Ed25519Key(c.proposers[i])->Address()) << "round " << i;
    }
    // The rows cover two full cycles: 12 rounds for total 6, 6 for total 3 and 22 for total 11.
    // After a full cycle every validator has gained as much as it has lost, so the priorities are
    // back at 0.
    for (const auto& v : set.Validators()) EXPECT_EQ(v->proposer_priority, 0);
  }
  // Power 3, 2, 1 propose 3, 2 and 1 times out of 6; several rounds at once end where single rounds do.
  ValidatorSet set = MakeSet({{1, 3}, {2, 2}, {3, 1}});
  // Copied before the first set moves, so both start from the same priorities. Each call centres
  // before its rounds, but the priorities here sum to 0 after every round, so the extra centring
  // in the single steps shifts nothing.
  ValidatorSet stepped = set.Copy();
  set.IncrementProposerPriority(6);
  for (int i = 0; i < 6; ++i) stepped.IncrementProposerPriority(1);
  EXPECT_EQ(set.Proposer()->address, stepped.Proposer()->address);
  EXPECT_EQ(Upper(set.ProposerPriorityHash()), Upper(stepped.ProposerPriorityHash()));
}

// With equal powers and priorities the address alone decides the proposer.
TEST(ValidatorSet, EqualPrioritiesChooseTheSmallerAddress) {
  ValidatorSet set = MakeSet({{4, 1}, {5, 1}, {6, 1}});
  ASSERT_EQ(set.Proposer(), nullptr);
  // GetProposer is const yet stores its choice, so the null check has to come before it and the
  // non-null check after it.
  const auto proposer = set.GetProposer();
  ASSERT_TRUE(proposer.has_value());
  platform::Bytes smallest = set.Validators()[0]->address.Bytes();
  // Scans the whole list for the smallest address, so the expectation does not lean on the list's
  // own order.
  for (const auto& v : set.Validators()) smallest = std::min(smallest, v->address.Bytes());
  EXPECT_EQ(proposer->address.Bytes(), smallest);
  EXPECT_NE(set.Proposer(), nullptr) << "the chosen proposer is stored";
  EXPECT_FALSE(ValidatorSet().GetProposer().has_value());
}

// The expected address order is worked out from the keys rather than written down, because a
// seed's address has no visible relation to the seed. Index 2 has power 9 and so goes before both
// entries of power 5.
TEST(ValidatorSet, SortOrders) {
  ValidatorList list = {std::make_shared<Validator>(Ed25519Validator(1, 5)),
                        std::make_shared<Validator>(Ed25519Validator(2, 5)),
                        std::make_shared<Validator>(Ed25519Validator(3, 9))};
  ValidatorsByVotingPower by_power(list);
  EXPECT_EQ(by_power.Len(), 3u);
  EXPECT_TRUE(by_power.Less(2, 0));
  EXPECT_EQ(by_power.Less(0, 1), list[0]->address.Bytes() < list[1]->address.Bytes());
  ValidatorsByAddress by_address(list);
  EXPECT_EQ(by_address.Less(0, 1), list[0]->address.Bytes() < list[1]->address.Bytes());
  // Holds the record itself, so that the check after the swap compares identity. The sorter keeps
  // a reference to `list`, so its Swap reorders the caller's vector.
  const auto first = list[0];
  by_address.Swap(0, 2);
  EXPECT_EQ(list[2], first);
  // A shorter address that is a prefix of a longer one comes first.
  Validator short_one(crypto::Address(platform::Bytes{1}), nullptr, 1, 0);
  Validator long_one(crypto::Address(platform::Bytes{1, 0}), nullptr, 1, 0);
  EXPECT_TRUE(ValidatorsByAddress::Before(short_one, long_one));
  EXPECT_TRUE(ValidatorsByVotingPower::Before(short_one, long_one));
}

TEST(ValidatorSet, JoiningValidatorStartsAtMinusNineEighthsOfTheTotal) {
  // The total after updates, before removals, is 800 in each row: the newcomer starts 900 behind
  // members whose priority was 0 (centring moves both by the same amount).
  struct Case {
    std::vector<Member> before;
    std::vector<Member> changes;
    const char* why;
  };
  // 900 is 800 plus an eighth of it. In the second row the total is 500 + 200 + 100 = 800 although
  // the set ends with 600, and in the third it is 600 + 200 = 800.
  const Case cases[] = {
      {{{1, 700}}, {{9, 100}}, "plain addition"},
      {{{1, 500}, {2, 200}}, {{9, 100}, {2, 0}}, "the removed power still counts"},
      {{{1, 700}}, {{1, 600}, {9, 200}}, "a power change counts at its new value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    ValidatorSet set = MakeSet(c.before);
    std::vector<Validator> changes;
    for (const auto& m : c.changes) changes.push_back(Ed25519Validator(m.seed, m.power));
    ASSERT_TRUE(set.UpdateWithChangeSet(changes).has_value());
    // Compares the difference, since the values themselves are shifted: in the first row 0 and
    // -900 average -450 and become 450 and -450.
    EXPECT_EQ(PriorityOf(set, 9) - PriorityOf(set, 1), -900);
  }
}

TEST(ValidatorSet, RescalePriorities) {
  struct Case {
    int64_t a, b;
    int64_t window;
    int64_t want_a, want_b;
  };
  // The ratio is the difference divided by the window, rounded up, and each priority is then
  // divided with truncation toward zero. The widest difference is 2^64 - 1: with window 4 the
  // ratio is 2^62, so kMax gives 1 and kMin gives -2. With window kMax the quotient is just over
  // 2, so the ratio is 3.
  const Case cases[] = {
      {10, -10, 4, 2, -2},    // diff 20, ratio 5
      {10, -10, 20, 10, -10},  // the window holds the difference
      {10, -10, 19, 5, -5},   // ratio 2, rounded up
      {10, -10, 0, 10, -10},  // no window
      {10, -10, -5, 10, -10},
      // A difference beyond 64 bits: ratio 2^62.
      {kMax, kMin, 4, 1, -2},
      {kMax, kMin, kMax, 3074457345618258602, -3074457345618258602},  // ratio 3
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(fmt::format("{} {} window {}", c.a, c.b, c.window));
    // The priorities must come in through the message, and RescalePriorities does not centre them,
    // so the results show the division alone.
    ValidatorSet set = FromWire({{1, 1, c.a}, {2, 1, c.b}});
    set.RescalePriorities(c.window);
    EXPECT_EQ(PriorityOf(set, 1), c.want_a);
    EXPECT_EQ(PriorityOf(set, 2), c.want_b);
  }
  EXPECT_PROGRAM_STOP(ValidatorSet().RescalePriorities(1), "empty validator set");
}

TEST(ValidatorSet, CentringRoundsTheAverageDown) {
  // A change that moves nothing (the same power again) leaves only the rescale and the centring.
  struct Case {
    int64_t a, b;
    int64_t want_a, want_b;
  };
  // The average is rounded toward minus infinity and then subtracted. For -3 and 0 it is -1.5,
  // taken as -2, which gives -1 and 2; rounding toward zero would give -2 and 1. For 3 and 0 it is
  // 1.5, taken as 1, which gives 2 and -1.
  const Case cases[] = {
      {-3, 0, -1, 2},  // average -2, not -1
      {-7, 0, -3, 4},
      {3, 0, 2, -1},
      {kMin, kMin, 0, 0},  // the sum leaves 64 bits
      {kMax, kMax, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(fmt::format("{} {}", c.a, c.b));
    // The powers are large beside the small priorities, so the rescale leaves differences of 3 and
    // 7 as they are and the centring is what shows.
    ValidatorSet set = FromWire({{1, 1000000, c.a}, {2, 1000000, c.b}});
    const Validator same[] = {Ed25519Validator(1, 1000000)};
    ASSERT_TRUE(set.UpdateWithChangeSet(same).has_value());
    EXPECT_EQ(PriorityOf(set, 1), c.want_a);
    EXPECT_EQ(PriorityOf(set, 2), c.want_b);
  }
}

// Collects one change set per reason for refusal, then applies each to a fresh set and checks that
// the contents, the proposer record, the total and the caller's own list are all as before.
TEST(ValidatorSet, RefusedChangeSetsLeaveTheSetAsItWas) {
  const Validator a = Ed25519Validator(1, 10);
  const Validator b = Ed25519Validator(2, 20);
  const Validator stranger = Ed25519Validator(3, 0);
  const crypto::Address foreign_address = Ed25519Key(4)->Address();
  struct Case {
    std::vector<Validator> changes;
    std::string error;
  };
  std::vector<Case> cases;
  {
    // Two entries for one address are refused even though their powers differ. The message names
    // the second of the pair and prints the whole change list.
    std::vector<Validator> twice = {Ed25519Validator(5, 1), Ed25519Validator(5, 2)};
    std::vector<Validator> sorted = twice;
    const std::string list = "[" + sorted[0].String() + " " + sorted[1].String() + "]";
    cases.push_back({twice, "duplicate entry " + sorted[1].String() + " in " + list});
  }
  {
    // An entry with an empty address is refused with the duplicate message even though no other
    // entry shares that address.
    const Validator empty_address(crypto::Address(), Ed25519Key(5), 1, 0);
    cases.push_back({{empty_address, Ed25519Validator(6, 1)},
                     "duplicate entry " + empty_address.String() + " in [" + empty_address.String() + " " +
                         Ed25519Validator(6, 1).String() + "]"});
  }
  cases.push_back({{Ed25519Validator(5, -1)}, "voting power can't be negative: -1"});
  // The limit is 2^60 - 1, so this is the smallest power that is refused on its own.
  cases.push_back({{Ed25519Validator(5, TotalVotingPowerLimit + 1)},
                   "to prevent clipping/overflow, voting power can't be higher than 1152921504606846975, got "
                   "1152921504606846976"});
  // Power 0 for an address that is not a member is an error, not a silent no-op.
  cases.push_back({{stranger}, "failed to find validator " + Upper(stranger.address.Bytes()) + " to remove"});
  cases.push_back({{Ed25519Validator(1, 0), Ed25519Validator(2, 0)},
                   "applying the validator changes would result in empty set"});
  // Each power fits, their sum does not.
  cases.push_back({{Ed25519Validator(1, TotalVotingPowerLimit - 1), Ed25519Validator(2, 2)},
                   ErrTotalVotingPowerOverflow().text()});
  // The members already hold 30, and 30 + (limit - 29) is limit + 1, so the newcomer is refused by
  // the smallest possible margin.
  cases.push_back({{Ed25519Validator(5, TotalVotingPowerLimit - 29)}, ErrTotalVotingPowerOverflow().text()});
  // Updates whose key is missing or does not give their address.
  cases.push_back({{Validator(Ed25519Key(5)->Address(), nullptr, 1, 0)},
                   "invalid validator update " + Upper(Ed25519Key(5)->Address().Bytes()) +
                       ": validator does not have a public key"});
  // The key is valid but belongs to seed 5 while the address belongs to seed 4. The message gives
  // the address derived from the key first, then the one that came with the update.
  cases.push_back({{Validator(foreign_address, Ed25519Key(5), 1, 0)},
                   "invalid validator update " + Upper(foreign_address.Bytes()) +
                       ": validator address is incorrectly derived from pubkey. Exp: " +
                       Upper(Ed25519Key(5)->Address().Bytes()) + ", got " + Upper(foreign_address.Bytes())});

  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    ValidatorSet set = MakeSet({{1, 10}, {2, 20}});
    // One round gives the set a proposer and priorities other than 0 (10 and 20 - 30 = -10), so
    // that a change to either would show in the snapshot.
    set.IncrementProposerPriority(1);
    // Kept as a shared pointer so the later comparison is of the record itself and not of an equal
    // copy.
    const auto proposer = set.Proposer();
    const std::string before = Snapshot(set);
    const std::vector<Validator> caller_changes = c.changes;
    auto updated = set.UpdateWithChangeSet(c.changes);
    ASSERT_FALSE(updated.has_value());
    EXPECT_EQ(updated.error().text(), c.error);
    EXPECT_EQ(Snapshot(set), before);
    EXPECT_EQ(set.Proposer(), proposer);
    EXPECT_EQ(set.TotalVotingPower(), 30);
    // The caller's entries must keep their order and contents, even though the set puts its own
    // list in order while applying them.
    for (size_t i = 0; i < c.changes.size(); ++i) EXPECT_EQ(c.changes[i].String(), caller_changes[i].String());
  }
  ValidatorSet set = MakeSet({{1, 10}});
  // Each power is allowed by itself, but together they are one over the limit. This refusal is
  // matched by its error kind, which lets callers recognise it without comparing text.
  const Validator overflow[] = {Ed25519Validator(1, TotalVotingPowerLimit), Ed25519Validator(2, 1)};
  auto refused = set.UpdateWithChangeSet(overflow);
  ASSERT_FALSE(refused.has_value());
  EXPECT_TRUE(platform::Is(refused.error(), *ErrTotalVotingPowerOverflow().kind()));
}

TEST(ValidatorSet, ChangeSetsApplyAndLeaveTheProposerAlone) {
  ValidatorSet set = MakeSet({{1, 10}, {2, 20}, {3, 30}});
  // An empty change set succeeds and does nothing.
  EXPECT_TRUE(set.UpdateWithChangeSet({}).has_value());
  set.IncrementProposerPriority(1);
  const auto proposer = set.Proposer();
  // A removal, an addition and a power change in one call: 60 - 20 + 5 + 30 = 75. The list is put
  // back in power order, 40, 30, 5.
  const Validator changes[] = {Ed25519Validator(2, 0), Ed25519Validator(4, 5), Ed25519Validator(1, 40)};
  ASSERT_TRUE(set.UpdateWithChangeSet(changes).has_value());
  EXPECT_EQ(set.Proposer(), proposer);
  EXPECT_EQ(set.TotalVotingPower(), 75);
  ASSERT_EQ(set.Size(), 3);
  EXPECT_EQ(set.Validators()[0]->address, Ed25519Key(1)->Address());
  EXPECT_EQ(set.Validators()[0]->voting_power, 40);
  EXPECT_EQ(set.Validators()[1]->voting_power, 30);
  EXPECT_EQ(set.Validators()[2]->voting_power, 5);
  EXPECT_FALSE(set.HasAddress(Ed25519Key(2)->Address().Bytes()));
}

TEST(ValidatorSet, LookupEdges) {
  ValidatorSet set = MakeSet({{1, 3}, {2, 2}, {3, 1}});
  struct Case {
    int32_t index;
    bool found;
  };
  // Positions run from 0 to 2 here. The extreme int32_t values check that the bounds test holds
  // for any index, not just those next to the edges.
  const Case cases[] = {{-1, false}, {0, true}, {2, true}, {3, false}, {std::numeric_limits<int32_t>::min(), false},
                        {std::numeric_limits<int32_t>::max(), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    auto [address, v] = set.GetByIndex(c.index);
    EXPECT_EQ(address.has_value(), c.found);
    EXPECT_EQ(v.has_value(), c.found);
    if (c.found) {
      EXPECT_EQ(*address, v->address);
      // A round trip: the address found at an index must lead back to that same index.
      auto [index, same] = set.GetByAddress(address->Bytes());
      EXPECT_EQ(index, c.index);
      EXPECT_EQ(same->voting_power, v->voting_power);
    }
  }
  EXPECT_EQ(set.GetByAddress(Ed25519Key(9)->Address().Bytes()).first, -1);
  EXPECT_FALSE(set.GetByAddress(Ed25519Key(9)->Address().Bytes()).second.has_value());
  EXPECT_EQ(set.GetByAddress({}).first, -1);
  EXPECT_FALSE(set.HasAddress(Ed25519Key(9)->Address().Bytes()));

  // Lookups hand out copies.
  auto [index, copy] = set.GetByIndex(0);
  // Writes to the returned copy; the record in the set must keep its power of 3.
  copy->voting_power = 99;
  EXPECT_EQ(set.Validators()[0]->voting_power, 3);

  std::vector<int> seen;
  // The callback answers true at position 1, so position 2 is not visited. Its validator comes by
  // value, so zeroing the power here does not reach the set.
  set.Iterate([&](int i, Validator v) {
    seen.push_back(i);
    v.voting_power = 0;
    return i == 1;
  });
  EXPECT_EQ(seen, (std::vector<int>{0, 1}));
  EXPECT_EQ(set.TotalVotingPower(), 6);
}

TEST(ValidatorSet, ProposerPriorityHash) {
  ValidatorSet set = FromWire({{1, 1, 1}, {2, 1, -1}});
  // Zig-zag coding maps 1 to 2 and -1 to 1, so each priority takes a single byte.
  const uint8_t zigzag[] = {0x02, 0x01};
  const auto digest = platform::Sha256(zigzag);
  // The list order decides; check which validator comes first.
  const bool first_is_one = set.Validators()[0]->proposer_priority == 1;
  // The digest depends on list order; with the other validator first the two bytes would be
  // swapped, so there is no point in going on.
  ASSERT_TRUE(first_is_one);
  EXPECT_EQ(Upper(set.ProposerPriorityHash()), Upper(digest));
  EXPECT_TRUE(ValidatorSet().ProposerPriorityHash().empty());
  ValidatorSet extremes = FromWire({{1, 1, kMin}, {2, 1, kMax}});
  // kMin maps to 2^64 - 1 and kMax to 2^64 - 2. At seven bits a byte, each needs ten bytes, the
  // last holding just the top bit.
  const uint8_t ten_bytes[] = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01,
                               0xfe, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01};
  EXPECT_EQ(Upper(extremes.ProposerPriorityHash()), Upper(platform::Sha256(ten_bytes)));
}

TEST(ValidatorSet, HashIsTheMerkleRootOfTheValidatorBytes) {
  ValidatorSet set = MakeSet({{1, 3}, {2, 2}, {3, 1}});
  std::vector<platform::Bytes> leaves;
  for (const auto& v : set.Validators()) leaves.push_back(v->Bytes());
  EXPECT_EQ(Upper(set.Hash()), Upper(crypto::merkle::HashFromByteSlices(std::span<const platform::Bytes>(leaves))));
  // The empty set still has a digest here, unlike ProposerPriorityHash, which gives no bytes for
  // it.
  EXPECT_EQ(Upper(ValidatorSet().Hash()), "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855");
  // Priorities are not hashed; powers are.
  ValidatorSet moved = set.Copy();
  // Two rounds change priorities and the proposer but not the validators' Bytes, so the root stays
  // the same. Raising a power from 1 to 4 below changes both a leaf and the list order.
  moved.IncrementProposerPriority(2);
  EXPECT_EQ(Upper(moved.Hash()), Upper(set.Hash()));
  const Validator change[] = {Ed25519Validator(3, 4)};
  ASSERT_TRUE(moved.UpdateWithChangeSet(change).has_value());
  EXPECT_NE(Upper(moved.Hash()), Upper(set.Hash()));
}

TEST(ValidatorSet, IncrementStopsOnMisuse) {
  EXPECT_PROGRAM_STOP(ValidatorSet().IncrementProposerPriority(1), "empty validator set");
  ValidatorSet set = MakeSet({{1, 1}});
  // Uses a set with a member, so that the rule on `times` is what stops the program and not the
  // rule on empty sets.
  EXPECT_PROGRAM_STOP(set.IncrementProposerPriority(0), "Cannot call IncrementProposerPriority with non-positive times");
  EXPECT_PROGRAM_STOP(set.IncrementProposerPriority(-1), "Cannot call IncrementProposerPriority with non-positive times");
}

TEST(ValidatorSet, CopiesShareTheProposerUntilTheirFirstIncrement) {
  ValidatorSet set = MakeSet({{1, 3}, {2, 2}});
  set.IncrementProposerPriority(1);
  ValidatorSet copy = set.Copy();
  // Copy duplicates the records in the list but hands over the proposer pointer, so the copy's
  // proposer is still the record the original holds.
  EXPECT_EQ(copy.Proposer(), set.Proposer());
  EXPECT_NE(copy.Validators()[0], set.Validators()[0]);
  EXPECT_EQ(copy.TotalVotingPower(), 5);
  EXPECT_EQ(copy.AllKeysHaveSameType(), set.AllKeysHaveSameType());
  copy.Validators()[0]->voting_power = 1;
  EXPECT_EQ(set.Validators()[0]->voting_power, 3);

  ValidatorSet advanced = set.CopyIncrementProposerPriority(1);
  EXPECT_NE(advanced.Proposer(), set.Proposer());
  // Holds just when the new proposer is one of the advanced set's own two records: if it is not
  // the first, it is compared with the second.
  EXPECT_EQ(advanced.Proposer(), advanced.Validators()[0] == advanced.Proposer() ? advanced.Validators()[0]
                                                                                 : advanced.Validators()[1]);
  EXPECT_NE(Upper(advanced.ProposerPriorityHash()), Upper(set.ProposerPriorityHash()));
}

TEST(ValidatorSet, AllKeysHaveSameType) {
  auto hybrid = crypto::hybrid::GenerateKey();
  ASSERT_TRUE(hybrid.has_value());
  ValidatorSet mixed;
  // One Ed25519 key and one hybrid key, so the flag turns false.
  const Validator changes[] = {Ed25519Validator(1, 1), Validator(hybrid->PubKey(), 1)};
  ASSERT_TRUE(mixed.UpdateWithChangeSet(changes).has_value());
  EXPECT_FALSE(mixed.AllKeysHaveSameType());
  EXPECT_TRUE(MakeSet({{1, 1}, {2, 1}}).AllKeysHaveSameType());
  EXPECT_TRUE(ValidatorSet().AllKeysHaveSameType());
  // Power 0 takes the hybrid key out again; the flag is worked out anew and does not stay false
  // once it has been false.
  const Validator remove_hybrid[] = {Validator(hybrid->PubKey(), 0)};
  ASSERT_TRUE(mixed.UpdateWithChangeSet(remove_hybrid).has_value());
  EXPECT_TRUE(mixed.AllKeysHaveSameType());
}

TEST(ValidatorSet, TextForms) {
  ValidatorSet set = MakeSet({{1, 2}, {2, 1}});
  const auto first = set.Validators()[0]->String();
  const auto second = set.Validators()[1]->String();
  // Stores a proposer before the set is printed, so that the expected text can name it.
  const auto proposer = set.GetProposer()->String();
  EXPECT_EQ(set.String(), "ValidatorSet{\n  Proposer: " + proposer + "\n  Validators:\n    " + first + "\n    " + second +
                              "\n}");
  // The indent goes before every line but the first, which the caller has already placed.
  EXPECT_EQ(set.StringIndented("\t"), "ValidatorSet{\n\t  Proposer: " + proposer + "\n\t  Validators:\n\t    " + first +
                                          "\n\t    " + second + "\n\t}");
  EXPECT_EQ(ValidatorSet().String(), "ValidatorSet{\n  Proposer: nil-Validator\n  Validators:\n    \n}");
}

TEST(ValidatorSet, JsonForm) {
  ValidatorSet set = MakeSet({{1, 2}});
  const auto& v = *set.Validators()[0];
  // Powers and priorities are written as strings, since many JSON readers lose precision on 64-bit
  // numbers; the address is in upper-case hex and the key in base64.
  const std::string validator = R"({"address":")" + Upper(v.address.Bytes()) +
                                R"(","pub_key":{"type":"tendermint/PubKeyEd25519","value":")" +
                                platform::base64::Encode(v.pub_key->Bytes()) +
                                R"("},"voting_power":"2","proposer_priority":"0"})";
  auto written = libs::json::Marshal(v);
  ASSERT_TRUE(written.has_value()) << written.error().text();
  EXPECT_EQ(*written, validator);
  auto no_proposer = libs::json::Marshal(set);
  ASSERT_TRUE(no_proposer.has_value());
  EXPECT_EQ(*no_proposer, R"({"validators":[)" + validator + R"(],"proposer":null})");
  set.IncrementProposerPriority(1);
  auto with_proposer = libs::json::Marshal(set);
  ASSERT_TRUE(with_proposer.has_value());
  // The proposer's text is expected both in the list and on its own. With a single validator the
  // round adds 2 and takes 2 away, so its priority is 0 again.
  const std::string moved = libs::json::Marshal(*set.Proposer()).value();
  EXPECT_EQ(*with_proposer, R"({"validators":[)" + moved + R"(],"proposer":)" + moved + "}");
}

TEST(ValidatorSet, ProtoForm) {
  ValidatorSet set = MakeSet({{1, 2}, {2, 1}});
  // A non-empty set must have a proposer before it can be written.
  auto no_proposer = set.ToProto();
  ASSERT_FALSE(no_proposer.has_value());
  EXPECT_EQ(no_proposer.error().text(), "toProto: validatorSet proposer error: nil validator");
  set.IncrementProposerPriority(1);
  auto message = set.ToProto();
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(message->validators_size(), 2);
  EXPECT_EQ(message->total_voting_power(), 0);
  message->set_total_voting_power(12345);  // ignored on the way in
  auto read = ValidatorSetFromProto(&*message);
  ASSERT_TRUE(read.check.has_value());
  // Comes from adding the powers 2 + 1, not from the 12345 placed in the message.
  EXPECT_EQ(read.value->TotalVotingPower(), 3);
  EXPECT_EQ(Snapshot(*read.value), Snapshot(set));
  EXPECT_EQ(read.value->Proposer()->address, set.Proposer()->address);

  // An empty set also lacks a proposer, but it is written as an empty message instead of failing.
  auto empty = ValidatorSet().ToProto();
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(empty->ByteSizeLong(), 0u);
}

// The result has two parts. A message that cannot be converted gives no set; one that converts but
// breaks a rule gives the set together with the failed check, so the caller has to look at `check`
// as well as `value`.
TEST(ValidatorSet, FromProtoResults) {
  const WireMember a{1, 10, 0};
  const WireMember b{2, 20, 0};
  const WireMember outsider{3, 5, 0};
  struct Case {
    tendermint::types::ValidatorSet message;
    bool has_set;
    std::string error;  // empty: passes
    const char* why;
  };
  std::vector<Case> cases;
  cases.push_back({WireSet({a, b}, b), true, "", "a sound set"});
  cases.push_back({WireSet({a, b}, outsider), true, "proposer not in validator set", "proposer outside"});
  cases.push_back({WireSet({}, a), true, "validator set is nil or empty", "no validators"});
  // Positions in the message count from 0, so #1 is the second validator.
  cases.push_back({WireSet({a, {2, -1, 0}}, a), true, "invalid validator #1: validator has negative voting power",
                   "a validator's check"});
  // This proposer is also not a member, but its own fields are checked before its membership, so
  // the negative power is what gets reported.
  cases.push_back({WireSet({a, b}, {3, -5, 0}), true,
                   "proposer failed validate basic, error: validator has negative voting power", "proposer's check"});
  // A repeated address would stop the program on the first tie; the check refuses it last.
  const std::string a_address = Upper(Ed25519Key(1)->Address().Bytes());
  cases.push_back({WireSet({a, b, a}, a), true, "duplicate validator address " + a_address + " in validator set",
                   "repeated address"});
  cases.push_back({WireSet({a, b, a}, outsider), true, "proposer not in validator set", "earlier rules first"});
  {
    auto m = WireSet({a}, a);
    m.clear_proposer();
    cases.push_back({m, false, "fromProto: validatorSet proposer error: nil validator", "no proposer"});
  }
  {
    auto m = WireSet({a}, a);
    m.mutable_proposer()->mutable_pub_key()->set_ed25519("short");
    cases.push_back({m, false, "fromProto: validatorSet proposer error: invalid size for PubKeyEd25519. Got 5, expected 32",
                     "bad proposer key"});
  }
  {
    auto m = WireSet({a, b}, a);
    m.mutable_validators(1)->mutable_pub_key()->Clear();
    cases.push_back({m, false, "fromproto: key type <nil> is not supported", "bad validator key"});
  }
  cases.push_back({WireSet({{1, TotalVotingPowerLimit, 0}, {2, 1, 0}}, a), false,
                   "total voting power 1152921504606846976 exceeds maximum 1152921504606846975", "total too large"});
  // The sum stops at kMax. Plain addition would wrap to -2 and slip under the limit.
  cases.push_back({WireSet({{1, kMax, 0}, {2, kMax, 0}}, a), false,
                   "total voting power 9223372036854775807 exceeds maximum 1152921504606846975", "saturated total"});

  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto read = ValidatorSetFromProto(&c.message);
    EXPECT_EQ(read.value.has_value(), c.has_set);
    if (c.error.empty()) {
      EXPECT_TRUE(read.check.has_value()) << read.check.error().text();
    } else {
      ASSERT_FALSE(read.check.has_value());
      EXPECT_EQ(read.check.error().text(), c.error);
    }
  }
  auto nil = ValidatorSetFromProto(nullptr);
  EXPECT_FALSE(nil.value.has_value());
  EXPECT_EQ(nil.check.error().text(), "nil validator set");

  // Why the repeated-address rule matters: two equal records tie and stop the rotation.
  const auto twins = WireSet({a, a}, a);
  auto read = ValidatorSetFromProto(&twins);
  ASSERT_TRUE(read.value.has_value());
  EXPECT_FALSE(read.check.has_value());
  EXPECT_PROGRAM_STOP(read.value->IncrementProposerPriority(1), "Cannot compare identical validators");
}

// Random change sets against the invariants every successful update keeps, and the promise that a
// refused one changes nothing.
TEST(ValidatorSet, InvariantsOverRandomChangeSets) {
  // A fixed seed and plain remainders make every run the same on any standard library, which the
  // standard's distribution classes would not promise.
  std::mt19937_64 random(20261226);
  int applied = 0;
  int refused = 0;
  for (int run = 0; run < 12; ++run) {
    SCOPED_TRACE(run);
    ValidatorSet set;
    std::vector<uint32_t> members;
    const size_t limit = 1 + random() % 200;
    for (int round = 0; round < 25; ++round) {
      std::vector<Validator> changes;
      std::set<uint32_t> used;
      const size_t n = 1 + random() % 20;
      for (size_t i = 0; i < n; ++i) {
        const uint64_t pick = random() % 10;
        uint32_t seed = 0;
        // About half the picks go to a current member, when there are any, so that power changes
        // and repeats are common beside additions.
        if (!members.empty() && pick < 5) {
          seed = members[random() % members.size()];
        } else {
          // Seeds stay within 1 to 400, the range searched below when addresses are turned back
          // into seeds; the two bounds must change together.
          seed = static_cast<uint32_t>(1 + random() % 400);
        }
        // A repeated seed is dropped three times out of four. The one kept makes the change set a
        // duplicate, which must be refused.
        if (!used.insert(seed).second && random() % 4 != 0) continue;  // now and then, a repeated entry
        int64_t power = static_cast<int64_t>(random() % 1000);
        // Ranges up to 2^61 - 1, so about half of these powers exceed the limit of 2^60 - 1 by
        // themselves.
        if (pick == 9) power = static_cast<int64_t>(random() % (uint64_t{1} << 61));  // may overflow the total
        if (members.size() >= limit && power > 0 &&
            std::find(members.begin(), members.end(), seed) == members.end()) {
          // A newcomer to a full set becomes the removal of a non-member, which keeps the set from
          // growing by this entry and gives another reason for refusal.
          power = 0;
        }
        changes.push_back(Ed25519Validator(seed, power));
      }
      const std::string before = Snapshot(set);
      const auto before_total = set.TotalVotingPower();
      auto updated = set.UpdateWithChangeSet(changes);
      if (!updated) {
        ++refused;
        EXPECT_EQ(Snapshot(set), before) << updated.error().text();
        EXPECT_EQ(set.TotalVotingPower(), before_total);
        // Skips the checks below: until the first accepted change the set may still be empty, and
        // `members` is still right because nothing changed.
        continue;
      }
      ++applied;
      members.clear();
      for (const auto& v : set.Validators()) {
        // Finds the seed behind an address by trying every possible one, as the address cannot be
        // turned back into its seed.
        for (uint32_t s = 1; s <= 400; ++s) {
          if (Ed25519Key(s)->Address() == v->address) {
            members.push_back(s);
            break;
          }
        }
      }
      ASSERT_FALSE(set.IsNilOrEmpty());
      const auto total = set.TotalVotingPower();
      EXPECT_LE(total, TotalVotingPowerLimit);
      int64_t sum = 0;
      Int128ForTest priorities = 0;
      std::set<platform::Bytes> addresses;
      for (size_t i = 0; i < set.Validators().size(); ++i) {
        const auto& v = *set.Validators()[i];
        EXPECT_GT(v.voting_power, 0);
        sum += v.voting_power;
        priorities += v.proposer_priority;
        EXPECT_TRUE(addresses.insert(v.address.Bytes()).second);
        if (i > 0) {
          // Strict order between neighbours means the whole list is sorted by power and then by
          // address.
          EXPECT_TRUE(ValidatorsByVotingPower::Before(*set.Validators()[i - 1], v));
        }
      }
      EXPECT_EQ(sum, total);
      const auto size = static_cast<Int128ForTest>(set.Size());
      // Centring subtracts the average rounded down, so less than one per validator is left over
      // and the sum stays smaller than the size.
      EXPECT_TRUE(priorities > -size && priorities < size) << "average priority within one of zero";
      // Must come before ValidateBasic. An update keeps the stored proposer even when it removes
      // that validator, and a new set has none; a round picks a current member. It also gives the
      // next change set uneven priorities to work on.
      set.IncrementProposerPriority(static_cast<int32_t>(1 + random() % 3));
      EXPECT_TRUE(set.ValidateBasic().has_value());
    }
  }
  // Both roads were taken.
  EXPECT_GT(applied, 50);
  EXPECT_GT(refused, 20);
}

}  // namespace
}  // namespace consensus::types
