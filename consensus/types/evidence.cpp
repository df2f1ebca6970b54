#include "consensus/types/evidence.h"

#include <fmt/format.h>

#include <algorithm>
#include <span>

#include "consensus/crypto/merkle/tree.h"
#include "consensus/crypto/tmhash/hash.h"
#include "consensus/libs/protoio/protoio.h"

namespace consensus::types {
namespace {

// The deterministic encoding of an evidence message; it fails only for a timestamp the runtime cannot
// write, which nothing read from the wire carries.
platform::Bytes MustEncode(const google::protobuf::MessageLite& message) {
  auto encoded = libs::protoio::MarshalDeterministic(message);
  if (!encoded) platform::fatal(encoded.error().text());
  return std::move(*encoded);
}

tendermint::abci::Misbehavior NewMisbehavior(tendermint::abci::MisbehaviorType type, platform::ByteView address,
                                             int64_t power, int64_t height, time::Timestamp at, int64_t total) {
  tendermint::abci::Misbehavior out;
  out.set_type(type);
  out.mutable_validator()->set_address(address.data(), address.size());
  out.mutable_validator()->set_power(power);
  out.set_height(height);
  *out.mutable_time() = time::ToProto(at);
  out.set_total_voting_power(total);
  return out;
}

// A present vote converted and put through its own check, each failure returned as it is.
platform::Result<std::optional<Vote>> ReadVote(bool present, const Vote::Proto& message) {
  if (!present) return std::optional<Vote>();
  auto vote = VoteFromProto(&message);
  if (!vote) return vote.error();
  if (auto checked = vote->ValidateBasic(); !checked) return checked.error();
  return std::optional<Vote>(std::move(*vote));
}

}  // namespace

std::vector<tendermint::abci::Misbehavior> DuplicateVoteEvidence::ABCI() const {
  const platform::ByteView address = vote_a ? platform::ByteView(vote_a->validator_address.Bytes()) : platform::ByteView();
  return {NewMisbehavior(tendermint::abci::DUPLICATE_VOTE, address, validator_power, Height(), timestamp,
                         total_voting_power)};
}

platform::Bytes DuplicateVoteEvidence::Bytes() const { return MustEncode(ToProto()); }

platform::Bytes DuplicateVoteEvidence::Hash() const {
  const auto digest = crypto::tmhash::Sha256(Bytes());
  return platform::Bytes(digest.begin(), digest.end());
}

int64_t DuplicateVoteEvidence::Height() const { return vote_a ? vote_a->height : 0; }

std::string DuplicateVoteEvidence::String() const {
  return fmt::format("DuplicateVoteEvidence{{VoteA: {}, VoteB: {}}}", VoteString(vote_a ? &*vote_a : nullptr),
                     VoteString(vote_b ? &*vote_b : nullptr));
}

platform::Result<void> DuplicateVoteEvidence::ValidateBasic() const {
  if (!vote_a || !vote_b) {
    return platform::Error(fmt::format("one or both of the votes are empty {}, {}",
                                       VoteString(vote_a ? &*vote_a : nullptr), VoteString(vote_b ? &*vote_b : nullptr)));
  }
  if (auto checked = vote_a->ValidateBasic(); !checked) return platform::Error::Wrap(checked.error(), "invalid VoteA");
  if (auto checked = vote_b->ValidateBasic(); !checked) return platform::Error::Wrap(checked.error(), "invalid VoteB");
  // Keys compare as unsigned bytes, so a conflict has exactly one order.
  if (!(vote_a->block_id.Key() < vote_b->block_id.Key())) return platform::Error("duplicate votes in invalid order");
  return platform::Ok();
}

DuplicateVoteEvidence::Proto DuplicateVoteEvidence::ToProto() const {
  Proto out;
  if (vote_a) *out.mutable_vote_a() = vote_a->ToProto();
  if (vote_b) *out.mutable_vote_b() = vote_b->ToProto();
  out.set_total_voting_power(total_voting_power);
  out.set_validator_power(validator_power);
  *out.mutable_timestamp() = time::ToProto(timestamp);
  return out;
}

platform::Result<void> DuplicateVoteEvidenceValidateBasic(const DuplicateVoteEvidence* evidence) {
  if (evidence == nullptr) return platform::Error("empty duplicate vote evidence");
  return evidence->ValidateBasic();
}

Checked<DuplicateVoteEvidence> DuplicateVoteEvidenceFromProto(const DuplicateVoteEvidence::Proto* message) {
  if (message == nullptr) return {std::nullopt, platform::Error("nil duplicate vote evidence")};
  auto vote_a = ReadVote(message->has_vote_a(), message->vote_a());
  if (!vote_a) return {std::nullopt, vote_a.error()};
  auto vote_b = ReadVote(message->has_vote_b(), message->vote_b());
  if (!vote_b) return {std::nullopt, vote_b.error()};
  auto timestamp = time::FromProto(message->timestamp());
  if (!timestamp) return {std::nullopt, timestamp.error()};
  DuplicateVoteEvidence evidence;
  evidence.vote_a = std::move(*vote_a);
  evidence.vote_b = std::move(*vote_b);
  evidence.total_voting_power = message->total_voting_power();
  evidence.validator_power = message->validator_power();
  evidence.timestamp = *timestamp;
  auto checked = evidence.ValidateBasic();
  return {std::move(evidence), std::move(checked)};
}

// ---------------------------------------------------------------------------------------------------
// Evidence list

platform::Bytes EvidenceList::Hash() const {
  std::vector<platform::Bytes> items;
  items.reserve(size());
  for (const auto& item : *this) items.push_back(item->Bytes());
  return crypto::merkle::HashFromByteSlices(std::span<const platform::Bytes>(items));
}

bool EvidenceList::Has(const Evidence& evidence) const {
  const platform::Bytes hash = evidence.Hash();
  return std::ranges::any_of(*this, [&](const auto& item) { return item->Hash() == hash; });
}

std::vector<tendermint::abci::Misbehavior> EvidenceList::ToABCI() const {
  std::vector<tendermint::abci::Misbehavior> out;
  for (const auto& item : *this) {
    auto records = item->ABCI();
    out.insert(out.end(), std::make_move_iterator(records.begin()), std::make_move_iterator(records.end()));
  }
  return out;
}

std::string EvidenceList::String() const {
  std::string out;
  for (const auto& item : *this) out += item->String() + "\t\t";
  return out;
}

// ---------------------------------------------------------------------------------------------------
// Protobuf wrapper

platform::Result<tendermint::types::Evidence> EvidenceToProto(const Evidence* evidence) {
  if (evidence == nullptr) return platform::Error("nil evidence");
  tendermint::types::Evidence out;
  if (const auto* duplicate = dynamic_cast<const DuplicateVoteEvidence*>(evidence)) {
    *out.mutable_duplicate_vote_evidence() = duplicate->ToProto();
    return out;
  }
  return platform::Error(fmt::format("toproto: evidence is not recognized: {}", evidence->TypeName()));
}

Checked<std::shared_ptr<const Evidence>> EvidenceFromProto(const tendermint::types::Evidence* message) {
  if (message == nullptr) return {std::nullopt, platform::Error("nil evidence")};
  switch (message->sum_case()) {
    case tendermint::types::Evidence::kDuplicateVoteEvidence: {
      auto read = DuplicateVoteEvidenceFromProto(&message->duplicate_vote_evidence());
      if (!read.value) return {std::nullopt, std::move(read.check)};
      return {std::make_shared<const DuplicateVoteEvidence>(std::move(*read.value)), std::move(read.check)};
    }
    default:
      return {std::nullopt, platform::Error("evidence is not recognized")};
  }
}

void RegisterEvidenceJsonNames() {
  libs::json::RegisterType<DuplicateVoteEvidence*>("tendermint/DuplicateVoteEvidence");
}

}  // namespace consensus::types
