// sdk/x/staking/types/params.h — the staking module's parameters, their rules and their legacy
// parameter set.
#pragma once
#include <vector>

#include "cosmos/staking/v1beta1/staking.pb.h"
#include "platform/result.h"
#include "sdk/types/param_set_pair.h"

namespace sdk::x::staking::types {

// The rules, each on a type-erased value; any other type than the one named gives
// "invalid parameter type: %T". Their failures are plain texts.
// Duration: "unbonding time must be positive: %d" (nanoseconds) when zero or less.
platform::Result<void> ValidateUnbondingTime(const sdk::types::ParamValue& value);
// uint32: "max validators must be positive: 0".
platform::Result<void> ValidateMaxValidators(const sdk::types::ParamValue& value);
// uint32: "max entries must be positive: 0".
platform::Result<void> ValidateMaxEntries(const sdk::types::ParamValue& value);
// uint32: any value.
platform::Result<void> ValidateHistoricalEntries(const sdk::types::ParamValue& value);
// string: "bond denom cannot be blank" after trimming white space; else the untrimmed text's
// denomination error, unchanged.
platform::Result<void> ValidateBondDenom(const sdk::types::ParamValue& value);
// Dec: unset, negative or above 1 ("minimum commission rate cannot be nil: <nil>", "... cannot be
// negative: %s", "... cannot be greater than 100%: %s", the decimal's text form).
platform::Result<void> ValidateMinCommissionRate(const sdk::types::ParamValue& value);

inline constexpr char kKeyUnbondingTime[] = "UnbondingTime";
inline constexpr char kKeyMaxValidators[] = "MaxValidators";
inline constexpr char kKeyMaxEntries[] = "MaxEntries";
inline constexpr char kKeyHistoricalEntries[] = "HistoricalEntries";
inline constexpr char kKeyBondDenom[] = "BondDenom";
inline constexpr char kKeyMinCommissionRate[] = "MinCommissionRate";

class Params {
 public:
  Params() = default;
  explicit Params(cosmos::staking::v1beta1::Params record) : record_(std::move(record)) {}

  const cosmos::staking::v1beta1::Params& record() const { return record_; }
  cosmos::staking::v1beta1::Params& mutable_record() { return record_; }

  // The rules in the order unbonding time, max validators, max entries, bond denomination, minimum
  // commission rate, historical entries; the first error unchanged. A decimal text that does not read
  // gives its reading error.
  platform::Result<void> Validate() const;

  // The six pairs in field order, each bound to this record's field: they borrow this Params.
  std::vector<sdk::types::ParamSetPair> ParamSetPairs();

 private:
  cosmos::staking::v1beta1::Params record_;
};

}  // namespace sdk::x::staking::types
