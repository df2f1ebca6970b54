/*
 * Keeps integers within 256 bits of magnitude as they are read, computed and converted. Results
 * that can grow pass through one check that stops the program, while text and JSON input reports
 * the same condition as an error to the caller. Operations use the stored number without asking
 * whether it is present, which works because an absent Int stores zero.
 */
#include "sdk/types/math/int.h"

#include <limits>

#include <fmt/format.h>

#include "platform/error.h"
#include "sdk/types/math/json_string.h"

namespace sdk::types {
namespace {

namespace int256 = platform::int256;
using platform::Error;

// Judges the finished result: (2^256 - 1) + 1 needs 257 bits and stops.
BigInt Checked(BigInt v) {
  if (!int256::Fits(v)) platform::fatal("integer overflow");
  return v;
}

}  // namespace

Int Int::FromBig(BigInt v) { return Int(Checked(std::move(v))); }

Result<Int> Int::Unmarshal(std::string_view text) {
  auto v = int256::ParseDecimal(text);
  if (!v) return Error(fmt::format("invalid integer: {}", text));
  if (!int256::Fits(*v)) {
    // Reports bit lengths, not the value: 2^256 gives "got: 257, max: 256".
    return Error(fmt::format("integer out of range; got: {}, max: {}", int256::BitLen(*v), int256::kMaxBits));
  }
  return Int(std::move(*v));
}

Result<Int> Int::UnmarshalJSON(std::string_view json) {
  // JSON null comes back as empty text, so it goes on to ParseDecimal instead of being refused
  // here.
  const auto text = internal::ReadJSONString(json);
  if (!text) return Error(fmt::format("invalid integer JSON: {}", json));
  auto v = int256::ParseDecimal(*text);
  if (!v) return Error(fmt::format("invalid integer: {}", *text));
  if (!int256::Fits(*v)) return Error(fmt::format("integer out of range: {}", *text));
  return Int(std::move(*v));
}

std::string Int::String() const { return int256::FormatDecimal(value_); }

std::string Int::MarshalJSON() const { return internal::WriteJSONString(String()); }

Int Int::Add(const Int& other) const { return Int(Checked(value_ + other.value_)); }
Int Int::Sub(const Int& other) const { return Int(Checked(value_ - other.value_)); }
Int Int::Mul(const Int& other) const { return Int(Checked(value_ * other.value_)); }

Int Int::Quo(const Int& other) const {
  // An absent divisor stores zero, so it stops here too.
  if (other.IsZero()) platform::fatal("Division by zero");
  // No overflow check is needed, as dividing by a nonzero integer cannot increase the magnitude.
  return Int(value_ / other.value_);  // cpp_int division truncates toward zero
}

// The bound is the same on both sides of zero, so changing the sign cannot exceed it.
Int Int::Neg() const { return Int(-value_); }
Int Int::Abs() const { return Int(boost::multiprecision::abs(value_)); }

bool Int::IsInt64() const {
  return value_ >= std::numeric_limits<int64_t>::min() && value_ <= std::numeric_limits<int64_t>::max();
}

int64_t Int::Int64() const {
  if (!IsInt64()) platform::fatal("Int64() out of bound");
  return value_.convert_to<int64_t>();
}

Int NewInt(int64_t v) { return Int::FromBig(v); }
Int NewIntFromUint64(uint64_t v) { return Int::FromBig(v); }
Int ZeroInt() { return NewInt(0); }
Int OneInt() { return NewInt(1); }

Result<Int> IntValueCodec::Decode(std::string_view bytes) const {
  // An absent value is encoded as "0" and so decodes as a present zero; only empty bytes decode as
  // absent.
  if (bytes.empty()) return Int();
  return Int::Unmarshal(bytes);
}

}  // namespace sdk::types
