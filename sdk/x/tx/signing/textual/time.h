// sdk/x/tx/signing/textual/time.h — the renderers of google.protobuf.Duration and google.protobuf.Timestamp.
#pragma once
#include <cstdint>

#include "sdk/x/tx/signing/textual/value_renderer.h"

namespace sdk::x::tx::signing::textual {

// The validity rule of a duration: seconds within ±315576000000, nanoseconds within ±999999999, and the two
// not of opposite signs. Failures: "invalid duration: %d seconds out of range", "invalid duration: %d
// nanoseconds out of range", "invalid duration: %d seconds and %d nanoseconds differ in sign".
Result<void> CheckDuration(int64_t seconds, int32_t nanos);

// "1 day, 0 hours, 1 minute, 1.5 seconds": days, hours, minutes and seconds, each only when needed; "0 seconds"
// for nothing and "-" before a negative duration.
class durationValueRenderer final : public ValueRenderer {
 public:
  Result<std::vector<Screen>> Format(const CallContext& context, const Value& value) const override;
  Result<Value> Parse(const CallContext& context, std::span<const Screen> screens) const override;
};

// The instant in UTC as RFC 3339 ("1970-01-01T00:00:01.0000001Z"); read back from any RFC 3339 zone.
class timestampValueRenderer final : public ValueRenderer {
 public:
  Result<std::vector<Screen>> Format(const CallContext& context, const Value& value) const override;
  Result<Value> Parse(const CallContext& context, std::span<const Screen> screens) const override;
};

}  // namespace sdk::x::tx::signing::textual
