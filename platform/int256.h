// platform/int256.h — decimal text of arbitrary-precision integers, and the 256-bit magnitude bound.
//
// Text is read and written here rather than through cpp_int's own string conversions, which take
// "010" as octal and "0x10" as hexadecimal.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include <boost/multiprecision/cpp_int.hpp>

namespace platform::int256 {

using BigInt = boost::multiprecision::cpp_int;

// The largest magnitude, in bits, of a 256-bit integer.
inline constexpr unsigned kMaxBits = 256;

// Bits needed for the magnitude of `v`; 0 for zero.
unsigned BitLen(const BigInt& v);

// True when the magnitude of `v` needs at most kMaxBits bits.
inline bool Fits(const BigInt& v) { return BitLen(v) <= kMaxBits; }

// Reads an optional "-" followed by one or more ASCII digits, always base 10 (leading zeros allowed).
// Anything else, including "+", blanks and the empty text, gives no value.
std::optional<BigInt> ParseDecimal(std::string_view text);

// Decimal digits, "-" first for negative values, "0" for zero; never leading zeros or "+".
std::string FormatDecimal(const BigInt& v);

// 10^n.
BigInt Pow10(unsigned n);

}  // namespace platform::int256
