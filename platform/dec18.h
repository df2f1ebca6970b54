// platform/dec18.h — text of 18-place fixed-point decimals held as a scaled integer (value × 10^18).
#pragma once
#include <string>
#include <string_view>

#include "platform/int256.h"
#include "platform/result.h"

namespace platform::dec18 {

using int256::BigInt;

// Fractional digits kept.
inline constexpr unsigned kPrecision = 18;

// 10^18, the scaled value of one.
const BigInt& One();

// The value with a point and exactly 18 fractional digits ("-1.500000000000000000").
std::string FormatText(const BigInt& scaled);

// Reads an optional "-", digits, and optionally a point followed by 1 to 18 digits; gives the scaled
// integer. Failures: "decimal string cannot be empty"; "value '%s' exceeds max precision by %d decimal
// places: max precision %d" (the text, the excess digits, 18); "invalid decimal string: %s" otherwise.
// No range check: that belongs to the decimal type.
Result<BigInt> ParseText(std::string_view text);

}  // namespace platform::dec18
