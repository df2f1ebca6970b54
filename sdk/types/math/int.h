// sdk/types/math/int.h — the 256-bit signed integer of amounts, with its text, wire and JSON forms.
//
// The magnitude is bounded by 2^256 - 1 after every operation. An Int can also be absent (a decoded
// field that carried no value); an absent Int counts as zero in arithmetic and comparisons, and every
// result is present.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/int256.h"
#include "platform/result.h"

namespace sdk::types {

using platform::Result;
using BigInt = platform::int256::BigInt;

class Int {
 public:
  // The absent value.
  Int() = default;

  // `v` when its magnitude fits 256 bits; otherwise the program stops with "integer overflow".
  static Int FromBig(BigInt v);

  // Reads the wire/text form: an optional "-" and decimal digits. More than 256 bits: "integer out of
  // range; got: %d, max: %d" (the bit length, 256); other text: "invalid integer: %s".
  static Result<Int> Unmarshal(std::string_view text);
  // Reads a JSON string holding the text form. More than 256 bits: "integer out of range: %s".
  static Result<Int> UnmarshalJSON(std::string_view json);

  bool IsNil() const { return !present_; }
  const BigInt& Big() const { return value_; }

  // Decimal digits with "-" for negative values; "0" for zero and for an absent value.
  std::string String() const;
  // The text form as a JSON string.
  std::string MarshalJSON() const;

  // Arithmetic; a result beyond 256 bits stops the program with "integer overflow".
  Int Add(const Int& other) const;
  Int Sub(const Int& other) const;
  Int Mul(const Int& other) const;
  // Quotient truncated toward zero; a zero divisor stops the program with "Division by zero".
  Int Quo(const Int& other) const;
  Int Neg() const;
  Int Abs() const;

  int Sign() const { return value_.sign(); }
  bool IsZero() const { return value_.is_zero(); }
  bool IsPositive() const { return value_.sign() > 0; }
  bool IsNegative() const { return value_.sign() < 0; }

  bool Equal(const Int& other) const { return value_ == other.value_; }
  bool GT(const Int& other) const { return value_ > other.value_; }
  bool GTE(const Int& other) const { return value_ >= other.value_; }
  bool LT(const Int& other) const { return value_ < other.value_; }
  bool LTE(const Int& other) const { return value_ <= other.value_; }

  bool IsInt64() const;
  // The value as int64; outside that range the program stops with "Int64() out of bound".
  int64_t Int64() const;

 private:
  explicit Int(BigInt v) : value_(std::move(v)), present_(true) {}

  BigInt value_ = 0;
  bool present_ = false;
};

Int NewInt(int64_t v);
Int NewIntFromUint64(uint64_t v);
Int ZeroInt();
Int OneInt();

// The value codec with which the key-value store keeps an Int.
struct IntValueCodec {
  // The text form as bytes ("0" for an absent value).
  std::string Encode(const Int& v) const { return v.String(); }
  // Empty input gives an absent value; otherwise as Int::Unmarshal.
  Result<Int> Decode(std::string_view bytes) const;
  std::string EncodeJSON(const Int& v) const { return v.MarshalJSON(); }
  Result<Int> DecodeJSON(std::string_view json) const { return Int::UnmarshalJSON(json); }
  // The text form, or "<nil>" for an absent value.
  std::string Stringify(const Int& v) const { return v.IsNil() ? "<nil>" : v.String(); }
  std::string ValueType() const { return "math.Int"; }
};

inline constexpr IntValueCodec intValueCodec{};

}  // namespace sdk::types
