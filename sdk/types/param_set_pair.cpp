/*
 * Names, checks and assigns parameter values held in a variant, and converts durations between
 * protobuf's seconds and nanos and one nanosecond count. A value reaches the pair's setter only
 * when it holds the expected alternative; otherwise the caller gets an error naming the type it
 * supplied.
 */
#include "sdk/types/param_set_pair.h"

#include <limits>

#include <fmt/format.h>

namespace sdk::types {

namespace {

__extension__ typedef __int128 i128;

constexpr int64_t kNanosPerSecond = 1'000'000'000;

}  // namespace

std::string_view ParamTypeName(const ParamValue& value) {
  // An alternative added to ParamValue needs its own overload, or an implicit conversion could
  // pick another type's name.
  struct Names {
    std::string_view operator()(const Duration&) const { return "time.Duration"; }
    std::string_view operator()(uint32_t) const { return "uint32"; }
    std::string_view operator()(uint64_t) const { return "uint64"; }
    std::string_view operator()(int64_t) const { return "int64"; }
    std::string_view operator()(bool) const { return "bool"; }
    std::string_view operator()(const std::string&) const { return "string"; }
    std::string_view operator()(const Dec&) const { return "math.LegacyDec"; }
    std::string_view operator()(const SendEnabledList&) const { return "[]*types.SendEnabled"; }
  };
  return std::visit(Names{}, value);
}

platform::Error InvalidParamType(const ParamValue& value) {
  return platform::Error(fmt::format("invalid parameter type: {}", ParamTypeName(value)));
}

Duration DurationFromProto(const google::protobuf::Duration& duration) {
  // 128 bits hold any seconds count times 10^9 exactly; only the final count is clamped.
  const i128 nanos = static_cast<i128>(duration.seconds()) * kNanosPerSecond + duration.nanos();
  constexpr i128 kMax = std::numeric_limits<int64_t>::max();
  constexpr i128 kMin = std::numeric_limits<int64_t>::min();
  // 10,000,000,000 seconds are 10^19 nanoseconds, above the int64 maximum of about 9.22 * 10^18,
  // so the result is that maximum.
  if (nanos > kMax) return {std::numeric_limits<int64_t>::max()};
  if (nanos < kMin) return {std::numeric_limits<int64_t>::min()};
  return {static_cast<int64_t>(nanos)};
}

google::protobuf::Duration DurationToProto(Duration duration) {
  // C++ division truncates toward zero, so seconds and nanos share the sign.
  google::protobuf::Duration out;
  // -1,500,000,000 nanoseconds become -1 second and -500,000,000 nanos.
  out.set_seconds(duration.nanoseconds / kNanosPerSecond);
  out.set_nanos(static_cast<int32_t>(duration.nanoseconds % kNanosPerSecond));
  return out;
}

platform::Result<void> ParamSetPair::SetValue(const ParamValue& value) const {
  // The alternatives must match exactly: a uint32 is refused where a uint64 is expected, and the
  // setter is not called.
  if (value.index() != type_index_) return InvalidParamType(value);
  set_(value);
  return platform::Ok();
}

}  // namespace sdk::types
