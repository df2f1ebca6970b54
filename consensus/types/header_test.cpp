/*
 * Pins what a block ID and a header accept, print, encode and hash, using two fixture headers and
 * one fixture ID. FullHeader can be hashed; MinimalHeader passes the check as well but gives an
 * empty hash, for want of a validators hash. Tests edit their own copies, so none depends on what
 * another did. A FromProto result carries a check and an optional value that are judged apart,
 * because a value can stand beside a failed check.
 */
#include "consensus/types/header.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "consensus/types/block_id.h"
#include "consensus/types/time/time.h"

namespace consensus::types {
namespace {

using libs::bytes::HexBytes;

// The length is what the hash and address rules check; the byte value only tells one field from
// another.
HexBytes Filled(uint8_t byte, size_t size) { return HexBytes(platform::Bytes(size, byte)); }

// Complete in the sense of IsComplete: a 32-byte hash, a nonzero part total and a 32-byte part-set
// hash. Setting the total to 0 alone is enough to lose that, as the table below shows.
BlockID CompleteID() { return BlockID{Filled(0x11, 32), PartSetHeader{2, Filled(0x22, 32)}}; }

// Every field set, each hash a distinct filler.
Header FullHeader() {
  // The distinct fillers matter to the fixed-hash test: with equal ones, two hash fields swapped
  // in the encoding would go unnoticed. A change to a value here also changes the digest expected
  // there.
  Header h;
  h.version = {11, 3};
  h.chain_id = "vyr-lab-test-1";
  h.height = 7;
  // The nonzero nanos make the encoded time carry both its seconds and its fraction.
  h.time = {1714979289, 500000000};
  h.last_block_id = CompleteID();
  h.last_commit_hash = Filled(0x33, 32);
  h.data_hash = Filled(0x34, 32);
  h.validators_hash = Filled(0x35, 32);
  h.next_validators_hash = Filled(0x36, 32);
  h.consensus_hash = Filled(0x37, 32);
  h.app_hash = Filled(0x38, 32);
  h.last_results_hash = Filled(0x39, 32);
  h.evidence_hash = Filled(0x3a, 32);
  h.proposer_address = Filled(0x44, 20);
  return h;
}

// Height 1, nothing but the version and the proposer.
Header MinimalHeader() {
  // The hashes left empty still pass ValidateBasic, which bounds the length of a hash only when
  // there is one.
  Header h;
  h.version = {11, 0};
  h.height = 1;
  h.proposer_address = Filled(0x44, 20);
  return h;
}

TEST(BlockID, ValidateBasicAndShape) {
  struct Case {
    BlockID id;
    std::string error;  // empty: passes
    bool zero;
    bool complete;
  };
  // Zero and complete are not opposites: an ID with a hash but no parts, or with a part total of 1
  // and no hashes, passes the check and is neither. Where both the hash and the part-set hash have
  // a bad length, the ID's own hash is reported, so the part-set message needs a good 32-byte hash
  // in front of it.
  const Case cases[] = {
      {BlockID{}, "", true, false},
      {CompleteID(), "", false, true},
      {BlockID{Filled(0x11, 32), PartSetHeader{}}, "", false, false},
      {BlockID{Filled(0x11, 32), PartSetHeader{0, Filled(0x22, 32)}}, "", false, false},
      {BlockID{HexBytes(), PartSetHeader{1, HexBytes()}}, "", false, false},
      {BlockID{Filled(0x11, 20), PartSetHeader{}}, "wrong Hash", false, false},
      {BlockID{Filled(0x11, 20), PartSetHeader{1, Filled(0x22, 3)}}, "wrong Hash", false, false},
      {BlockID{Filled(0x11, 32), PartSetHeader{1, Filled(0x22, 31)}},
       "wrong PartSetHeader: wrong Hash: expected size to be 32 bytes, got 31 bytes", false, false},
  };
  for (const auto& c : cases) {
    // The error is read only when the check failed; an empty string stands for a pass.
    const auto checked = c.id.ValidateBasic();
    EXPECT_EQ(checked ? "" : checked.error().text(), c.error) << c.id.String();
    EXPECT_EQ(c.id.IsZero(), c.zero) << c.id.String();
    EXPECT_EQ(c.id.IsComplete(), c.complete) << c.id.String();
  }
}

TEST(BlockID, KeyTextAndEquality) {
  // A zero ID encodes to nothing at all: no hash bytes, and protobuf leaves out a zero total and
  // an empty hash.
  EXPECT_EQ(BlockID{}.Key(), "");
  const auto id = CompleteID();
  // Hash bytes, then total (field 1) and hash (field 2) of the part-set header.
  const std::string expected = std::string(32, '\x11') + "\x08\x02\x12\x20" + std::string(32, '\x22');
  // The four middle bytes are protobuf tags and values: 08 02 is field 1 as a varint of 2, and 12
  // 20 is field 2 with a length of 32. The whole key is 32 + 4 + 32 = 68 bytes.
  EXPECT_EQ(id.Key(), expected);

  // Only the part-set hash differs, so a key or an equality that looked at the block hash alone
  // would fail here.
  auto other = id;
  other.part_set_header.hash = Filled(0x23, 32);
  EXPECT_NE(id.Key(), other.Key());
  EXPECT_FALSE(id.Equals(other));
  EXPECT_TRUE(id.Equals(CompleteID()));

  // The block hash prints in full, 32 bytes as 64 digits, but the part-set hash is cut to 12
  // digits. With no part-set hash the 12 places are filled with zeros, while an empty block hash
  // prints as nothing.
  EXPECT_EQ(id.String(), std::string(64, '1') + ":2:222222222222");
  EXPECT_EQ(BlockID{}.String(), ":0:000000000000");
}

TEST(BlockID, FromProto) {
  EXPECT_EQ(BlockIDFromProto(nullptr).check.error().text(), "nil BlockID");

  const auto proto = CompleteID().ToProto();
  const auto back = BlockIDFromProto(&proto);
  // Stops the test on failure, since the next line dereferences the value.
  ASSERT_TRUE(back.check);
  EXPECT_TRUE(back.value->Equals(CompleteID()));

  // A part-set header that fails its own check is the conversion's failure: no ID comes back.
  auto bad_parts = proto;
  // Five bytes instead of 32. The message lacks the "wrong PartSetHeader" prefix that
  // BlockID::ValidateBasic adds, because the conversion fails before that check is reached.
  bad_parts.mutable_part_set_header()->set_hash("short");
  const auto parts_failed = BlockIDFromProto(&bad_parts);
  EXPECT_FALSE(parts_failed.value.has_value());
  EXPECT_EQ(parts_failed.check.error().text(), "wrong Hash: expected size to be 32 bytes, got 5 bytes");

  // A bad hash keeps the ID beside the failed check.
  auto bad_hash = proto;
  bad_hash.set_hash(std::string(20, 'x'));
  const auto hash_failed = BlockIDFromProto(&bad_hash);
  ASSERT_TRUE(hash_failed.value.has_value());
  EXPECT_EQ(hash_failed.value->hash.size(), 20u);
  EXPECT_EQ(hash_failed.check.error().text(), "wrong Hash");
}

TEST(Header, ValidateBasicReportsTheFirstFault) {
  using Edit = std::function<void(Header&)>;
  // The edit is applied to a valid header, so the expected error comes from the edit alone.
  struct Case {
    Edit edit;
    std::string error;  // empty: passes
  };
  // One byte under the required 32. The lambdas below capture it by reference, so it has to
  // outlive the table.
  const auto short_hash = Filled(0x55, 31);
  // Limits are tried on both sides: a chain ID of 50 passes and 51 fails. Most later cases break
  // two fields at once, each pair overlapping the next, which fixes the order of the rules: moving
  // one check past its neighbour changes the message. The space that ends the protocol message is
  // part of the text.
  const std::vector<Case> cases = {
      {[](Header&) {}, ""},
      {[](Header& h) { h.app_hash = Filled(0x55, 7); }, ""},
      {[](Header& h) { h.chain_id = std::string(50, 'c'); }, ""},
      {[](Header& h) { h.version.block = 10; }, "block protocol is incorrect: got: 10, want: 11 "},
      // A later fault never hides an earlier one.
      {[](Header& h) {
         h.version.block = 12;
         h.height = -1;
       },
       "block protocol is incorrect: got: 12, want: 11 "},
      {[](Header& h) { h.chain_id = std::string(51, 'c'); }, "chainID is too long; got: 51, max: 50"},
      {[](Header& h) {
         // The missing proposer is a fault as well, yet the height is reported, as its rule runs
         // earlier.
         h.height = -1;
         h.proposer_address = HexBytes();
       },
       "negative Height"},
      {[](Header& h) { h.height = 0; }, "zero Height"},
      {[](Header& h) { h.last_block_id.hash = Filled(0x11, 20); }, "wrong LastBlockID: wrong Hash"},
      {[&](Header& h) {
         h.last_commit_hash = short_hash;
         h.data_hash = short_hash;
       },
       "wrong LastCommitHash: expected size to be 32 bytes, got 31 bytes"},
      {[&](Header& h) {
         h.data_hash = short_hash;
         h.evidence_hash = short_hash;
       },
       "wrong DataHash: expected size to be 32 bytes, got 31 bytes"},
      {[&](Header& h) {
         // Evidence comes before the proposer, although both come before the validator hashes.
         h.evidence_hash = short_hash;
         h.proposer_address = HexBytes();
       },
       "wrong EvidenceHash: expected size to be 32 bytes, got 31 bytes"},
      {[&](Header& h) {
         // One byte over the 20 of an address. The short validators hash must stay unreported,
         // which shows that the proposer rule runs first.
         h.proposer_address = Filled(0x44, 21);
         h.validators_hash = short_hash;
       },
       "invalid ProposerAddress length; got: 21, expected: 20"},
      {[&](Header& h) {
         h.validators_hash = short_hash;
         h.next_validators_hash = short_hash;
       },
       "wrong ValidatorsHash: expected size to be 32 bytes, got 31 bytes"},
      {[&](Header& h) {
         h.next_validators_hash = short_hash;
         h.consensus_hash = short_hash;
       },
       "wrong NextValidatorsHash: expected size to be 32 bytes, got 31 bytes"},
      {[&](Header& h) {
         h.consensus_hash = short_hash;
         h.last_results_hash = short_hash;
       },
       "wrong ConsensusHash: expected size to be 32 bytes, got 31 bytes"},
      {[&](Header& h) { h.last_results_hash = short_hash; },
       "wrong LastResultsHash: expected size to be 32 bytes, got 31 bytes"},
  };
  // Running each case on both bases shows that the outcome doesn't depend on whether the other
  // hashes are empty or filled.
  for (const auto& base : {MinimalHeader(), FullHeader()}) {
    for (size_t i = 0; i < cases.size(); ++i) {
      // A fresh copy each time, so that one case's damage doesn't leak into the next.
      auto header = base;
      cases[i].edit(header);
      const auto checked = header.ValidateBasic();
      EXPECT_EQ(checked ? "" : checked.error().text(), cases[i].error) << "case " << i;
    }
  }
}

TEST(Header, HashOfAFixedHeader) {
  // Recomputed with hashlib from the fourteen leaves assembled by hand.
  EXPECT_EQ(FullHeader().Hash().String(), "441D5AD64BBEC9D34DB9A6A5608885E13E7564D5C87A73C5AAB4AAC38D5E0036");
}

TEST(Header, HashNeedsTheValidatorsHash) {
  auto header = FullHeader();
  header.validators_hash = HexBytes();
  EXPECT_TRUE(header.Hash().empty());
  // This one has an empty validators hash from the start.
  EXPECT_TRUE(MinimalHeader().Hash().empty());
  // A time the protobuf timestamp cannot carry gives no hash either.
  header = FullHeader();
  // One second past the last one that can be encoded; the validators hash is still in place, so
  // the time alone empties the result.
  header.time = {proto::kMaxTimestampSeconds + 1, 0};
  EXPECT_TRUE(header.Hash().empty());
}

TEST(Header, EveryFieldChangesTheHash) {
  using Edit = std::function<void(Header&)>;
  // The edits keep the validators hash filled and the time in range, because an empty hash would
  // differ from the base without proving anything. Some set a field to its zero value, such as
  // height 0 or an empty evidence hash, to show that a leaf with nothing in it still counts.
  const std::vector<std::pair<std::string, Edit>> edits = {
      {"version.block", [](Header& h) { h.version.block = 12; }},
      {"version.app", [](Header& h) { h.version.app = 4; }},
      {"chain_id", [](Header& h) { h.chain_id = "other"; }},
      {"height", [](Header& h) { h.height = 8; }},
      {"height to zero", [](Header& h) { h.height = 0; }},
      {"time seconds", [](Header& h) { h.time.seconds += 1; }},
      {"time nanos", [](Header& h) { h.time.nanos += 1; }},
      {"last_block_id", [](Header& h) { h.last_block_id.part_set_header.total = 3; }},
      {"last_block_id zero", [](Header& h) { h.last_block_id = BlockID{}; }},
      {"last_commit_hash", [](Header& h) { h.last_commit_hash = Filled(0x66, 32); }},
      {"data_hash", [](Header& h) { h.data_hash = Filled(0x66, 32); }},
      {"validators_hash", [](Header& h) { h.validators_hash = Filled(0x66, 32); }},
      {"next_validators_hash", [](Header& h) { h.next_validators_hash = Filled(0x66, 32); }},
      {"consensus_hash", [](Header& h) { h.consensus_hash = Filled(0x66, 32); }},
      {"app_hash", [](Header& h) { h.app_hash = Filled(0x66, 3); }},
      {"last_results_hash", [](Header& h) { h.last_results_hash = Filled(0x66, 32); }},
      {"evidence_hash", [](Header& h) { h.evidence_hash = HexBytes(); }},
      {"proposer_address", [](Header& h) { h.proposer_address = Filled(0x66, 20); }},
  };
  const auto base = FullHeader().Hash();
  // Makes sure the base is a real digest; against an empty one the comparisons below would mean
  // little.
  ASSERT_EQ(base.size(), 32u);
  for (const auto& [name, edit] : edits) {
    auto header = FullHeader();
    edit(header);
    EXPECT_NE(header.Hash(), base) << name;
  }
}

TEST(Header, ProtoRoundTripAndRefusals) {
  const auto full = FullHeader();
  const auto proto = full.ToProto();
  const auto back = HeaderFromProto(&proto);
  ASSERT_TRUE(back.check);
  // Equal hashes cover the fields as they are hashed; equal bytes on the next line cover the
  // message form.
  EXPECT_EQ(back.value->Hash(), full.Hash());
  EXPECT_EQ(back.value->ToProto().SerializeAsString(), proto.SerializeAsString());

  EXPECT_EQ(HeaderFromProto(nullptr).check.error().text(), "nil Header");

  auto bad_id = proto;
  // BlockIDFromProto keeps an ID with a bad hash beside its failed check, but the header
  // conversion stops there and returns no header. The message has no "wrong LastBlockID" prefix,
  // which only the header's own check adds.
  bad_id.mutable_last_block_id()->set_hash("short");
  const auto id_failed = HeaderFromProto(&bad_id);
  EXPECT_FALSE(id_failed.value.has_value());
  EXPECT_EQ(id_failed.check.error().text(), "wrong Hash");

  // The header comes back beside its failed check.
  auto zero_height = proto;
  zero_height.set_height(0);
  const auto height_failed = HeaderFromProto(&zero_height);
  ASSERT_TRUE(height_failed.value.has_value());
  EXPECT_EQ(height_failed.check.error().text(), "zero Height");

  // Times outside the years 1 to 9999, or nanos outside a second, are refused.
  for (const auto& [seconds, nanos] : std::vector<std::pair<int64_t, int32_t>>{
           {proto::kMaxTimestampSeconds + 1, 0}, {proto::kMinTimestampSeconds - 1, 0}, {0, -1}, {0, 1000000000}}) {
    // Each pair spoils one part of the time only: a second past either end, or nanos just outside
    // 0 to 999999999.
    auto bad_time = proto;
    bad_time.mutable_time()->set_seconds(seconds);
    bad_time.mutable_time()->set_nanos(nanos);
    const auto time_failed = HeaderFromProto(&bad_time);
    EXPECT_FALSE(time_failed.value.has_value()) << seconds << " " << nanos;
    EXPECT_FALSE(time_failed.check) << seconds << " " << nanos;
  }
  // Both ends of the range are inclusive, the last second up to its final nanosecond.
  for (const auto& [seconds, nanos] : std::vector<std::pair<int64_t, int32_t>>{
           {proto::kMaxTimestampSeconds, 999999999}, {proto::kMinTimestampSeconds, 0}}) {
    auto edge_time = proto;
    edge_time.mutable_time()->set_seconds(seconds);
    edge_time.mutable_time()->set_nanos(nanos);
    EXPECT_TRUE(HeaderFromProto(&edge_time).check) << seconds;
  }
}

TEST(Header, PopulateLeavesTheBlockOwnFields) {
  auto header = FullHeader();
  // The six byte strings share one type, so the compiler can't catch two of them swapped; the
  // distinct fillers 1 to 6 do.
  header.Populate({11, 9}, "c", {5, 0}, BlockID{}, Filled(1, 32), Filled(2, 32), Filled(3, 32), Filled(4, 1),
                  Filled(5, 32), Filled(6, 20));
  // These four keep the values of FullHeader, as Populate has no arguments for them.
  EXPECT_EQ(header.height, 7);
  EXPECT_EQ(header.last_commit_hash, Filled(0x33, 32));
  EXPECT_EQ(header.data_hash, Filled(0x34, 32));
  EXPECT_EQ(header.evidence_hash, Filled(0x3a, 32));
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(header.version, (ConsensusVersion{11, 9}));
  EXPECT_EQ(header.chain_id, "c");
  EXPECT_EQ(header.time, (time::Timestamp{5, 0}));
  EXPECT_TRUE(header.last_block_id.IsZero());
  EXPECT_EQ(header.validators_hash, Filled(1, 32));
  EXPECT_EQ(header.next_validators_hash, Filled(2, 32));
  EXPECT_EQ(header.consensus_hash, Filled(3, 32));
  EXPECT_EQ(header.app_hash, Filled(4, 1));
  EXPECT_EQ(header.last_results_hash, Filled(5, 32));
  EXPECT_EQ(header.proposer_address, Filled(6, 20));
}

TEST(Header, Text) {
  auto header = MinimalHeader();
  header.chain_id = "c";
  header.time = {1714979289, 500000000};
  header.app_hash = Filled(0xab, 2);
  // The first line takes no indent, since the caller has already placed it; field lines take the
  // indent and two more spaces. An empty hash leaves its label with trailing spaces, App prints
  // before Consensus, unlike the order of the fields, and half a second prints as ".5" without
  // trailing zeros.
  EXPECT_EQ(header.StringIndented("> "),
            "Header{\n"
            ">   Version:        {11 0}\n"
            ">   ChainID:        c\n"
            ">   Height:         1\n"
            ">   Time:           2024-05-06 07:08:09.5 +0000 UTC\n"
            ">   LastBlockID:    :0:000000000000\n"
            ">   LastCommit:     \n"
            ">   Data:           \n"
            ">   Validators:     \n"
            ">   NextValidators: \n"
            ">   App:            ABAB\n"
            ">   Consensus:      \n"
            ">   Results:        \n"
            ">   Evidence:       \n"
            ">   Proposer:       4444444444444444444444444444444444444444\n"
            "> }#");
  EXPECT_EQ(HeaderStringIndented(nullptr, ""), "nil-Header");
  EXPECT_EQ(ConsensusVersion{}.String(), "{0 0}");
}

}  // namespace
}  // namespace consensus::types
