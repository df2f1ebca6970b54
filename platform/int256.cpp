#include "platform/int256.h"

#include <gmp.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::int256 {
namespace {

// Digits handled per limb step: 10^19 is the largest power of ten below 2^64.
constexpr size_t kChunkDigits = 19;
constexpr uint64_t kChunkScale = 10000000000000000000ULL;

constexpr uint64_t kPow10[kChunkDigits + 1] = {
    1ULL,
    10ULL,
    100ULL,
    1000ULL,
    10000ULL,
    100000ULL,
    1000000ULL,
    10000000ULL,
    100000000ULL,
    1000000000ULL,
    10000000000ULL,
    100000000000ULL,
    1000000000000ULL,
    10000000000000ULL,
    100000000000000ULL,
    1000000000000000ULL,
    10000000000000000ULL,
    100000000000000000ULL,
    1000000000000000000ULL,
    10000000000000000000ULL,
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reading chunk by chunk costs time quadratic in the length, and outside input can hold megabytes of
// digits: texts longer than this go through GMP's subquadratic conversion and come back as bits.
constexpr size_t kLongText = 512;

BigInt ParseLong(std::string_view digits) {
  const std::string text(digits);
  mpz_t z;
  mpz_init(z);
  mpz_set_str(z, text.c_str(), 10);
  std::vector<uint8_t> bytes((mpz_sizeinbase(z, 2) + 7) / 8);
  size_t count = 0;
  mpz_export(bytes.data(), &count, 1, 1, 1, 0, z);
  mpz_clear(z);
  BigInt value;
  boost::multiprecision::import_bits(value, bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
  return value;
}

}  // namespace

unsigned BitLen(const BigInt& v) {
  if (v.is_zero()) return 0;
  return static_cast<unsigned>(boost::multiprecision::msb(boost::multiprecision::abs(v))) + 1;
}

std::optional<BigInt> ParseDecimal(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  if (text.empty() || !std::all_of(text.begin(), text.end(), IsDigit)) return std::nullopt;
  // Leading zeros carry no value; skipping them keeps long zero runs from costing multiplications.
  const size_t first = std::min(text.find_first_not_of('0'), text.size());
  text.remove_prefix(first);
  if (text.size() > kLongText) {
    BigInt value = ParseLong(text);
    return negative ? BigInt(-value) : value;
  }

  BigInt value = 0;
  // The first chunk takes the odd digits so every later chunk is a full 19 digits.
  size_t head = text.size() % kChunkDigits;
  if (head == 0 && !text.empty()) head = kChunkDigits;
  for (size_t pos = 0; pos < text.size();) {
    const size_t n = pos == 0 ? head : kChunkDigits;
    uint64_t chunk = 0;
    for (size_t i = 0; i < n; ++i) chunk = chunk * 10 + static_cast<uint64_t>(text[pos + i] - '0');
    value *= kPow10[n];
    value += chunk;
    pos += n;
  }
  if (negative) value = -value;
  return value;
}

std::string FormatDecimal(const BigInt& v) {
  if (v.is_zero()) return "0";
  BigInt rest = boost::multiprecision::abs(v);
  std::string digits;  // least significant first
  const BigInt scale = kChunkScale;
  while (!rest.is_zero()) {
    BigInt q, r;
    boost::multiprecision::divide_qr(rest, scale, q, r);
    uint64_t chunk = static_cast<uint64_t>(r);
    const bool last = q.is_zero();
    for (size_t i = 0; i < kChunkDigits && (!last || chunk != 0); ++i) {
      digits.push_back(static_cast<char>('0' + chunk % 10));
      chunk /= 10;
    }
    rest = std::move(q);
  }
  if (v.sign() < 0) digits.push_back('-');
  std::reverse(digits.begin(), digits.end());
  return digits;
}

BigInt Pow10(unsigned n) {
  BigInt v = 1;
  for (; n >= kChunkDigits; n -= kChunkDigits) v *= kChunkScale;
  v *= kPow10[n];
  return v;
}

}  // namespace platform::int256
