/*
 * Checks how evidence of validator misbehaviour is validated, hashed, reported to the application
 * and converted to and from protobuf, text and JSON. Small builders return evidence that passes
 * its own check, and the tests then alter one or two fields and compare the exact error text or
 * result. Conversions are read as two answers, a value and a check, because evidence can come back
 * together with the error that condemns it. The light client half draws on one commit fixture
 * built once per process, so tests work on copies or replace pointers and leave the fixture alone.
 */
#include "consensus/types/evidence.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "consensus/crypto/merkle/tree.h"
#include "consensus/crypto/tmhash/hash.h"
#include "consensus/libs/json/json.h"
#include "consensus/libs/protoio/protoio.h"
#include "consensus/types/commit_fixture_test.h"
#include "platform/hex.h"
#include "tests/support/program_stop.h"

namespace consensus::types {
namespace {

using libs::bytes::HexBytes;

// Half a second past 2024-05-06T07:08:09Z. The nonzero nanos let the record and JSON tests notice
// a lost fraction.
constexpr time::Timestamp kTime{1714979289, 500000000};

HexBytes Filled(uint8_t byte, size_t size) { return HexBytes(platform::Bytes(size, byte)); }

// The part-set header is the same for each ID made here, so two such IDs differ in the block hash
// alone and that hash decides their order.
BlockID CompleteID(uint8_t hash_byte) { return BlockID{Filled(hash_byte, 32), PartSetHeader{2, Filled(0x22, 32)}}; }

// Passes the vote's own check as it stands. The signature is just 64 repeated bytes, so these
// tests depend on the basic check looking at its presence and shape, not on verifying it against a
// key.
Vote Prevote(uint8_t hash_byte) {
  Vote v;
  v.type = SignedMsgType::SIGNED_MSG_TYPE_PREVOTE;
  v.height = 7;
  v.round = 1;
  v.block_id = CompleteID(hash_byte);
  v.timestamp = kTime;
  v.validator_address = Filled(0xaa, 20);
  v.validator_index = 3;
  v.signature = platform::Bytes(64, hash_byte);
  return v;
}

// Two prevotes of one validator for the blocks 0x11... and 0x22..., in the valid order.
DuplicateVoteEvidence Duplicate() {
  DuplicateVoteEvidence ev;
  ev.vote_a = Prevote(0x11);
  ev.vote_b = Prevote(0x22);
  ev.total_voting_power = 30;
  ev.validator_power = 10;
  ev.timestamp = kTime;
  return ev;
}

// Maps success to the empty string, so a table can hold the expected outcome as one string, with
// "" meaning that the check must pass.
std::string Text(const platform::Result<void>& result) { return result ? "" : result.error().text(); }

// Copies the digest into a byte vector so that it compares directly with what Hash() and Bytes()
// return.
platform::Bytes Sha256(platform::ByteView bytes) {
  const auto digest = crypto::tmhash::Sha256(bytes);
  return platform::Bytes(digest.begin(), digest.end());
}

// Evidence of a kind the protobuf wrapper does not know.
class ForeignEvidence final : public Evidence {
 public:
  // An empty list is enough here, since this type is used for conversion refusals and not for
  // application records.
  std::vector<tendermint::abci::Misbehavior> ABCI() const override { return {}; }
  platform::Bytes Bytes() const override { return platform::ToBytes("foreign"); }
  platform::Bytes Hash() const override { return Sha256(Bytes()); }
  int64_t Height() const override { return 1; }
  std::string String() const override { return "foreign"; }
  time::Timestamp Time() const override { return kTime; }
  // Passes its own check, so a refusal in a conversion test can come only from the unknown kind.
  platform::Result<void> ValidateBasic() const override { return platform::Ok(); }
  // This text reappears at the end of the "not recognized" error, which is how the tests tell that
  // the wrapper asked the object for its name.
  std::string_view TypeName() const override { return "*types.ForeignEvidence"; }
};

// Pins both the verdict and which fault is reported first. The sequence is missing votes, then
// vote A's check, then vote B's, then the order of the two block IDs.
TEST(DuplicateVoteEvidence, ChecksInOrder) {
  struct Case {
    const char* why;
    std::function<void(DuplicateVoteEvidence&)> change;
    std::string want;
  };
  // The expected texts come from untouched votes. This works because Duplicate() builds equal
  // values on each call.
  const Vote vote_a = *Duplicate().vote_a;
  const Vote vote_b = *Duplicate().vote_b;
  const std::string vote_a_text = VoteString(&vote_a);
  const std::vector<Case> cases = {
      {"valid", [](DuplicateVoteEvidence&) {}, ""},
      {"no vote A", [](DuplicateVoteEvidence& e) { e.vote_a.reset(); },
       "one or both of the votes are empty nil-Vote, " + VoteString(&vote_b)},
      {"no vote B", [](DuplicateVoteEvidence& e) { e.vote_b.reset(); },
       "one or both of the votes are empty " + vote_a_text + ", nil-Vote"},
      {"vote A fails its check", [](DuplicateVoteEvidence& e) { e.vote_a->height = 0; },
       "invalid VoteA: negative or zero Height"},
      {"vote B fails its check", [](DuplicateVoteEvidence& e) { e.vote_b->signature.clear(); },
       "invalid VoteB: signature is missing"},
      {"both fail: A is reported",
       [](DuplicateVoteEvidence& e) {
         // Both votes carry the same fault, so the VoteA prefix in the result proves that A is
         // examined first.
         e.vote_a->round = -1;
         e.vote_b->round = -1;
       },
       "invalid VoteA: negative Round"},
      {"swapped", [](DuplicateVoteEvidence& e) { std::swap(e.vote_a, e.vote_b); }, "duplicate votes in invalid order"},
      {"same block", [](DuplicateVoteEvidence& e) { e.vote_b->block_id = e.vote_a->block_id; },
       "duplicate votes in invalid order"},
      // Keys compare as unsigned bytes: 0x80 sorts after 0x7f.
      {"high byte after low byte",
       [](DuplicateVoteEvidence& e) {
         // With signed bytes 0x80 would be -128 and sort before 127, which would turn this valid
         // pair into a refused one.
         e.vote_a->block_id = CompleteID(0x7f);
         e.vote_b->block_id = CompleteID(0x80);
       },
       ""},
      {"high byte before low byte",
       [](DuplicateVoteEvidence& e) {
         // The mirror of the case before it: the key starting with 0x80 now stands first, so the
         // pair must be refused.
         e.vote_a->block_id = CompleteID(0x80);
         e.vote_b->block_id = CompleteID(0x7f);
       },
       "duplicate votes in invalid order"},
      {"nil vote before a block", [](DuplicateVoteEvidence& e) { e.vote_a->block_id = BlockID{}; }, ""},
      {"same hash, the part-set header decides",
       [](DuplicateVoteEvidence& e) {
         // Starts from equal IDs and lowers only B's part total, from 2 to 1. B's key then does
         // not come after A's, although the hashes are the same.
         e.vote_b->block_id = e.vote_a->block_id;
         e.vote_b->block_id.part_set_header.total = 1;
       },
       "duplicate votes in invalid order"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Built anew for each case, so that no change leaks into the next one.
    auto ev = Duplicate();
    c.change(ev);
    EXPECT_EQ(Text(ev.ValidateBasic()), c.want);
    // The free function must agree with the method for any non-null pointer. It exists beside the
    // method because it can also answer for null, as checked after the loop.
    EXPECT_EQ(Text(DuplicateVoteEvidenceValidateBasic(&ev)), c.want);
  }
  EXPECT_EQ(Text(DuplicateVoteEvidenceValidateBasic(nullptr)), "empty duplicate vote evidence");
}

TEST(DuplicateVoteEvidence, BytesHashAndRecord) {
  const auto ev = Duplicate();
  // Fixes the chain from value to hash: ToProto, then deterministic marshalling, then SHA-256 of
  // those bytes. Nodes can agree on a hash only while the same evidence gives the same bytes.
  const auto encoded = libs::protoio::MarshalDeterministic(ev.ToProto());
  ASSERT_TRUE(encoded.has_value());
  EXPECT_EQ(ev.Bytes(), *encoded);
  EXPECT_EQ(ev.Hash(), Sha256(*encoded));
  // Every field enters the hash, the reported powers included.
  auto other = Duplicate();
  // Changes the total from 30 to 31 and leaves the votes alone, so a differing hash shows that the
  // reported power is covered too.
  other.total_voting_power = 31;
  EXPECT_NE(other.Hash(), ev.Hash());

  // The height is that of the votes, 7, since the evidence has no height field set by Duplicate().
  EXPECT_EQ(ev.Height(), 7);
  EXPECT_EQ(ev.Time(), kTime);
  const auto records = ev.ABCI();
  // One pair of votes accuses one validator, hence a single record.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].type(), tendermint::abci::DUPLICATE_VOTE);
  // The protobuf field holds the 20 raw address bytes, not hex text.
  EXPECT_EQ(records[0].validator().address(), std::string(20, '\xaa'));
  EXPECT_EQ(records[0].validator().power(), 10);
  EXPECT_EQ(records[0].height(), 7);
  EXPECT_EQ(records[0].time().seconds(), kTime.seconds);
  EXPECT_EQ(records[0].time().nanos(), kTime.nanos);
  EXPECT_EQ(records[0].total_voting_power(), 30);

  // VoteString takes a pointer, so the optional vote is dereferenced and its address taken again.
  EXPECT_EQ(ev.String(),
            "DuplicateVoteEvidence{VoteA: " + VoteString(&*ev.vote_a) + ", VoteB: " + VoteString(&*ev.vote_b) + "}");
  EXPECT_EQ(ev.TypeName(), "*types.DuplicateVoteEvidence");
}

// Evidence that failed its check can still be held by a caller, as FromProto hands it out, so the
// accessors have to answer without vote A instead of dereferencing it.
TEST(DuplicateVoteEvidence, WithoutVoteAAnswersZeroAndNoAddress) {
  auto ev = Duplicate();
  ev.vote_a.reset();
  EXPECT_EQ(ev.Height(), 0);
  const auto records = ev.ABCI();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].validator().address(), "");
  EXPECT_EQ(records[0].height(), 0);
  EXPECT_EQ(ev.String(), "DuplicateVoteEvidence{VoteA: nil-Vote, VoteB: " + VoteString(&*ev.vote_b) + "}");
  // Hashing works on the incomplete message as well: a missing vote changes the input, not the
  // 32-byte size of the digest.
  EXPECT_EQ(ev.Hash().size(), 32u);
}

// Separates the outcomes a caller has to handle: value with passing check, value with failed
// check, and no value at all. Testing value alone is therefore not enough to accept evidence.
TEST(DuplicateVoteEvidence, FromProto) {
  const auto ev = Duplicate();
  EXPECT_EQ(Text(DuplicateVoteEvidenceFromProto(nullptr).check), "nil duplicate vote evidence");

  const auto message = ev.ToProto();
  auto read = DuplicateVoteEvidenceFromProto(&message);
  // Both halves are asserted before the value is used, since a present value does not imply a
  // passed check.
  ASSERT_TRUE(read.value && read.check);
  EXPECT_EQ(read.value->Bytes(), ev.Bytes());

  // Read without vote A: the evidence comes back with its check's error.
  auto without_a = message;
  // Works on a copy, which keeps the original message intact for the later cases.
  without_a.clear_vote_a();
  read = DuplicateVoteEvidenceFromProto(&without_a);
  ASSERT_TRUE(read.value.has_value());
  // An absent submessage stays an absent vote and is not turned into a vote full of zeros.
  EXPECT_FALSE(read.value->vote_a.has_value());
  EXPECT_EQ(Text(read.check), "one or both of the votes are empty nil-Vote, " + VoteString(&*ev.vote_b));
  EXPECT_EQ(read.value->Height(), 0);

  // Read in the wrong order: the evidence and its check's error.
  auto swapped = message;
  // Swaps the contents of the two submessages. Each vote is still valid alone, so only the order
  // check can object.
  swapped.mutable_vote_a()->Swap(swapped.mutable_vote_b());
  read = DuplicateVoteEvidenceFromProto(&swapped);
  ASSERT_TRUE(read.value.has_value());
  EXPECT_EQ(Text(read.check), "duplicate votes in invalid order");

  // A vote that does not convert, or fails its own check: no evidence, the vote's error unchanged.
  auto bad_block_id = message;
  // A hash of 20 bytes is refused while the vote is being converted. The error therefore has no
  // "invalid VoteB" prefix, and there is no evidence to return.
  bad_block_id.mutable_vote_b()->mutable_block_id()->set_hash(std::string(20, 'x'));
  read = DuplicateVoteEvidenceFromProto(&bad_block_id);
  EXPECT_FALSE(read.value.has_value());
  EXPECT_EQ(Text(read.check), "wrong Hash");
  auto zero_height = message;
  // The same fault set directly on the evidence gives "invalid VoteA: negative or zero Height".
  // Here the prefix is missing because the vote is refused before the evidence's own check can
  // run.
  zero_height.mutable_vote_a()->set_height(0);
  read = DuplicateVoteEvidenceFromProto(&zero_height);
  EXPECT_FALSE(read.value.has_value());
  EXPECT_EQ(Text(read.check), "negative or zero Height");
}

// The wrapper picks the oneof case from the concrete kind on the way out and the kind from the
// oneof case on the way in. An unknown kind or an unset case is an error in the respective
// direction.
TEST(EvidenceWrapper, ConvertsByKind) {
  EXPECT_EQ(EvidenceToProto(nullptr).error().text(), "nil evidence");
  ForeignEvidence foreign;
  EXPECT_EQ(EvidenceToProto(&foreign).error().text(), "toproto: evidence is not recognized: *types.ForeignEvidence");

  const auto ev = Duplicate();
  auto message = EvidenceToProto(&ev);
  ASSERT_TRUE(message.has_value());
  ASSERT_TRUE(message->has_duplicate_vote_evidence());
  auto read = EvidenceFromProto(&*message);
  ASSERT_TRUE(read.value && read.check);
  // The value is an optional holding a pointer to the evidence, hence the double step to reach the
  // object.
  EXPECT_EQ((*read.value)->Hash(), ev.Hash());

  EXPECT_EQ(Text(EvidenceFromProto(nullptr).check), "nil evidence");
  // A wrapper message whose oneof has no case set is a different error from a null pointer.
  tendermint::types::Evidence empty;
  read = EvidenceFromProto(&empty);
  EXPECT_FALSE(read.value.has_value());
  EXPECT_EQ(Text(read.check), "evidence is not recognized");
  // The kind's own result passes through: evidence with its failed check.
  message->mutable_duplicate_vote_evidence()->clear_vote_b();
  read = EvidenceFromProto(&*message);
  ASSERT_TRUE(read.value.has_value());
  // Compares the beginning only, because the rest of the message spells out vote A.
  EXPECT_TRUE(Text(read.check).starts_with("one or both of the votes are empty"));
}

TEST(EvidenceList, HashHasRecordsAndText) {
  auto first = std::make_shared<DuplicateVoteEvidence>(Duplicate());
  auto second = std::make_shared<DuplicateVoteEvidence>(Duplicate());
  // Powers of 10 and 11 make the items distinguishable in bytes, hash and record, so a swap in
  // order would show in the checks that follow.
  second->validator_power = 11;
  const EvidenceList list = {first, second};

  const std::vector<platform::Bytes> items = {first->Bytes(), second->Bytes()};
  // The list's hash is the Merkle root over the items' encoded bytes in list order, not over their
  // hashes.
  EXPECT_EQ(list.Hash(), crypto::merkle::HashFromByteSlices(std::span<const platform::Bytes>(items)));
  // With no items the root is SHA-256 of empty input, so an empty list still has a full 32-byte
  // hash.
  EXPECT_EQ(EvidenceList{}.Hash(), Sha256({}));

  EXPECT_TRUE(list.Has(*second));
  auto third = Duplicate();
  // The list holds powers 10 and 11, so a power of 12 must not be found even though the votes are
  // identical.
  third.validator_power = 12;
  EXPECT_FALSE(list.Has(third));

  const auto records = list.ToABCI();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].validator().power(), 10);
  EXPECT_EQ(records[1].validator().power(), 11);

  // The two tabs follow each item, the last one included, so this is a terminator and not a
  // separator.
  EXPECT_EQ(list.String(), first->String() + "\t\t" + second->String() + "\t\t");
  EXPECT_EQ(EvidenceList{}.String(), "");
}

TEST(EvidenceData, ConvertsItsEvidence) {
  EvidenceData data;
  data.evidence = {std::make_shared<DuplicateVoteEvidence>(Duplicate())};
  auto message = data.ToProto();
  ASSERT_TRUE(message.has_value());
  ASSERT_EQ(message->evidence_size(), 1);
  // The size is that of the whole protobuf message, including the tag and length around each item,
  // not the sum of the items' own bytes.
  EXPECT_EQ(data.ByteSize(), static_cast<int64_t>(message->ByteSizeLong()));
  EXPECT_EQ(data.Hash().Bytes(), data.evidence.Hash());

  EvidenceData read;
  ASSERT_TRUE(read.FromProto(&*message));
  ASSERT_EQ(read.evidence.size(), 1u);
  EXPECT_EQ(read.evidence[0]->Bytes(), data.evidence[0]->Bytes());
  // Reading stores the size of the message that was read, so it can be known without encoding
  // again.
  EXPECT_EQ(read.cached_size, static_cast<int64_t>(message->ByteSizeLong()));
  EXPECT_EQ(read.Hash(), data.Hash());

  // A second item that fails its check refuses the whole list and leaves the value as it was.
  auto bad = message->evidence(0);
  // Exchanges the votes inside the second item only. The first item stays valid, so the refusal
  // must come from reaching the second.
  bad.mutable_duplicate_vote_evidence()->mutable_vote_a()->Swap(
      bad.mutable_duplicate_vote_evidence()->mutable_vote_b());
  *message->add_evidence() = bad;
  EvidenceData unchanged;
  EXPECT_EQ(Text(unchanged.FromProto(&*message)), "duplicate votes in invalid order");
  // Still empty although the first item was good: the items read so far are not stored when a
  // later one fails.
  EXPECT_TRUE(unchanged.evidence.empty());
  EXPECT_EQ(unchanged.cached_size, 0);

  EvidenceData foreign;
  foreign.evidence = {std::make_shared<ForeignEvidence>()};
  EXPECT_EQ(foreign.ToProto().error().text(), "toproto: evidence is not recognized: *types.ForeignEvidence");
  // ByteSize returns a plain number and has no way to report an error, so a failed conversion
  // stops the program with the text that ToProto would have returned.
  EXPECT_PROGRAM_STOP(foreign.ByteSize(), "toproto: evidence is not recognized: *types.ForeignEvidence");
}

// ---------------------------------------------------------------------------------------------------
// Light client attack

const testing::CommitFixture& Fixture() {
  // The function-local static is built on first use and then shared, so headers, sets and commits
  // taken in different calls belong together. The powers add up to 60.
  static const auto fixture = testing::MakeCommitFixture({{"ed25519", 10}, {"ed25519", 20}, {"ed25519", 30}});
  return fixture;
}

LightBlock ConflictingBlock() {
  // The set is held by shared pointer, so the block points at the fixture's own set. A test that
  // needs another set must assign a new one and not modify this one.
  return LightBlock{SignedHeader{Fixture().header, Fixture().FullCommit()}, Fixture().set};
}

// Makes separate Validator objects in the set's order, so changing an evidence's validators cannot
// reach the shared fixture.
ValidatorList Copies(const ValidatorSet& set) {
  ValidatorList out;
  for (const auto& v : set.Validators()) out.push_back(std::make_shared<Validator>(v->Copy()));
  return out;
}

// An attack at height 3 from a common height of 2, naming the whole set.
LightClientAttackEvidence Attack() {
  LightClientAttackEvidence ev;
  ev.conflicting_block = ConflictingBlock();
  ev.common_height = 2;
  ev.byzantine_validators = Copies(*Fixture().set);
  // Equals 10 + 20 + 30, the power of the whole fixture set.
  ev.total_voting_power = 60;
  ev.timestamp = kTime;
  return ev;
}

// SHA-256 over the fixed layout: 31 bytes of the header hash, a zero byte, then the varint bytes.
platform::Bytes LayoutHash(platform::ByteView header_hash, std::vector<uint8_t> varint) {
  // All 32 bytes start as zero. The copy below fills at most the first 31, so the last byte stays
  // zero and the final byte of a 32-byte header hash never enters. An empty hash leaves the whole
  // block zero.
  platform::Bytes buffer(32, 0);
  std::copy_n(header_hash.begin(), std::min<size_t>(header_hash.size(), 31), buffer.begin());
  buffer.insert(buffer.end(), varint.begin(), varint.end());
  return Sha256(buffer);
}

TEST(LightClientAttackEvidence, ChecksInOrder) {
  struct Case {
    const char* why;
    std::function<void(LightClientAttackEvidence&)> change;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"valid", [](LightClientAttackEvidence&) {}, ""},
      {"no block", [](LightClientAttackEvidence& e) { e.conflicting_block.reset(); }, "conflicting block is nil"},
      {"no signed header", [](LightClientAttackEvidence& e) { e.conflicting_block->signed_header.reset(); },
       "conflicting block missing signed header"},
      {"no header", [](LightClientAttackEvidence& e) { e.conflicting_block->signed_header->header.reset(); },
       "conflicting block missing header"},
      {"zero total", [](LightClientAttackEvidence& e) { e.total_voting_power = 0; },
       "negative or zero total voting power"},
      {"negative total before zero height",
       [](LightClientAttackEvidence& e) {
         // Two faults at once: the total power is examined before the height, so its message wins.
         e.total_voting_power = -1;
         e.common_height = 0;
       },
       "negative or zero total voting power"},
      {"zero common height", [](LightClientAttackEvidence& e) { e.common_height = 0; },
       "negative or zero common height"},
      {"common height at the block's", [](LightClientAttackEvidence& e) { e.common_height = 3; }, ""},
      {"common height above the block's", [](LightClientAttackEvidence& e) { e.common_height = 4; },
       "common height is ahead of the conflicting block height (4 > 3)"},
      {"no validator set", [](LightClientAttackEvidence& e) { e.conflicting_block->validator_set.reset(); },
       "invalid conflicting light block: missing validator set"},
      // The block is checked under its own header's chain.
      {"another chain",
       [](LightClientAttackEvidence& e) { e.conflicting_block->signed_header->header->chain_id = "other"; },
       "invalid conflicting light block: invalid signed header: commit signs block "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto ev = Attack();
    c.change(ev);
    const std::string got = Text(ev.ValidateBasic());
    // An empty expectation needs an exact comparison, since any text starts with the empty string.
    if (c.want.empty()) {
      EXPECT_EQ(got, "");
    } else {
      // Compares a prefix, because some messages continue with details such as the block hashes.
      EXPECT_TRUE(got.starts_with(c.want)) << got;
    }
  }
}

TEST(LightClientAttackEvidence, HashCoversOnlyTheHeaderAndTheCommonHeight) {
  const auto header_hash = Fixture().header.Hash();
  // Header::Hash returns empty bytes when it cannot hash. Without this check the table could pass
  // on an all-zero prefix and say nothing about the header.
  ASSERT_EQ(header_hash.size(), 32u);
  struct Case {
    int64_t common_height;
    std::vector<uint8_t> varint;
  };
  // The height is written as a zigzag varint: n becomes 2n, or -2n - 1 when negative. So 1 gives
  // 2, -1 gives 1, 64 gives 128 and thus 80 01, and 300 gives 600 and thus d8 04. The two extremes
  // fill the maximum of ten bytes.
  const Case cases[] = {
      {1, {0x02}},
      {-1, {0x01}},
      {2, {0x04}},
      {64, {0x80, 0x01}},
      {300, {0xd8, 0x04}},
      {std::numeric_limits<int64_t>::max(), {0xfe, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01}},
      {std::numeric_limits<int64_t>::min(), {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.common_height);
    auto ev = Attack();
    ev.common_height = c.common_height;
    // Hash does not validate: it answers for -1 as well, a common height that ValidateBasic
    // refuses.
    EXPECT_EQ(ev.Hash(), LayoutHash(header_hash.Bytes(), c.varint));
  }

  // Signatures, validators, power and time do not enter.
  auto other = Attack();
  other.byzantine_validators.pop_back();
  other.total_voting_power = 1;
  other.timestamp = {kTime.seconds + 1, 0};
  other.conflicting_block->signed_header->commit->signatures[0].signature = platform::Bytes(64, 0x01);
  EXPECT_EQ(other.Hash(), Attack().Hash());
  // The full encoding does see these changes, so two pieces of evidence can share a hash while
  // their bytes differ.
  EXPECT_NE(other.Bytes(), Attack().Bytes());

  // A header without a hash (no validators hash), or no block at all: 31 zero bytes.
  auto no_hash = Attack();
  // Header::Hash gives up when validators_hash is empty. The expected 04 is the unchanged common
  // height of 2, zigzag encoded.
  no_hash.conflicting_block->signed_header->header->validators_hash = {};
  EXPECT_EQ(no_hash.Hash(), LayoutHash({}, {0x04}));
  auto no_block = Attack();
  no_block.conflicting_block.reset();
  // The same digest as for the header without a hash, so the hash alone does not tell these two
  // apart.
  EXPECT_EQ(no_block.Hash(), LayoutHash({}, {0x04}));
}

TEST(LightClientAttackEvidence, OneRecordPerByzantineValidator) {
  const auto ev = Attack();
  // The height reported is the common height, 2, not the conflicting block's height of 3.
  EXPECT_EQ(ev.Height(), 2);
  EXPECT_EQ(ev.Time(), kTime);
  const EvidenceList list = {std::make_shared<DuplicateVoteEvidence>(Duplicate()),
                             std::make_shared<LightClientAttackEvidence>(ev)};
  const auto records = list.ToABCI();
  // One record from the duplicate vote plus three from the attack, one for each named validator.
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].type(), tendermint::abci::DUPLICATE_VOTE);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // Skips the duplicate vote's record at index 0. The rest follow the order of the evidence's
    // validator list, which was copied from the set.
    const auto& record = records[i + 1];
    const auto& validator = *Fixture().set->Validators()[i];
    EXPECT_EQ(record.type(), tendermint::abci::LIGHT_CLIENT_ATTACK);
    EXPECT_EQ(platform::ToBytes(record.validator().address()), validator.pub_key->Address().Bytes());
    EXPECT_EQ(record.validator().power(), validator.voting_power);
    EXPECT_EQ(record.height(), 2);
    EXPECT_EQ(record.time().seconds(), kTime.seconds);
    EXPECT_EQ(record.total_voting_power(), 60);
  }
}

TEST(LightClientAttackEvidence, ProtoRoundTripAndRefusals) {
  const auto ev = Attack();
  auto message = ev.ToProto();
  // Unlike duplicate vote evidence, this conversion can fail, because the block inside it may have
  // no protobuf form.
  ASSERT_TRUE(message.has_value()) << message.error().text();
  EXPECT_EQ(ev.Bytes(), *libs::protoio::MarshalDeterministic(*message));
  auto read = LightClientAttackEvidenceFromProto(&*message);
  ASSERT_TRUE(read.value && read.check) << Text(read.check);
  EXPECT_EQ(read.value->Bytes(), ev.Bytes());
  EXPECT_EQ(read.value->Hash(), ev.Hash());

  EXPECT_EQ(Text(LightClientAttackEvidenceFromProto(nullptr).check), "empty light client attack evidence");
  auto no_block = *message;
  no_block.clear_conflicting_block();
  read = LightClientAttackEvidenceFromProto(&no_block);
  EXPECT_FALSE(read.value.has_value());
  // The text is the light block conversion's own error, passed on without a prefix.
  EXPECT_EQ(Text(read.check), "nil light block");

  auto bad_validator = *message;
  // Breaks the second of three validators, so one bad entry is enough to refuse the evidence as a
  // whole.
  bad_validator.mutable_byzantine_validators(1)->clear_pub_key();
  read = LightClientAttackEvidenceFromProto(&bad_validator);
  EXPECT_FALSE(read.value.has_value());
  EXPECT_FALSE(read.check);

  // Evidence that converts but fails its check comes back with the check's error.
  auto ahead = *message;
  // Each part still converts, so the evidence exists and only its own check fails, with 9 above
  // the block's height of 3.
  ahead.set_common_height(9);
  read = LightClientAttackEvidenceFromProto(&ahead);
  ASSERT_TRUE(read.value.has_value());
  EXPECT_EQ(Text(read.check), "common height is ahead of the conflicting block height (9 > 3)");

  // Through the wrapper, in the second case of the oneof.
  auto wrapped = EvidenceToProto(&ev);
  ASSERT_TRUE(wrapped.has_value());
  ASSERT_TRUE(wrapped->has_light_client_attack_evidence());
  auto unwrapped = EvidenceFromProto(&*wrapped);
  ASSERT_TRUE(unwrapped.value && unwrapped.check);
  EXPECT_EQ((*unwrapped.value)->Hash(), ev.Hash());
  // The wrapper returns the base type, so the cast confirms which concrete kind was rebuilt.
  EXPECT_NE(dynamic_cast<const LightClientAttackEvidence*>(unwrapped.value->get()), nullptr);

  // A set without a proposer has no protobuf form, so the evidence has none either.
  auto no_proposer = Attack();
  // Assigns a new set instead of altering the one the block shares with the fixture.
  no_proposer.conflicting_block->validator_set = std::make_shared<ValidatorSet>();
  std::vector<Validator> members;
  for (const auto& v : Fixture().set->Validators()) members.push_back(v->Copy());
  // Adding members alone selects no proposer, which is the state this case needs.
  ASSERT_TRUE(no_proposer.conflicting_block->validator_set->UpdateWithChangeSet(members));
  EXPECT_FALSE(no_proposer.ToProto().has_value());
  // The wrapper passes the inner failure on and does not return a half-filled message.
  EXPECT_FALSE(EvidenceToProto(&no_proposer).has_value());
}

TEST(LightClientAttackEvidence, TextAndJson) {
  const auto ev = Attack();
  const auto block = ConflictingBlock();
  std::string validators;
  // The space is added before each entry except the first, while the result is still empty.
  for (const auto& v : Fixture().set->Validators()) validators += (validators.empty() ? "" : " ") + v->String();
  EXPECT_EQ(ev.String(), "LightClientAttackEvidence{\n\t\tConflictingBlock: " + LightBlockStringIndented(&block, "") +
                             ", \n\t\tCommonHeight: 2, \n\t\tByzatineValidators: [" + validators +
                             "], \n\t\tTotalVotingPower: 60, \n\t\tTimestamp: " + time::DefaultText(kTime) + "}#" +
                             platform::hex::EncodeUpper(ev.Hash()));

  std::string validators_json;
  for (const auto& v : Fixture().set->Validators()) {
    validators_json += (validators_json.empty() ? "" : ",") + *libs::json::Marshal(*v);
  }
  // The nested block and validators use their own marshalled forms, so this pins the outer frame:
  // the type tag, the field names and order, 64-bit integers written as strings, and the time with
  // its .5 fraction.
  EXPECT_EQ(*libs::json::Marshal(ev), R"({"type":"tendermint/LightClientAttackEvidence","value":{"ConflictingBlock":)" +
                                          *libs::json::Marshal(block) +
                                          R"(,"CommonHeight":"2","ByzantineValidators":[)" + validators_json +
                                          R"(],"TotalVotingPower":"60","Timestamp":"2024-05-06T07:08:09.5Z"}})");
}

TEST(LightClientAttackEvidence, ConflictingHeaderIsInvalid) {
  const auto ev = Attack();
  // The very header that the conflicting block carries, so the first comparison has to find no
  // difference.
  const Header& trusted = Fixture().header;
  EXPECT_FALSE(ev.ConflictingHeaderIsInvalid(trusted));
  // Pointers to members let one loop alter each of the five compared hashes in turn.
  const std::vector<HexBytes Header::*> compared = {&Header::validators_hash, &Header::next_validators_hash,
                                                    &Header::consensus_hash, &Header::app_hash,
                                                    &Header::last_results_hash};
  for (auto field : compared) {
    // A fresh copy each round keeps exactly one field changed, so each field must be sufficient by
    // itself.
    Header other = trusted;
    other.*field = Filled(0x99, 32);
    EXPECT_TRUE(ev.ConflictingHeaderIsInvalid(other));
  }
  // Other fields do not count.
  Header other = trusted;
  other.time = {kTime.seconds + 5, 0};
  other.data_hash = Filled(0x99, 32);
  other.proposer_address = Filled(0x98, 20);
  EXPECT_FALSE(ev.ConflictingHeaderIsInvalid(other));
  auto no_block = Attack();
  no_block.conflicting_block.reset();
  // With no block there is nothing to match against the trusted header, and the answer is that it
  // is invalid.
  EXPECT_TRUE(no_block.ConflictingHeaderIsInvalid(trusted));
}

// Reduces a list to addresses in the same order, so results compare by identity of validator and
// by order, not by pointer.
std::vector<platform::Bytes> Addresses(const ValidatorList& list) {
  std::vector<platform::Bytes> out;
  for (const auto& v : list) out.push_back(v->address.Bytes());
  return out;
}

// Walks through the three ways of naming culprits. A header that conflicts in state hashes uses
// the common set; a matching header in the same round compares the two commits position by
// position; a matching header in a different round names nobody.
TEST(LightClientAttackEvidence, GetByzantineValidators) {
  const auto& f = Fixture();
  // Index i here is also position i in the flag lists passed below.
  const auto& members = f.set->Validators();  // powers 30, 20, 10
  using F = BlockIDFlag;
  auto attack_with = [&](const std::vector<F>& flags, int32_t round) {
    auto ev = Attack();
    ev.conflicting_block->signed_header->commit = f.MakeCommit(flags);
    // Written over the finished commit, so flags and round can be chosen independently of each
    // other.
    ev.conflicting_block->signed_header->commit->round = round;
    return ev;
  };
  auto trusted_with = [&](const std::vector<F>& flags, Header header) {
    return SignedHeader{std::move(header), f.MakeCommit(flags)};
  };

  // An invalid conflicting header: the common set's members among the block's signers, by power.
  Header forged = f.header;
  // app_hash is one of the five compared hashes, so this single change sends the call down the
  // invalid-header path.
  forged.app_hash = Filled(0x99, 32);
  ValidatorSet common;
  // Members are given as power 10, then 30, while the expected result is 30, then 10. The order
  // therefore comes from power and not from insertion.
  ASSERT_TRUE(common.UpdateWithChangeSet(std::vector<Validator>{members[2]->Copy(), members[0]->Copy()}));
  auto ev = attack_with({F::kCommit, F::kNil, F::kCommit}, f.round);
  EXPECT_EQ(Addresses(ev.GetByzantineValidators(common, trusted_with({F::kCommit, F::kCommit, F::kCommit}, forged))),
            (std::vector<platform::Bytes>{members[0]->address.Bytes(), members[2]->address.Bytes()}));

  // A valid header in the same round: positions committed in both commits, named from the block's set.
  const ValidatorSet none;
  // The block's commit has positions 0 and 1, the trusted one has 1 and 2, so only position 1
  // remains. The common set is empty to show that this path does not draw names from it.
  ev = attack_with({F::kCommit, F::kCommit, F::kAbsent}, f.round);
  EXPECT_EQ(Addresses(ev.GetByzantineValidators(none, trusted_with({F::kNil, F::kCommit, F::kCommit}, f.header))),
            (std::vector<platform::Bytes>{members[1]->address.Bytes()}));
  ev = attack_with({F::kCommit, F::kCommit, F::kCommit}, f.round);
  EXPECT_EQ(Addresses(ev.GetByzantineValidators(none, trusted_with({F::kCommit, F::kCommit, F::kCommit}, f.header))),
            Addresses(members));

  // Positions the trusted commit lacks are passed over.
  EXPECT_EQ(Addresses(ev.GetByzantineValidators(none, trusted_with({F::kCommit}, f.header))),
            (std::vector<platform::Bytes>{members[0]->address.Bytes()}));
  // Addresses the block's set lacks are passed over.
  auto partial = ev;
  // The commit still carries three signatures, but the block's set now knows only the middle
  // validator. The new pointer leaves the set shared with ev untouched.
  partial.conflicting_block->validator_set = std::make_shared<ValidatorSet>();
  ASSERT_TRUE(
      partial.conflicting_block->validator_set->UpdateWithChangeSet(std::vector<Validator>{members[1]->Copy()}));
  EXPECT_EQ(
      Addresses(partial.GetByzantineValidators(none, trusted_with({F::kCommit, F::kCommit, F::kCommit}, f.header))),
      (std::vector<platform::Bytes>{members[1]->address.Bytes()}));

  // A valid header signed in another round names nobody.
  ev = attack_with({F::kCommit, F::kCommit, F::kCommit}, f.round + 1);
  // The full common set is passed on purpose: the empty result shows it is not used as a fallback.
  EXPECT_TRUE(ev.GetByzantineValidators(*f.set, trusted_with({F::kCommit, F::kCommit, F::kCommit}, f.header)).empty());
  // The copies are the evidence's own.
  ev = attack_with({F::kCommit, F::kCommit, F::kCommit}, f.round);
  auto named = ev.GetByzantineValidators(none, trusted_with({F::kCommit, F::kCommit, F::kCommit}, f.header));
  ASSERT_FALSE(named.empty());
  // The addresses match but the objects differ, so a caller may change the returned validators
  // without touching the block's set.
  EXPECT_NE(named[0].get(), members[0].get());
}

}  // namespace
}  // namespace consensus::types
