#include "consensus/types/evidence.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "consensus/crypto/merkle/tree.h"
#include "consensus/crypto/tmhash/hash.h"
#include "consensus/libs/protoio/protoio.h"
#include "tests/support/program_stop.h"

namespace consensus::types {
namespace {

using libs::bytes::HexBytes;

constexpr time::Timestamp kTime{1714979289, 500000000};

HexBytes Filled(uint8_t byte, size_t size) { return HexBytes(platform::Bytes(size, byte)); }

BlockID CompleteID(uint8_t hash_byte) { return BlockID{Filled(hash_byte, 32), PartSetHeader{2, Filled(0x22, 32)}}; }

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

std::string Text(const platform::Result<void>& result) { return result ? "" : result.error().text(); }

platform::Bytes Sha256(platform::ByteView bytes) {
  const auto digest = crypto::tmhash::Sha256(bytes);
  return platform::Bytes(digest.begin(), digest.end());
}

// Evidence of a kind the protobuf wrapper does not know.
class ForeignEvidence final : public Evidence {
 public:
  std::vector<tendermint::abci::Misbehavior> ABCI() const override { return {}; }
  platform::Bytes Bytes() const override { return platform::ToBytes("foreign"); }
  platform::Bytes Hash() const override { return Sha256(Bytes()); }
  int64_t Height() const override { return 1; }
  std::string String() const override { return "foreign"; }
  time::Timestamp Time() const override { return kTime; }
  platform::Result<void> ValidateBasic() const override { return platform::Ok(); }
  std::string_view TypeName() const override { return "*types.ForeignEvidence"; }
};

TEST(DuplicateVoteEvidence, ChecksInOrder) {
  struct Case {
    const char* why;
    std::function<void(DuplicateVoteEvidence&)> change;
    std::string want;
  };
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
      {"both fail: A is reported", [](DuplicateVoteEvidence& e) { e.vote_a->round = -1; e.vote_b->round = -1; },
       "invalid VoteA: negative Round"},
      {"swapped", [](DuplicateVoteEvidence& e) { std::swap(e.vote_a, e.vote_b); }, "duplicate votes in invalid order"},
      {"same block", [](DuplicateVoteEvidence& e) { e.vote_b->block_id = e.vote_a->block_id; },
       "duplicate votes in invalid order"},
      // Keys compare as unsigned bytes: 0x80 sorts after 0x7f.
      {"high byte after low byte",
       [](DuplicateVoteEvidence& e) { e.vote_a->block_id = CompleteID(0x7f); e.vote_b->block_id = CompleteID(0x80); },
       ""},
      {"high byte before low byte",
       [](DuplicateVoteEvidence& e) { e.vote_a->block_id = CompleteID(0x80); e.vote_b->block_id = CompleteID(0x7f); },
       "duplicate votes in invalid order"},
      {"nil vote before a block", [](DuplicateVoteEvidence& e) { e.vote_a->block_id = BlockID{}; }, ""},
      {"same hash, the part-set header decides",
       [](DuplicateVoteEvidence& e) {
         e.vote_b->block_id = e.vote_a->block_id;
         e.vote_b->block_id.part_set_header.total = 1;
       },
       "duplicate votes in invalid order"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto ev = Duplicate();
    c.change(ev);
    EXPECT_EQ(Text(ev.ValidateBasic()), c.want);
    EXPECT_EQ(Text(DuplicateVoteEvidenceValidateBasic(&ev)), c.want);
  }
  EXPECT_EQ(Text(DuplicateVoteEvidenceValidateBasic(nullptr)), "empty duplicate vote evidence");
}

TEST(DuplicateVoteEvidence, BytesHashAndRecord) {
  const auto ev = Duplicate();
  const auto encoded = libs::protoio::MarshalDeterministic(ev.ToProto());
  ASSERT_TRUE(encoded.has_value());
  EXPECT_EQ(ev.Bytes(), *encoded);
  EXPECT_EQ(ev.Hash(), Sha256(*encoded));
  // Every field enters the hash, the reported powers included.
  auto other = Duplicate();
  other.total_voting_power = 31;
  EXPECT_NE(other.Hash(), ev.Hash());

  EXPECT_EQ(ev.Height(), 7);
  EXPECT_EQ(ev.Time(), kTime);
  const auto records = ev.ABCI();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].type(), tendermint::abci::DUPLICATE_VOTE);
  EXPECT_EQ(records[0].validator().address(), std::string(20, '\xaa'));
  EXPECT_EQ(records[0].validator().power(), 10);
  EXPECT_EQ(records[0].height(), 7);
  EXPECT_EQ(records[0].time().seconds(), kTime.seconds);
  EXPECT_EQ(records[0].time().nanos(), kTime.nanos);
  EXPECT_EQ(records[0].total_voting_power(), 30);

  EXPECT_EQ(ev.String(), "DuplicateVoteEvidence{VoteA: " + VoteString(&*ev.vote_a) +
                             ", VoteB: " + VoteString(&*ev.vote_b) + "}");
  EXPECT_EQ(ev.TypeName(), "*types.DuplicateVoteEvidence");
}

TEST(DuplicateVoteEvidence, WithoutVoteAAnswersZeroAndNoAddress) {
  auto ev = Duplicate();
  ev.vote_a.reset();
  EXPECT_EQ(ev.Height(), 0);
  const auto records = ev.ABCI();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].validator().address(), "");
  EXPECT_EQ(records[0].height(), 0);
  EXPECT_EQ(ev.String(), "DuplicateVoteEvidence{VoteA: nil-Vote, VoteB: " + VoteString(&*ev.vote_b) + "}");
  EXPECT_EQ(ev.Hash().size(), 32u);
}

TEST(DuplicateVoteEvidence, FromProto) {
  const auto ev = Duplicate();
  EXPECT_EQ(Text(DuplicateVoteEvidenceFromProto(nullptr).check), "nil duplicate vote evidence");

  const auto message = ev.ToProto();
  auto read = DuplicateVoteEvidenceFromProto(&message);
  ASSERT_TRUE(read.value && read.check);
  EXPECT_EQ(read.value->Bytes(), ev.Bytes());

  // Read without vote A: the evidence comes back with its check's error.
  auto without_a = message;
  without_a.clear_vote_a();
  read = DuplicateVoteEvidenceFromProto(&without_a);
  ASSERT_TRUE(read.value.has_value());
  EXPECT_FALSE(read.value->vote_a.has_value());
  EXPECT_EQ(Text(read.check), "one or both of the votes are empty nil-Vote, " + VoteString(&*ev.vote_b));
  EXPECT_EQ(read.value->Height(), 0);

  // Read in the wrong order: the evidence and its check's error.
  auto swapped = message;
  swapped.mutable_vote_a()->Swap(swapped.mutable_vote_b());
  read = DuplicateVoteEvidenceFromProto(&swapped);
  ASSERT_TRUE(read.value.has_value());
  EXPECT_EQ(Text(read.check), "duplicate votes in invalid order");

  // A vote that does not convert, or fails its own check: no evidence, the vote's error unchanged.
  auto bad_block_id = message;
  bad_block_id.mutable_vote_b()->mutable_block_id()->set_hash(std::string(20, 'x'));
  read = DuplicateVoteEvidenceFromProto(&bad_block_id);
  EXPECT_FALSE(read.value.has_value());
  EXPECT_EQ(Text(read.check), "wrong Hash");
  auto zero_height = message;
  zero_height.mutable_vote_a()->set_height(0);
  read = DuplicateVoteEvidenceFromProto(&zero_height);
  EXPECT_FALSE(read.value.has_value());
  EXPECT_EQ(Text(read.check), "negative or zero Height");
}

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
  EXPECT_EQ((*read.value)->Hash(), ev.Hash());

  EXPECT_EQ(Text(EvidenceFromProto(nullptr).check), "nil evidence");
  tendermint::types::Evidence empty;
  read = EvidenceFromProto(&empty);
  EXPECT_FALSE(read.value.has_value());
  EXPECT_EQ(Text(read.check), "evidence is not recognized");
  // The kind's own result passes through: evidence with its failed check.
  message->mutable_duplicate_vote_evidence()->clear_vote_b();
  read = EvidenceFromProto(&*message);
  ASSERT_TRUE(read.value.has_value());
  EXPECT_TRUE(Text(read.check).starts_with("one or both of the votes are empty"));
}

TEST(EvidenceList, HashHasRecordsAndText) {
  auto first = std::make_shared<DuplicateVoteEvidence>(Duplicate());
  auto second = std::make_shared<DuplicateVoteEvidence>(Duplicate());
  second->validator_power = 11;
  const EvidenceList list = {first, second};

  const std::vector<platform::Bytes> items = {first->Bytes(), second->Bytes()};
  EXPECT_EQ(list.Hash(), crypto::merkle::HashFromByteSlices(std::span<const platform::Bytes>(items)));
  EXPECT_EQ(EvidenceList{}.Hash(), Sha256({}));

  EXPECT_TRUE(list.Has(*second));
  auto third = Duplicate();
  third.validator_power = 12;
  EXPECT_FALSE(list.Has(third));

  const auto records = list.ToABCI();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].validator().power(), 10);
  EXPECT_EQ(records[1].validator().power(), 11);

  EXPECT_EQ(list.String(), first->String() + "\t\t" + second->String() + "\t\t");
  EXPECT_EQ(EvidenceList{}.String(), "");
}

TEST(EvidenceData, ConvertsItsEvidence) {
  EvidenceData data;
  data.evidence = {std::make_shared<DuplicateVoteEvidence>(Duplicate())};
  auto message = data.ToProto();
  ASSERT_TRUE(message.has_value());
  ASSERT_EQ(message->evidence_size(), 1);
  EXPECT_EQ(data.ByteSize(), static_cast<int64_t>(message->ByteSizeLong()));
  EXPECT_EQ(data.Hash().Bytes(), data.evidence.Hash());

  EvidenceData read;
  ASSERT_TRUE(read.FromProto(&*message));
  ASSERT_EQ(read.evidence.size(), 1u);
  EXPECT_EQ(read.evidence[0]->Bytes(), data.evidence[0]->Bytes());
  EXPECT_EQ(read.cached_size, static_cast<int64_t>(message->ByteSizeLong()));
  EXPECT_EQ(read.Hash(), data.Hash());

  // A second item that fails its check refuses the whole list and leaves the value as it was.
  auto bad = message->evidence(0);
  bad.mutable_duplicate_vote_evidence()->mutable_vote_a()->Swap(bad.mutable_duplicate_vote_evidence()->mutable_vote_b());
  *message->add_evidence() = bad;
  EvidenceData unchanged;
  EXPECT_EQ(Text(unchanged.FromProto(&*message)), "duplicate votes in invalid order");
  EXPECT_TRUE(unchanged.evidence.empty());
  EXPECT_EQ(unchanged.cached_size, 0);

  EvidenceData foreign;
  foreign.evidence = {std::make_shared<ForeignEvidence>()};
  EXPECT_EQ(foreign.ToProto().error().text(), "toproto: evidence is not recognized: *types.ForeignEvidence");
  EXPECT_PROGRAM_STOP(foreign.ByteSize(), "toproto: evidence is not recognized: *types.ForeignEvidence");
}

}  // namespace
}  // namespace consensus::types
