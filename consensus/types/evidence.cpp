/*
 * Encodes, hashes, checks and reports the two kinds of misbehaviour proof, and reads them back
 * from protobuf. Incoming messages pass through EvidenceFromProto, which picks the kind; that
 * kind's reader converts the parts, builds the evidence and attaches the result of its
 * ValidateBasic, so a caller can receive evidence whose check failed. Outgoing evidence goes
 * through ToProto and then MustEncode to become bytes. A duplicate vote is hashed over those
 * bytes, a light client attack over parts of its own. EvidenceList builds its Merkle root, lookup
 * and ABCI records from these per-item results.
 */
#include "consensus/types/evidence.h"

#include <fmt/format.h>

#include <algorithm>
#include <span>

#include "consensus/crypto/merkle/tree.h"
#include "consensus/crypto/tmhash/hash.h"
#include "consensus/libs/protoio/protoio.h"
#include "platform/hex.h"

namespace consensus::types {
namespace {

// The deterministic encoding of an evidence message; it fails only for a timestamp the runtime cannot
// write, which nothing read from the wire carries.
platform::Bytes MustEncode(const google::protobuf::MessageLite& message) {
  // Hashes are taken over these bytes, so nodes must produce identical ones; ordinary protobuf
  // serialization does not promise that.
  auto encoded = libs::protoio::MarshalDeterministic(message);
  if (!encoded) platform::fatal(encoded.error().text());
  return std::move(*encoded);
}

// The address arrives as a view and set_address copies its bytes, so the caller's storage only has
// to last for the call.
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
  // Absence is a success holding an empty optional, not an error: the reader goes on to build the
  // evidence, and its ValidateBasic then reports the missing vote.
  if (!present) return std::optional<Vote>();
  auto vote = VoteFromProto(&message);
  if (!vote) return vote.error();
  // A vote that fails here yields no evidence at all, whereas a failure of the later check on the
  // pair leaves the evidence in place beside its error.
  if (auto checked = vote->ValidateBasic(); !checked) return checked.error();
  return std::optional<Vote>(std::move(*vote));
}

}  // namespace

std::vector<tendermint::abci::Misbehavior> DuplicateVoteEvidence::ABCI() const {
  const platform::ByteView address =
      vote_a ? platform::ByteView(vote_a->validator_address.Bytes()) : platform::ByteView();
  return {NewMisbehavior(tendermint::abci::DUPLICATE_VOTE, address, validator_power, Height(), timestamp,
                         total_voting_power)};
}

platform::Bytes DuplicateVoteEvidence::Bytes() const { return MustEncode(ToProto()); }

// Every encoded field enters this hash, so the same two votes with another timestamp or voting
// power count as different evidence.
platform::Bytes DuplicateVoteEvidence::Hash() const {
  const auto digest = crypto::tmhash::Sha256(Bytes());
  return platform::Bytes(digest.begin(), digest.end());
}

int64_t DuplicateVoteEvidence::Height() const { return vote_a ? vote_a->height : 0; }

std::string DuplicateVoteEvidence::String() const {
  return fmt::format("DuplicateVoteEvidence{{VoteA: {}, VoteB: {}}}", VoteString(vote_a ? &*vote_a : nullptr),
                     VoteString(vote_b ? &*vote_b : nullptr));
}

// The votes are checked singly, then as a pair. The strict less-than refuses equal keys as well as
// reversed ones, so two votes for the same block do not pass as a conflict. With keys 01 and 02,
// vote A has to be the one with 01.
platform::Result<void> DuplicateVoteEvidence::ValidateBasic() const {
  // Comes first because the checks below dereference both votes.
  if (!vote_a || !vote_b) {
    return platform::Error(fmt::format("one or both of the votes are empty {}, {}",
                                       VoteString(vote_a ? &*vote_a : nullptr),
                                       VoteString(vote_b ? &*vote_b : nullptr)));
  }
  if (auto checked = vote_a->ValidateBasic(); !checked) return platform::Error::Wrap(checked.error(), "invalid VoteA");
  if (auto checked = vote_b->ValidateBasic(); !checked) return platform::Error::Wrap(checked.error(), "invalid VoteB");
  // Keys compare as unsigned bytes, so a conflict has exactly one order.
  if (!(vote_a->block_id.Key() < vote_b->block_id.Key())) return platform::Error("duplicate votes in invalid order");
  return platform::Ok();
}

DuplicateVoteEvidence::Proto DuplicateVoteEvidence::ToProto() const {
  Proto out;
  // Calling mutable_vote_a marks the field as present, so the guard is what lets an absent vote
  // read back as absent.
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

// Conversion stops at the first failure, in the order vote A, vote B, timestamp. After that point
// the evidence is returned whatever its check says, so a caller has to look at the check and not
// just at whether a value is there.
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
  // Has to run before the next line moves the evidence away.
  auto checked = evidence.ValidateBasic();
  return {std::move(evidence), std::move(checked)};
}

// ---------------------------------------------------------------------------------------------------
// Light client attack

namespace {

// The zig-zag varint of `value`: 7-bit groups, least significant first, 0x80 on all but the last.
void AppendSignedVarint(platform::Bytes& out, int64_t value) {
  // Zig-zag gives small magnitudes small codes: 0, -1, 1, -2 become 0, 1, 2, 3. Shifting a
  // negative value right by 63 yields all ones, which flips the doubled bits; the doubling is done
  // unsigned so that it cannot overflow a signed type.
  uint64_t zigzag = (static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63);
  // Height 100 becomes 200: the first byte is 200 | 0x80 = 0xC8, then 200 >> 7 = 1 ends the loop
  // and is written as 0x01. Zero skips the loop and still writes one byte.
  while (zigzag >= 0x80) {
    out.push_back(static_cast<uint8_t>(zigzag | 0x80));
    zigzag >>= 7;
  }
  out.push_back(static_cast<uint8_t>(zigzag));
}

bool SameBytes(const libs::bytes::HexBytes& a, const libs::bytes::HexBytes& b) { return a.Bytes() == b.Bytes(); }

std::string ValidatorsText(const ValidatorList& validators) {
  std::string out = "[";
  for (size_t i = 0; i < validators.size(); ++i) {
    if (i > 0) out += ' ';
    out += validators[i] ? validators[i]->String() : "<nil>";
  }
  return out + "]";
}

}  // namespace

std::vector<tendermint::abci::Misbehavior> LightClientAttackEvidence::ABCI() const {
  std::vector<tendermint::abci::Misbehavior> out;
  out.reserve(byzantine_validators.size());
  // A null entry still gives a record, with power 0, so records and list entries match one to one.
  for (const auto& validator : byzantine_validators) {
    // A record without a key (never read from the wire) reports no address rather than stopping.
    const crypto::Address address = validator && validator->pub_key ? validator->pub_key->Address() : crypto::Address();
    out.push_back(NewMisbehavior(tendermint::abci::LIGHT_CLIENT_ATTACK, address.Bytes(),
                                 validator ? validator->voting_power : 0, common_height, timestamp,
                                 total_voting_power));
  }
  return out;
}

// The return type has no room for an error, so a failed conversion can only stop the program.
// EvidenceList::Hash calls this for its items, so evidence must be convertible before its list is
// hashed.
platform::Bytes LightClientAttackEvidence::Bytes() const {
  auto proto = ToProto();
  if (!proto) platform::fatal(proto.error().text());
  return MustEncode(*proto);
}

platform::Bytes LightClientAttackEvidence::Hash() const {
  // At most 31 of these 32 zeros are overwritten, so index 31 stays zero and the varint starts at
  // index 32 whatever the hash length. For common height 100 the digest covers 34 bytes. Changing
  // either size changes the hash that peers compute.
  platform::Bytes buffer(32, 0);
  const auto header_hash = conflicting_block ? conflicting_block->Hash() : libs::bytes::HexBytes();
  // The minimum keeps a short or empty header hash from being read past its end.
  std::copy_n(header_hash.Bytes().begin(), std::min<size_t>(header_hash.size(), 31), buffer.begin());
  AppendSignedVarint(buffer, common_height);
  const auto digest = crypto::tmhash::Sha256(buffer);
  return platform::Bytes(digest.begin(), digest.end());
}

// Uses Hash but not Bytes, so evidence whose protobuf conversion would fail, such as one with a
// null validator, can still be printed.
std::string LightClientAttackEvidence::String() const {
  return fmt::format(
      "LightClientAttackEvidence{{\n\t\tConflictingBlock: {}, \n\t\tCommonHeight: {}, \n\t\tByzatineValidators: {}, "
      "\n\t\tTotalVotingPower: {}, \n\t\tTimestamp: {}}}#{}",
      LightBlockStringIndented(conflicting_block ? &*conflicting_block : nullptr, ""), common_height,
      ValidatorsText(byzantine_validators), total_voting_power, time::DefaultText(timestamp),
      platform::hex::EncodeUpper(Hash()));
}

// The order matters: each presence check precedes the use of that part, and the header must be
// known before its height and chain ID are read.
platform::Result<void> LightClientAttackEvidence::ValidateBasic() const {
  if (!conflicting_block) return platform::Error("conflicting block is nil");
  if (!conflicting_block->signed_header) return platform::Error("conflicting block missing signed header");
  const Header* header = conflicting_block->Header();
  if (header == nullptr) return platform::Error("conflicting block missing header");
  if (total_voting_power <= 0) return platform::Error("negative or zero total voting power");
  if (common_height <= 0) return platform::Error("negative or zero common height");
  // Equal heights pass: with a header at height 10, a common height of 10 is accepted and 11 is
  // refused.
  if (common_height > header->height) {
    return platform::Error(
        fmt::format("common height is ahead of the conflicting block height ({} > {})", common_height, header->height));
  }
  // The chain ID comes from the block's own header, so this tests the block against itself;
  // comparing it with the expected chain is left to the caller.
  if (auto checked = conflicting_block->ValidateBasic(header->chain_id); !checked) {
    return platform::Error::Wrap(checked.error(), "invalid conflicting light block");
  }
  return platform::Ok();
}

// One differing hash is enough. Differences in other header fields do not count here, and
// GetByzantineValidators then treats the two headers as rival valid blocks.
bool LightClientAttackEvidence::ConflictingHeaderIsInvalid(const Header& trusted_header) const {
  const Header* conflicting = conflicting_block ? conflicting_block->Header() : nullptr;
  if (conflicting == nullptr) return true;
  return !SameBytes(trusted_header.validators_hash, conflicting->validators_hash) ||
         !SameBytes(trusted_header.next_validators_hash, conflicting->next_validators_hash) ||
         !SameBytes(trusted_header.consensus_hash, conflicting->consensus_hash) ||
         !SameBytes(trusted_header.app_hash, conflicting->app_hash) ||
         !SameBytes(trusted_header.last_results_hash, conflicting->last_results_hash);
}

ValidatorList LightClientAttackEvidence::GetByzantineValidators(const ValidatorSet& common_vals,
                                                                const SignedHeader& trusted) const {
  ValidatorList out;
  const Commit* conflicting_commit = conflicting_block ? conflicting_block->Commit() : nullptr;
  // The trusted commit is not required yet, because the invalid-header branch works without it.
  if (conflicting_commit == nullptr || !trusted.header) return out;
  auto add_from = [&](const ValidatorSet& set, const CommitSig& entry) {
    // An address missing from the set adds nothing, so the list never holds a null and the sort
    // below can dereference its entries.
    auto [index, validator] = set.GetByAddress(entry.validator_address.Bytes());
    if (validator) out.push_back(std::make_shared<Validator>(std::move(*validator)));
  };
  // Decided before the rounds are compared, so an invalid header names its signers from the common
  // set whatever round it was signed in.
  if (ConflictingHeaderIsInvalid(*trusted.header)) {
    // An invalid header can only have come from the common set's validators signing it.
    for (const auto& entry : conflicting_commit->signatures) {
      // Entries with another flag did not vote for this block and so prove nothing against their
      // validator.
      if (entry.block_id_flag == BlockIDFlag::kCommit) add_from(common_vals, entry);
    }
  } else if (trusted.commit && trusted.commit->round == conflicting_commit->round && conflicting_block->validator_set) {
    // A valid header in the same round: whoever signed both blocks equivocated.
    const auto& trusted_entries = trusted.commit->signatures;
    // Commits list signatures in validator set order and a valid header shares the trusted
    // validators hash, so position i means the same validator in both. With 4 conflicting and 3
    // trusted entries, positions 0 to 2 are compared; a validator is added only if both of its
    // entries are flagged kCommit.
    for (size_t i = 0; i < conflicting_commit->signatures.size() && i < trusted_entries.size(); ++i) {
      const auto& entry = conflicting_commit->signatures[i];
      if (entry.block_id_flag != BlockIDFlag::kCommit || trusted_entries[i].block_id_flag != BlockIDFlag::kCommit) {
        continue;
      }
      add_from(*conflicting_block->validator_set, entry);
    }
  } else {
    // Different rounds leave the equivocation open to the fork's other causes: nobody is named.
    return out;
  }
  // List order carries over into Bytes and the ABCI records, so the result is put in voting power
  // order instead of being left in commit order.
  std::sort(out.begin(), out.end(),
            [](const auto& a, const auto& b) { return ValidatorsByVotingPower::Before(*a, *b); });
  return out;
}

platform::Result<LightClientAttackEvidence::Proto> LightClientAttackEvidence::ToProto() const {
  Proto out;
  auto block = LightBlockToProto(conflicting_block ? &*conflicting_block : nullptr);
  if (!block) return block.error();
  // Two levels are tested: a failed conversion has already returned, while a success without a
  // block leaves the field unset.
  if (*block) *out.mutable_conflicting_block() = std::move(**block);
  out.set_common_height(common_height);
  for (const auto& validator : byzantine_validators) {
    // One null or unconvertible validator fails the whole conversion; no partial message is
    // returned.
    if (!validator) return platform::Error("nil validator");
    auto converted = validator->ToProto();
    if (!converted) return converted.error();
    *out.add_byzantine_validators() = std::move(*converted);
  }
  out.set_total_voting_power(total_voting_power);
  *out.mutable_timestamp() = time::ToProto(timestamp);
  return out;
}

Checked<LightClientAttackEvidence> LightClientAttackEvidenceFromProto(const LightClientAttackEvidence::Proto* message) {
  if (message == nullptr) return {std::nullopt, platform::Error("empty light client attack evidence")};
  auto block = LightBlockFromProto(message->has_conflicting_block() ? &message->conflicting_block() : nullptr);
  if (!block) return {std::nullopt, block.error()};
  LightClientAttackEvidence evidence;
  evidence.conflicting_block = std::move(*block);
  evidence.byzantine_validators.reserve(static_cast<size_t>(message->byzantine_validators_size()));
  // Message order is kept, not sorted again, so encoding the evidence later writes the validators
  // in the order they came.
  for (const auto& validator : message->byzantine_validators()) {
    auto converted = ValidatorFromProto(validator);
    if (!converted) return {std::nullopt, converted.error()};
    evidence.byzantine_validators.push_back(std::make_shared<Validator>(std::move(*converted)));
  }
  auto timestamp = time::FromProto(message->timestamp());
  if (!timestamp) return {std::nullopt, timestamp.error()};
  evidence.common_height = message->common_height();
  evidence.total_voting_power = message->total_voting_power();
  evidence.timestamp = *timestamp;
  // This covers the block, heights and total power but not the validator list. Comparing that list
  // with GetByzantineValidators needs the common set and the trusted header, which this reader
  // does not have.
  auto checked = evidence.ValidateBasic();
  return {std::move(evidence), std::move(checked)};
}

// ---------------------------------------------------------------------------------------------------
// Evidence list

platform::Bytes EvidenceList::Hash() const {
  // The leaves are the items' full encodings in list order, not their hashes, so reordering the
  // list or changing any encoded field changes the root. Items must not be null.
  std::vector<platform::Bytes> items;
  items.reserve(size());
  for (const auto& item : *this) items.push_back(item->Bytes());
  return crypto::merkle::HashFromByteSlices(std::span<const platform::Bytes>(items));
}

// Equality means equal hashes. Two light client attacks with the same conflicting header and
// common height therefore match even if their validators, power or timestamp differ. Each call
// hashes the items again until one matches.
bool EvidenceList::Has(const Evidence& evidence) const {
  const platform::Bytes hash = evidence.Hash();
  return std::ranges::any_of(*this, [&](const auto& item) { return item->Hash() == hash; });
}

std::vector<tendermint::abci::Misbehavior> EvidenceList::ToABCI() const {
  std::vector<tendermint::abci::Misbehavior> out;
  // An item may add several records or none: a duplicate vote adds one, an attack with three
  // byzantine validators adds three.
  for (const auto& item : *this) {
    auto records = item->ABCI();
    out.insert(out.end(), std::make_move_iterator(records.begin()), std::make_move_iterator(records.end()));
  }
  return out;
}

std::string EvidenceList::String() const {
  std::string out;
  // The two tabs follow every item, the last one included.
  for (const auto& item : *this) out += item->String() + "\t\t";
  return out;
}

// ---------------------------------------------------------------------------------------------------
// Protobuf wrapper

platform::Result<tendermint::types::Evidence> EvidenceToProto(const Evidence* evidence) {
  if (evidence == nullptr) return platform::Error("nil evidence");
  tendermint::types::Evidence out;
  // The kind is found by its runtime type. A new kind needs a branch here, a case in
  // EvidenceFromProto and a JSON name below.
  if (const auto* duplicate = dynamic_cast<const DuplicateVoteEvidence*>(evidence)) {
    *out.mutable_duplicate_vote_evidence() = duplicate->ToProto();
    return out;
  }
  if (const auto* attack = dynamic_cast<const LightClientAttackEvidence*>(evidence)) {
    auto converted = attack->ToProto();
    if (!converted) return converted.error();
    *out.mutable_light_client_attack_evidence() = std::move(*converted);
    return out;
  }
  return platform::Error(fmt::format("toproto: evidence is not recognized: {}", evidence->TypeName()));
}

// A failing check can come back with evidence present, just as the kind's own reader gave it; only
// a failed conversion leaves the value empty.
Checked<std::shared_ptr<const Evidence>> EvidenceFromProto(const tendermint::types::Evidence* message) {
  if (message == nullptr) return {std::nullopt, platform::Error("nil evidence")};
  switch (message->sum_case()) {
    case tendermint::types::Evidence::kDuplicateVoteEvidence: {
      auto read = DuplicateVoteEvidenceFromProto(&message->duplicate_vote_evidence());
      if (!read.value) return {std::nullopt, std::move(read.check)};
      return {std::make_shared<const DuplicateVoteEvidence>(std::move(*read.value)), std::move(read.check)};
    }
    case tendermint::types::Evidence::kLightClientAttackEvidence: {
      auto read = LightClientAttackEvidenceFromProto(&message->light_client_attack_evidence());
      if (!read.value) return {std::nullopt, std::move(read.check)};
      return {std::make_shared<const LightClientAttackEvidence>(std::move(*read.value)), std::move(read.check)};
    }
    default:
      return {std::nullopt, platform::Error("evidence is not recognized")};
  }
}

// The names identify each kind in JSON, so changing one breaks the exchange with anything that
// uses the old name.
void RegisterEvidenceJsonNames() {
  libs::json::RegisterType<DuplicateVoteEvidence*>("tendermint/DuplicateVoteEvidence");
  libs::json::RegisterType<LightClientAttackEvidence*>("tendermint/LightClientAttackEvidence");
}

}  // namespace consensus::types
