// platform/edwards25519.h — the twisted Edwards curve -x^2 + y^2 = 1 + d x^2 y^2 over GF(2^255 - 19): field
// elements, scalars modulo the group order L, points, and the multi-scalar multiplications that Ed25519
// verification (single and batched) is built on.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace platform::edwards25519 {

inline constexpr size_t kEncodedBytes = 32;
inline constexpr size_t kWideScalarBytes = 64;

// An element of GF(p), p = 2^255 - 19, in five 51-bit limbs. No operation branches on or indexes memory
// by the value.
class FieldElement {
 public:
  constexpr FieldElement() = default;  // zero
  // The value l0 + l1 2^51 + l2 2^102 + l3 2^153 + l4 2^204, each limb below 2^51 (for constants).
  static constexpr FieldElement FromLimbs(uint64_t l0, uint64_t l1, uint64_t l2, uint64_t l3, uint64_t l4) {
    FieldElement f;
    f.limb_ = {l0, l1, l2, l3, l4};
    return f;
  }
  static FieldElement One() { return FromLimbs(1, 0, 0, 0, 0); }

  // The low 255 bits of `bytes` (little-endian) taken modulo p: the top bit is ignored and values at or
  // above p are accepted.
  static FieldElement FromBytes(std::span<const uint8_t, kEncodedBytes> bytes);
  // The canonical encoding: the value reduced below p, little-endian.
  std::array<uint8_t, kEncodedBytes> ToBytes() const;

  FieldElement operator+(const FieldElement& other) const;
  FieldElement operator-(const FieldElement& other) const;
  FieldElement operator-() const;
  FieldElement operator*(const FieldElement& other) const;
  FieldElement Square() const;
  // 1/x; zero for zero.
  FieldElement Invert() const;

  bool IsZero() const;
  // Whether the canonical value is odd (the "sign" of an x coordinate).
  bool IsNegative() const;
  bool operator==(const FieldElement& other) const;

 private:
  friend struct FieldInternals;
  std::array<uint64_t, 5> limb_{};
};

// An integer modulo L = 2^252 + 27742317777372353535851937790883648493, the order of the base point.
// Operations may take time that depends on the values: for public scalars only (signature parts, hashes,
// batch coefficients), never for secret keys or nonces.
class Scalar {
 public:
  Scalar() = default;  // zero

  // The 32 little-endian bytes as a number below L; none when the number is L or more.
  static std::optional<Scalar> FromCanonical(std::span<const uint8_t, kEncodedBytes> bytes);
  // 64 little-endian bytes (a SHA-512 digest) reduced modulo L.
  static Scalar FromWide(std::span<const uint8_t, kWideScalarBytes> bytes);

  std::array<uint8_t, kEncodedBytes> ToBytes() const;

  Scalar operator+(const Scalar& other) const;
  Scalar operator*(const Scalar& other) const;
  Scalar operator-() const;
  bool IsZero() const;
  bool operator==(const Scalar& other) const { return limb_ == other.limb_; }

 private:
  friend struct ScalarInternals;
  std::array<uint64_t, 4> limb_{};  // little-endian 64-bit words, always below L
};

// A point of the curve in extended coordinates (X:Y:Z:T), x = X/Z, y = Y/Z, xy = T/Z. Every Point is on
// the curve; it may have a small-order component.
class Point {
 public:
  Point();  // the identity
  // The standard base point B (y = 4/5, x even).
  static const Point& Base();

  // Decoding as ZIP-215 allows: y is the low 255 bits reduced modulo p (so encodings of y at or above p
  // are accepted), and a set sign bit with x = 0 is accepted. None only when no x satisfies the curve
  // equation for that y.
  static std::optional<Point> DecodePermissive(std::span<const uint8_t, kEncodedBytes> bytes);
  // The canonical encoding: y below p with the sign of x in the top bit.
  std::array<uint8_t, kEncodedBytes> Encode() const;

  Point operator+(const Point& other) const;
  Point operator-(const Point& other) const;
  Point operator-() const;
  Point Double() const;
  // [8]P: clears any small-order component.
  Point MulByCofactor() const;
  bool IsIdentity() const;

 private:
  friend struct PointInternals;
  FieldElement x_, y_, z_, t_;
};

// [base_scalar]B + sum of [scalars[i]]points[i], in variable time: for public inputs only (verification).
// `scalars` and `points` have the same length.
Point MultiScalarMulVartime(const Scalar& base_scalar, std::span<const Scalar> scalars,
                            std::span<const Point> points);

// [b]B + [a]A, in variable time (public inputs only).
Point DoubleScalarMulBaseVartime(const Scalar& a, const Point& A, const Scalar& b);

}  // namespace platform::edwards25519
