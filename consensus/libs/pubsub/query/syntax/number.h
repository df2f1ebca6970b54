// consensus/libs/pubsub/query/syntax/number.h — binary floating-point numbers of a chosen precision
// (MPFR), the numbers that query arguments and attribute values compare as.
#pragma once
#include <optional>
#include <string_view>

#include <mpfr.h>

namespace consensus::libs::pubsub::query::syntax {

// A finite binary floating-point number; compares exactly, whatever the two precisions.
class Number {
 public:
  explicit Number(mpfr_prec_t precision);
  Number(const Number& other);
  Number(Number&& other) noexcept;
  Number& operator=(const Number& other);
  Number& operator=(Number&& other) noexcept;
  ~Number();

  mpfr_prec_t Precision() const { return mpfr_get_prec(value_); }
  mpfr_srcptr get() const { return value_; }
  mpfr_ptr get() { return value_; }

  // Exact comparison: negative, zero or positive.
  friend int Compare(const Number& a, const Number& b) { return mpfr_cmp(a.value_, b.value_); }
  friend bool operator==(const Number& a, const Number& b) { return Compare(a, b) == 0; }

 private:
  mpfr_t value_;
};

// The precision of binary fractions: decimal fractions are rounded to this many bits.
inline constexpr mpfr_prec_t kFractionPrecision = 125;

// True when `text` is an optional sign and one or more ASCII digits.
bool IsDecimalInteger(std::string_view text);

// The number of bits the decimal integer `digits` (ASCII digits only, at least one) needs; 0 for zero.
mpfr_prec_t BitLength(std::string_view digits);

// `text` (an optional sign, ASCII digits with at most one ".", at least one digit, and an optional
// exponent "e" or "E" with an optional sign and digits) rounded to `precision` bits, to nearest with
// ties to even; absent for any other text.
std::optional<Number> ParseDecimal(std::string_view text, mpfr_prec_t precision);

}  // namespace consensus::libs::pubsub::query::syntax
