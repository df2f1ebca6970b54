// sdk/x/tx/signing/aminojson/numbers.h — floating-point numbers and instants in the legacy JSON forms.
#pragma once
#include <cstdint>
#include <string>

#include "platform/result.h"

namespace sdk::x::tx::signing::aminojson {

// The shortest text that reads back as `value`: plain decimal notation when the magnitude is 0 or
// within [1e-6, 1e21), else exponent notation with a signed exponent without leading zeros (1e+21,
// 1e-7). NaN and infinities fail.
platform::Result<void> AppendDouble(std::string& out, double value);
// The same for a 32-bit float, with the shortest text of that width.
platform::Result<void> AppendFloat(std::string& out, float value);

// RFC 3339 in UTC with the zone "Z": `seconds` since 1970-01-01T00:00:00Z plus `nanos` (0 to
// 999999999), the fraction without trailing zeros and left out when zero. Years below 1000 are
// padded to four digits, years before 1 written with a "-".
std::string FormatRFC3339(int64_t seconds, int32_t nanos);

}  // namespace sdk::x::tx::signing::aminojson
