// Many threads on one vote set: votes, repeats and conflicts, peer claims and every reading form at once.
// Under ThreadSanitizer these also show data races; in any build they show deadlocks (a run that never
// ends) and lost or doubled votes.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "consensus/types/vote_set.h"
#include "consensus/types/vote_set_test_keys_test.h"

namespace consensus::types {
namespace {

constexpr char kChainID[] = "vyr-lab-test-1";
constexpr int64_t kHeight = 3;
constexpr int kValidators = 64;
constexpr int kVoters = 4;
constexpr int kClaimers = 2;
constexpr int kReaders = 3;
constexpr int kTrials = 15;

BlockID MakeBlockID(uint8_t fill) {
  return BlockID{libs::bytes::HexBytes(platform::Bytes(32, fill)),
                 PartSetHeader{1, libs::bytes::HexBytes(platform::Bytes(32, fill))}};
}

Vote MakeVote(const ValidatorSet& validators, int index, const BlockID& block_id) {
  Vote vote;
  vote.type = SignedMsgType::SIGNED_MSG_TYPE_PRECOMMIT;
  vote.height = kHeight;
  vote.block_id = block_id;
  vote.timestamp = {1714979289, index};
  vote.validator_address = validators.Validators()[static_cast<size_t>(index)]->address;
  vote.validator_index = index;
  vote.signature = platform::Bytes(16, static_cast<uint8_t>(block_id.hash.Bytes()[0] + index));
  return vote;
}

TEST(ConcurrentVoteSet, VotesClaimsAndReadersTogether) {
  const ValidatorSet validators = testing::AcceptingSet(std::vector<int64_t>(kValidators, 1));
  const BlockID block_a = MakeBlockID(0xa0);
  const BlockID block_b = MakeBlockID(0xb0);

  for (int trial = 0; trial < kTrials; ++trial) {
    VoteSet set = NewVoteSet(kChainID, kHeight, 0, SignedMsgType::SIGNED_MSG_TYPE_PRECOMMIT, validators);
    std::atomic<int> counted{0};     // added without a conflict: one per validator
    std::atomic<int> conflicts{0};   // second votes, counted in B's tally or not
    std::atomic<int> claim_errors{0};
    std::atomic<bool> voting_done{false};
    std::vector<std::thread> threads;

    for (int t = 0; t < kVoters; ++t) {
      threads.emplace_back([&, t] {
        // Each validator votes for A, repeats it, then votes for B.
        for (int i = t; i < kValidators; i += kVoters) {
          const Vote for_a = MakeVote(validators, i, block_a);
          const Vote for_b = MakeVote(validators, i, block_b);
          const auto first = set.AddVote(&for_a);
          if (first.added && !first.error) ++counted;
          const auto repeat = set.AddVote(&for_a);
          EXPECT_FALSE(repeat.added || repeat.error.has_value());
          const auto second = set.AddVote(&for_b);
          if (second.conflict) ++conflicts;
        }
      });
    }
    for (int t = 0; t < kClaimers; ++t) {
      threads.emplace_back([&, t] {
        for (int p = 0; p < 40; ++p) {
          const std::string peer = "peer-" + std::to_string(p % 20);
          // Both claimers use the same peers; a peer that already claimed the other block is refused.
          if (!set.SetPeerMaj23(peer, (p + t) % 2 == 0 ? block_a : block_b)) ++claim_errors;
        }
      });
    }
    for (int t = 0; t < kReaders; ++t) {
      threads.emplace_back([&, t] {
        int rounds = 0;
        while (!voting_done.load() || rounds < 5) {
          ++rounds;
          (void)set.String();
          (void)set.StringShort();
          (void)set.LogString();
          (void)set.BitArrayString();
          (void)set.VoteStrings();
          EXPECT_TRUE(set.MarshalJSON().has_value());
          (void)set.List();
          auto bits = set.BitArray();
          bits.SetIndex(t, !bits.GetIndex(t));  // a copy: the set must not see this
          auto block_bits = set.BitArrayByBlockID(block_b);
          if (!block_bits.IsAbsent()) (void)block_bits.Not();
          (void)set.GetByIndex(rounds % kValidators);
          (void)set.GetByAddress(validators.Validators()[static_cast<size_t>(rounds % kValidators)]->address.Bytes());
          (void)set.HasTwoThirdsAny();
          (void)set.HasAll();
          (void)set.TwoThirdsMajority();
          if (set.IsCommit()) {
            EXPECT_EQ(set.MakeExtendedCommit(ABCIParams{}).extended_signatures.size(), size_t{kValidators});
          }
        }
      });
    }
    for (int t = 0; t < kVoters + kClaimers; ++t) threads[static_cast<size_t>(t)].join();
    voting_done = true;
    for (size_t t = kVoters + kClaimers; t < threads.size(); ++t) threads[t].join();

    EXPECT_EQ(counted.load(), kValidators);
    EXPECT_EQ(conflicts.load(), kValidators);
    // Each peer gets two claims for one block from one claimer and two for the other block from the other;
    // the two that come after the first claim for the other block are refused.
    EXPECT_EQ(claim_errors.load(), 40);
    EXPECT_TRUE(set.HasAll());
    EXPECT_EQ(set.BitArray().String(), "BA{64:" + std::string(kValidators, 'x') + "}");
    // A crossed first and keeps every slot; B's votes count only in its own tally.
    const auto [majority, found] = set.TwoThirdsMajority();
    ASSERT_TRUE(found);
    EXPECT_TRUE(majority.Equals(block_a));
    for (const auto& vote : set.List()) EXPECT_TRUE(vote.block_id.Equals(block_a));
    const auto commit = set.MakeExtendedCommit(ABCIParams{});
    for (const auto& entry : commit.extended_signatures) {
      EXPECT_EQ(entry.commit_sig.block_id_flag, BlockIDFlag::kCommit);
    }
  }
}

}  // namespace
}  // namespace consensus::types
