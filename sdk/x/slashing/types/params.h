// sdk/x/slashing/types/params.h — the slashing module's parameters, their rules and their legacy
// parameter set, and the unit text of a duration that the downtime rule prints.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "cosmos/slashing/v1beta1/slashing.pb.h"
#include "platform/result.h"
#include "sdk/types/param_set_pair.h"

namespace sdk::x::slashing::types {

// `nanoseconds` in unit text: "0s" for zero; from one second up hours, minutes and seconds ("1h0m0s",
// "1m30s", "1.5s"); below one second "ms", "µs" or "ns" ("500ms", "1.5µs", "7ns"); fractions without
// trailing zeros; a leading "-" for negatives (the int64 minimum included).
std::string DurationString(int64_t nanoseconds);

// The rules, each on a type-erased value; any other type than the one named gives
// "invalid parameter type: %T". Their failures are plain texts; decimals print their text form.
// int64: "signed blocks window must be positive: %d" when zero or less.
platform::Result<void> ValidateSignedBlocksWindow(const sdk::types::ParamValue& value);
// Dec: "min signed per window cannot be nil: <nil>", "... cannot be negative: %s", "... too large: %s".
platform::Result<void> ValidateMinSignedPerWindow(const sdk::types::ParamValue& value);
// Duration: "downtime jail duration must be positive: %s" (DurationString) when zero or less.
platform::Result<void> ValidateDowntimeJailDuration(const sdk::types::ParamValue& value);
// Dec: "double sign slash fraction cannot be nil: <nil>", "... cannot be negative: %s", "... too large: %s".
platform::Result<void> ValidateSlashFractionDoubleSign(const sdk::types::ParamValue& value);
// Dec: "downtime slash fraction cannot be nil: <nil>", "... cannot be negative: %s", "... too large: %s".
platform::Result<void> ValidateSlashFractionDowntime(const sdk::types::ParamValue& value);

inline constexpr char kKeySignedBlocksWindow[] = "SignedBlocksWindow";
inline constexpr char kKeyMinSignedPerWindow[] = "MinSignedPerWindow";
inline constexpr char kKeyDowntimeJailDuration[] = "DowntimeJailDuration";
inline constexpr char kKeySlashFractionDoubleSign[] = "SlashFractionDoubleSign";
inline constexpr char kKeySlashFractionDowntime[] = "SlashFractionDowntime";

// The record carries its fractions as bytes holding the decimal's wire text.
class Params {
 public:
  Params() = default;
  explicit Params(cosmos::slashing::v1beta1::Params record) : record_(std::move(record)) {}

  const cosmos::slashing::v1beta1::Params& record() const { return record_; }
  cosmos::slashing::v1beta1::Params& mutable_record() { return record_; }

  // The rules in field order; the first error unchanged. A decimal text that does not read gives its
  // reading error in that field's place.
  platform::Result<void> Validate() const;

  // The five pairs in field order, each bound to this record's field: they borrow this Params.
  std::vector<sdk::types::ParamSetPair> ParamSetPairs();

 private:
  cosmos::slashing::v1beta1::Params record_;
};

}  // namespace sdk::x::slashing::types
