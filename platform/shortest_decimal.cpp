/*
 * Splits a floating-point value into sign, digits and decimal exponent, then lays these parts out
 * as text. Both Shortest overloads use one template, so the digits are chosen at the argument's
 * own precision. The notation functions see only the ShortestDecimal and expect at least one digit
 * in it.
 */
#include "platform/shortest_decimal.h"

#include <charconv>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

#include "platform/error.h"

namespace platform {
namespace {

// Reads to_chars' scientific form "-d.ddde±XX" apart.
template <typename F>
ShortestDecimal ShortestOf(F value) {
  // The longest double form, such as "-1.7976931348623157e+308", takes 24 characters.
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  if (ec != std::errc()) fatal("cannot format a floating-point value");
  std::string_view text(buffer, static_cast<size_t>(end - buffer));
  ShortestDecimal out;
  if (text.front() == '-') {
    out.negative = true;
    text.remove_prefix(1);
  }
  const size_t e = text.find('e');
  // to_chars writes infinities and NaNs as "inf" and "nan", which contain no 'e'.
  if (e == std::string_view::npos) fatal("cannot format a non-finite value");
  // Dropping the point turns "1.234e+05" into the digits "1234".
  for (char c : text.substr(0, e)) {
    if (c != '.') out.digits += c;
  }
  std::string_view exponent = text.substr(e + 1);
  // from_chars accepts a leading minus but not a plus.
  if (exponent.front() == '+') exponent.remove_prefix(1);
  std::from_chars(exponent.data(), exponent.data() + exponent.size(), out.exponent);
  return out;
}

}  // namespace

ShortestDecimal Shortest(double value) { return ShortestOf(value); }
ShortestDecimal Shortest(float value) { return ShortestOf(value); }

std::string FixedNotation(const ShortestDecimal& decimal) {
  const std::string& digits = decimal.digits;
  std::string out = decimal.negative ? "-" : "";
  // Exponent -4 with digits "123" puts three zeros after the point: "0.000123".
  if (decimal.exponent < 0) return out + "0." + std::string(static_cast<size_t>(-decimal.exponent - 1), '0') + digits;
  const auto whole = static_cast<size_t>(decimal.exponent) + 1;
  // "1234" with exponent 5 has whole = 6 and gains two zeros: "123400". "15" with exponent 0 has
  // whole = 1 and is split into "1.5".
  if (digits.size() <= whole) return out + digits + std::string(whole - digits.size(), '0');
  return out + digits.substr(0, whole) + "." + digits.substr(whole);
}

std::string ExponentNotation(const ShortestDecimal& decimal, int exponent_digits) {
  std::string out = decimal.negative ? "-" : "";
  out += decimal.digits.front();
  if (decimal.digits.size() > 1) out += "." + decimal.digits.substr(1);
  // The inner braces take the width from exponent_digits. The sign is written separately so it
  // does not use up width: -4 at width 2 gives "e-04".
  return out + fmt::format("e{}{:0{}}", decimal.exponent < 0 ? '-' : '+', std::abs(decimal.exponent), exponent_digits);
}

}  // namespace platform
