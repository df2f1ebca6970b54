/*
 * Checks the staking parameters and exposes each one as a keyed pair. Every rule first takes its
 * typed value out of a type-erased one and returns that extraction's error before it judges the
 * value. The same rules serve two paths: Validate runs them over the whole record, while
 * ParamSetPairs hands one to each pair so that a single field can be checked alone. On both paths
 * durations and decimals are converted from their wire form first.
 */
#include "sdk/x/staking/types/params.h"

#include <fmt/format.h>

#include "sdk/types/address.h"
#include "sdk/types/math/coin_proto.h"
#include "sdk/types/math/denom.h"

namespace sdk::x::staking::types {

using platform::Error;
using platform::Result;
using sdk::types::Dec;
using sdk::types::Duration;
using sdk::types::ParamAs;
using sdk::types::ParamSetPair;
using sdk::types::ParamValue;

Result<void> ValidateUnbondingTime(const ParamValue& value) {
  auto v = ParamAs<Duration>(value);
  // v holds something pointer-like inside a Result, so it must be tested before the double
  // dereference that follows.
  if (!v) return v.error();
  if ((*v)->nanoseconds <= 0) return Error(fmt::format("unbonding time must be positive: {}", (*v)->nanoseconds));
  return platform::Ok();
}

Result<void> ValidateMaxValidators(const ParamValue& value) {
  auto v = ParamAs<uint32_t>(value);
  if (!v) return v.error();
  if (**v == 0) return Error(fmt::format("max validators must be positive: {}", **v));
  return platform::Ok();
}

Result<void> ValidateMaxEntries(const ParamValue& value) {
  auto v = ParamAs<uint32_t>(value);
  if (!v) return v.error();
  if (**v == 0) return Error(fmt::format("max entries must be positive: {}", **v));
  return platform::Ok();
}

Result<void> ValidateHistoricalEntries(const ParamValue& value) {
  auto v = ParamAs<uint32_t>(value);
  // Only the type can fail here; zero is a legal count, unlike for the two limits above.
  if (!v) return v.error();
  return platform::Ok();
}

Result<void> ValidateBondDenom(const ParamValue& value) {
  auto v = ParamAs<std::string>(value);
  if (!v) return v.error();
  // Tested first so that blank text gets its own message. " uvyr" is not blank and goes on
  // untrimmed, so its leading space fails the denomination rule.
  if (sdk::types::IsBlank(**v)) return Error("bond denom cannot be blank");
  return sdk::types::ValidateDenom(**v);
}

Result<void> ValidateMinCommissionRate(const ParamValue& value) {
  auto v = ParamAs<Dec>(value);
  if (!v) return v.error();
  const Dec& rate = **v;
  // Nil comes first because an unset decimal holds no number for the sign and range tests to
  // compare.
  if (rate.IsNil()) return Error(fmt::format("minimum commission rate cannot be nil: {}", rate.String()));
  if (rate.IsNegative()) return Error(fmt::format("minimum commission rate cannot be negative: {}", rate.String()));
  // The bound is inclusive: exactly 1 passes, 1.000000000000000001 does not.
  if (rate.GT(sdk::types::OneDec())) {
    return Error(fmt::format("minimum commission rate cannot be greater than 100%: {}", rate.String()));
  }
  return platform::Ok();
}

Result<void> Params::Validate() const {
  VYROP_TRY(ValidateUnbondingTime(sdk::types::DurationFromProto(record_.unbonding_time())));
  VYROP_TRY(ValidateMaxValidators(record_.max_validators()));
  VYROP_TRY(ValidateMaxEntries(record_.max_entries()));
  VYROP_TRY(ValidateBondDenom(record_.bond_denom()));
  // Decoding can fail by itself, before the rule has a decimal to judge. An empty field does
  // decode, to a nil decimal, and is then refused by the rule.
  auto min_commission_rate = sdk::types::DecFromWire(record_.min_commission_rate());
  if (!min_commission_rate) return min_commission_rate.error();
  VYROP_TRY(ValidateMinCommissionRate(*min_commission_rate));
  return ValidateHistoricalEntries(record_.historical_entries());
}

std::vector<ParamSetPair> Params::ParamSetPairs() {
  namespace pb = ::cosmos::staking::v1beta1;
  // The closures capture this address, not the values. The pairs therefore see later edits of the
  // record, and must not be used once this Params is gone; a copy of this Params is not reached by
  // them.
  pb::Params* r = &record_;
  return {
      ParamSetPair::Bind<Duration>(
          kKeyUnbondingTime, [r]() -> Result<Duration> { return sdk::types::DurationFromProto(r->unbonding_time()); },
          [r](const Duration& v) { *r->mutable_unbonding_time() = sdk::types::DurationToProto(v); },
          ValidateUnbondingTime),
      ParamSetPair::Bind<uint32_t>(
          kKeyMaxValidators, [r]() -> Result<uint32_t> { return r->max_validators(); },
          [r](const uint32_t& v) { r->set_max_validators(v); }, ValidateMaxValidators),
      ParamSetPair::Bind<uint32_t>(
          kKeyMaxEntries, [r]() -> Result<uint32_t> { return r->max_entries(); },
          [r](const uint32_t& v) { r->set_max_entries(v); }, ValidateMaxEntries),
      ParamSetPair::Bind<uint32_t>(
          kKeyHistoricalEntries, [r]() -> Result<uint32_t> { return r->historical_entries(); },
          [r](const uint32_t& v) { r->set_historical_entries(v); }, ValidateHistoricalEntries),
      ParamSetPair::Bind<std::string>(
          kKeyBondDenom, [r]() -> Result<std::string> { return r->bond_denom(); },
          [r](const std::string& v) { r->set_bond_denom(v); }, ValidateBondDenom),
      ParamSetPair::Bind<Dec>(
          kKeyMinCommissionRate, [r]() { return sdk::types::DecFromWire(r->min_commission_rate()); },
          [r](const Dec& v) { r->set_min_commission_rate(sdk::types::DecToWire(v)); },
          ValidateMinCommissionRate),
  };
}

}  // namespace sdk::x::staking::types
