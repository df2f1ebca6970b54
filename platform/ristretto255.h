// platform/ristretto255.h — the prime-order group ristretto255 (RFC 9496) and its scalars, through
// libsodium. Elements are held in their canonical 32-byte encoding, so every Element is valid.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/bytes.h"

namespace platform::ristretto255 {

inline constexpr size_t kElementBytes = 32;
inline constexpr size_t kScalarBytes = 32;
inline constexpr size_t kWideScalarBytes = 64;

// An integer modulo the group order l = 2^252 + 27742317777372353535851937790883648493, little-endian.
class Scalar {
 public:
  Scalar() = default;  // zero

  // The 32 bytes as a number below l; none for a longer or shorter input or a number at or above l.
  static std::optional<Scalar> FromCanonical(ByteView bytes);
  // 64 bytes read as a little-endian number and reduced modulo l (any 64 bytes are accepted).
  static Scalar FromWide(std::span<const uint8_t, kWideScalarBytes> bytes);

  const std::array<uint8_t, kScalarBytes>& bytes() const { return bytes_; }
  bool IsZero() const;

  Scalar operator+(const Scalar& other) const;
  Scalar operator*(const Scalar& other) const;
  Scalar operator-() const;
  bool operator==(const Scalar& other) const { return bytes_ == other.bytes_; }

  // Overwrites the value with zero (for secrets).
  void Wipe();

 private:
  std::array<uint8_t, kScalarBytes> bytes_{};
};

class Element {
 public:
  Element() = default;  // the identity, whose encoding is 32 zero bytes

  // The element of a canonical encoding; none for any other 32 bytes or another length.
  static std::optional<Element> Decode(ByteView bytes);
  // [s]B for the standard generator B, in constant time.
  static Element MulBase(const Scalar& s);

  const std::array<uint8_t, kElementBytes>& Encode() const { return bytes_; }
  bool IsIdentity() const;

  Element operator+(const Element& other) const;
  Element operator-(const Element& other) const;
  // [s]P, in constant time.
  friend Element operator*(const Scalar& s, const Element& p);
  bool operator==(const Element& other) const { return bytes_ == other.bytes_; }

 private:
  std::array<uint8_t, kElementBytes> bytes_{};
};

}  // namespace platform::ristretto255
