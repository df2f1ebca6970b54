/*
 * Converts decimal text to and from its grouped display form and reads integers of a given bit
 * width. The display functions work on characters alone, so numbers of any length keep every
 * digit. The decimal functions split at the point and leave the integer part to the integer ones.
 * ParseSigned and ParseUnsigned derive the largest magnitude for the width and share one digit
 * loop, which tells bad syntax from overflow.
 */
#include "sdk/x/tx/signing/textual/numbers.h"

#include <fmt/format.h>

#include "platform/quote.h"

namespace sdk::x::tx::signing::textual {

namespace {

using platform::Error;

// True for empty text, so callers test for emptiness themselves.
bool AllDigits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

Error Syntax(std::string_view text) { return Error(fmt::format("parsing {}: invalid syntax", platform::quote(text))); }
Error Range(std::string_view text) {
  return Error(fmt::format("parsing {}: value out of range", platform::quote(text)));
}

// The magnitude of `digits` when it is at most `limit`.
Result<uint64_t> Magnitude(std::string_view text, std::string_view digits, uint64_t limit) {
  if (digits.empty() || !AllDigits(digits)) return Syntax(text);
  uint64_t value = 0;
  for (char c : digits) {
    // The limit is checked after each digit, and the overflow checks catch values beyond uint64_t
    // before a wrapped result is used. With limit 2147483647, "2147483648" reaches 214748364 after
    // nine digits and fails on the tenth.
    if (__builtin_mul_overflow(value, uint64_t{10}, &value) ||
        __builtin_add_overflow(value, static_cast<uint64_t>(c - '0'), &value) || value > limit) {
      return Range(text);
    }
  }
  return value;
}

}  // namespace

Result<std::string> FormatInteger(std::string_view text) {
  if (text.empty()) return Error("cannot format empty string");
  std::string_view sign;
  if (text.front() == '-') {
    sign = text.substr(0, 1);
    text.remove_prefix(1);
  }
  // A single digit skips this step, which is what keeps "0" from being stripped to nothing.
  if (text.size() > 1) {
    const size_t first = text.find_first_not_of('0');
    text.remove_prefix(first == std::string_view::npos ? text.size() : first);
  }
  if (text.empty() || !AllDigits(text)) {
    return Error(fmt::format("expecting only digits 0-9, but got non-digits in {}", platform::quote(text)));
  }
  std::string out(sign);
  for (size_t i = 0; i < text.size(); ++i) {
    // Counts the digits still to come: in "1234567" six remain at i = 1 and three at i = 4, giving
    // "1'234'567".
    if (i > 0 && (text.size() - i) % 3 == 0) out += '\'';
    out += text[i];
  }
  return out;
}

Result<std::string> FormatDecimal(std::string_view text) {
  const size_t point = text.find('.');
  if (point != std::string_view::npos && text.find('.', point + 1) != std::string_view::npos) {
    return Error(fmt::format("invalid decimal: too many points in {}", text));
  }
  // Without a point, substr(0, npos) is the whole text.
  auto integer = FormatInteger(text.substr(0, point));
  if (!integer) return integer.error();
  if (point == std::string_view::npos) return integer;
  std::string_view fraction = text.substr(point + 1);
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  // Zeros go before the digit check, so "1." and "1.00" both end here as "1".
  if (fraction.empty()) return integer;
  if (!AllDigits(fraction)) {
    return Error(fmt::format("non-digits detected after decimal point in: {}", platform::quote(fraction)));
  }
  return *integer + "." + std::string(fraction);
}

// Removes apostrophes wherever they stand and does not check that the rest are digits.
Result<std::string> ParseInteger(std::string_view text) {
  if (text.empty()) return Error("expecting a non-empty string");
  std::string out;
  if (text.front() == '-') {
    out += '-';
    text.remove_prefix(1);
  }
  for (char c : text) {
    if (c != '\'') out += c;
  }
  return out;
}

Result<std::string> ParseDecimal(std::string_view text) {
  const size_t point = text.find('.');
  if (point != std::string_view::npos && text.find('.', point + 1) != std::string_view::npos) {
    return Error(fmt::format("invalid decimal: too many points in {}", text));
  }
  auto integer = ParseInteger(text.substr(0, point));
  if (!integer || point == std::string_view::npos) return integer;
  // The tail starts at the point itself, so "1'234.50" gives "1234.50".
  return *integer + std::string(text.substr(point));
}

Result<int64_t> ParseSigned(std::string_view text, int bits) {
  const bool negative = !text.empty() && text.front() == '-';
  // For 32 bits max is 2147483647, and a negative number may reach a magnitude of 2147483648.
  const uint64_t max = (uint64_t{1} << (bits - 1)) - 1;
  auto magnitude = Magnitude(text, text.substr(negative ? 1 : 0), negative ? max + 1 : max);
  if (!magnitude) return magnitude.error();
  // -(max + 1) is the one magnitude that has no positive counterpart.
  if (negative) return *magnitude == max + 1 ? -static_cast<int64_t>(max) - 1 : -static_cast<int64_t>(*magnitude);
  return static_cast<int64_t>(*magnitude);
}

Result<uint64_t> ParseUnsigned(std::string_view text, int bits) {
  // Shifting a 64-bit value by 64 is undefined, so the full width is handled apart.
  const uint64_t max = bits >= 64 ? UINT64_MAX : (uint64_t{1} << bits) - 1;
  return Magnitude(text, text, max);
}

}  // namespace sdk::x::tx::signing::textual
