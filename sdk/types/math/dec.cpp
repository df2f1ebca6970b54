/*
 * Computes with decimals stored as integers that count units of 10^-18. Multiplying two such
 * integers carries the scale twice and dividing them cancels it, so Mul and Quo correct by one
 * factor of 10^18 and leave the rounding to Divide. Results that could outgrow the range go
 * through Checked, which stops the program, while the parsing functions test the same range and
 * return an error.
 */
#include "sdk/types/math/dec.h"

#include <fmt/format.h>

#include "platform/dec18.h"
#include "platform/error.h"
#include "sdk/types/math/json_string.h"

namespace sdk::types {
namespace {

namespace int256 = platform::int256;
namespace dec18 = platform::dec18;
using platform::Error;

// 2^256 · 10^18 - 1, the largest scaled magnitude.
const BigInt& MaxScaled() {
  static const BigInt max = (BigInt(1) << 256) * dec18::One() - 1;
  return max;
}

bool InRange(const BigInt& scaled) {
  // 2^315 < 2^256 · 10^18 < 2^316: only 316-bit values need the full comparison.
  const unsigned bits = int256::BitLen(scaled);
  if (bits != 316) return bits < 316;
  // The magnitude is compared, so the range is symmetric around zero.
  return boost::multiprecision::abs(scaled) <= MaxScaled();
}

BigInt Checked(BigInt scaled) {
  if (!InRange(scaled)) platform::fatal("decimal out of range");
  return scaled;
}

// kUp means toward positive infinity, not away from zero.
enum class Rounding { kHalfEven, kTruncate, kUp };

// num / den rounded once, on the exact quotient.
BigInt Divide(const BigInt& num, const BigInt& den, Rounding rounding) {
  // This has to come first, because divide_qr has no quotient to give for a zero divisor.
  if (den.is_zero()) platform::fatal("division by zero");
  BigInt q, r;
  boost::multiprecision::divide_qr(num, den, q, r);  // q toward zero, r takes the sign of num
  if (r.is_zero() || rounding == Rounding::kTruncate) return q;
  const int sign = num.sign() * den.sign();  // of the exact quotient, also when q is zero
  // Truncation has already moved a negative quotient up: 7 / 2 goes from 3 to 4, while -7 / 2
  // stays at -3.
  if (rounding == Rounding::kUp) return sign > 0 ? q + 1 : q;
  const BigInt twice = boost::multiprecision::abs(r) * 2;
  const BigInt divisor = boost::multiprecision::abs(den);
  // Comparing twice the remainder with the divisor avoids a fractional half. A tie moves only an
  // odd q: 5 / 2 stays at 2, 7 / 2 becomes 4, and -7 / 2 becomes -4.
  if (twice > divisor || (twice == divisor && boost::multiprecision::bit_test(boost::multiprecision::abs(q), 0))) q += sign;
  return q;
}

}  // namespace

Dec Dec::FromScaled(BigInt scaled) { return Dec(Checked(std::move(scaled))); }

Result<Dec> Dec::Unmarshal(std::string_view wire) {
  auto scaled = int256::ParseDecimal(wire);
  if (!scaled) return Error(fmt::format("invalid decimal string: {}", wire));
  if (!InRange(*scaled)) return Error("decimal out of range");
  return Dec(std::move(*scaled));
}

Result<Dec> Dec::FromString(std::string_view text) {
  auto scaled = dec18::ParseText(text);
  if (!scaled) return scaled.error();
  if (!InRange(*scaled)) return Error("decimal out of range");
  return Dec(std::move(*scaled));
}

Result<Dec> Dec::UnmarshalJSON(std::string_view json) {
  const auto text = internal::ReadJSONString(json);
  if (!text) return Error(fmt::format("invalid decimal JSON: {}", json));
  return FromString(*text);
}

std::string Dec::Marshal() const { return int256::FormatDecimal(scaled_); }

std::string Dec::String() const { return present_ ? dec18::FormatText(scaled_) : "<nil>"; }

std::string Dec::MarshalJSON() const { return internal::WriteJSONString(dec18::FormatText(scaled_)); }

Dec Dec::Add(const Dec& other) const { return Dec(Checked(scaled_ + other.scaled_)); }
Dec Dec::Sub(const Dec& other) const { return Dec(Checked(scaled_ - other.scaled_)); }
// Neg and Abs need no range check, since the range is symmetric.
Dec Dec::Neg() const { return Dec(-scaled_); }
Dec Dec::Abs() const { return Dec(boost::multiprecision::abs(scaled_)); }

Dec Dec::Mul(const Dec& other) const {
  // 1.5 × 1.5 is 2.25 · 10^36 before the division and 2.25 · 10^18 after it. The range applies to
  // the divided result, not to the wider product.
  return Dec(Checked(Divide(scaled_ * other.scaled_, dec18::One(), Rounding::kHalfEven)));
}
Dec Dec::MulTruncate(const Dec& other) const {
  return Dec(Checked(Divide(scaled_ * other.scaled_, dec18::One(), Rounding::kTruncate)));
}
// An Int carries no scale, so there is nothing to divide away or round.
Dec Dec::MulInt(const Int& other) const { return Dec(Checked(scaled_ * other.Big())); }

Dec Dec::Quo(const Dec& other) const {
  // Scaling the numerator first keeps the fraction: 1 / 3 gives 333333333333333333 units instead
  // of 0.
  return Dec(Checked(Divide(scaled_ * dec18::One(), other.scaled_, Rounding::kHalfEven)));
}
Dec Dec::QuoTruncate(const Dec& other) const {
  return Dec(Checked(Divide(scaled_ * dec18::One(), other.scaled_, Rounding::kTruncate)));
}
Dec Dec::QuoRoundUp(const Dec& other) const {
  return Dec(Checked(Divide(scaled_ * dec18::One(), other.scaled_, Rounding::kUp)));
}
// Dividing by a nonzero integer cannot increase the magnitude, so no range check is needed.
Dec Dec::QuoInt(const Int& other) const { return Dec(Divide(scaled_, other.Big(), Rounding::kTruncate)); }

// The largest scaled value divided by 10^18 truncates to 2^256 - 1.
Int Dec::TruncateInt() const { return Int::FromBig(scaled_ / dec18::One()); }

Dec ZeroDec() { return Dec::FromScaled(0); }
Dec OneDec() { return Dec::FromScaled(dec18::One()); }
Dec NewDec(int64_t v) { return Dec::FromScaled(BigInt(v) * dec18::One()); }
Dec NewDecFromInt(const Int& v) { return Dec::FromScaled(v.Big() * dec18::One()); }

}  // namespace sdk::types
