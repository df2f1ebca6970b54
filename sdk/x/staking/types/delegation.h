// sdk/x/staking/types/delegation.h — delegations, unbonding delegations and
// redelegations with their entries, and the query answers with their JSON
// forms.
//
// An entry list keeps beside its record whether it was ever filled: a list
// never filled writes as JSON null, a filled one as a list even when every
// entry has been removed again. Decoding, or reading JSON without entries,
// gives a list never filled.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <google/protobuf/timestamp.pb.h>

#include "cosmos/staking/v1beta1/validator.pb.h"
#include "platform/result.h"
#include "sdk/codec/types/proto_message.h"
#include "sdk/types/math/dec.h"
#include "sdk/types/math/int.h"

namespace sdk::x::staking::types {

namespace pb = ::cosmos::staking::v1beta1;

class Delegation final : public codec::types::ProtoValue<pb::Delegation> {
 public:
  Delegation() = default;
  explicit Delegation(pb::Delegation record) : ProtoValue(std::move(record)) {}

  const std::string& GetDelegatorAddr() const { return record().delegator_address(); }
  const std::string& GetValidatorAddr() const { return record().validator_address(); }
  // The shares; a text that does not read is unset.
  sdk::types::Dec GetShares() const;
};

// The completion time is not after `now` (the same instant is mature).
bool IsMature(const pb::UnbondingDelegationEntry& entry, const google::protobuf::Timestamp& now);
bool IsMature(const pb::RedelegationEntry& entry, const google::protobuf::Timestamp& now);
// The hold count is above zero.
inline bool OnHold(const pb::UnbondingDelegationEntry& entry) { return entry.unbonding_on_hold_ref_count() > 0; }
inline bool OnHold(const pb::RedelegationEntry& entry) { return entry.unbonding_on_hold_ref_count() > 0; }

class UnbondingDelegation final : public codec::types::ProtoValue<pb::UnbondingDelegation> {
 public:
  UnbondingDelegation() = default;
  explicit UnbondingDelegation(pb::UnbondingDelegation record) : ProtoValue(std::move(record)) {}

  // Merges into the first entry of the same creation height and completion
  // instant (its balance and initial balance grow by `balance`; false), or
  // appends a new entry with hold count 0 (true).
  bool AddEntry(int64_t creation_height, const google::protobuf::Timestamp& completion_time,
                const sdk::types::Int& balance, uint64_t unbonding_id);
  // Removes entry `i`, keeping the order of the others; an index outside the
  // list stops the program.
  void RemoveEntry(size_t i);
};

class Redelegation final : public codec::types::ProtoValue<pb::Redelegation> {
 public:
  Redelegation() = default;
  explicit Redelegation(pb::Redelegation record) : ProtoValue(std::move(record)) {}

  // Always appends a new entry with hold count 0.
  void AddEntry(int64_t creation_height, const google::protobuf::Timestamp& completion_time,
                const sdk::types::Int& initial_balance, const sdk::types::Dec& shares_dst, uint64_t unbonding_id);
  // Removes entry `i`, keeping the order of the others; an index outside the
  // list stops the program.
  void RemoveEntry(size_t i);
  bool EntriesFilled() const { return filled_ || record().entries_size() > 0; }
  // Marks the list as filled, as reading a JSON list does.
  void MarkEntriesFilled() { filled_ = true; }

 private:
  bool filled_ = false;
};

// The JSON form, compact with keys in field order:
// {"delegation":{"delegator_address","validator_address" (each left out when
// empty),"shares"},"balance":{"denom" (left out when empty),"amount"}}, numbers
// as strings.
std::string DelegationResponseJSON(const pb::DelegationResponse& response);
// Reads that form; a JSON error, or the error of a number text that does not
// read.
platform::Result<pb::DelegationResponse> DelegationResponseFromJSON(std::string_view json);

// Each response's single-line text form followed by a line feed, the whole
// trimmed of white space.
std::string DelegationResponsesString(const std::vector<pb::DelegationResponse>& responses);

struct RedelegationResponse {
  Redelegation redelegation;
  // None: never filled.
  std::optional<std::vector<pb::RedelegationEntryResponse>> entries;

  // As decoded: empty lists are lists never filled.
  static RedelegationResponse FromProto(const pb::RedelegationResponse& record);
  pb::RedelegationResponse ToProto() const;

  // Compact JSON in field order:
  // {"redelegation":{"delegator_address","validator_src_address",
  // "validator_dst_address" (each left out when
  // empty),"entries"},"entries":[{"redelegation_entry", "balance"}]}. An entry:
  // "creation_height" (number, left out when 0), "completion_time" (RFC 3339),
  // "initial_balance", "shares_dst" (strings), "unbonding_id",
  // "unbonding_on_hold_ref_count" (numbers, left out when 0).
  std::string MarshalJSON() const;
  // Reads that form: a JSON error, a number text or a time that does not read.
  static platform::Result<RedelegationResponse> UnmarshalJSON(std::string_view json);
};

}  // namespace sdk::x::staking::types
