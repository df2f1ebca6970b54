/*
 * Wraps MPFR numbers in a value type and turns decimal text into them. Text is checked against a
 * strict grammar before MPFR reads it, then rounded to the precision the caller chose. For whole
 * numbers that precision can come from the bit length, which keeps them exact.
 */
#include "consensus/libs/pubsub/query/syntax/number.h"

#include <bit>
#include <cstdint>
#include <string>
#include <utility>

namespace consensus::libs::pubsub::query::syntax {
namespace {

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// The grammar ParseDecimal accepts, so that MPFR's own extras (inf, nan, other bases) never get in.
bool IsDecimalText(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  // Counts digits on both sides of the ".", so "5." and ".5" pass and "." alone does not.
  size_t digits = 0;
  while (i < text.size() && IsAsciiDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsAsciiDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const size_t start = i;
    while (i < text.size() && IsAsciiDigit(text[i])) ++i;
    if (i == start) return false;
  }
  return i == text.size();
}

}  // namespace

Number::Number(mpfr_prec_t precision) { mpfr_init2(value_, precision); }

Number::Number(const Number& other) {
  // Taking the source's precision makes the copy below exact.
  mpfr_init2(value_, other.Precision());
  mpfr_set(value_, other.value_, MPFR_RNDN);
}

// A moved-from number holds no limbs; only its destructor or an assignment may follow.
Number::Number(Number&& other) noexcept {
  *value_ = *other.value_;
  other.value_->_mpfr_d = nullptr;
}

Number& Number::operator=(const Number& other) {
  // The temporary copy is moved in by swapping and then frees the old value.
  if (this != &other) *this = Number(other);
  return *this;
}

Number& Number::operator=(Number&& other) noexcept {
  // Also works when either side was moved from: the null pointer travels with the swap.
  std::swap(*value_, *other.value_);
  return *this;
}

Number::~Number() {
  if (value_->_mpfr_d != nullptr) mpfr_clear(value_);
}

bool IsDecimalInteger(std::string_view text) {
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
  if (text.empty()) return false;
  for (const char c : text) {
    if (!IsAsciiDigit(c)) return false;
  }
  return true;
}

mpfr_prec_t BitLength(std::string_view digits) {
  while (digits.size() > 1 && digits[0] == '0') digits.remove_prefix(1);
  // Nineteen digits stay below 10^19, which fits in 64 bits; twenty might not.
  if (digits.size() <= 19) {
    uint64_t value = 0;
    for (const char c : digits) value = value * 10 + static_cast<uint64_t>(c - '0');
    return static_cast<mpfr_prec_t>(std::bit_width(value));
  }
  // Exact at this precision (10 < 2^(10/3)), so the exponent is the bit length.
  auto exact = ParseDecimal(digits, static_cast<mpfr_prec_t>(digits.size() * 10 / 3 + 2));
  // MPFR keeps the significand in [1/2, 1), so 2^64 has exponent 65, its bit length. Zero, which
  // has no such exponent, took the short path above.
  return static_cast<mpfr_prec_t>(mpfr_get_exp(exact->get()));
}

std::optional<Number> ParseDecimal(std::string_view text, mpfr_prec_t precision) {
  if (!IsDecimalText(text)) return std::nullopt;
  // MPFR reads NUL-terminated text.
  char small[64];
  std::string large;
  const char* terminated = small;
  // Strictly less, leaving room for the NUL: up to 63 characters avoid the string.
  if (text.size() < sizeof(small)) {
    text.copy(small, text.size());
    small[text.size()] = '\0';
  } else {
    large.assign(text);
    terminated = large.c_str();
  }
  Number number(precision);
  char* end = nullptr;
  mpfr_strtofr(number.get(), terminated, &end, 10, MPFR_RNDN);
  if (end != terminated + text.size()) return std::nullopt;
  return number;
}

}  // namespace consensus::libs::pubsub::query::syntax
