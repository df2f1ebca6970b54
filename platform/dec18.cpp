/*
 * Converts between decimal text and integers scaled by 10^18. Both directions work on the digit
 * string, placing or removing the point by position, so no rounding takes place. ParseText checks
 * the shape of the text itself and leaves the number conversion to int256.
 */
#include "platform/dec18.h"

#include <algorithm>

#include <fmt/format.h>

namespace platform::dec18 {
namespace {

bool AllDigits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

Error Invalid(std::string_view text) { return Error(fmt::format("invalid decimal string: {}", text)); }

}  // namespace

const BigInt& One() {
  // Built on the first call and shared afterwards; initialising a local static is thread-safe.
  static const BigInt one = int256::Pow10(kPrecision);
  return one;
}

std::string FormatText(const BigInt& scaled) {
  std::string digits = int256::FormatDecimal(boost::multiprecision::abs(scaled));
  // Pads to at least 19 digits so one remains before the point: 5 becomes "0.000000000000000005".
  // The sign is added last, so it does not count as a digit.
  if (digits.size() <= kPrecision) digits.insert(0, kPrecision + 1 - digits.size(), '0');
  digits.insert(digits.size() - kPrecision, 1, '.');
  if (scaled.sign() < 0) digits.insert(0, 1, '-');
  return digits;
}

Result<BigInt> ParseText(std::string_view text) {
  std::string_view rest = text;
  const bool negative = !rest.empty() && rest.front() == '-';
  if (negative) rest.remove_prefix(1);
  if (rest.empty()) return Error("decimal string cannot be empty");

  std::string_view whole = rest;
  std::string_view fraction;
  if (const size_t point = rest.find('.'); point != std::string_view::npos) {
    whole = rest.substr(0, point);
    fraction = rest.substr(point + 1);
    // With a point, both sides need digits, so ".5", "1." and "1.2.3" are refused.
    if (whole.empty() || fraction.empty() || fraction.find('.') != std::string_view::npos) return Invalid(text);
  }
  // Checked before the digits, so an overlong fraction gets this error even if it contains
  // letters. It also keeps the padding count below from wrapping.
  if (fraction.size() > kPrecision) {
    return Error(fmt::format("value '{}' exceeds max precision by {} decimal places: max precision {}", text,
                             fraction.size() - kPrecision, kPrecision));
  }
  if (!AllDigits(whole) || !AllDigits(fraction)) return Invalid(text);

  // Digits of both parts, padded to 18 fractional places, read as one integer.
  std::string digits;
  digits.reserve(whole.size() + kPrecision + 1);
  if (negative) digits.push_back('-');
  digits.append(whole);
  digits.append(fraction);
  // "1.5" becomes "15" followed by 17 zeros, which is 1.5 × 10^18.
  digits.append(kPrecision - fraction.size(), '0');
  auto scaled = int256::ParseDecimal(digits);
  if (!scaled) return Invalid(text);
  return std::move(*scaled);
}

}  // namespace platform::dec18
