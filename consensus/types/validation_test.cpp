/*
 * Exercises the commit checks, which decide whether the signatures in a commit carry more than a
 * required share of a validator set's power, matched by position or, for a trusted set, by
 * address. A test takes a signed commit from a fixture, thins it out or damages it, runs it
 * through one or more checks and compares the exact error text. Many scenarios run with ed25519
 * and secp256k1 keys, so that the batch and the single engine must agree or differ in a known way.
 * Fixtures are shared through function-local statics, so a test changes only its own copy of a
 * commit or set.
 */
#include "consensus/types/validation.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "consensus/types/commit_fixture_test.h"
#include "consensus/types/errors.h"
#include "platform/hex.h"

namespace consensus::types {
namespace {

using libs::math::Fraction;
using testing::CommitFixture;
using testing::kChainID;
using testing::MakeCommitFixture;
using testing::Member;

// Short names let a flag list read as a row of positions: {kC, kC, kA} is two votes for the block
// and one absent validator.
constexpr auto kC = BlockIDFlag::kCommit;
constexpr auto kN = BlockIDFlag::kNil;
constexpr auto kA = BlockIDFlag::kAbsent;
// The smallest unsigned value that no longer fits an int64, used for trust levels that must be
// refused.
constexpr uint64_t kTwoTo63 = uint64_t{1} << 63;

// Success becomes the empty string, so one comparison covers both the verdict and the message.
std::string Text(const platform::Result<void>& result) { return result ? "" : result.error().text(); }
std::string Upper(platform::ByteView bytes) { return platform::hex::EncodeUpper(bytes); }
// For a commit made in the expression that uses it.
const Commit* Ptr(const Commit& commit) { return &commit; }

// Gives one member per entry of `powers`, all of one key type, so a test states its total by
// listing powers: {3, 3, 3, 1} is a total of 10.
std::vector<Member> Same(std::string_view type, std::vector<int64_t> powers) {
  std::vector<Member> members;
  for (auto power : powers) members.push_back({type, power});
  return members;
}

// Four validators of power 10 (total 40, more than 26 needed): ed25519 goes through the batch engine,
// secp256k1 through the single one.
const CommitFixture& Four(std::string_view type) {
  // Both fixtures are built on the first call, whichever type is asked for, and live until the
  // program ends. A type other than "ed25519" gets the secp256k1 set.
  static const auto ed = MakeCommitFixture(Same("ed25519", {10, 10, 10, 10}));
  static const auto secp = MakeCommitFixture(Same("secp256k1", {10, 10, 10, 10}));
  return type == "ed25519" ? ed : secp;
}

// Flips a single bit, so the length stays right and the entry still looks well formed while the
// signature no longer verifies. The signature must have at least six bytes, and a second call on
// the same entry would restore it.
void Spoil(Commit& commit, size_t index) { commit.signatures[index].signature[5] ^= 0x01; }

// The message quotes the signature as it stands in the commit, so call this after Spoil, not
// before.
std::string WrongSignature(const Commit& commit, size_t index) {
  return fmt::format("wrong signature (#{}): {}", index, Upper(commit.signatures[index].signature));
}

// `needed` is the power to be exceeded, not reached: 26 counted against 26 needed still fails.
std::string NotEnough(int64_t got, int64_t needed) {
  return fmt::format("invalid commit -- insufficient voting power: got {}, needed more than {}", got, needed);
}

// The three checks by position.
struct PositionCheck {
  const char* name;
  // Set and commit are pointers, so the tests can pass null for either.
  platform::Result<void> (*verify)(std::string_view, const ValidatorSet*, const BlockID&, int64_t, const Commit*);
};
// VerifyCommit must stay first: the nil-entry test picks it as element 0.
const PositionCheck kPositionChecks[] = {{"VerifyCommit", &VerifyCommit},
                                         {"VerifyCommitLight", &VerifyCommitLight},
                                         {"VerifyCommitLightAllSignatures", &VerifyCommitLightAllSignatures}};

// Passes the fixture's own chain, block ID and height, so a failure can only come from the
// commit's entries or their power. Tests of the earlier refusals call `verify` directly.
platform::Result<void> Check(const PositionCheck& check, const CommitFixture& f, const Commit& commit) {
  return check.verify(kChainID, f.set.get(), f.block_id, f.header.height, &commit);
}

// The threshold is total * 2 / 3 in whole numbers and has to be exceeded: with a total of 3 it is
// 2, so two votes fail and three pass.
TEST(VerifyCommit, PowerMustExceedTwoThirds) {
  // A total of 3 needs more than 2.
  for (auto type : {"ed25519", "secp256k1"}) {
    SCOPED_TRACE(type);
    const auto f = MakeCommitFixture(Same(type, {1, 1, 1}));
    for (const auto& check : kPositionChecks) {
      SCOPED_TRACE(check.name);
      // The absent entry sits last here and in the middle on the next line, so a check has to step
      // over it and not end there.
      EXPECT_EQ(Text(Check(check, f, f.MakeCommit({kC, kC, kA}))), NotEnough(2, 2));
      EXPECT_EQ(Text(Check(check, f, f.MakeCommit({kC, kA, kC}))), NotEnough(2, 2));
      EXPECT_EQ(Text(Check(check, f, f.FullCommit())), "");
    }
  }
  // A total of 10 needs more than 6: the division truncates.
  const auto f = MakeCommitFixture(Same("secp256k1", {3, 3, 3, 1}));
  // 3 + 3 + 1 = 7 is more than 10 * 2 / 3 = 6, so the vote of power 1 decides the verdict.
  EXPECT_EQ(Text(VerifyCommit(kChainID, f.set.get(), f.block_id, 3, Ptr(f.MakeCommit({kC, kC, kA, kC})))), "");
  // Without that vote the count is exactly 6, which is not enough.
  EXPECT_EQ(Text(VerifyCommit(kChainID, f.set.get(), f.block_id, 3, Ptr(f.MakeCommit({kC, kC, kA, kA})))),
            NotEnough(6, 6));
}

// Calls both engines directly on the same ed25519 commit, then goes through the public checks, and
// expects the same message naming the spoiled index each time.
TEST(VerifyCommit, OneBadSignatureAtEachPositionSameVerdictInBothEngines) {
  const auto& f = Four("ed25519");
  // 40 * 2 / 3 gives 26, so the third vote of power 10 is the one that passes it.
  const int64_t needed = f.set->TotalVotingPower() * 2 / 3;
  // The two tallies differ only in their first flag. Under either, the spoiled entry must be found
  // even at position 3, after the first three votes have already brought 30.
  const CommitTally full{false, true, false, needed};
  const CommitTally light_all{true, true, false, needed};
  for (size_t position = 0; position < 4; ++position) {
    SCOPED_TRACE(position);
    auto commit = f.FullCommit();
    Spoil(commit, position);
    const auto expected = WrongSignature(commit, position);
    for (const auto& tally : {full, light_all}) {
      // A direct call skips the choice of engine by key type, which is how the single engine gets
      // to see ed25519 keys that would otherwise be batched.
      EXPECT_EQ(Text(VerifyCommitSingle(kChainID, *f.set, commit, tally)), expected);
      EXPECT_EQ(Text(VerifyCommitBatch(kChainID, *f.set, commit, tally)), expected);
    }
    EXPECT_EQ(Text(VerifyCommit(kChainID, f.set.get(), f.block_id, 3, &commit)), expected);
    EXPECT_EQ(Text(VerifyCommitLightAllSignatures(kChainID, f.set.get(), f.block_id, 3, &commit)), expected);
  }
}

// Hybrid keys have no batch support, so each position is checked through the single engine alone.
TEST(VerifyCommit, OneBadHybridSignatureAtEachPosition) {
  static const auto f = MakeCommitFixture(Same("ed25519_mldsa65", {10, 10, 10, 10}));
  // An assertion rather than an expectation: if this set were batched, the rest of the test would
  // no longer exercise the intended engine.
  ASSERT_FALSE(ShouldBatchVerify(*f.set, f.FullCommit()));
  EXPECT_EQ(Text(VerifyCommit(kChainID, f.set.get(), f.block_id, 3, Ptr(f.FullCommit()))), "");
  for (size_t position = 0; position < 4; ++position) {
    SCOPED_TRACE(position);
    auto commit = f.FullCommit();
    Spoil(commit, position);
    EXPECT_EQ(Text(VerifyCommit(kChainID, f.set.get(), f.block_id, 3, &commit)), WrongSignature(commit, position));
  }
}

TEST(VerifyCommit, NilEntriesAreVerifiedButDoNotCount) {
  for (auto type : {"ed25519", "secp256k1"}) {
    SCOPED_TRACE(type);
    const auto& f = Four(type);
    // Three votes for the block make 30, above 26, so the nil vote is not needed for the power,
    // only for its signature.
    auto commit = f.MakeCommit({kC, kC, kC, kN});
    EXPECT_EQ(Text(Check(kPositionChecks[0], f, commit)), "");
    Spoil(commit, 3);
    // Only the full check looks at a nil entry.
    EXPECT_EQ(Text(VerifyCommit(kChainID, f.set.get(), f.block_id, 3, &commit)), WrongSignature(commit, 3));
    // Both light checks pass with the spoiled nil entry in place, so "all signatures" there means
    // all those for the block.
    EXPECT_EQ(Text(VerifyCommitLight(kChainID, f.set.get(), f.block_id, 3, &commit)), "");
    EXPECT_EQ(Text(VerifyCommitLightAllSignatures(kChainID, f.set.get(), f.block_id, 3, &commit)), "");
    // Two for the block and two for nil: 20 of 40.
    for (const auto& check : kPositionChecks) {
      // The signatures are good here; only the power is short, since nil votes add nothing to the
      // count.
      EXPECT_EQ(Text(Check(check, f, f.MakeCommit({kN, kC, kN, kC}))), NotEnough(20, 26)) << check.name;
    }
  }
}

TEST(VerifyCommit, LightCheckStopsAtEnoughPower) {
  // Three of four signatures already exceed 26: the fourth is looked at only when all must be.
  for (auto type : {"ed25519", "secp256k1"}) {
    SCOPED_TRACE(type);
    const auto& f = Four(type);
    // The bad signature at index 3 lies behind the point where 10 + 10 + 10 = 30 exceeds 26, so
    // only the checks that look at every vote report it.
    auto commit = f.FullCommit();
    Spoil(commit, 3);
    EXPECT_EQ(Text(VerifyCommitLight(kChainID, f.set.get(), f.block_id, 3, &commit)), "");
    EXPECT_EQ(Text(VerifyCommitLightAllSignatures(kChainID, f.set.get(), f.block_id, 3, &commit)),
              WrongSignature(commit, 3));
    EXPECT_EQ(Text(VerifyCommit(kChainID, f.set.get(), f.block_id, 3, &commit)), WrongSignature(commit, 3));
    // Before that point the light check notices.
    commit = f.FullCommit();
    // The fresh commit has a good entry 3 again. After two votes the count is 20, so entry 2 has
    // to be verified before the light check can stop.
    Spoil(commit, 2);
    EXPECT_EQ(Text(VerifyCommitLight(kChainID, f.set.get(), f.block_id, 3, &commit)), WrongSignature(commit, 2));
  }
}

// The commit has two faults at once, 20 of the needed 26 and a broken first signature, so the
// message shows which of them each engine meets first.
TEST(VerifyCommit, TooLittlePowerAndABadSignature) {
  // The single engine meets the bad signature first; the batch engine counts the power first.
  const auto flags = std::vector<BlockIDFlag>{kC, kA, kA, kC};
  auto batched = Four("ed25519").MakeCommit(flags);
  Spoil(batched, 0);
  EXPECT_EQ(Text(VerifyCommit(kChainID, Four("ed25519").set.get(), Four("ed25519").block_id, 3, &batched)),
            NotEnough(20, 26));
  auto single = Four("secp256k1").MakeCommit(flags);
  Spoil(single, 0);
  EXPECT_EQ(Text(VerifyCommit(kChainID, Four("secp256k1").set.get(), Four("secp256k1").block_id, 3, &single)),
            WrongSignature(single, 0));
}

// Calls that carry several faults must report the earliest check. The order is null set, null
// commit, number of entries, height, block ID.
TEST(VerifyCommit, PreliminaryChecksInOrder) {
  const auto& f = Four("ed25519");
  const auto commit = f.FullCommit();
  auto three = commit;
  three.signatures.pop_back();
  auto other_id = f.block_id;
  // Only the part set's total changes and the block hash stays, so comparing hashes alone would
  // not notice the difference.
  other_id.part_set_header.total = 2;
  for (const auto& check : kPositionChecks) {
    SCOPED_TRACE(check.name);
    // Both pointers are null, and the set is the one reported.
    EXPECT_EQ(Text(check.verify(kChainID, nullptr, f.block_id, 3, nullptr)), "nil validator set");
    EXPECT_EQ(Text(check.verify(kChainID, f.set.get(), f.block_id, 3, nullptr)), "nil commit");
    // Height 4 is wrong too, but the missing entry is reported first.
    const auto size = check.verify(kChainID, f.set.get(), f.block_id, 4, &three);
    // Stops here on success, because the next lines read the error.
    ASSERT_FALSE(size);
    EXPECT_EQ(size.error().text(), "Invalid commit -- wrong set size: 4 vs 3");
    EXPECT_TRUE(platform::Is(size.error(), InvalidCommitSignaturesKind()));
    // Both the height and the block ID are wrong; the height wins.
    const auto height = check.verify(kChainID, f.set.get(), other_id, 4, &commit);
    ASSERT_FALSE(height);
    EXPECT_EQ(height.error().text(), "Invalid commit -- wrong height: 4 vs 3");
    EXPECT_TRUE(platform::Is(height.error(), InvalidCommitHeightKind()));
    EXPECT_FALSE(platform::Is(height.error(), InvalidCommitSignaturesKind()));
    // With the right height, the wrong block ID is the only fault left.
    EXPECT_EQ(Text(check.verify(kChainID, f.set.get(), other_id, 3, &commit)),
              fmt::format("invalid commit -- wrong block ID: want {}, got {}", other_id.String(), f.block_id.String()));
  }
}

TEST(VerifyCommit, NotEnoughPowerIsItsOwnKindWithItsFields) {
  const auto& f = Four("secp256k1");
  // One vote of four gives 10 against the 26 needed, the two numbers read back from the error
  // below.
  const auto result = VerifyCommit(kChainID, f.set.get(), f.block_id, 3, Ptr(f.MakeCommit({kC, kA, kA, kA})));
  ASSERT_FALSE(result);
  EXPECT_TRUE(platform::Is(result.error(), NotEnoughVotingPowerSignedKind()));
  // Added context must not hide the numbers: they have to be found through the wrapping error as
  // well.
  const auto wrapped = platform::Error::Wrap(result.error(), "light block");
  const auto fields = AsNotEnoughVotingPowerSigned(wrapped);
  ASSERT_TRUE(fields.has_value());
  EXPECT_EQ(fields->got, 10);
  EXPECT_EQ(fields->needed, 26);
  // Errors of another kind give no fields, whether plain text or a kind of their own.
  EXPECT_FALSE(AsNotEnoughVotingPowerSigned(platform::Error("nil commit")).has_value());
  EXPECT_FALSE(AsNotEnoughVotingPowerSigned(NewErrInvalidCommitHeight({1, 2})).has_value());
}

TEST(VerifyCommit, EntryFaultsInBothEngines) {
  for (auto type : {"ed25519", "secp256k1"}) {
    SCOPED_TRACE(type);
    const auto& f = Four(type);
    // An address that is not the position's.
    auto swapped = f.FullCommit();
    // Only the addresses change places. Index 1 is reported because entries are taken in order and
    // it is the first that does not match its position.
    std::swap(swapped.signatures[1].validator_address, swapped.signatures[2].validator_address);
    const auto mismatch = fmt::format("validator address mismatch at index 1: expected {}, got {}",
                                      Upper(f.set->Validators()[1]->address.Bytes()),
                                      Upper(f.set->Validators()[2]->address.Bytes()));
    for (const auto& check : kPositionChecks) EXPECT_EQ(Text(Check(check, f, swapped)), mismatch) << check.name;

    // An entry of no known flag is refused by its own check, never stopping the program.
    auto unknown = f.FullCommit();
    // The entry keeps its address and signature, so the flag is the only thing wrong with it.
    unknown.signatures[2].block_id_flag = static_cast<BlockIDFlag>(7);
    EXPECT_EQ(Text(VerifyCommit(kChainID, f.set.get(), f.block_id, 3, &unknown)),
              fmt::format("invalid signatures from {} at index 2", f.set->Validators()[2]->String()));
    // An entry that is not for the block is passed over by this check, and the other three bring
    // 30, more than 26.
    EXPECT_EQ(Text(VerifyCommitLightAllSignatures(kChainID, f.set.get(), f.block_id, 3, &unknown)), "");
  }
  // The single engine runs each entry's own check, and names no cause.
  const auto& f = Four("secp256k1");
  // An empty signature fails the entry's own check before any cryptography, hence "invalid
  // signatures" and not "wrong signature".
  auto unsigned_entry = f.FullCommit();
  unsigned_entry.signatures[1].signature.clear();
  EXPECT_EQ(Text(VerifyCommit(kChainID, f.set.get(), f.block_id, 3, &unsigned_entry)),
            fmt::format("invalid signatures from {} at index 1", f.set->Validators()[1]->String()));
}

TEST(VerifyCommit, ValidatorWithoutAKey) {
  // No checked path makes such a set, so the test takes the key out of a copy's record.
  const auto& f = Four("secp256k1");
  // The fixture is shared by other tests. Copy makes new records, so taking a key out here leaves
  // the original set whole.
  auto set = f.set->Copy();
  set.Validators()[1]->pub_key = nullptr;
  EXPECT_EQ(Text(VerifyCommit(kChainID, &set, f.block_id, 3, Ptr(f.FullCommit()))),
            fmt::format("validator {} has a nil PubKey at index 1", set.Validators()[1]->String()));
}

// Batching needs at least two signatures, a key type with batch support and the same type
// throughout the set. Each case below breaks one of these conditions or meets them all.
TEST(VerifyCommit, EngineChoice) {
  struct Case {
    std::vector<Member> members;
    size_t entries;
    // The answer expected from ShouldBatchVerify for this set and commit.
    bool batch;
  };
  const std::vector<Case> cases = {
      {Same("ed25519", {1, 1, 1}), 3, true},
      {Same("ed25519", {1, 1}), 2, true},
      {Same("ed25519", {1}), 1, false},
      {Same("sr25519", {1, 1, 1}), 3, true},
      {Same("secp256k1", {1, 1, 1}), 3, false},
      {Same("ed25519_mldsa65", {1, 1}), 2, false},
      {{{"ed25519", 1}, {"secp256k1", 1}, {"ed25519", 1}}, 3, false},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto f = MakeCommitFixture(cases[i].members);
    const auto commit = f.MakeCommit(std::vector<BlockIDFlag>(cases[i].entries, kC));
    EXPECT_EQ(ShouldBatchVerify(*f.set, commit), cases[i].batch) << "case " << i;
    // The verdict must not depend on the engine. Even the single validator of power 1 passes,
    // since 1 * 2 / 3 is 0 and 1 exceeds it.
    EXPECT_EQ(Text(VerifyCommit(kChainID, f.set.get(), f.block_id, 3, &commit)), "") << "case " << i;
  }
  // An empty set has no key to judge by, and the answer must still be a plain false.
  const ValidatorSet empty;
  EXPECT_FALSE(ShouldBatchVerify(empty, Four("ed25519").FullCommit()));

  const auto unsupported = "unsupported signature algorithm or insufficient signatures for batch verification";
  const auto& f = Four("secp256k1");
  EXPECT_EQ(Text(VerifyCommitBatch(kChainID, *f.set, f.FullCommit(), CommitTally{})), unsupported);
  // The key type would do here; the single remaining signature is what rules the batch out.
  auto one = Four("ed25519").FullCommit();
  one.signatures.resize(1);
  EXPECT_EQ(Text(VerifyCommitBatch(kChainID, *Four("ed25519").set, one, CommitTally{})), unsupported);
}

// A set of total 30 (10, 10, 5, 5) and commits signed by it and by a fifth validator outside it.
struct TrustingFixture {
  // Power 7 occurs once and so marks the outsider, wherever the fixture places it in the set.
  CommitFixture signing = MakeCommitFixture(Same("ed25519", {10, 10, 5, 5, 7}));
  ValidatorSet trusted;
  size_t outsider = 0;  // the position of the fifth validator in the signing set

  // Builds the trusted set from the signing set's own records, leaving out the one of power 7, so
  // keys and addresses agree between the two sets.
  TrustingFixture() {
    std::vector<Validator> changes;
    for (const auto& v : signing.set->Validators()) {
      if (v->voting_power == 7) continue;
      changes.push_back(v->Copy());
    }
    // An expectation and not an assertion, because GoogleTest's fatal assertions cannot be used in
    // a constructor.
    EXPECT_TRUE(trusted.UpdateWithChangeSet(changes).has_value());
    // The change set leaves the proposer unset; this call chooses one.
    trusted.IncrementProposerPriority(1);
    for (size_t i = 0; i < signing.set->Validators().size(); ++i) {
      if (signing.set->Validators()[i]->voting_power == 7) outsider = i;
    }
  }
  // The signing position of the trusted validator of `power` (the first such).
  size_t Position(int64_t power) const {
    for (size_t i = 0; i < signing.set->Validators().size(); ++i) {
      if (signing.set->Validators()[i]->voting_power == power) return i;
    }
    return 0;
  }
  // Entries for the block at `signers`, absent elsewhere.
  Commit Signed(const std::vector<size_t>& signers) const {
    // One flag for each of the five signing validators, all absent until named.
    std::vector<BlockIDFlag> flags(5, kA);
    for (auto i : signers) flags[i] = kC;
    return signing.MakeCommit(flags);
  }
};

const TrustingFixture& Trusting() {
  static const TrustingFixture fixture;
  return fixture;
}

using TrustingCheck = platform::Result<void> (*)(std::string_view, const ValidatorSet*, const Commit*, Fraction);
const TrustingCheck kTrustingChecks[] = {&VerifyCommitLightTrusting, &VerifyCommitLightTrustingAllSignatures};

// The trust level sets the threshold: 30 * 1 / 3 = 10 must be exceeded by validators of the
// trusted set, found by address.
TEST(VerifyCommitLightTrusting, OneThirdOfThirty) {
  const auto& t = Trusting();
  const size_t ten = t.Position(10);
  const size_t five = t.Position(5);
  for (auto check : kTrustingChecks) {
    // Exactly 10 of 30 is not more than 10; the outsider's 7 does not count.
    EXPECT_EQ(Text(check(kChainID, &t.trusted, Ptr(t.Signed({ten})), {1, 3})), NotEnough(10, 10));
    EXPECT_EQ(Text(check(kChainID, &t.trusted, Ptr(t.Signed({ten, t.outsider})), {1, 3})), NotEnough(10, 10));
    // 10 + 5 = 15 is more than 10.
    EXPECT_EQ(Text(check(kChainID, &t.trusted, Ptr(t.Signed({ten, five})), {1, 3})), "");
    // A bad signature of an outsider is never looked at.
    auto commit = t.Signed({ten, five, t.outsider});
    Spoil(commit, t.outsider);
    EXPECT_EQ(Text(check(kChainID, &t.trusted, &commit, {1, 3})), "");
    // A zero share needs any power at all; a share above one can never be reached.
    EXPECT_EQ(Text(check(kChainID, &t.trusted, Ptr(t.Signed({five})), {0, 1})), "");
    // All five sign, but only the trusted 30 count, against a need of 30 * 2 / 1 = 60.
    EXPECT_EQ(Text(check(kChainID, &t.trusted, Ptr(t.Signed({0, 1, 2, 3, 4})), {2, 1})), NotEnough(30, 60));
  }
}

TEST(VerifyCommitLightTrusting, StopsEarlyUnlessAllSignaturesAreAsked) {
  const auto& t = Trusting();
  std::vector<size_t> all = {0, 1, 2, 3, 4};
  auto commit = t.Signed(all);
  // The last trusted entry comes after more than a third has been seen.
  size_t last = 0;
  // Skips the outsider, whose entry would not be verified at all. Before the last trusted entry
  // the other three hold at least 20 of 30, which is more than the 10 needed.
  for (size_t i = 0; i < 5; ++i) {
    if (i != t.outsider) last = i;
  }
  Spoil(commit, last);
  EXPECT_EQ(Text(VerifyCommitLightTrusting(kChainID, &t.trusted, &commit, {1, 3})), "");
  EXPECT_EQ(Text(VerifyCommitLightTrustingAllSignatures(kChainID, &t.trusted, &commit, {1, 3})),
            WrongSignature(commit, last));
}

// One trusted validator fills two entries with good signatures; its power must not be counted
// twice, and the message names both positions.
TEST(VerifyCommitLightTrusting, DoubleVote) {
  const auto& t = Trusting();
  const size_t ten = t.Position(10);
  // Any other position will do, since the address of its entry is overwritten below.
  const size_t other = ten == 0 ? 1 : 0;
  auto commit = t.Signed({ten, other});
  // The validator at `ten` signs again in the other entry.
  commit.signatures[other].validator_address = commit.signatures[ten].validator_address;
  // Signing again with the key of `ten` makes the second entry valid in itself, so the repeated
  // validator is the only fault.
  CommitFixture::Sign(commit, static_cast<int32_t>(other), *t.signing.keys[ten]);
  // The text includes the proposer priority, which may differ between the two sets, so the record
  // must come from the trusted one.
  const auto trusted_validator = t.trusted.GetByAddress(commit.signatures[ten].validator_address.Bytes()).second;
  ASSERT_TRUE(trusted_validator.has_value());
  const auto expected = fmt::format("double vote from {} ({} and {})", trusted_validator->String(),
                                    std::min(ten, other), std::max(ten, other));
  // Two thirds of 30 is 20, so the first vote of 10 cannot end the check before the second entry
  // is seen.
  for (auto check : kTrustingChecks) EXPECT_EQ(Text(check(kChainID, &t.trusted, &commit, {2, 3})), expected);
  // The same in the single engine.
  const CommitTally tally{true, true, true, 20};
  EXPECT_EQ(Text(VerifyCommitSingle(kChainID, t.trusted, commit, tally)), expected);
  EXPECT_EQ(Text(VerifyCommitBatch(kChainID, t.trusted, commit, tally)), expected);
}

// Levels are refused in a fixed order: null set, zero denominator, a term above int64, null
// commit, and last an overflow of total times numerator.
TEST(VerifyCommitLightTrusting, TrustLevelRefusals) {
  const auto& t = Trusting();
  const auto commit = t.Signed({0, 1, 2, 3, 4});
  const auto too_big = [](Fraction f) {
    return fmt::format("trustLevel {} has a term above 9223372036854775807", f.String());
  };
  // The product is taken before the division, so even a level equal to 1 overflows when its terms
  // are 2^63 - 1 and the total is 30.
  const auto overflow =
      "int64 overflow while calculating voting power needed. please provide smaller trustLevel numerator";
  struct Case {
    const ValidatorSet* vals;
    const Commit* commit;
    Fraction level;
    std::string error;
  };
  // With a total of 30, the numerator 307445734561825860 gives 9223372036854775800, which still
  // fits an int64. In the last case 30 / (2^63 - 1) is 0, so any trusted vote is enough.
  const std::vector<Case> cases = {
      {nullptr, nullptr, {1, 0}, "nil validator set"},
      // The denominator is refused before the commit is looked at.
      {&t.trusted, nullptr, {1, 0}, "trustLevel has zero Denominator"},
      {&t.trusted, nullptr, {kTwoTo63, 3}, too_big({kTwoTo63, 3})},
      {&t.trusted, &commit, {kTwoTo63, 3}, too_big({kTwoTo63, 3})},
      {&t.trusted, &commit, {1, kTwoTo63}, too_big({1, kTwoTo63})},
      {&t.trusted, &commit, {UINT64_MAX, UINT64_MAX}, too_big({UINT64_MAX, UINT64_MAX})},
      {&t.trusted, nullptr, {1, 3}, "nil commit"},
      {&t.trusted, &commit, {kTwoTo63 - 1, kTwoTo63 - 1}, overflow},
      // 30 x (2^63 - 1) / 30 is the first numerator to overflow.
      {&t.trusted, &commit, {uint64_t{9223372036854775807} / 30, 1}, NotEnough(30, 9223372036854775807 / 30 * 30)},
      {&t.trusted, &commit, {uint64_t{9223372036854775807} / 30 + 1, 1}, overflow},
      {&t.trusted, &commit, {1, kTwoTo63 - 1}, ""},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    for (auto check : kTrustingChecks) {
      EXPECT_EQ(Text(check(kChainID, cases[i].vals, cases[i].commit, cases[i].level)), cases[i].error) << "case " << i;
    }
  }
}

// The member functions must hand over their own set and arguments unchanged, so the results match
// those of the free functions.
TEST(ValidatorSet, VerificationMembersUseTheSet) {
  const auto& f = Four("secp256k1");
  auto commit = f.MakeCommit({kC, kC, kA, kA});
  EXPECT_EQ(Text(f.set->VerifyCommit(kChainID, f.block_id, 3, &commit)), NotEnough(20, 26));
  EXPECT_EQ(Text(f.set->VerifyCommitLight(kChainID, f.block_id, 3, &commit)), NotEnough(20, 26));
  EXPECT_EQ(Text(f.set->VerifyCommitLightAllSignatures(kChainID, f.block_id, 3, &commit)), NotEnough(20, 26));
  // 40 / 3 is 13, and the 20 that signed exceed it.
  EXPECT_EQ(Text(f.set->VerifyCommitLightTrusting(kChainID, &commit, {1, 3})), "");
  // Half of 40 is exactly 20, which is not exceeded.
  EXPECT_EQ(Text(f.set->VerifyCommitLightTrustingAllSignatures(kChainID, &commit, {1, 2})), NotEnough(20, 20));
  EXPECT_EQ(Text(f.set->VerifyCommit(kChainID, f.block_id, 3, nullptr)), "nil commit");
}

}  // namespace
}  // namespace consensus::types
