// sdk/x/tx/signing/textual/numbers.h — the display forms of integers and decimals, and their readers.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace sdk::x::tx::signing::textual {

using platform::Result;

// Decimal digits with an apostrophe between groups of three from the right ("-1'234'567"); leading zeros go
// when more than one digit is given ("007" gives "7"). Failures: "cannot format empty string"; "expecting only
// digits 0-9, but got non-digits in %q" with what is left after the sign and the zeros (so "00" names "").
Result<std::string> FormatInteger(std::string_view text);

// The integer part as FormatInteger, then the fraction without its trailing zeros, the point only when digits
// remain ("1234.5000" gives "1'234.5", "2.000" gives "2"). Failures: "invalid decimal: too many points in %s",
// those of FormatInteger, "non-digits detected after decimal point in: %q" (the fraction).
Result<std::string> FormatDecimal(std::string_view text);

// A displayed integer read back: the apostrophes after an optional "-" removed. Empty text fails with
// "expecting a non-empty string".
Result<std::string> ParseInteger(std::string_view text);

// A displayed decimal read back: the integer part as ParseInteger, the fraction unchanged. Failures: "invalid
// decimal: too many points in %s", those of ParseInteger.
Result<std::string> ParseDecimal(std::string_view text);

// Strict base-10 readers of `bits` (32 or 64) wide numbers; the signed one takes an optional "-". Failures:
// "parsing %q: invalid syntax", "parsing %q: value out of range".
Result<int64_t> ParseSigned(std::string_view text, int bits);
Result<uint64_t> ParseUnsigned(std::string_view text, int bits);

}  // namespace sdk::x::tx::signing::textual
