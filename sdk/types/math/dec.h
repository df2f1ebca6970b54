// sdk/types/math/dec.h — the 18-place fixed-point decimal.
//
// A Dec holds a signed integer counting units of 10^-18, of magnitude at most 2^256 · 10^18 - 1; a
// result beyond that stops the program with "decimal out of range". A Dec can also be absent (a decoded
// field that carried no value); an absent Dec counts as zero in arithmetic and comparisons, and every
// result is present.
//
// Rounding is done once, on the exact result: the rounded forms round the 18th place to nearest with
// ties to even (symmetrically for negative values), the truncating forms drop further digits toward
// zero, and the rounding-up form goes up to the next unit when anything is left over.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/result.h"
#include "sdk/types/math/int.h"

namespace sdk::types {

class Dec {
 public:
  // The absent value.
  Dec() = default;

  // The decimal whose scaled integer (value × 10^18) is `scaled`; out of range stops the program.
  static Dec FromScaled(BigInt scaled);

  // Reads the wire form, the scaled integer as decimal digits ("15" then seventeen zeros for 1.5).
  // Beyond the range: "decimal out of range"; other text: "invalid decimal string: %s".
  static Result<Dec> Unmarshal(std::string_view wire);
  // Reads the text form: an optional "-", digits, optionally a point and at most 18 digits.
  // Failures: "decimal string cannot be empty", the precision message of platform/dec18.h,
  // "decimal out of range", "invalid decimal string: %s".
  static Result<Dec> FromString(std::string_view text);
  // Reads a JSON string holding the text form (JSON null reads as the empty text).
  static Result<Dec> UnmarshalJSON(std::string_view json);

  bool IsNil() const { return !present_; }
  const BigInt& Scaled() const { return scaled_; }

  // The wire form; "0" for zero and for an absent value.
  std::string Marshal() const;
  // The value with exactly 18 fractional digits ("1.500000000000000000"); "<nil>" when absent.
  std::string String() const;
  // The text form as a JSON string; an absent value writes as zero.
  std::string MarshalJSON() const;

  Dec Add(const Dec& other) const;
  Dec Sub(const Dec& other) const;
  Dec Neg() const;
  Dec Abs() const;

  Dec Mul(const Dec& other) const;          // rounded
  Dec MulTruncate(const Dec& other) const;  // truncated
  Dec MulInt(const Int& other) const;       // exact
  // Divisions; a zero divisor stops the program with "division by zero".
  Dec Quo(const Dec& other) const;          // rounded
  Dec QuoTruncate(const Dec& other) const;  // truncated
  Dec QuoRoundUp(const Dec& other) const;   // toward positive infinity
  Dec QuoInt(const Int& other) const;       // truncated

  // The integer part, truncated toward zero.
  Int TruncateInt() const;

  int Sign() const { return scaled_.sign(); }
  bool IsZero() const { return scaled_.is_zero(); }
  bool IsPositive() const { return scaled_.sign() > 0; }
  bool IsNegative() const { return scaled_.sign() < 0; }

  bool Equal(const Dec& other) const { return scaled_ == other.scaled_; }
  bool GT(const Dec& other) const { return scaled_ > other.scaled_; }
  bool GTE(const Dec& other) const { return scaled_ >= other.scaled_; }
  bool LT(const Dec& other) const { return scaled_ < other.scaled_; }
  bool LTE(const Dec& other) const { return scaled_ <= other.scaled_; }

 private:
  explicit Dec(BigInt scaled) : scaled_(std::move(scaled)), present_(true) {}

  BigInt scaled_ = 0;
  bool present_ = false;
};

Dec ZeroDec();
Dec OneDec();
// `v` whole units.
Dec NewDec(int64_t v);
Dec NewDecFromInt(const Int& v);

}  // namespace sdk::types
