/*
 * Exercises commit entries, commits and their extended form on small values built by hand,
 * comparing outcomes with exact error texts, bytes and hashes. Shared builders supply well-formed
 * values; the table-driven tests copy a base, apply an edit and compare the resulting failure.
 * Other tests follow a commit through its conversions: entries to votes, votes to entries, plain
 * to extended and back, and out to protobuf, JSON and printed text. Signatures are filler bytes,
 * so the checks concern shape, order and encoding, not keys. A commit keeps its first computed
 * hash, so a test that expects an edit to alter the hash must start from one not yet hashed.
 */
#include "consensus/types/commit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "consensus/crypto/merkle/tree.h"
#include "consensus/libs/json/json.h"
#include "consensus/libs/protoio/protoio.h"
#include "consensus/types/key_types.h"
#include "tests/support/program_stop.h"

namespace consensus::types {
namespace {

using libs::bytes::HexBytes;

// 2024-05-06T07:08:09.5Z. The half second matters: the expected texts below end in ".5", so they
// also show how a fraction is printed.
constexpr time::Timestamp kTime{1714979289, 500000000};

HexBytes Filled(uint8_t byte, size_t size) { return HexBytes(platform::Bytes(size, byte)); }

// Complete means that both the block hash and the part set header are filled in. With either left
// empty the ID would be neither zero nor complete, a state that VoteCommitSig refuses.
BlockID CompleteID() { return BlockID{Filled(0x11, 32), PartSetHeader{2, Filled(0x22, 32)}}; }

// The filler fills both the address and the signature, so entries with different fillers can be
// told apart. At 20 and 64 bytes both pass ValidateBasic under flag commit or nil; an absent entry
// must come from NewCommitSigAbsent instead, since it may carry neither.
CommitSig Entry(BlockIDFlag flag, uint8_t filler) {
  return CommitSig{flag, Filled(filler, 20), kTime, platform::Bytes(64, filler)};
}

// Absent, commit and nil entries at height 5, round 1.
Commit ThreeEntries() {
  Commit commit;
  commit.height = 5;
  commit.round = 1;
  commit.block_id = CompleteID();
  // The positions are relied on throughout: index 0 is absent, 1 voted for the block, 2 voted nil.
  // Reordering them breaks the tests that edit or read entries by index.
  commit.signatures = {NewCommitSigAbsent(), Entry(BlockIDFlag::kCommit, 0xa1), Entry(BlockIDFlag::kNil, 0xa2)};
  return commit;
}

// Success becomes the empty string, so one comparison covers both outcomes: an expected "" demands
// that the check passed.
std::string Text(const platform::Result<void>& result) { return result ? "" : result.error().text(); }

TEST(CommitSig, ValidateBasic) {
  using Edit = std::function<void(CommitSig&)>;
  // The edit runs on a copy of the base, so cases don't influence each other. The error is the
  // whole text, not a fragment.
  struct Case {
    CommitSig base;
    Edit edit;
    std::string error;
  };
  // Declared ahead of the table because some edits capture it by reference and run later, in the
  // loop.
  const auto limit = static_cast<size_t>(ConsensusSignatureSizeLimit);
  // Cases with two faults pin the order of the checks. An absent entry with an address and a
  // signature reports the address, one with a time and a signature reports the time, and a 19-byte
  // address is reported before the missing signature. The size limit is inclusive: 3374 bytes pass
  // and 3375 fail. Flag 258 is 0x102, whose low byte is 2, so cutting it to one byte would make it
  // a valid commit flag.
  const std::vector<Case> cases = {
      {NewCommitSigAbsent(), [](CommitSig&) {}, ""},
      {Entry(BlockIDFlag::kCommit, 1), [](CommitSig&) {}, ""},
      {Entry(BlockIDFlag::kNil, 1), [](CommitSig&) {}, ""},
      // The time of an entry with a vote is not examined.
      {Entry(BlockIDFlag::kNil, 1), [](CommitSig& s) { s.timestamp = kZeroTime; }, ""},
      {Entry(BlockIDFlag::kCommit, 1), [&](CommitSig& s) { s.signature.assign(limit, 1); }, ""},
      {Entry(BlockIDFlag::kCommit, 1), [](CommitSig& s) { s.block_id_flag = BlockIDFlag::kUnknown; }, "unknown BlockIDFlag: 0"},
      {Entry(BlockIDFlag::kCommit, 1), [](CommitSig& s) { s.block_id_flag = static_cast<BlockIDFlag>(258); },
       "unknown BlockIDFlag: 258"},
      {NewCommitSigAbsent(), [](CommitSig& s) { s.validator_address = Filled(1, 20), s.signature = {1}; },
       "validator address is present"},
      {NewCommitSigAbsent(), [](CommitSig& s) { s.timestamp = kTime, s.signature = {1}; }, "time is present"},
      {NewCommitSigAbsent(), [](CommitSig& s) { s.signature = {1}; }, "signature is present"},
      {Entry(BlockIDFlag::kNil, 1), [](CommitSig& s) { s.validator_address = Filled(1, 19), s.signature.clear(); },
       "expected ValidatorAddress size to be 20 bytes, got 19 bytes"},
      {Entry(BlockIDFlag::kCommit, 1), [](CommitSig& s) { s.signature.clear(); }, "signature is missing"},
      {Entry(BlockIDFlag::kCommit, 1), [&](CommitSig& s) { s.signature.assign(limit + 1, 1); },
       "signature is too big (max: 3374)"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    auto entry = cases[i].base;
    cases[i].edit(entry);
    EXPECT_EQ(Text(entry.ValidateBasic()), cases[i].error) << "case " << i;
  }
}

TEST(CommitSig, BlockIDByFlag) {
  EXPECT_TRUE(NewCommitSigAbsent().BlockID(CompleteID()).IsZero());
  EXPECT_TRUE(Entry(BlockIDFlag::kNil, 1).BlockID(CompleteID()).IsZero());
  EXPECT_TRUE(Entry(BlockIDFlag::kCommit, 1).BlockID(CompleteID()).Equals(CompleteID()));
  // An unknown flag must not yield the zero ID, because that would pass the entry off as a nil
  // vote.
  EXPECT_PROGRAM_STOP(Entry(BlockIDFlag::kUnknown, 1).BlockID(CompleteID()), "Unknown BlockIDFlag: 0");
}

TEST(ExtendedCommitSig, ValidateBasic) {
  using Edit = std::function<void(ExtendedCommitSig&)>;
  const auto limit = static_cast<size_t>(ConsensusSignatureSizeLimit);
  // Carries an extension together with its signature, while the nil entry below has neither. Each
  // edit therefore disturbs a value that passes to begin with.
  const ExtendedCommitSig commit{Entry(BlockIDFlag::kCommit, 1), platform::ToBytes("ext"), platform::Bytes(64, 2)};
  const ExtendedCommitSig nil{Entry(BlockIDFlag::kNil, 1), {}, {}};
  struct Case {
    ExtendedCommitSig base;
    Edit edit;
    std::string error;
  };
  // Only sizes and the pairing of extension with signature are judged here. A commit entry with
  // both fields cleared passes, as whether extensions are required is left to EnsureExtension. An
  // extension of 1048576 bytes passes and one byte more fails. An extension without its signature
  // is refused on nil and absent entries too, with the same text.
  const std::vector<Case> cases = {
      {commit, [](ExtendedCommitSig&) {}, ""},
      {commit, [](ExtendedCommitSig& s) { s.extension.assign(kMaxVoteExtensionSize, 1); }, ""},
      {commit, [](ExtendedCommitSig& s) { s.extension.clear(), s.extension_signature.clear(); }, ""},
      {commit, [&](ExtendedCommitSig& s) { s.extension_signature.assign(limit, 1); }, ""},
      {nil, [](ExtendedCommitSig&) {}, ""},
      {NewExtendedCommitSigAbsent(), [](ExtendedCommitSig&) {}, ""},
      // The inner entry's failure comes first and unchanged.
      {commit, [](ExtendedCommitSig& s) { s.commit_sig.signature.clear(), s.extension.assign(kMaxVoteExtensionSize + 1, 1); },
       "signature is missing"},
      {commit, [](ExtendedCommitSig& s) { s.extension.assign(kMaxVoteExtensionSize + 1, 1); },
       "vote extension is too big (max: 1048576)"},
      {commit, [&](ExtendedCommitSig& s) { s.extension_signature.assign(limit + 1, 1); },
       "vote extension signature is too big (max: 3374)"},
      {nil, [](ExtendedCommitSig& s) { s.extension = {1}; }, "vote extension signature absent on vote with extension"},
      {NewExtendedCommitSigAbsent(), [](ExtendedCommitSig& s) { s.extension = {1}; },
       "vote extension signature absent on vote with extension"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    auto entry = cases[i].base;
    cases[i].edit(entry);
    EXPECT_EQ(Text(entry.ValidateBasic()), cases[i].error) << "case " << i;
  }
}

TEST(ExtendedCommitSig, EnsureExtension) {
  // The suffix names the entry at fault. One string serves all cases because the entries below
  // share filler 1 and the same time.
  const std::string at = "; validator addr 0101010101010101010101010101010101010101, timestamp 2024-05-06 07:08:09.5 +0000 UTC";
  // The extension is empty but signed. With extensions enabled this is valid: the signature is
  // what a commit entry must have, not a non-empty extension.
  const ExtendedCommitSig signed_commit{Entry(BlockIDFlag::kCommit, 1), {}, {7}};
  const ExtendedCommitSig bare_commit{Entry(BlockIDFlag::kCommit, 1), {}, {}};
  // Holds both fields, so its error shows that the extension is reported ahead of the signature;
  // the next entry holds the signature alone to reach the second message.
  const ExtendedCommitSig nil_with_extension{Entry(BlockIDFlag::kNil, 1), {1}, {7}};
  const ExtendedCommitSig nil_with_signature{Entry(BlockIDFlag::kNil, 1), {}, {7}};
  const ExtendedCommitSig with_extension{Entry(BlockIDFlag::kCommit, 1), {1}, {7}};
  struct Case {
    // A reference, so the entries must be declared before the table and outlive the loop.
    const ExtendedCommitSig& entry;
    bool enabled;
    std::string error;
  };
  const Case cases[] = {
      {signed_commit, true, ""},
      {bare_commit, true, "vote extension signature is missing" + at},
      {bare_commit, false, ""},
      {nil_with_extension, true, "non-commit vote extension present" + at},
      {nil_with_signature, true, "non-commit vote extension signature present" + at},
      {with_extension, false, "vote extension present but extensions disabled" + at},
      {signed_commit, false, "vote extension signature present but extensions disabled" + at},
  };
  for (const auto& c : cases) EXPECT_EQ(Text(c.entry.EnsureExtension(c.enabled)), c.error) << c.entry.String();

  ExtendedCommit extended;
  extended.height = 5;
  extended.block_id = CompleteID();
  // The first failure depends on the mode. With extensions enabled the signed entry passes and the
  // second, bare one is reported before the nil one is reached; with them disabled the first entry
  // already fails.
  extended.extended_signatures = {signed_commit, bare_commit, nil_with_extension};
  EXPECT_EQ(Text(extended.EnsureExtensions(true)), "vote extension signature is missing" + at);
  EXPECT_EQ(Text(extended.EnsureExtensions(false)), "vote extension signature present but extensions disabled" + at);
}

TEST(Commit, ValidateBasicReportsTheFirstFault) {
  using Edit = std::function<void(Commit&)>;
  // The order is height, round, block ID, presence of entries, then each entry by index. At height
  // 0 the block ID and entries are not examined, so an empty commit or one with an unsigned entry
  // passes. With entries 1 and 2 both unsigned, the error names #1.
  const std::vector<std::pair<Edit, std::string>> cases = {
      {[](Commit&) {}, ""},
      {[](Commit& c) { c.height = 0, c.block_id = BlockID{}, c.signatures.clear(); }, ""},
      {[](Commit& c) { c.height = 0, c.signatures[1].signature.clear(); }, ""},
      {[](Commit& c) { c.height = -1, c.round = -1; }, "negative Height"},
      {[](Commit& c) { c.round = -1, c.block_id = BlockID{}; }, "negative Round"},
      {[](Commit& c) { c.block_id = BlockID{}, c.signatures.clear(); }, "commit cannot be for nil block"},
      {[](Commit& c) { c.signatures.clear(); }, "no signatures in commit"},
      {[](Commit& c) { c.signatures[1].signature.clear(), c.signatures[2].signature.clear(); },
       "wrong CommitSig #1: signature is missing"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    auto commit = ThreeEntries();
    cases[i].first(commit);
    EXPECT_EQ(Text(commit.ValidateBasic()), cases[i].second) << "case " << i;
    // The extended form checks alike, under its own names.
    auto extended = commit.WrappedExtendedCommit();
    std::string expected = cases[i].second;
    if (expected == "commit cannot be for nil block") expected = "extended commit cannot be for nil block";
    // "wrong CommitSig" is 15 characters long, so the replacement keeps the index and cause:
    // "wrong CommitSig #1: signature is missing" becomes "wrong ExtendedCommitSig #1: signature is
    // missing".
    if (expected.starts_with("wrong CommitSig")) expected.replace(0, 15, "wrong ExtendedCommitSig");
    EXPECT_EQ(Text(extended.ValidateBasic()), expected) << "case " << i;
  }
}

TEST(Commit, HashIsTheRootOfTheEncodedEntries) {
  const auto commit = ThreeEntries();
  // Rebuilds the leaves independently of Hash, one deterministic encoding per entry in commit
  // order. Absent entries are leaves as well, so a validator's position affects the root.
  std::vector<platform::Bytes> leaves;
  for (const auto& entry : commit.signatures) leaves.push_back(*libs::protoio::MarshalDeterministic(entry.ToProto()));
  // The absent entry carries the zero time: its encoding is the flag and a written timestamp.
  EXPECT_EQ(leaves[0], (platform::Bytes{0x08, 0x01, 0x1a, 0x0b, 0x08, 0x80, 0x92, 0xb8, 0xc3, 0x98, 0xfe, 0xff, 0xff,
                                         0xff, 0x01}));
  const auto root = crypto::merkle::HashFromByteSlices(std::span<const platform::Bytes>(leaves));
  EXPECT_EQ(commit.Hash().Bytes(), root);
  EXPECT_EQ(commit.Hash(), commit.Hash());
  // A commit without entries still has a hash, the Merkle root of an empty list.
  EXPECT_EQ(Commit{}.Hash().Bytes(), crypto::merkle::HashFromByteSlices(std::span<const platform::Bytes>()));

  // A fresh commit, as a copy of the one hashed above would bring its cached hash along and hide
  // the change. A single nanosecond in one entry is enough to alter the root.
  auto later = ThreeEntries();
  later.signatures[2].timestamp.nanos += 1;
  EXPECT_NE(later.Hash(), commit.Hash());

  // The cache answers even after a change, and Clone takes it over.
  auto cached = ThreeEntries();
  const auto first = cached.Hash();
  // From here the hash no longer matches the entries. Code that changes a commit after Hash has
  // run keeps getting the old value, and so do its clones.
  cached.signatures.pop_back();
  EXPECT_EQ(cached.Hash(), first);
  EXPECT_EQ(cached.Clone().Hash(), first);

  // Not hashed before, so Hash really has to encode the entries and meets the bad time. One second
  // past the maximum lands in year 10000, with the half second still in place.
  auto far = ThreeEntries();
  far.signatures[1].timestamp.seconds = proto::kMaxTimestampSeconds + 1;
  EXPECT_PROGRAM_STOP(far.Hash(), "commit entry time out of range: 10000-01-01T00:00:00.5Z");
}

TEST(Commit, VotesOfTheEntries) {
  const auto commit = ThreeEntries();
  const auto absent = commit.GetVote(0);
  EXPECT_EQ(absent.type, SignedMsgType::SIGNED_MSG_TYPE_PRECOMMIT);
  EXPECT_TRUE(absent.block_id.IsZero());
  EXPECT_EQ(absent.timestamp, kZeroTime);
  EXPECT_TRUE(absent.signature.empty());
  const auto voted = commit.GetVote(1);
  EXPECT_EQ(voted.height, 5);
  EXPECT_EQ(voted.round, 1);
  EXPECT_TRUE(voted.block_id.Equals(CompleteID()));
  EXPECT_EQ(voted.validator_index, 1);
  EXPECT_EQ(voted.validator_address, Filled(0xa1, 20));
  EXPECT_EQ(voted.signature, platform::Bytes(64, 0xa1));
  EXPECT_TRUE(voted.ValidateBasic());
  EXPECT_TRUE(commit.GetVote(2).block_id.IsZero());
  // The vote rebuilt from an entry yields the same sign bytes as the commit does directly, so a
  // signature over one form holds for the other.
  EXPECT_EQ(commit.VoteSignBytes("c", 1), VoteSignBytes("c", voted.ToProto()));

  EXPECT_PROGRAM_STOP(commit.GetVote(3), "validator index 3 outside the 3 commit entries");
  EXPECT_PROGRAM_STOP(commit.GetVote(-1), "validator index -1 outside the 3 commit entries");
  EXPECT_PROGRAM_STOP(commit.VoteSignBytes("c", 3), "validator index 3 outside the 3 commit entries");

  auto extended = commit.WrappedExtendedCommit();
  // Only entry 1 gets an extension, which must show up in its extended vote yet leave the hash of
  // the plain commit untouched when ToCommit drops it again.
  extended.extended_signatures[1].extension = {1, 2};
  extended.extended_signatures[1].extension_signature = {3};
  const auto extended_vote = extended.GetExtendedVote(1);
  EXPECT_EQ(extended_vote.extension, (platform::Bytes{1, 2}));
  EXPECT_EQ(extended_vote.extension_signature, (platform::Bytes{3}));
  // Compared as serialised protobuf, which covers the encoded fields in one step.
  EXPECT_EQ(extended.GetByIndex(1).ToProto().SerializeAsString(), extended_vote.ToProto().SerializeAsString());
  EXPECT_PROGRAM_STOP(extended.GetExtendedVote(3), "validator index 3 outside the 3 commit entries");
  EXPECT_EQ(extended.ToCommit().Hash(), commit.Hash());
}

TEST(Commit, VotesBecomeEntries) {
  // An entry has no place for height, round or validator index. They are lost in this direction,
  // and GetVote takes them from the commit and the entry's position.
  Vote vote;
  vote.type = SignedMsgType::SIGNED_MSG_TYPE_PRECOMMIT;
  vote.height = 5;
  vote.block_id = CompleteID();
  vote.timestamp = kTime;
  vote.validator_address = Filled(1, 20);
  vote.signature = {9};
  vote.extension = {4};
  vote.extension_signature = {5};
  const auto entry = VoteExtendedCommitSig(&vote);
  EXPECT_EQ(entry.commit_sig.block_id_flag, BlockIDFlag::kCommit);
  EXPECT_EQ(entry.commit_sig.validator_address, vote.validator_address);
  EXPECT_EQ(entry.commit_sig.timestamp, kTime);
  EXPECT_EQ(entry.commit_sig.signature, vote.signature);
  EXPECT_EQ(entry.extension, vote.extension);
  EXPECT_EQ(entry.extension_signature, vote.extension_signature);
  vote.block_id = BlockID{};
  EXPECT_EQ(VoteCommitSig(&vote).block_id_flag, BlockIDFlag::kNil);
  const auto absent = VoteCommitSig(nullptr);
  EXPECT_EQ(absent.block_id_flag, BlockIDFlag::kAbsent);
  EXPECT_EQ(absent.timestamp, kZeroTime);
  EXPECT_TRUE(absent.validator_address.empty() && absent.signature.empty());
  EXPECT_TRUE(VoteExtendedCommitSig(nullptr).extension.empty());
  // The block ID was reset above, so now it has a hash but an empty part set header: neither zero
  // nor complete. No flag describes such a vote, hence the stop.
  vote.block_id.hash = Filled(0x11, 32);
  EXPECT_PROGRAM_STOP(VoteCommitSig(&vote),
                      "Invalid vote " + vote.String() + " - expected BlockID to be either empty or complete");
}

TEST(ExtendedCommit, BitArray) {
  // A nil vote sets its bit just like a vote for the block, so the bits tell who voted and not how
  // many backed the block.
  const auto extended = ThreeEntries().WrappedExtendedCommit();
  const auto bits = extended.BitArray();
  ASSERT_EQ(bits.Size(), 3);
  EXPECT_FALSE(bits.GetIndex(0));
  EXPECT_TRUE(bits.GetIndex(1));
  EXPECT_TRUE(bits.GetIndex(2));
  EXPECT_TRUE(extended.IsCommit());
  EXPECT_EQ(extended.Type(), SignedMsgType::SIGNED_MSG_TYPE_PRECOMMIT);
  // Without entries the result is an absent array, not one of size zero, and callers have to allow
  // for that.
  EXPECT_TRUE(ExtendedCommit{}.BitArray().IsAbsent());
  EXPECT_FALSE(ExtendedCommit{}.IsCommit());
}

TEST(Commit, FromProto) {
  EXPECT_EQ(CommitFromProto(nullptr).check.error().text(), "nil Commit");
  const auto proto = ThreeEntries().ToProto();
  const auto back = CommitFromProto(&proto);
  ASSERT_TRUE(back.check) << back.check.error().text();
  EXPECT_EQ(back.value->Hash(), ThreeEntries().Hash());
  EXPECT_EQ(back.value->ToProto().SerializeAsString(), proto.SerializeAsString());

  // The block ID first, then each entry in order, then the commit's own check.
  auto bad = proto;
  bad.mutable_block_id()->set_hash("short");
  bad.mutable_signatures(1)->clear_signature();
  EXPECT_EQ(CommitFromProto(&bad).check.error().text(), "wrong Hash");
  bad = proto;
  bad.mutable_signatures(1)->clear_signature();
  // Three faults at once: entry 1 unsigned, entry 2 with an unknown flag, and a negative height.
  // Entry 1 wins, and its error arrives without the "wrong CommitSig #1" prefix because it comes
  // from converting the entry, not from the commit's ValidateBasic.
  bad.mutable_signatures(2)->set_block_id_flag(static_cast<tendermint::types::BlockIDFlag>(9));
  bad.set_height(-1);
  const auto entry_failed = CommitFromProto(&bad);
  EXPECT_FALSE(entry_failed.value.has_value());
  EXPECT_EQ(entry_failed.check.error().text(), "signature is missing");
  // A flag beyond one byte stays unknown instead of wrapping onto a valid one.
  bad = proto;
  bad.mutable_signatures(2)->set_block_id_flag(static_cast<tendermint::types::BlockIDFlag>(258));
  EXPECT_EQ(CommitFromProto(&bad).check.error().text(), "unknown BlockIDFlag: 258");
  bad = proto;
  // One above the largest valid nanosecond count, 999999999.
  bad.mutable_signatures(1)->mutable_timestamp()->set_nanos(1000000000);
  EXPECT_FALSE(CommitFromProto(&bad).check);
  bad = proto;
  bad.set_round(-1);
  // Unlike a failed conversion, a failed final check still delivers the commit. A caller must
  // therefore look at the check and not take the presence of a value for success.
  const auto commit_failed = CommitFromProto(&bad);
  ASSERT_TRUE(commit_failed.value.has_value());
  EXPECT_EQ(commit_failed.check.error().text(), "negative Round");

  ExtendedCommitSig entry;
  EXPECT_TRUE(entry.FromProto(ThreeEntries().WrappedExtendedCommit().extended_signatures[1].ToProto()));
  EXPECT_EQ(entry.commit_sig.signature, platform::Bytes(64, 0xa1));
  auto extended_proto = ThreeEntries().WrappedExtendedCommit().extended_signatures[2].ToProto();
  extended_proto.set_extension("x");
  EXPECT_EQ(Text(entry.FromProto(extended_proto)), "vote extension signature absent on vote with extension");
}

TEST(Commit, Json) {
  Commit commit;
  commit.height = 5;
  commit.signatures = {NewCommitSigAbsent()};
  // The 64-bit height is written as a quoted string and the 32-bit round as a plain number. Empty
  // fields are written out, not omitted, and the flag appears as its number.
  EXPECT_EQ(*libs::json::Marshal(commit),
            "{\"height\":\"5\",\"round\":0,\"block_id\":{\"hash\":\"\",\"parts\":{\"total\":0,\"hash\":\"\"}},"
            "\"signatures\":[{\"block_id_flag\":1,\"validator_address\":\"\",\"timestamp\":\"0001-01-01T00:00:00Z\","
            "\"signature\":\"\"}]}");
}

TEST(Commit, Texts) {
  const auto entry = Entry(BlockIDFlag::kCommit, 0xa1);
  // Fingerprints are 12 hex digits, that is six bytes. Longer values are cut and shorter ones
  // padded with zeros, so 0xee prints as EE0000000000 and an empty value as all zeros.
  EXPECT_EQ(entry.String(), "CommitSig{A1A1A1A1A1A1 by A1A1A1A1A1A1 on 2 @ 2024-05-06T07:08:09.5Z}");
  EXPECT_EQ(NewCommitSigAbsent().String(), "CommitSig{000000000000 by 000000000000 on 1 @ 0001-01-01T00:00:00Z}");
  EXPECT_EQ((ExtendedCommitSig{entry, {0xee}, {0xff, 0xfe}}.String()),
            "ExtendedCommitSig{" + entry.String() + " with EE0000000000 FFFE00000000}");

  const auto commit = ThreeEntries();
  // The text ends in a bare "#" because no hash has been computed yet; printing does not trigger
  // the computation.
  const std::string body = "Commit{\n"
                           "-  Height:     5\n"
                           "-  Round:      1\n"
                           "-  BlockID:    " + CompleteID().String() + "\n"
                           "-  Signatures:\n"
                           "-    " + commit.signatures[0].String() + "\n-    " + commit.signatures[1].String() +
                           "\n-    " + commit.signatures[2].String() + "\n"
                           "-}#";
  EXPECT_EQ(commit.StringIndented("-"), body);
  // Called to fill the cache, which works on a const commit because the field is mutable. The same
  // commit then prints with its hash after the "#".
  commit.Hash();
  EXPECT_EQ(commit.StringIndented("-"), body + commit.Hash().String());
  EXPECT_EQ(CommitStringIndented(nullptr, ""), "nil-Commit");

  EXPECT_EQ((ErrInvalidCommitHeight{5, 6}.Error()), "Invalid commit -- wrong height: 5 vs 6");
  EXPECT_EQ((ErrInvalidCommitSignatures{4, 3}.Error()), "Invalid commit -- wrong set size: 4 vs 3");
}

}  // namespace
}  // namespace consensus::types
