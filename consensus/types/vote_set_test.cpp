/*
 * Drives a vote set from its first vote to the commit built from it, and checks what it answers
 * after each step. Real ed25519 keys sign where verification or an exact error text matters, while
 * a set of accepting keys serves the tests about claims, text forms and lookups, where short
 * made-up signatures are enough. A typical test creates a set for one height, round and vote type,
 * feeds it votes and peer claims, then compares the printed bit array, the "Votes:a/b" sum and the
 * majority with literal text. Those literals contain the height, round, type and chain ID, so the
 * shared constants below cannot change without them. The last tests turn a set into a commit and
 * rebuild a set from it.
 */
#include "consensus/types/vote_set.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "consensus/crypto/ed25519/ed25519.h"
#include "consensus/crypto/hybrid/hybrid.h"
#include "consensus/libs/json/json.h"
#include "consensus/types/vote_set_test_keys_test.h"
#include "platform/ed25519.h"
#include "platform/hex.h"
#include "tests/support/program_stop.h"

namespace consensus::types {
namespace {

using libs::bytes::HexBytes;
using testing::AcceptingSet;

constexpr char kChainID[] = "vyr-lab-test-1";
// Height, round and type come back as "7/2/2" in the unexpected-step texts: height 7, round 2, and
// 2 for a precommit, where a prevote prints 1.
constexpr int64_t kHeight = 7;
constexpr int32_t kRound = 2;
constexpr time::Timestamp kTime{1714979289, 500000000};
constexpr auto kPrevote = SignedMsgType::SIGNED_MSG_TYPE_PREVOTE;
constexpr auto kPrecommit = SignedMsgType::SIGNED_MSG_TYPE_PRECOMMIT;

// Fills the block hash with one byte and the part set hash with its complement, so 0xa1 gives a
// part set hash of 0x5e bytes. The two hashes of one block ID therefore differ, and a mix-up
// between them would show in the printed text.
BlockID MakeBlockID(uint8_t fill) {
  return BlockID{HexBytes(platform::Bytes(32, fill)), PartSetHeader{1, HexBytes(platform::Bytes(32, fill ^ 0xff))}};
}

const BlockID kBlockA = MakeBlockID(0xa1);
const BlockID kBlockB = MakeBlockID(0xb2);
// A default block ID stands for a vote for nil. TwoThirdsMajority also answers a block ID equal to
// it when there is no majority, so the found flag is needed to tell the two apart.
const BlockID kNil{};

// A validator set of ed25519 keys that sign for real, with each key at its validator's index.
class Signers {
 public:
  // Makes one key per entry of `powers`, from a seed of 32 bytes all equal to i + 1, so every run
  // has the same keys and addresses. With more than 255 entries the seed byte would wrap to values
  // already used.
  explicit Signers(const std::vector<int64_t>& powers) {
    std::vector<std::shared_ptr<crypto::ed25519::PrivKey>> made;
    std::vector<Validator> changes;
    for (size_t i = 0; i < powers.size(); ++i) {
      auto secret = platform::ed25519::PrivateKeyFromSeed(platform::Bytes(32, static_cast<uint8_t>(i + 1)));
      made.push_back(std::make_shared<crypto::ed25519::PrivKey>(*secret));
      changes.emplace_back(made.back()->PubKey(), powers[i]);
    }
    if (auto updated = set_.UpdateWithChangeSet(changes); !updated) ADD_FAILURE() << updated.error().text();
    // The set decides the order of its validators, and it need not be the order of `powers`, for
    // example when powers are equal and only the addresses differ. Matching by address puts the
    // key of validator i at keys_[i]; without this step a vote could be signed by another
    // validator's key.
    for (const auto& validator : set_.Validators()) {
      for (const auto& key : made) {
        if (key->PubKey()->Address() == validator->address) keys_.push_back(key);
      }
    }
  }

  const ValidatorSet& Set() const { return set_; }
  // The index is the position in the set, not in the `powers` given to the constructor, and it is
  // not checked here.
  const Validator& At(int index) const { return *set_.Validators()[static_cast<size_t>(index)]; }

  // A vote of validator `index` at the test height and round, not signed.
  Vote Unsigned(int index, const BlockID& block_id, SignedMsgType type = kPrecommit) const {
    Vote vote;
    vote.type = type;
    vote.height = kHeight;
    vote.round = kRound;
    vote.block_id = block_id;
    vote.timestamp = kTime;
    vote.validator_address = At(index).address;
    vote.validator_index = index;
    return vote;
  }

  // Picks the key by the vote's own validator_index, so that index must be valid when this is
  // called. Cases that need a bad index or address change it after signing.
  Vote Sign(Vote vote) const {
    const auto& key = *keys_[static_cast<size_t>(vote.validator_index)];
    vote.signature = *key.Sign(VoteSignBytes(kChainID, vote.ToProto()));
    // A non-nil precommit gets an extension signature even when its extension is empty. The case
    // "extension signature alone" depends on this: it reports ext_len 0 with sig_len 64.
    if (!vote.extension.empty() || vote.IsNonNilPrecommit()) {
      vote.extension_signature = *key.Sign(VoteExtensionSignBytes(kChainID, vote.ToProto()));
    }
    return vote;
  }

  // Signed; a non-nil precommit also carries a signed extension when `extended`.
  Vote Signed(int index, const BlockID& block_id, SignedMsgType type = kPrecommit, bool extended = false) const {
    Vote vote = Unsigned(index, block_id, type);
    // A nil precommit or a prevote falls through to the plain signature even when `extended` is
    // true, because only a non-nil precommit carries an extension.
    if (extended && vote.IsNonNilPrecommit()) {
      vote.extension = platform::ToBytes("ext");
      return Sign(vote);
    }
    // Signs here instead of calling Sign, which would add an extension signature to a non-nil
    // precommit; a set made without extensions refuses such a vote.
    vote.signature = *keys_[static_cast<size_t>(index)]->Sign(VoteSignBytes(kChainID, vote.ToProto()));
    return vote;
  }

 private:
  ValidatorSet set_;
  // keys_[i] signs for set_.Validators()[i]. Sign and Signed rely on this pairing.
  std::vector<std::shared_ptr<crypto::ed25519::PrivKey>> keys_;
};

// Gives empty text when there is no error, so it can be used in a comparison or a failure message
// without checking the error first.
std::string ErrorText(const AddVoteResult& result) { return result.error ? result.error->text() : ""; }

// The quorums in the cases equal 2T/3 rounded down, plus 1: T = 4 gives 2 + 1 = 3, T = 3 gives 2 +
// 1 = 3, and T = 100 gives 66 + 1 = 67. A majority needs that much power behind one block, while
// HasTwoThirdsAny adds up the votes for all blocks.
TEST(VoteSet, MajorityAtTheQuorum) {
  // Each step adds one vote: validator index, block, then whether a majority and more than two thirds
  // of any votes are there afterwards.
  struct Step {
    int index;
    const BlockID* block;
    bool majority;
    bool any;
  };
  struct Case {
    const char* why;
    std::vector<int64_t> powers;
    std::vector<Step> steps;
  };
  // The steps name validators by position in the set, so the powers are listed from largest to
  // smallest: in {66, 33, 1}, validator 0 holds 66 and validator 2 holds 1, which together make
  // exactly 67.
  const Case cases[] = {
      {"T = 4, quorum 3: two votes are not enough, the third is",
       {1, 1, 1, 1},
       {{0, &kBlockB, false, false}, {1, &kBlockB, false, false}, {2, &kBlockB, true, true}}},
      {"T = 3, quorum 3: two of three are not a majority",
       {1, 1, 1},
       {{0, &kBlockB, false, false}, {1, &kBlockB, false, false}, {2, &kBlockB, true, true}}},
      {"T = 100, quorum 67: 66 is not, 67 is", {66, 33, 1}, {{0, &kBlockB, false, false}, {2, &kBlockB, true, true}}},
      {"T = 100: 67 split over two blocks is any two thirds but no majority",
       {66, 33, 1},
       {{0, &kBlockB, false, false}, {2, &kBlockA, false, true}}},
      {"T = 100: nil votes make a majority for nil",
       {66, 33, 1},
       {{1, &kNil, false, false}, {0, &kNil, true, true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const Signers signers(c.powers);
    VoteSet set = NewVoteSet(kChainID, kHeight, kRound, kPrecommit, signers.Set());
    // The answers are checked after each vote, not just at the end, so a majority that shows up
    // one vote early fails at the step where it happens.
    for (const auto& step : c.steps) {
      const Vote vote = signers.Signed(step.index, *step.block);
      const auto result = set.AddVote(&vote);
      EXPECT_TRUE(result.added) << ErrorText(result);
      EXPECT_FALSE(result.error.has_value());
      EXPECT_EQ(set.HasTwoThirdsMajority(), step.majority) << "after validator " << step.index;
      EXPECT_EQ(set.IsCommit(), step.majority);
      EXPECT_EQ(set.HasTwoThirdsAny(), step.any);
      const auto [block_id, found] = set.TwoThirdsMajority();
      EXPECT_EQ(found, step.majority);
      // In the nil case this comparison holds both before and after the majority, since both sides
      // are the empty block ID. There the check of `found` above is the one that sees the change.
      EXPECT_TRUE(block_id.Equals(step.majority ? *step.block : kNil));
    }
  }
}

// Shows that the majority is settled by the first block to reach the quorum, even when another
// block later gathers more votes in its own tally.
TEST(VoteSet, FirstMajorityStays) {
  // T = 6, quorum 5: B crosses first; a later crossing by A (counted through a peer claim) changes nothing.
  const Signers signers({1, 1, 1, 1, 1, 1});
  VoteSet set = NewVoteSet(kChainID, kHeight, kRound, kPrevote, signers.Set());
  // The claim has to be there before the second votes arrive. Without it, votes for A from
  // validators that already voted for B would be refused and A would never reach a quorum.
  ASSERT_TRUE(set.SetPeerMaj23("peer", kBlockA));
  for (int i = 0; i < 5; ++i) {
    const Vote vote = signers.Signed(i, kBlockB, kPrevote);
    ASSERT_TRUE(set.AddVote(&vote).added);
  }
  // Validators 0 to 4 have already voted for B, so their votes for A are added and reported as
  // conflicts. Validator 5 votes for the first time and has no conflict. A reaches its quorum of 5
  // at i = 4.
  for (int i = 0; i < 6; ++i) {
    const Vote vote = signers.Signed(i, kBlockA, kPrevote);
    const auto result = set.AddVote(&vote);
    EXPECT_TRUE(result.added);
    EXPECT_EQ(result.conflict.has_value(), i < 5);
  }
  EXPECT_TRUE(set.TwoThirdsMajority().first.Equals(kBlockB));
  EXPECT_TRUE(set.HasAll());
  // A's tally holds all six validators, more than B's five, and the majority still stays with B.
  EXPECT_EQ(set.BitArrayByBlockID(kBlockA).String(), "BA{6:xxxxxx}");
  // The slots keep the first block's votes; the sixth validator voted only for A.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(set.GetByIndex(i)->block_id.Equals(kBlockB)) << i;
  EXPECT_TRUE(set.GetByIndex(5)->block_id.Equals(kBlockA));
}

// A second vote for the same block is judged by its signature bytes: equal bytes are a repeat
// without an error, different bytes are an error. Neither raises the sum.
TEST(VoteSet, RepeatedAndNonDeterministicVotes) {
  const Signers signers({1, 1, 1, 1});
  VoteSet set = NewVoteSet(kChainID, kHeight, kRound, kPrecommit, signers.Set());
  const Vote vote = signers.Signed(0, kBlockB);
  ASSERT_TRUE(set.AddVote(&vote).added);

  // The same vote again is a harmless repeat.
  const auto repeat = set.AddVote(&vote);
  EXPECT_FALSE(repeat.added);
  EXPECT_FALSE(repeat.error.has_value());

  // Same validator, same block, other signature bytes: refused before any verification.
  Vote other = vote;
  // One flipped bit is enough to make it another vote. It would also fail verification, so the
  // non-deterministic signature error shows that the comparison with the held vote comes first.
  other.signature[5] ^= 1;
  const auto refused = set.AddVote(&other);
  EXPECT_FALSE(refused.added);
  ASSERT_TRUE(refused.error.has_value());
  EXPECT_TRUE(platform::Is(*refused.error, *ErrVoteNonDeterministicSignature().kind()));
  EXPECT_EQ(refused.error->text(),
            "existing vote: " + vote.String() + "; new vote: " + other.String() + ": non-deterministic signature");
  EXPECT_FALSE(refused.conflict.has_value());

  EXPECT_EQ(set.LogString(), "Votes:1/4(0.250)");
  EXPECT_EQ(set.BitArray().String(), "BA{4:x___}");
}

// Follows one validator that votes for A and then for B, before and after a peer claims B, and on
// to the point where B wins.
TEST(VoteSet, ConflictingVoteCountsOnlyForAClaimedBlock) {
  const Signers signers({1, 1, 1, 1});
  VoteSet set = NewVoteSet(kChainID, kHeight, kRound, kPrecommit, signers.Set());
  const Vote for_a = signers.Signed(0, kBlockA);
  const Vote for_b = signers.Signed(0, kBlockB);
  ASSERT_TRUE(set.AddVote(&for_a).added);

  // No peer claims B: the second vote is refused with the conflict, and B gets no tally.
  const auto unclaimed = set.AddVote(&for_b);
  EXPECT_FALSE(unclaimed.added);
  // Stops the test here if either value is missing, because the lines below dereference both.
  ASSERT_TRUE(unclaimed.error.has_value() && unclaimed.conflict.has_value());
  EXPECT_EQ(unclaimed.error->text(), "conflicting votes from validator " + signers.At(0).address.String());
  EXPECT_EQ(unclaimed.conflict->vote_a.String(), for_a.String());
  EXPECT_EQ(unclaimed.conflict->vote_b.String(), for_b.String());
  // An absent bit array means the block has no tally at all. After the claim below it becomes
  // "BA{4:____}", a tally that exists but holds no votes.
  EXPECT_TRUE(set.BitArrayByBlockID(kBlockB).IsAbsent());
  EXPECT_EQ(set.LogString(), "Votes:1/4(0.250)");

  // Once a peer claims B, the same vote is counted in B's tally, still reported as a conflict.
  ASSERT_TRUE(set.SetPeerMaj23("peer", kBlockB));
  EXPECT_EQ(set.BitArrayByBlockID(kBlockB).String(), "BA{4:____}");
  const auto claimed = set.AddVote(&for_b);
  EXPECT_TRUE(claimed.added);
  ASSERT_TRUE(claimed.conflict.has_value());
  EXPECT_EQ(claimed.conflict->vote_a.String(), for_a.String());
  EXPECT_EQ(claimed.conflict->vote_b.String(), for_b.String());
  EXPECT_EQ(set.BitArrayByBlockID(kBlockB).String(), "BA{4:x___}");
  // The sum and the held vote stay those of the first vote.
  EXPECT_EQ(set.LogString(), "Votes:1/4(0.250)");
  EXPECT_TRUE(set.GetByIndex(0)->block_id.Equals(kBlockA));

  // When B becomes the majority, its tally's votes take the validators' places.
  for (int i = 1; i < 3; ++i) {
    // Validator 0 is already in B's tally through its conflicting vote, so validators 1 and 2
    // bring B to 3 of 4, which is the quorum.
    const Vote vote = signers.Signed(i, kBlockB);
    ASSERT_TRUE(set.AddVote(&vote).added);
  }
  EXPECT_TRUE(set.TwoThirdsMajority().first.Equals(kBlockB));
  EXPECT_TRUE(set.GetByIndex(0)->block_id.Equals(kBlockB));
  // The sum is 3, not 4: validator 0 was counted with its vote for A, and its second vote added
  // power to B's tally alone.
  EXPECT_EQ(set.LogString(), "Votes:3/4(0.750)");

  // The replaced vote for A is still held in A's tally: sent again, it is a harmless repeat.
  const auto again = set.AddVote(&for_a);
  EXPECT_FALSE(again.added);
  EXPECT_FALSE(again.error.has_value());
}

// Each case breaks one rule and expects the full error text. The changes are mostly made after
// signing, so the old signature no longer fits; an error about the index, address or step then
// shows that those checks run before verification.
TEST(VoteSet, RefusedVotesLeaveTheSetAlone) {
  const Signers signers({1, 1, 1, 1});
  // The failure texts print the ed25519 key in upper-case hexadecimal, so the expected text is
  // derived from validator 0's real key.
  const std::string key0 = platform::hex::EncodeUpper(signers.At(0).pub_key->Bytes());
  struct Case {
    const char* why;
    bool extended;
    // A function rather than a vote, so the vote is built when its case runs.
    std::function<Vote()> vote;
    std::string text;
    const platform::Error* wrapped;  // the fixed error that must stay recognisable, if any
  };
  const auto addr = [&](int i) { return signers.At(i).address.String(); };
  const std::vector<Case> cases = {
      {"negative index", false,
       [&] {
         Vote v = signers.Signed(0, kBlockB);
         v.validator_index = -1;
         return v;
       },
       "index < 0: invalid validator index", &ErrVoteInvalidValidatorIndex()},
      {"empty address", false,
       [&] {
         Vote v = signers.Signed(0, kBlockB);
         v.validator_address = HexBytes();
         return v;
       },
       "empty address: invalid validator address", &ErrVoteInvalidValidatorAddress()},
      {"another round", false,
       [&] {
         Vote v = signers.Signed(0, kBlockB);
         v.round = 3;
         return v;
       },
       "expected 7/2/2, but got 7/3/2: unexpected step", &ErrVoteUnexpectedStep()},
      {"another height and type", false, [&] {
         // Both height and type differ, and the text prints the whole triple: 8/2/1 against the
         // expected 7/2/2.
         Vote v = signers.Signed(0, kBlockB, kPrevote);
         v.height = 8;
         return v;
       },
       "expected 7/2/2, but got 8/2/1: unexpected step", &ErrVoteUnexpectedStep()},
      {"index equal to the number of validators", false,
       [&] {
         // Valid indexes are 0 to 3 in a set of four, so 4 is the first one outside.
         Vote v = signers.Signed(0, kBlockB);
         v.validator_index = 4;
         return v;
       },
       "cannot find validator 4 in valSet of size 4: invalid validator index", &ErrVoteInvalidValidatorIndex()},
      {"address of another validator", false,
       [&] {
         // The address and signature still belong to validator 0 while the index points at
         // validator 1. Both addresses appear in the text, the vote's first.
         Vote v = signers.Signed(0, kBlockB);
         v.validator_index = 1;
         return v;
       },
       "vote.ValidatorAddress (" + addr(0) + ") does not match address (" + addr(1) +
           ") for vote.ValidatorIndex (1)\nEnsure the genesis file is correct across all validators: invalid "
           "validator address",
       &ErrVoteInvalidValidatorAddress()},
      {"bad signature", false,
       [&] {
         Vote v = signers.Signed(0, kBlockB);
         v.signature[0] ^= 1;
         return v;
       },
       "failed to verify vote with ChainID vyr-lab-test-1 and PubKey PubKeyEd25519{" + key0 + "}: invalid signature",
       &ErrVoteInvalidSignature()},
      {"extension in a set without extensions", false,
       [&] {
         // The extension is set before signing, so both signatures are good and the vote is
         // refused only for carrying an extension: 3 bytes of data and a 64-byte signature.
         Vote v = signers.Unsigned(0, kBlockB);
         v.extension = platform::ToBytes("abc");
         return signers.Sign(v);
       },
       "unexpected vote extension data present in vote; ext_len 3, sig_len 64", nullptr},
      {"extension signature alone in a set without extensions", false,
       [&] { return signers.Sign(signers.Unsigned(0, kBlockB)); },
       "unexpected vote extension data present in vote; ext_len 0, sig_len 64", nullptr},
      {"no extension signature in an extended set", true, [&] { return signers.Signed(0, kBlockB); },
       "failed to verify extended vote with ChainID vyr-lab-test-1 and PubKey PubKeyEd25519{" + key0 +
           "}: expected vote extension signature",
       nullptr},
      {"bad extension signature in an extended set", true,
       [&] {
         // Only the extension signature is damaged. The vote's own signature still verifies, so
         // the failure comes from the extension check.
         Vote v = signers.Signed(0, kBlockB, kPrecommit, true);
         v.extension_signature[0] ^= 1;
         return v;
       },
       "failed to verify extended vote with ChainID vyr-lab-test-1 and PubKey PubKeyEd25519{" + key0 +
           "}: invalid signature",
       &ErrVoteInvalidSignature()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    VoteSet set = c.extended ? NewExtendedVoteSet(kChainID, kHeight, kRound, kPrecommit, signers.Set())
                             : NewVoteSet(kChainID, kHeight, kRound, kPrecommit, signers.Set());
    const Vote vote = c.vote();
    const auto result = set.AddVote(&vote);
    EXPECT_FALSE(result.added);
    EXPECT_EQ(ErrorText(result), c.text);
    if (c.wrapped != nullptr && result.error) {
      EXPECT_TRUE(platform::Is(*result.error, *c.wrapped->kind()));
    }
    // A refused vote must leave no bit, no power and no tally for its block. A fresh set per case
    // keeps one case from hiding a trace left by another.
    EXPECT_EQ(set.BitArray().String(), "BA{4:____}");
    EXPECT_EQ(set.LogString(), "Votes:0/4(0.000)");
    EXPECT_TRUE(set.BitArrayByBlockID(kBlockB).IsAbsent());
  }

  VoteSet set = NewVoteSet(kChainID, kHeight, kRound, kPrecommit, signers.Set());
  const auto absent = set.AddVote(nullptr);
  EXPECT_EQ(ErrorText(absent), "nil vote");
  EXPECT_TRUE(platform::Is(*absent.error, *ErrVoteNil().kind()));

  // An extended set takes a precommit with its extension, and a nil precommit without one.
  VoteSet extended = NewExtendedVoteSet(kChainID, kHeight, kRound, kPrecommit, signers.Set());
  const Vote with_extension = signers.Signed(0, kBlockB, kPrecommit, true);
  // Passing `extended` has no effect for a nil vote: Signed leaves it without an extension, and
  // the extended set takes it that way.
  const Vote nil_vote = signers.Signed(1, kNil, kPrecommit, true);
  EXPECT_TRUE(extended.AddVote(&with_extension).added);
  EXPECT_TRUE(extended.AddVote(&nil_vote).added);
}

TEST(VoteSet, BlockIDThatSkippedItsCheckStopsAtTheSignBytes) {
  // AddVote expects checked votes; a block ID that would fail its check stops the program as the sign
  // bytes of its protobuf form do.
  const auto validators = AcceptingSet({1});
  // Runs AddVote and VoteSignBytes on the same vote and requires the same stop message from both.
  // In these tests a program stop arrives as a thrown platform::ProgramStop, so its message can be
  // caught and compared.
  const auto stops = [&](BlockID block_id) {
    Vote vote;
    vote.type = kPrevote;
    vote.height = kHeight;
    vote.round = kRound;
    vote.block_id = std::move(block_id);
    vote.validator_address = validators.Validators()[0]->address;
    vote.signature = platform::Bytes(8, 1);
    VoteSet set = NewVoteSet(kChainID, kHeight, kRound, kPrevote, validators);
    std::string message;
    try {
      (void)set.AddVote(&vote);
    } catch (const platform::ProgramStop& stop) {
      message = stop.message;
    }
    std::string expected;
    try {
      (void)VoteSignBytes(kChainID, vote.ToProto());
    } catch (const platform::ProgramStop& stop) {
      expected = stop.message;
    }
    // Without this check, two calls that both returned normally would leave two empty strings and
    // pass the comparison.
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(message, expected);
    return message;
  };
  EXPECT_EQ(stops(BlockID{HexBytes(platform::Bytes(20, 1)), PartSetHeader{1, HexBytes(platform::Bytes(32, 2))}}),
            "wrong Hash");
  // Both hashes have a wrong length here, 20 and 5 bytes, and the message is the one about the
  // 5-byte part set hash. With a good part set hash, as in the case above, the block hash is
  // reported without its size.
  EXPECT_EQ(stops(BlockID{HexBytes(platform::Bytes(20, 1)), PartSetHeader{1, HexBytes(platform::Bytes(5, 2))}}),
            "wrong Hash: expected size to be 32 bytes, got 5 bytes");
}

TEST(VoteSet, HybridKeyShowsAsHexadecimalInFailures) {
  // The key is generated anew in each run, so the expected text is built from it and cannot be a
  // literal.
  auto secret = crypto::hybrid::GenerateKey();
  ASSERT_TRUE(secret.has_value());
  const auto key = secret->PubKey();
  std::vector<Validator> changes{Validator(key, 10)};
  ValidatorSet validators;
  ASSERT_TRUE(validators.UpdateWithChangeSet(changes));

  Vote vote;
  vote.type = kPrevote;
  vote.height = kHeight;
  vote.round = kRound;
  vote.block_id = kBlockA;
  vote.timestamp = kTime;
  vote.validator_address = key->Address();
  vote.signature = platform::Bytes(3374, 0x01);
  VoteSet set = NewVoteSet(kChainID, kHeight, kRound, kPrevote, validators);
  // This key prints as bare hexadecimal, without the "PubKeyEd25519{...}" wrapping that the
  // ed25519 cases expect.
  EXPECT_EQ(ErrorText(set.AddVote(&vote)), "failed to verify vote with ChainID vyr-lab-test-1 and PubKey " +
                                               platform::hex::EncodeUpper(key->Bytes()) + ": invalid signature");

  // A vote the key signed is counted.
  vote.signature = *secret->Sign(VoteSignBytes(kChainID, vote.ToProto()));
  // The failed attempt must have left nothing behind. Had the first vote been held, this one for
  // the same block with another signature would be refused as non-deterministic.
  EXPECT_TRUE(set.AddVote(&vote).added);
  EXPECT_TRUE(set.HasAll());
}

TEST(VoteSet, PeerClaimsAreRecordedOncePerPeer) {
  const auto validators = AcceptingSet({1, 1, 1});
  VoteSet set = NewVoteSet(kChainID, kHeight, kRound, kPrevote, validators);
  EXPECT_TRUE(set.SetPeerMaj23("peer-1", kBlockA));
  // Repeating the same claim is accepted; a different block from the same peer is an error, and
  // the first claim stays.
  EXPECT_TRUE(set.SetPeerMaj23("peer-1", kBlockA));
  const auto other = set.SetPeerMaj23("peer-1", kBlockB);
  ASSERT_FALSE(other);
  EXPECT_EQ(other.error().text(), "setPeerMaj23: Received conflicting blockID from peer peer-1. Got " +
                                      kBlockB.String() + ", expected " + kBlockA.String());
  EXPECT_FALSE(set.BitArrayByBlockID(kBlockA).IsAbsent());
  // The refused claim must not create a tally for B, since a tally would let conflicting votes for
  // B be counted.
  EXPECT_TRUE(set.BitArrayByBlockID(kBlockB).IsAbsent());
  // A second peer claiming a block that already has a tally changes nothing in it.
  EXPECT_TRUE(set.SetPeerMaj23("peer-2", kBlockA));
  // No votes have come in, so the fraction is 0 and the bits are empty. Both peers are listed with
  // A, which also shows that peer-1's refused claim for B replaced nothing.
  EXPECT_EQ(set.StringShort(), "VoteSet{H:7 R:2 T:SIGNED_MSG_TYPE_PREVOTE +2/3:<nil>(0) BA{3:___} map[peer-1:" +
                                   kBlockA.String() + " peer-2:" + kBlockA.String() + "]}");
}

// A precommit of validator `index` for `block_id`, accepted by the accepting keys.
Vote AcceptedVote(const ValidatorSet& validators, int index, const BlockID& block_id,
                  SignedMsgType type = kPrecommit) {
  Vote vote;
  vote.type = type;
  vote.height = kHeight;
  vote.round = kRound;
  vote.block_id = block_id;
  // The time and the signature byte depend on the index, so votes of different validators print
  // differently and a swapped slot shows in the text.
  vote.timestamp = {kTime.seconds + index, 0};
  vote.validator_address = validators.Validators()[static_cast<size_t>(index)]->address;
  vote.validator_index = index;
  vote.signature = platform::Bytes(8, static_cast<uint8_t>(index + 1));
  return vote;
}

// Two of three validators vote first: T = 3 needs 3, so the majority prints as <nil> although the
// fraction is already 0.666. The third vote then completes it.
TEST(VoteSet, TextForms) {
  const auto validators = AcceptingSet({1, 1, 1});
  VoteSet set = NewVoteSet(kChainID, kHeight, kRound, kPrevote, validators);
  const Vote v0 = AcceptedVote(validators, 0, kBlockB, kPrevote);
  const Vote v1 = AcceptedVote(validators, 1, kBlockB, kPrevote);
  ASSERT_TRUE(set.AddVote(&v0).added);
  ASSERT_TRUE(set.AddVote(&v1).added);
  // Claims print in peer order, whatever order they came in.
  ASSERT_TRUE(set.SetPeerMaj23("peer-b", kBlockB));
  ASSERT_TRUE(set.SetPeerMaj23("peer-a", kBlockA));
  const std::string claims = "map[peer-a:" + kBlockA.String() + " peer-b:" + kBlockB.String() + "]";

  // The same 2/3 is printed in three ways: shortest exact form here, three decimals in LogString
  // and two in BitArrayString.
  EXPECT_EQ(set.StringShort(),
            "VoteSet{H:7 R:2 T:SIGNED_MSG_TYPE_PREVOTE +2/3:<nil>(0.6666666666666666) BA{3:xx_} " + claims + "}");
  EXPECT_EQ(set.LogString(), "Votes:2/3(0.667)");
  EXPECT_EQ(set.BitArrayString(), "BA{3:xx_} 2/3 = 0.67");
  EXPECT_EQ(set.VoteStrings(), (std::vector<std::string>{v0.String(), v1.String(), "nil-Vote"}));
  // The given indent goes before every line except the first. The inner lines get two more spaces,
  // and the closing brace gets the indent alone.
  EXPECT_EQ(set.StringIndented("  "), "VoteSet{\n    H:7 R:2 T:SIGNED_MSG_TYPE_PREVOTE\n    " + v0.String() +
                                          "\n    " + v1.String() + "\n    nil-Vote\n    BA{3:xx_}\n    " + claims +
                                          "\n  }");
  EXPECT_EQ(set.String(), "VoteSet{\n  H:7 R:2 T:SIGNED_MSG_TYPE_PREVOTE\n  " + v0.String() + "\n  " + v1.String() +
                              "\n  nil-Vote\n  BA{3:xx_}\n  " + claims + "\n}");
  const auto json = set.MarshalJSON();
  ASSERT_TRUE(json.has_value());
  // Votes appear as their text forms, with "nil-Vote" for the empty slot, while the claimed block
  // IDs are nested as JSON values. The peers are in sorted order here too.
  EXPECT_EQ(*json, R"({"votes":[")" + v0.String() + R"(",")" + v1.String() +
                       R"(","nil-Vote"],"votes_bit_array":"BA{3:xx_} 2/3 = 0.67","peer_maj_23s":{"peer-a":)" +
                       *libs::json::Marshal(kBlockA) + R"(,"peer-b":)" + *libs::json::Marshal(kBlockB) + "}}");

  // The majority shows in the short form.
  const Vote v2 = AcceptedVote(validators, 2, kBlockB, kPrevote);
  ASSERT_TRUE(set.AddVote(&v2).added);
  EXPECT_EQ(set.StringShort(), "VoteSet{H:7 R:2 T:SIGNED_MSG_TYPE_PREVOTE +2/3:" + kBlockB.String() +
                                   "(1) BA{3:xxx} " + claims + "}");
}

TEST(VoteSet, FractionsPrintAsTheVerbsDo) {
  struct Case {
    std::vector<int64_t> powers;
    std::vector<int> voters;
    std::string fraction;  // in StringShort
    std::string log;
    std::string bits;
  };
  // An exact tie can happen only when the binary value is exact: 0.125 and 0.625 both fall halfway
  // at two decimals and give 0.12 and 0.62, as 2 is the even digit. With three decimals nothing is
  // rounded.
  const Case cases[] = {
      // Shortest form in exponent notation below 1e-4.
      {{99999, 1}, {1}, "1e-05", "Votes:1/100000(0.000)", "BA{2:_x} 1/100000 = 0.00"},
      {{9999, 1}, {1}, "0.0001", "Votes:1/10000(0.000)", "BA{2:_x} 1/10000 = 0.00"},
      // An exact tie rounds to even.
      {{7, 1}, {1}, "0.125", "Votes:1/8(0.125)", "BA{2:_x} 1/8 = 0.12"},
      {{5, 3}, {0}, "0.625", "Votes:5/8(0.625)", "BA{2:x_} 5/8 = 0.62"},
      {{1, 1}, {0, 1}, "1", "Votes:2/2(1.000)", "BA{2:xx} 2/2 = 1.00"},
      // No voting power at all: 0/0.
      {{}, {}, "NaN", "Votes:0/0(NaN)", "nil-BitArray 0/0 = NaN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.log);
    const auto validators = AcceptingSet(c.powers);
    VoteSet set = NewVoteSet(kChainID, kHeight, kRound, kPrecommit, validators);
    for (int i : c.voters) {
      // The votes are for nil, yet their power counts in the fraction just as votes for a block
      // do.
      const Vote vote = AcceptedVote(validators, i, kNil);
      ASSERT_TRUE(set.AddVote(&vote).added);
    }
    // The parentheses keep a short fraction such as "1" from matching a digit elsewhere in the
    // text.
    EXPECT_NE(set.StringShort().find("(" + c.fraction + ")"), std::string::npos) << set.StringShort();
    EXPECT_EQ(set.LogString(), c.log);
    EXPECT_EQ(set.BitArrayString(), c.bits);
  }
}

TEST(VoteSet, Lookups) {
  const auto validators = AcceptingSet({1, 1, 1});
  VoteSet set = NewVoteSet(kChainID, kHeight, kRound, kPrecommit, validators);
  const Vote vote = AcceptedVote(validators, 1, kBlockA);
  ASSERT_TRUE(set.AddVote(&vote).added);

  EXPECT_EQ(set.ChainID(), kChainID);
  EXPECT_EQ(set.GetHeight(), kHeight);
  EXPECT_EQ(set.GetRound(), kRound);
  EXPECT_EQ(set.Type(), 2);
  EXPECT_EQ(set.Size(), 3);
  // An index inside the set without a vote answers null, while an index outside it, such as 3 or
  // -1 here, stops the program.
  EXPECT_EQ(set.GetByIndex(0), nullptr);
  ASSERT_NE(set.GetByIndex(1), nullptr);
  EXPECT_EQ(set.GetByIndex(1)->String(), vote.String());
  EXPECT_PROGRAM_STOP(set.GetByIndex(3), "GetByIndex: validator index 3 outside a vote set of 3");
  EXPECT_PROGRAM_STOP(set.GetByIndex(-1), "GetByIndex: validator index -1 outside a vote set of 3");

  ASSERT_NE(set.GetByAddress(vote.validator_address.Bytes()), nullptr);
  EXPECT_EQ(set.GetByAddress(vote.validator_address.Bytes())->String(), vote.String());
  EXPECT_EQ(set.GetByAddress(validators.Validators()[0]->address.Bytes()), nullptr);
  // An address outside the validator set has no vote.
  EXPECT_EQ(set.GetByAddress(platform::Bytes(20, 0xee)), nullptr);

  const auto list = set.List();
  // List leaves out the empty slots, so its positions are not validator indexes: validator 1's
  // vote is at position 0.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].String(), vote.String());

  // The bit arrays answered are copies.
  auto bits = set.BitArray();
  bits.SetIndex(0, true);
  auto block_bits = set.BitArrayByBlockID(kBlockA);
  block_bits.SetIndex(2, true);
  EXPECT_EQ(set.BitArray().String(), "BA{3:_x_}");
  EXPECT_EQ(set.BitArrayByBlockID(kBlockA).String(), "BA{3:_x_}");
  EXPECT_TRUE(set.BitArrayByBlockID(kBlockB).IsAbsent());
}

TEST(VoteSet, AbsentSet) {
  // A default-constructed set is the absent one. Reading it gives neutral answers, and the round
  // is -1 because 0 is a usable round.
  const VoteSet set;
  EXPECT_TRUE(set.IsAbsent());
  EXPECT_EQ(set.ChainID(), "");
  EXPECT_EQ(set.GetHeight(), 0);
  EXPECT_EQ(set.GetRound(), -1);
  EXPECT_EQ(set.Type(), 0);
  EXPECT_EQ(set.Size(), 0);
  EXPECT_TRUE(set.BitArray().IsAbsent());
  EXPECT_TRUE(set.BitArrayByBlockID(kBlockA).IsAbsent());
  // An absent set answers null for an index, where a real set stops the program when the index is
  // out of range.
  EXPECT_EQ(set.GetByIndex(0), nullptr);
  EXPECT_EQ(set.GetByAddress(platform::Bytes(20, 1)), nullptr);
  EXPECT_TRUE(set.List().empty());
  EXPECT_FALSE(set.HasTwoThirdsMajority());
  EXPECT_FALSE(set.IsCommit());
  EXPECT_FALSE(set.HasTwoThirdsAny());
  EXPECT_FALSE(set.HasAll());
  EXPECT_FALSE(set.TwoThirdsMajority().second);
  EXPECT_EQ(set.String(), "nil-VoteSet");
  EXPECT_EQ(set.StringShort(), "nil-VoteSet");
  EXPECT_EQ(set.LogString(), "nil-VoteSet");
  EXPECT_EQ(*set.MarshalJSON(), "null");

  VoteSet absent;
  const Vote vote;
  // Unlike the readers above, the calls that would change an absent set stop the program, as there
  // is nothing to record the vote or claim in.
  EXPECT_PROGRAM_STOP(absent.AddVote(&vote), "AddVote() on nil VoteSet");
  EXPECT_PROGRAM_STOP(absent.SetPeerMaj23("peer", kBlockA), "SetPeerMaj23() on nil VoteSet");
  EXPECT_PROGRAM_STOP(NewVoteSet(kChainID, 0, 0, kPrevote, AcceptingSet({1})),
                      "Cannot make VoteSet for height == 0, doesn't make sense.");
}

TEST(VoteSet, SharedHandles) {
  const auto validators = AcceptingSet({1, 1});
  VoteSet set = NewVoteSet(kChainID, kHeight, kRound, kPrecommit, validators);
  // Copying a VoteSet copies a handle: both names refer to the same votes, so a vote added through
  // one is seen through the other.
  VoteSet same = set;
  const Vote vote = AcceptedVote(validators, 0, kBlockA);
  ASSERT_TRUE(same.AddVote(&vote).added);
  EXPECT_EQ(set.BitArray().String(), "BA{2:x_}");
}

TEST(VoteSet, MakeExtendedCommitEntries) {
  // T = 12, quorum 9: validators 0 to 2 (power 3 each) make B the majority; 3 votes nil, 4 votes for A,
  // 5 does not vote.
  const Signers signers({3, 3, 3, 1, 1, 1});
  VoteSet set = NewExtendedVoteSet(kChainID, kHeight, kRound, kPrecommit, signers.Set());
  // Listed in validator order, so votes[i] is the vote of validator i; the loop below compares
  // entry i with it. The first three bring 3 + 3 + 3 = 9 of 12, exactly the quorum.
  const Vote votes[] = {signers.Signed(0, kBlockB, kPrecommit, true), signers.Signed(1, kBlockB, kPrecommit, true),
                        signers.Signed(2, kBlockB, kPrecommit, true), signers.Signed(3, kNil, kPrecommit, true),
                        signers.Signed(4, kBlockA, kPrecommit, true)};
  for (const auto& vote : votes) ASSERT_TRUE(set.AddVote(&vote).added);

  // Extensions are in force from height 1, so at height 7 the commit must carry them for the votes
  // for B.
  const ExtendedCommit commit = set.MakeExtendedCommit(ABCIParams{1});
  EXPECT_EQ(commit.height, kHeight);
  EXPECT_EQ(commit.round, kRound);
  EXPECT_TRUE(commit.block_id.Equals(kBlockB));
  ASSERT_EQ(commit.extended_signatures.size(), 6u);
  // Validator 4 did vote, but for A, so its entry is absent just like that of validator 5, who
  // never voted. A nil vote keeps its own flag and signature.
  const BlockIDFlag flags[] = {BlockIDFlag::kCommit, BlockIDFlag::kCommit, BlockIDFlag::kCommit,
                               BlockIDFlag::kNil,    BlockIDFlag::kAbsent, BlockIDFlag::kAbsent};
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const auto& entry = commit.extended_signatures[i];
    EXPECT_EQ(entry.commit_sig.block_id_flag, flags[i]);
    if (flags[i] == BlockIDFlag::kAbsent) {
      EXPECT_EQ(entry.String(), NewExtendedCommitSigAbsent().String());
    } else {
      EXPECT_EQ(entry.String(), VoteExtendedCommitSig(&votes[i]).String());
    }
  }
  EXPECT_EQ(commit.extended_signatures[0].extension, platform::ToBytes("ext"));
  EXPECT_TRUE(commit.ValidateBasic());

  // Rebuilt from the commit, the set holds the same entries and the same majority.
  const VoteSet rebuilt = commit.ToExtendedVoteSet(kChainID, signers.Set());
  // Validator 4's bit is gone: the commit kept nothing of its vote for A, so the rebuilt set
  // cannot hold it. The majority is unaffected, since B's 9 are all there.
  EXPECT_EQ(rebuilt.BitArray().String(), "BA{6:xxxx__}");
  EXPECT_TRUE(rebuilt.TwoThirdsMajority().first.Equals(kBlockB));
  const auto again = rebuilt.MakeExtendedCommit(ABCIParams{1});
  ASSERT_EQ(again.extended_signatures.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(again.extended_signatures[i].String(), commit.extended_signatures[i].String()) << i;
  }
}

TEST(VoteSet, MakeExtendedCommitStops) {
  const Signers signers({1, 1, 1});
  VoteSet prevotes = NewVoteSet(kChainID, kHeight, kRound, kPrevote, signers.Set());
  // The type is checked before the majority: this set has no votes either, yet the message is
  // about the type. The absent set below has type 0 and gets the same message.
  EXPECT_PROGRAM_STOP(prevotes.MakeExtendedCommit(ABCIParams{}),
                      "Cannot MakeExtendCommit() unless VoteSet.Type is PrecommitType");
  EXPECT_PROGRAM_STOP(VoteSet().MakeExtendedCommit(ABCIParams{}),
                      "Cannot MakeExtendCommit() unless VoteSet.Type is PrecommitType");

  VoteSet precommits = NewVoteSet(kChainID, kHeight, kRound, kPrecommit, signers.Set());
  EXPECT_PROGRAM_STOP(precommits.MakeExtendedCommit(ABCIParams{}),
                      "Cannot MakeExtendCommit() unless a blockhash has +2/3");
  for (int i = 0; i < 3; ++i) {
    const Vote vote = signers.Signed(i, kBlockB);
    ASSERT_TRUE(precommits.AddVote(&vote).added);
  }
  // With default parameters no extension is demanded, so plain precommits are enough.
  EXPECT_EQ(precommits.MakeExtendedCommit(ABCIParams{}).extended_signatures.size(), 3u);
  // Extensions in force from a height after the set's: still none needed.
  EXPECT_EQ(precommits.MakeExtendedCommit(ABCIParams{kHeight + 1}).extended_signatures.size(), 3u);
  // In force at the set's height, but the votes carry none.
  const auto entry = VoteExtendedCommitSig(precommits.GetByIndex(0).get());
  // The set's height equals the height from which extensions are needed, so that first height is
  // already included. The stop names validator 0, the first entry without an extension signature.
  EXPECT_PROGRAM_STOP(precommits.MakeExtendedCommit(ABCIParams{kHeight}),
                      "problem with vote extension data when making extended commit of height 7; vote extension "
                      "signature is missing; validator addr " +
                          signers.At(0).address.String() + ", timestamp " +
                          time::DefaultText(entry.commit_sig.timestamp));
}

TEST(CommitToVoteSet, RebuildsTheSetOfTheCommit) {
  const Signers signers({1, 1, 1, 1});
  VoteSet set = NewVoteSet(kChainID, kHeight, kRound, kPrecommit, signers.Set());
  for (int i = 0; i < 3; ++i) {
    // Validator 1 votes nil, so after this loop B has only 2 of the 3 it needs. The vote of
    // validator 3 below completes the majority, and the commit then holds both nil and block
    // entries.
    const Vote vote = signers.Signed(i, i == 1 ? kNil : kBlockB);
    ASSERT_TRUE(set.AddVote(&vote).added);
  }
  const Vote last = signers.Signed(3, kBlockB);
  ASSERT_TRUE(set.AddVote(&last).added);
  const Commit commit = set.MakeExtendedCommit(ABCIParams{}).ToCommit();

  const VoteSet rebuilt = commit.ToVoteSet(kChainID, signers.Set());
  // The indented form prints every vote, the bits and the claims, so equal text means equal slots.
  // The set received no peer claims, which a commit does not carry.
  EXPECT_EQ(rebuilt.StringIndented(""), set.StringIndented(""));
  EXPECT_TRUE(rebuilt.IsCommit());

  // An entry whose vote does not verify, or fails its check, stops the program.
  Commit bad_signature = commit;
  // Entries 0 and 1 still verify, so the rebuild gets as far as entry 2 and the message must name
  // that validator's key.
  bad_signature.signatures[2].signature[0] ^= 1;
  EXPECT_PROGRAM_STOP(bad_signature.ToVoteSet(kChainID, signers.Set()),
                      "failed to reconstruct vote set from commit: failed to verify vote with ChainID vyr-lab-test-1 "
                      "and PubKey " +
                          PubKeyText(signers.At(2).pub_key.get()) + ": invalid signature");
  Commit bad_address = commit;
  // A 19-byte address fails the vote's own check, which runs before the vote reaches the set; that
  // is why the message begins with "failed to validate" and not "failed to reconstruct".
  bad_address.signatures[0].validator_address = HexBytes(platform::Bytes(19, 1));
  EXPECT_PROGRAM_STOP(bad_address.ToVoteSet(kChainID, signers.Set()),
                      "failed to validate vote reconstructed from commit: expected ValidatorAddress size to be 20 "
                      "bytes, got 19 bytes");
  Commit at_zero = commit;
  at_zero.height = 0;
  EXPECT_PROGRAM_STOP(at_zero.ToVoteSet(kChainID, signers.Set()),
                      "Cannot make VoteSet for height == 0, doesn't make sense.");

  // Without extensions the extended vote set refuses the entries.
  const ExtendedCommit wrapped = commit.WrappedExtendedCommit();
  // The first entry already stops the rebuild: its vote signature is good, but an extended set
  // also requires an extension signature on a non-nil precommit.
  EXPECT_PROGRAM_STOP(wrapped.ToExtendedVoteSet(kChainID, signers.Set()),
                      "failed to reconstruct vote set from extended commit: failed to verify extended vote with "
                      "ChainID vyr-lab-test-1 and PubKey " +
                          PubKeyText(signers.At(0).pub_key.get()) + ": expected vote extension signature");
  Commit too_many = commit;
  // The entry's position becomes the validator index, so a fifth entry asks for validator 4 in a
  // set of four. It fails on the index even though it is a copy of a good entry.
  too_many.signatures.push_back(commit.signatures[0]);
  EXPECT_PROGRAM_STOP(too_many.ToVoteSet(kChainID, signers.Set()),
                      "failed to reconstruct vote set from commit: cannot find validator 4 in valSet of size 4: "
                      "invalid validator index");
}

}  // namespace
}  // namespace consensus::types
