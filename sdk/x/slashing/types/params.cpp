/*
 * Checks the slashing parameters and offers them as separately readable and settable pairs. Each
 * rule first unpacks a type-erased value and passes on the error if it holds another type; the
 * fraction rules then share one helper. Params::Validate runs the rules over the whole record, and
 * ParamSetPairs attaches the same rules to single fields, so both judge a value alike. Fractions
 * stay in the record as wire text and are decoded on each read.
 */
#include "sdk/x/slashing/types/params.h"

#include <string_view>

#include <fmt/format.h>

#include "sdk/types/math/coin_proto.h"

namespace sdk::x::slashing::types {

using platform::Error;
using platform::Result;
using sdk::types::Dec;
using sdk::types::DecToWire;
using sdk::types::Duration;
using sdk::types::ParamAs;
using sdk::types::ParamSetPair;
using sdk::types::ParamValue;

namespace {

constexpr uint64_t kMicrosecond = 1'000;
constexpr uint64_t kMillisecond = 1'000'000;
constexpr uint64_t kSecond = 1'000'000'000;

// `whole` then, when `frac` (below 10^digits) is not zero, a point and its digits without trailing zeros.
std::string WithFraction(uint64_t whole, uint64_t frac, int digits) {
  std::string out = std::to_string(whole);
  if (frac == 0) return out;
  // Padding to `digits` keeps the place value: 1'001 ns splits into 1 and 1, and the tail must be
  // "001" to give "1.001" instead of "1.1".
  std::string tail = fmt::format("{:0{}}", frac, digits);
  // Since `frac` is not zero here, a digit other than '0' is found, and "500" shrinks to "5".
  tail.erase(tail.find_last_not_of('0') + 1);
  return out + "." + tail;
}

// A fraction of one (0 to 1): the three checks every fraction rule makes, worded with its name.
Result<void> ValidateFraction(const ParamValue& value, std::string_view name) {
  auto v = ParamAs<Dec>(value);
  if (!v) return v.error();
  const Dec& d = **v;
  // Nil is tested first, so an unset decimal is reported as such and does not reach the
  // comparisons.
  if (d.IsNil()) return Error(fmt::format("{} cannot be nil: {}", name, d.String()));
  if (d.IsNegative()) return Error(fmt::format("{} cannot be negative: {}", name, d.String()));
  // The bound is inclusive: exactly 1 passes, one unit more in the last place fails.
  if (d.GT(sdk::types::OneDec())) return Error(fmt::format("{} too large: {}", name, d.String()));
  return platform::Ok();
}

Result<Dec> ReadDec(const std::string& wire) { return sdk::types::DecFromWire(wire); }

}  // namespace

std::string DurationString(int64_t nanoseconds) {
  if (nanoseconds == 0) return "0s";
  // The magnitude as unsigned, so the int64 minimum has one too.
  const bool negative = nanoseconds < 0;
  // Negating in unsigned arithmetic cannot overflow: for -1 all bits are set, the inversion gives
  // 0 and adding one gives 1. The int64 minimum becomes 2^63, which int64 itself cannot hold.
  const uint64_t u = negative ? ~static_cast<uint64_t>(nanoseconds) + 1 : static_cast<uint64_t>(nanoseconds);
  std::string text;
  if (u < kMicrosecond) {
    text = std::to_string(u) + "ns";
  } else if (u < kMillisecond) {
    text = WithFraction(u / kMicrosecond, u % kMicrosecond, 3) + "µs";
  } else if (u < kSecond) {
    text = WithFraction(u / kMillisecond, u % kMillisecond, 6) + "ms";
  } else {
    const uint64_t seconds = u / kSecond;
    // The text grows from right to left. For 3661.01 s this step gives "1.01s", 61 minutes then
    // put "1m" in front, and one hour makes it "1h1m1.01s".
    text = WithFraction(seconds % 60, u % kSecond, 9) + "s";
    const uint64_t minutes = seconds / 60;
    if (minutes > 0) {
      // Nesting the hours inside this branch keeps zero minutes visible: 3600 s is 60 minutes, so
      // "0m" is written before "1h" is added. Hours are not folded into days.
      text = std::to_string(minutes % 60) + "m" + text;
      const uint64_t hours = minutes / 60;
      if (hours > 0) text = std::to_string(hours) + "h" + text;
    }
  }
  return negative ? "-" + text : text;
}

Result<void> ValidateSignedBlocksWindow(const ParamValue& value) {
  auto v = ParamAs<int64_t>(value);
  if (!v) return v.error();
  if (**v <= 0) return Error(fmt::format("signed blocks window must be positive: {}", **v));
  return platform::Ok();
}

Result<void> ValidateMinSignedPerWindow(const ParamValue& value) {
  return ValidateFraction(value, "min signed per window");
}

Result<void> ValidateDowntimeJailDuration(const ParamValue& value) {
  auto v = ParamAs<Duration>(value);
  if (!v) return v.error();
  if ((*v)->nanoseconds <= 0) {
    return Error(fmt::format("downtime jail duration must be positive: {}", DurationString((*v)->nanoseconds)));
  }
  return platform::Ok();
}

Result<void> ValidateSlashFractionDoubleSign(const ParamValue& value) {
  return ValidateFraction(value, "double sign slash fraction");
}

Result<void> ValidateSlashFractionDowntime(const ParamValue& value) {
  return ValidateFraction(value, "downtime slash fraction");
}

Result<void> Params::Validate() const {
  VYROP_TRY(ValidateSignedBlocksWindow(record_.signed_blocks_window()));
  // Decoding comes just before the field's own rule, so a text that does not decode is reported
  // only after the earlier fields have passed. An unset field decodes to a nil decimal, which the
  // rule then names.
  auto min_signed = ReadDec(record_.min_signed_per_window());
  if (!min_signed) return min_signed.error();
  VYROP_TRY(ValidateMinSignedPerWindow(*min_signed));
  VYROP_TRY(ValidateDowntimeJailDuration(sdk::types::DurationFromProto(record_.downtime_jail_duration())));
  auto double_sign = ReadDec(record_.slash_fraction_double_sign());
  if (!double_sign) return double_sign.error();
  VYROP_TRY(ValidateSlashFractionDoubleSign(*double_sign));
  auto downtime = ReadDec(record_.slash_fraction_downtime());
  if (!downtime) return downtime.error();
  return ValidateSlashFractionDowntime(*downtime);
}

std::vector<ParamSetPair> Params::ParamSetPairs() {
  namespace pb = ::cosmos::slashing::v1beta1;
  // The lambdas below keep this raw pointer, so the pairs must not be used after this Params is
  // destroyed. They read and write the live record, and the setters do not apply the rule
  // themselves.
  pb::Params* r = &record_;
  return {
      ParamSetPair::Bind<int64_t>(
          kKeySignedBlocksWindow, [r]() -> Result<int64_t> { return r->signed_blocks_window(); },
          [r](const int64_t& v) { r->set_signed_blocks_window(v); }, ValidateSignedBlocksWindow),
      ParamSetPair::Bind<Dec>(
          kKeyMinSignedPerWindow, [r]() { return ReadDec(r->min_signed_per_window()); },
          [r](const Dec& v) { r->set_min_signed_per_window(DecToWire(v)); }, ValidateMinSignedPerWindow),
      ParamSetPair::Bind<Duration>(
          kKeyDowntimeJailDuration,
          [r]() -> Result<Duration> { return sdk::types::DurationFromProto(r->downtime_jail_duration()); },
          [r](const Duration& v) { *r->mutable_downtime_jail_duration() = sdk::types::DurationToProto(v); },
          ValidateDowntimeJailDuration),
      ParamSetPair::Bind<Dec>(
          kKeySlashFractionDoubleSign, [r]() { return ReadDec(r->slash_fraction_double_sign()); },
          [r](const Dec& v) { r->set_slash_fraction_double_sign(DecToWire(v)); }, ValidateSlashFractionDoubleSign),
      ParamSetPair::Bind<Dec>(
          kKeySlashFractionDowntime, [r]() { return ReadDec(r->slash_fraction_downtime()); },
          [r](const Dec& v) { r->set_slash_fraction_downtime(DecToWire(v)); }, ValidateSlashFractionDowntime),
  };
}

}  // namespace sdk::x::slashing::types
