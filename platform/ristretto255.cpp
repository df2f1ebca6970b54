/*
 * Wraps libsodium's ristretto255 calls in value types that hold canonical encodings. Outside bytes
 * enter through checked constructors or by wide reduction, and arithmetic writes into a fresh
 * result, leaving its operands unchanged. Since each value has a single encoding, equality can
 * compare bytes. Bad input yields an empty optional, whereas a libsodium failure during group
 * arithmetic ends in fatal.
 */
#include "platform/ristretto255.h"

#include <sodium.h>

#include <algorithm>

#include "platform/error.h"

namespace platform::ristretto255 {
namespace {

// l, little-endian.
constexpr std::array<uint8_t, kScalarBytes> kOrder = {
    0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7, 0xa2, 0xde, 0xf9, 0xde, 0x14,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10};

void EnsureSodium() {
  // The static runs sodium_init once, even with concurrent first callers. A return of 1 means it
  // was already initialised, so only negative values count as failure.
  static const bool ready = sodium_init() >= 0;
  if (!ready) fatal("libsodium failed to initialise");
}

// Whether little-endian `a` is below l; the inputs are public.
bool BelowOrder(ByteView a) {
  // Starts at the most significant byte, where the first difference decides. Equal inputs fall
  // through to false, so l itself is refused.
  for (size_t i = kScalarBytes; i-- > 0;) {
    if (a[i] != kOrder[i]) return a[i] < kOrder[i];
  }
  return false;
}

bool AllZero(const std::array<uint8_t, kElementBytes>& bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; });
}

}  // namespace

std::optional<Scalar> Scalar::FromCanonical(ByteView bytes) {
  // The length check must come first, because BelowOrder indexes 32 bytes.
  if (bytes.size() != kScalarBytes || !BelowOrder(bytes)) return std::nullopt;
  Scalar s;
  std::copy(bytes.begin(), bytes.end(), s.bytes_.begin());
  return s;
}

Scalar Scalar::FromWide(std::span<const uint8_t, kWideScalarBytes> bytes) {
  EnsureSodium();
  Scalar s;
  crypto_core_ristretto255_scalar_reduce(s.bytes_.data(), bytes.data());
  return s;
}

// Uses libsodium's constant-time test, unlike AllZero, which may stop at the first nonzero byte.
bool Scalar::IsZero() const { return sodium_is_zero(bytes_.data(), bytes_.size()) == 1; }

Scalar Scalar::operator+(const Scalar& other) const {
  Scalar out;
  crypto_core_ristretto255_scalar_add(out.bytes_.data(), bytes_.data(), other.bytes_.data());
  return out;
}

Scalar Scalar::operator*(const Scalar& other) const {
  Scalar out;
  crypto_core_ristretto255_scalar_mul(out.bytes_.data(), bytes_.data(), other.bytes_.data());
  return out;
}

// Gives l minus the value, or zero for zero, so adding the two yields zero.
Scalar Scalar::operator-() const {
  Scalar out;
  crypto_core_ristretto255_scalar_negate(out.bytes_.data(), bytes_.data());
  return out;
}

void Scalar::Wipe() { platform::Wipe(bytes_); }

std::optional<Element> Element::Decode(ByteView bytes) {
  EnsureSodium();
  // The length is tested first because libsodium reads 32 bytes from the pointer.
  if (bytes.size() != kElementBytes || crypto_core_ristretto255_is_valid_point(bytes.data()) != 1) {
    return std::nullopt;
  }
  Element e;
  std::copy(bytes.begin(), bytes.end(), e.bytes_.begin());
  return e;
}

Element Element::MulBase(const Scalar& s) {
  EnsureSodium();
  Element out;
  // Fails only when the product is the identity, whose encoding it has written.
  if (crypto_scalarmult_ristretto255_base(out.bytes_.data(), s.bytes().data()) != 0 && !AllZero(out.bytes_)) {
    fatal("ristretto255: base multiplication failed");
  }
  return out;
}

bool Element::IsIdentity() const { return AllZero(bytes_); }

Element Element::operator+(const Element& other) const {
  EnsureSodium();
  Element out;
  if (crypto_core_ristretto255_add(out.bytes_.data(), bytes_.data(), other.bytes_.data()) != 0) {
    fatal("ristretto255: addition of invalid elements");
  }
  return out;
}

Element Element::operator-(const Element& other) const {
  EnsureSodium();
  Element out;
  if (crypto_core_ristretto255_sub(out.bytes_.data(), bytes_.data(), other.bytes_.data()) != 0) {
    fatal("ristretto255: subtraction of invalid elements");
  }
  return out;
}

Element operator*(const Scalar& s, const Element& p) {
  EnsureSodium();
  Element out;
  // The status is also nonzero when the product is the identity, as with a zero scalar, so it is
  // fatal only if the output is not all zero.
  if (crypto_scalarmult_ristretto255(out.bytes_.data(), s.bytes().data(), p.bytes_.data()) != 0 &&
      !AllZero(out.bytes_)) {
    fatal("ristretto255: multiplication of an invalid element");
  }
  return out;
}

}  // namespace platform::ristretto255
