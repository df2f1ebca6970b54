#include "platform/edwards25519.h"

#include <vector>

#include "platform/error.h"

namespace platform::edwards25519 {

__extension__ typedef unsigned __int128 u128;  // 64 x 64 -> 128-bit products

// ---------------------------------------------------------------------------------------------------------
// Field arithmetic. Limbs are kept below 2^52 between operations ("weakly reduced"); only ToBytes reduces
// fully. Products of such limbs, times 19 and summed five times, stay far below 2^128.

namespace {

constexpr uint64_t kMask51 = (uint64_t{1} << 51) - 1;

uint64_t Load64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

void Store64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// d = -121665/121666, 2d, and a square root of -1.
constexpr FieldElement kD = FieldElement::FromLimbs(0x34dca135978a3, 0x1a8283b156ebd, 0x5e7a26001c029,
                                                    0x739c663a03cbb, 0x52036cee2b6ff);
constexpr FieldElement kD2 = FieldElement::FromLimbs(0x69b9426b2f159, 0x35050762add7a, 0x3cf44c0038052,
                                                     0x6738cc7407977, 0x2406d9dc56dff);
constexpr FieldElement kSqrtM1 = FieldElement::FromLimbs(0x61b274a0ea0b0, 0xd5a5fc8f189d, 0x7ef5e9cbd0c60,
                                                         0x78595a6804c9e, 0x2b8324804fc1d);

}  // namespace

struct FieldInternals {
  using Limbs = std::array<uint64_t, 5>;

  // Moves every limb's excess above 51 bits into the next one (the top one's into the bottom, times 19).
  static Limbs Carry(const Limbs& l) {
    const uint64_t c0 = l[0] >> 51, c1 = l[1] >> 51, c2 = l[2] >> 51, c3 = l[3] >> 51, c4 = l[4] >> 51;
    return {(l[0] & kMask51) + c4 * 19, (l[1] & kMask51) + c0, (l[2] & kMask51) + c1, (l[3] & kMask51) + c2,
            (l[4] & kMask51) + c3};
  }

  static Limbs CarryWide(const u128 r[5]) {
    const uint64_t c0 = static_cast<uint64_t>(r[0] >> 51), c1 = static_cast<uint64_t>(r[1] >> 51),
                   c2 = static_cast<uint64_t>(r[2] >> 51), c3 = static_cast<uint64_t>(r[3] >> 51),
                   c4 = static_cast<uint64_t>(r[4] >> 51);
    const Limbs l = {(static_cast<uint64_t>(r[0]) & kMask51) + c4 * 19, (static_cast<uint64_t>(r[1]) & kMask51) + c0,
                     (static_cast<uint64_t>(r[2]) & kMask51) + c1, (static_cast<uint64_t>(r[3]) & kMask51) + c2,
                     (static_cast<uint64_t>(r[4]) & kMask51) + c3};
    return Carry(l);
  }

  static FieldElement Make(const Limbs& l) {
    FieldElement f;
    f.limb_ = l;
    return f;
  }

  static const Limbs& Of(const FieldElement& f) { return f.limb_; }

  // x^(2^n), n >= 1.
  static FieldElement SquareTimes(FieldElement x, int n) {
    for (int i = 0; i < n; ++i) x = x.Square();
    return x;
  }

  // x^(2^250 - 1) and x^11, the shared head of inversion and of the square-root exponent.
  static void Pow250(const FieldElement& x, FieldElement& x250, FieldElement& x11) {
    const FieldElement x2 = x.Square();
    const FieldElement x9 = SquareTimes(x2, 2) * x;
    x11 = x9 * x2;
    const FieldElement x5_0 = x11.Square() * x9;           // 2^5 - 1
    const FieldElement x10_0 = SquareTimes(x5_0, 5) * x5_0;  // 2^10 - 1
    const FieldElement x20_0 = SquareTimes(x10_0, 10) * x10_0;
    const FieldElement x40_0 = SquareTimes(x20_0, 20) * x20_0;
    const FieldElement x50_0 = SquareTimes(x40_0, 10) * x10_0;
    const FieldElement x100_0 = SquareTimes(x50_0, 50) * x50_0;
    const FieldElement x200_0 = SquareTimes(x100_0, 100) * x100_0;
    x250 = SquareTimes(x200_0, 50) * x50_0;
  }

  // x^((p - 5) / 8) = x^(2^252 - 3).
  static FieldElement Pow22523(const FieldElement& x) {
    FieldElement x250, x11;
    Pow250(x, x250, x11);
    return SquareTimes(x250, 2) * x;
  }

  // A square root of u/v when there is one. The root is found as (u v^3) (u v^7)^((p-5)/8), which is
  // either the root, or the root times sqrt(-1), or nothing when u/v is not a square.
  [[gnu::flatten]] static std::optional<FieldElement> SqrtRatio(const FieldElement& u, const FieldElement& v) {
    const FieldElement v3 = v.Square() * v;
    const FieldElement v7 = v3.Square() * v;
    FieldElement x = u * v3 * Pow22523(u * v7);
    const FieldElement vxx = v * x.Square();
    if (vxx == u) return x;
    if (vxx == -u) return x * kSqrtM1;
    return std::nullopt;
  }
};

FieldElement FieldElement::FromBytes(std::span<const uint8_t, kEncodedBytes> bytes) {
  const uint64_t w0 = Load64(bytes.data()), w1 = Load64(bytes.data() + 8), w2 = Load64(bytes.data() + 16),
                 w3 = Load64(bytes.data() + 24);
  return FromLimbs(w0 & kMask51, ((w0 >> 51) | (w1 << 13)) & kMask51, ((w1 >> 38) | (w2 << 26)) & kMask51,
                   ((w2 >> 25) | (w3 << 39)) & kMask51, (w3 >> 12) & kMask51);
}

std::array<uint8_t, kEncodedBytes> FieldElement::ToBytes() const {
  FieldInternals::Limbs l = FieldInternals::Carry(limb_);
  // Now the value v is below 2p; q = 1 exactly when v >= p, found by carrying v + 19 through the limbs.
  uint64_t q = (l[0] + 19) >> 51;
  q = (l[1] + q) >> 51;
  q = (l[2] + q) >> 51;
  q = (l[3] + q) >> 51;
  q = (l[4] + q) >> 51;
  // v - q p = v + 19 q - q 2^255: add 19 q, carry through, and drop bit 255.
  l[0] += 19 * q;
  l[1] += l[0] >> 51;
  l[0] &= kMask51;
  l[2] += l[1] >> 51;
  l[1] &= kMask51;
  l[3] += l[2] >> 51;
  l[2] &= kMask51;
  l[4] += l[3] >> 51;
  l[3] &= kMask51;
  l[4] &= kMask51;

  std::array<uint8_t, kEncodedBytes> out;
  Store64(out.data(), l[0] | (l[1] << 51));
  Store64(out.data() + 8, (l[1] >> 13) | (l[2] << 38));
  Store64(out.data() + 16, (l[2] >> 26) | (l[3] << 25));
  Store64(out.data() + 24, (l[3] >> 39) | (l[4] << 12));
  return out;
}

FieldElement FieldElement::operator+(const FieldElement& o) const {
  return FieldInternals::Make(FieldInternals::Carry({limb_[0] + o.limb_[0], limb_[1] + o.limb_[1],
                                                     limb_[2] + o.limb_[2], limb_[3] + o.limb_[3],
                                                     limb_[4] + o.limb_[4]}));
}

FieldElement FieldElement::operator-(const FieldElement& o) const {
  // Adding 4p keeps every limb positive for subtrahends below 2^53.
  constexpr uint64_t k4P0 = 0x1fffffffffffb4, k4Pi = 0x1ffffffffffffc;
  return FieldInternals::Make(FieldInternals::Carry({limb_[0] + k4P0 - o.limb_[0], limb_[1] + k4Pi - o.limb_[1],
                                                     limb_[2] + k4Pi - o.limb_[2], limb_[3] + k4Pi - o.limb_[3],
                                                     limb_[4] + k4Pi - o.limb_[4]}));
}

FieldElement FieldElement::operator-() const { return FieldElement() - *this; }

FieldElement FieldElement::operator*(const FieldElement& o) const {
  const uint64_t a0 = limb_[0], a1 = limb_[1], a2 = limb_[2], a3 = limb_[3], a4 = limb_[4];
  const uint64_t b0 = o.limb_[0], b1 = o.limb_[1], b2 = o.limb_[2], b3 = o.limb_[3], b4 = o.limb_[4];
  const uint64_t b1_19 = b1 * 19, b2_19 = b2 * 19, b3_19 = b3 * 19, b4_19 = b4 * 19;
  u128 r[5];
  r[0] = u128{a0} * b0 + u128{a1} * b4_19 + u128{a2} * b3_19 + u128{a3} * b2_19 + u128{a4} * b1_19;
  r[1] = u128{a0} * b1 + u128{a1} * b0 + u128{a2} * b4_19 + u128{a3} * b3_19 + u128{a4} * b2_19;
  r[2] = u128{a0} * b2 + u128{a1} * b1 + u128{a2} * b0 + u128{a3} * b4_19 + u128{a4} * b3_19;
  r[3] = u128{a0} * b3 + u128{a1} * b2 + u128{a2} * b1 + u128{a3} * b0 + u128{a4} * b4_19;
  r[4] = u128{a0} * b4 + u128{a1} * b3 + u128{a2} * b2 + u128{a3} * b1 + u128{a4} * b0;
  return FieldInternals::Make(FieldInternals::CarryWide(r));
}

FieldElement FieldElement::Square() const {
  const uint64_t a0 = limb_[0], a1 = limb_[1], a2 = limb_[2], a3 = limb_[3], a4 = limb_[4];
  const uint64_t d0 = a0 * 2, d1 = a1 * 2, a3_19 = a3 * 19, a4_19 = a4 * 19, a3_38 = a3 * 38, a4_38 = a4 * 38;
  u128 r[5];
  r[0] = u128{a0} * a0 + u128{a1} * a4_38 + u128{a2} * a3_38;
  r[1] = u128{d0} * a1 + u128{a2} * a4_38 + u128{a3} * a3_19;
  r[2] = u128{d0} * a2 + u128{a1} * a1 + u128{a3} * a4_38;
  r[3] = u128{d0} * a3 + u128{d1} * a2 + u128{a4} * a4_19;
  r[4] = u128{d0} * a4 + u128{d1} * a3 + u128{a2} * a2;
  return FieldInternals::Make(FieldInternals::CarryWide(r));
}

[[gnu::flatten]] FieldElement FieldElement::Invert() const {
  // x^(p - 2) = x^(2^255 - 21).
  FieldElement x250, x11;
  FieldInternals::Pow250(*this, x250, x11);
  return FieldInternals::SquareTimes(x250, 5) * x11;
}

bool FieldElement::IsZero() const {
  const auto bytes = ToBytes();
  uint8_t acc = 0;
  for (const uint8_t b : bytes) acc |= b;
  return acc == 0;
}

bool FieldElement::IsNegative() const { return (ToBytes()[0] & 1) != 0; }

bool FieldElement::operator==(const FieldElement& other) const { return (*this - other).IsZero(); }

// ---------------------------------------------------------------------------------------------------------
// Scalars modulo L, as four 64-bit words. Reduction of up to 512-bit values is Barrett's with base 2^64:
// mu = floor(2^512 / L), a 260-bit constant.

namespace {

constexpr std::array<uint64_t, 4> kL = {0x5812631a5cf5d3ed, 0x14def9dea2f79cd6, 0x0, 0x1000000000000000};
constexpr std::array<uint64_t, 5> kMu = {0xed9ce5a30a2c131b, 0x2106215d086329a7, 0xffffffffffffffeb,
                                         0xffffffffffffffff, 0xf};

// a >= b for little-endian words of equal count.
template <size_t N>
bool GreaterOrEqual(const std::array<uint64_t, N>& a, const std::array<uint64_t, N>& b) {
  for (size_t i = N; i-- > 0;) {
    if (a[i] != b[i]) return a[i] > b[i];
  }
  return true;
}

// a -= b modulo 2^(64 N).
template <size_t N, size_t M>
void SubtractInPlace(std::array<uint64_t, N>& a, const std::array<uint64_t, M>& b) {
  uint64_t borrow = 0;
  for (size_t i = 0; i < N; ++i) {
    const uint64_t bi = i < M ? b[i] : 0;
    const u128 diff = u128{a[i]} - bi - borrow;
    a[i] = static_cast<uint64_t>(diff);
    borrow = static_cast<uint64_t>(diff >> 64) & 1;
  }
}

// The low `Out` words of a * b.
template <size_t Out, size_t N, size_t M>
std::array<uint64_t, Out> MultiplyWords(const std::array<uint64_t, N>& a, const std::array<uint64_t, M>& b) {
  std::array<uint64_t, Out> r{};
  for (size_t i = 0; i < N && i < Out; ++i) {
    uint64_t carry = 0;
    for (size_t j = 0; j < M && i + j < Out; ++j) {
      const u128 t = u128{a[i]} * b[j] + r[i + j] + carry;
      r[i + j] = static_cast<uint64_t>(t);
      carry = static_cast<uint64_t>(t >> 64);
    }
    if (i + M < Out) r[i + M] = carry;
  }
  return r;
}

}  // namespace

struct ScalarInternals {
  static Scalar Make(const std::array<uint64_t, 4>& limbs) {
    Scalar s;
    s.limb_ = limbs;
    return s;
  }

  static const std::array<uint64_t, 4>& Of(const Scalar& s) { return s.limb_; }

  // x mod L for any 512-bit x.
  static Scalar Reduce(const std::array<uint64_t, 8>& x) {
    const std::array<uint64_t, 5> q1 = {x[3], x[4], x[5], x[6], x[7]};  // floor(x / 2^192)
    const std::array<uint64_t, 10> q2 = MultiplyWords<10>(q1, kMu);
    const std::array<uint64_t, 5> q3 = {q2[5], q2[6], q2[7], q2[8], q2[9]};  // floor(q2 / 2^320)
    std::array<uint64_t, 5> r = {x[0], x[1], x[2], x[3], x[4]};
    SubtractInPlace(r, MultiplyWords<5>(q3, kL));
    // Barrett's estimate is short by at most two multiples of L.
    const std::array<uint64_t, 5> l5 = {kL[0], kL[1], kL[2], kL[3], 0};
    for (int i = 0; i < 2 && GreaterOrEqual(r, l5); ++i) SubtractInPlace(r, l5);
    return Make({r[0], r[1], r[2], r[3]});
  }
};

std::optional<Scalar> Scalar::FromCanonical(std::span<const uint8_t, kEncodedBytes> bytes) {
  const std::array<uint64_t, 4> w = {Load64(bytes.data()), Load64(bytes.data() + 8), Load64(bytes.data() + 16),
                                     Load64(bytes.data() + 24)};
  if (GreaterOrEqual(w, kL)) return std::nullopt;
  return ScalarInternals::Make(w);
}

Scalar Scalar::FromWide(std::span<const uint8_t, kWideScalarBytes> bytes) {
  std::array<uint64_t, 8> w;
  for (size_t i = 0; i < 8; ++i) w[i] = Load64(bytes.data() + 8 * i);
  return ScalarInternals::Reduce(w);
}

std::array<uint8_t, kEncodedBytes> Scalar::ToBytes() const {
  std::array<uint8_t, kEncodedBytes> out;
  for (size_t i = 0; i < 4; ++i) Store64(out.data() + 8 * i, limb_[i]);
  return out;
}

Scalar Scalar::operator+(const Scalar& o) const {
  // Both are below L < 2^253, so the sum fits four words.
  std::array<uint64_t, 4> r;
  uint64_t carry = 0;
  for (size_t i = 0; i < 4; ++i) {
    const u128 t = u128{limb_[i]} + o.limb_[i] + carry;
    r[i] = static_cast<uint64_t>(t);
    carry = static_cast<uint64_t>(t >> 64);
  }
  if (GreaterOrEqual(r, kL)) SubtractInPlace(r, kL);
  return ScalarInternals::Make(r);
}

Scalar Scalar::operator*(const Scalar& o) const { return ScalarInternals::Reduce(MultiplyWords<8>(limb_, o.limb_)); }

Scalar Scalar::operator-() const {
  if (IsZero()) return *this;
  std::array<uint64_t, 4> r = kL;
  SubtractInPlace(r, limb_);
  return ScalarInternals::Make(r);
}

bool Scalar::IsZero() const { return (limb_[0] | limb_[1] | limb_[2] | limb_[3]) == 0; }

// ---------------------------------------------------------------------------------------------------------
// Points. The formulas are the unified ones for a = -1 (Hisil, Wong, Carter, Dawson), complete on this
// curve because d is not a square. Intermediate forms:
//   Completed  ((X:Z), (Y:T)): x = X/Z, y = Y/T, what an addition or doubling yields;
//   Projective (X:Y:Z): enough for doubling;
//   Cached     (Y+X, Y-X, Z, 2dT): a point prepared as the second operand of additions;
//   Affine     (y+x, y-x, 2dxy): a cached point with Z = 1, for the fixed base-point table.

struct PointInternals {
  struct Completed {
    FieldElement x, y, z, t;
  };
  struct Projective {
    FieldElement x, y, z;
  };
  struct Cached {
    FieldElement y_plus_x, y_minus_x, z, t2d;
  };
  struct Affine {
    FieldElement y_plus_x, y_minus_x, t2d;
  };

  static Point Make(const FieldElement& x, const FieldElement& y, const FieldElement& z, const FieldElement& t) {
    Point p;
    p.x_ = x;
    p.y_ = y;
    p.z_ = z;
    p.t_ = t;
    return p;
  }

  static Point ToExtended(const Completed& c) { return Make(c.x * c.t, c.y * c.z, c.z * c.t, c.x * c.y); }
  static Projective ToProjective(const Completed& c) { return {c.x * c.t, c.y * c.z, c.z * c.t}; }
  static Projective ToProjective(const Point& p) { return {p.x_, p.y_, p.z_}; }
  static Cached ToCached(const Point& p) { return {p.y_ + p.x_, p.y_ - p.x_, p.z_, p.t_ * kD2}; }

  static Completed Add(const Point& p, const Cached& q) {
    const FieldElement a = (p.y_ + p.x_) * q.y_plus_x;
    const FieldElement b = (p.y_ - p.x_) * q.y_minus_x;
    const FieldElement c = p.t_ * q.t2d;
    const FieldElement zz = p.z_ * q.z;
    const FieldElement d = zz + zz;
    return {a - b, a + b, d + c, d - c};
  }

  static Completed Sub(const Point& p, const Cached& q) {
    const FieldElement a = (p.y_ + p.x_) * q.y_minus_x;
    const FieldElement b = (p.y_ - p.x_) * q.y_plus_x;
    const FieldElement c = p.t_ * q.t2d;
    const FieldElement zz = p.z_ * q.z;
    const FieldElement d = zz + zz;
    return {a - b, a + b, d - c, d + c};
  }

  static Completed Add(const Point& p, const Affine& q) {
    const FieldElement a = (p.y_ + p.x_) * q.y_plus_x;
    const FieldElement b = (p.y_ - p.x_) * q.y_minus_x;
    const FieldElement c = p.t_ * q.t2d;
    const FieldElement d = p.z_ + p.z_;
    return {a - b, a + b, d + c, d - c};
  }

  static Completed Sub(const Point& p, const Affine& q) {
    const FieldElement a = (p.y_ + p.x_) * q.y_minus_x;
    const FieldElement b = (p.y_ - p.x_) * q.y_plus_x;
    const FieldElement c = p.t_ * q.t2d;
    const FieldElement d = p.z_ + p.z_;
    return {a - b, a + b, d - c, d + c};
  }

  static Completed Double(const Projective& p) {
    const FieldElement xx = p.x.Square();
    const FieldElement yy = p.y.Square();
    const FieldElement zz = p.z.Square();
    const FieldElement zz2 = zz + zz;
    const FieldElement sum = (p.x + p.y).Square();
    const FieldElement y = yy + xx;
    const FieldElement z = yy - xx;
    return {sum - y, y, z, zz2 - z};
  }

  // Signed digits d_i with sum d_i 2^i equal to the scalar, each zero or odd with |d_i| < 2^(w-1), and
  // at least w - 1 zeros after every non-zero digit (the width-w non-adjacent form).
  static std::array<int8_t, 256> NonAdjacentForm(const Scalar& s, int w) {
    const std::array<uint64_t, 4>& x = ScalarInternals::Of(s);
    std::array<int8_t, 256> naf{};
    const uint64_t width = uint64_t{1} << w, window_mask = width - 1;
    uint64_t carry = 0;
    size_t pos = 0;
    while (pos < 256) {
      const size_t index = pos / 64, bit = pos % 64;
      uint64_t bits = x[index] >> bit;
      if (bit + w > 64 && index + 1 < 4) bits |= x[index + 1] << (64 - bit);
      const uint64_t window = carry + (bits & window_mask);
      if ((window & 1) == 0) {
        ++pos;  // an even window keeps the carry for the next position
        continue;
      }
      if (window < width / 2) {
        carry = 0;
        naf[pos] = static_cast<int8_t>(window);
      } else {
        carry = 1;
        naf[pos] = static_cast<int8_t>(static_cast<int64_t>(window) - static_cast<int64_t>(width));
      }
      pos += w;
    }
    // A scalar below L < 2^253 leaves no carry beyond bit 255.
    return naf;
  }

  static constexpr int kPointWidth = 5;  // odd multiples 1..15 of each variable point
  static constexpr int kBaseWidth = 8;   // odd multiples 1..127 of B, computed once

  using PointTable = std::array<Cached, 1 << (kPointWidth - 2)>;

  static PointTable OddMultiples(const Point& p) {
    PointTable table;
    table[0] = ToCached(p);
    const Point p2 = p.Double();
    for (size_t i = 1; i < table.size(); ++i) table[i] = ToCached(ToExtended(Add(p2, table[i - 1])));
    return table;
  }

  // Built on first use, which a one-shot process pays in full: one shared inversion for all the
  // points (Montgomery's trick) instead of one each.
  static const std::array<Affine, 1 << (kBaseWidth - 2)>& BaseTable() {
    static const auto table = [] {
      constexpr size_t kCount = 1 << (kBaseWidth - 2);
      std::array<Point, kCount> points;
      const Point& b = Point::Base();
      const Cached b2 = ToCached(b.Double());
      points[0] = b;
      for (size_t i = 1; i < kCount; ++i) points[i] = ToExtended(Add(points[i - 1], b2));
      // prefix[i] = z_0 ... z_(i-1); then walk back with the inverse of the whole product.
      std::array<FieldElement, kCount> prefix;
      FieldElement product = FieldElement::One();
      for (size_t i = 0; i < kCount; ++i) {
        prefix[i] = product;
        product = product * points[i].z_;
      }
      FieldElement inverse = product.Invert();
      std::array<Affine, kCount> t;
      for (size_t i = kCount; i-- > 0;) {
        const FieldElement inv_z = inverse * prefix[i];
        inverse = inverse * points[i].z_;
        const FieldElement x = points[i].x_ * inv_z, y = points[i].y_ * inv_z;
        t[i] = {y + x, y - x, x * y * kD2};
      }
      return t;
    }();
    return table;
  }
};

Point::Point() : x_(), y_(FieldElement::One()), z_(FieldElement::One()), t_() {}

const Point& Point::Base() {
  static const Point base = [] {
    std::array<uint8_t, kEncodedBytes> encoding;
    encoding.fill(0x66);
    encoding[0] = 0x58;
    const auto point = DecodePermissive(encoding);
    if (!point) fatal("edwards25519: the base point does not decode");
    return *point;
  }();
  return base;
}

std::optional<Point> Point::DecodePermissive(std::span<const uint8_t, kEncodedBytes> bytes) {
  const FieldElement y = FieldElement::FromBytes(bytes);
  const bool sign = (bytes[31] >> 7) != 0;
  // x^2 = (y^2 - 1) / (d y^2 + 1); the denominator is never zero since -1/d is not a square.
  const FieldElement yy = y.Square();
  const auto root = FieldInternals::SqrtRatio(yy - FieldElement::One(), yy * kD + FieldElement::One());
  if (!root) return std::nullopt;
  FieldElement x = *root;
  // With x = 0 a set sign bit leaves x = 0 (= -0), as accepted here.
  if (x.IsNegative() != sign) x = -x;
  return PointInternals::Make(x, y, FieldElement::One(), x * y);
}

std::array<uint8_t, kEncodedBytes> Point::Encode() const {
  const FieldElement inv = z_.Invert();
  const FieldElement x = x_ * inv, y = y_ * inv;
  auto out = y.ToBytes();
  out[31] |= static_cast<uint8_t>(x.IsNegative() ? 0x80 : 0);
  return out;
}

Point Point::operator+(const Point& other) const {
  return PointInternals::ToExtended(PointInternals::Add(*this, PointInternals::ToCached(other)));
}

Point Point::operator-(const Point& other) const {
  return PointInternals::ToExtended(PointInternals::Sub(*this, PointInternals::ToCached(other)));
}

Point Point::operator-() const { return PointInternals::Make(-x_, y_, z_, -t_); }

Point Point::Double() const {
  return PointInternals::ToExtended(PointInternals::Double(PointInternals::ToProjective(*this)));
}

Point Point::MulByCofactor() const {
  using I = PointInternals;
  I::Projective p = I::ToProjective(*this);
  p = I::ToProjective(I::Double(p));
  p = I::ToProjective(I::Double(p));
  return I::ToExtended(I::Double(p));
}

bool Point::IsIdentity() const { return x_.IsZero() && y_ == z_; }

// Straus's method: one shared chain of doublings, and at each bit the non-zero signed digits of every
// scalar add or subtract the matching odd multiple of their point. Flattened: with the field operations
// called out of line, verification took nearly twice as long.
[[gnu::flatten]] Point MultiScalarMulVartime(const Scalar& base_scalar, std::span<const Scalar> scalars,
                                             std::span<const Point> points) {
  using I = PointInternals;
  if (scalars.size() != points.size()) fatal("edwards25519: scalars and points differ in number");
  const size_t n = points.size();

  const std::array<int8_t, 256> base_naf = I::NonAdjacentForm(base_scalar, I::kBaseWidth);
  std::vector<std::array<int8_t, 256>> nafs(n);
  std::vector<I::PointTable> tables(n);
  for (size_t i = 0; i < n; ++i) {
    nafs[i] = I::NonAdjacentForm(scalars[i], I::kPointWidth);
    tables[i] = I::OddMultiples(points[i]);
  }

  int top = 255;
  auto any_digit = [&](int bit) {
    if (base_naf[bit] != 0) return true;
    for (size_t i = 0; i < n; ++i) {
      if (nafs[i][bit] != 0) return true;
    }
    return false;
  };
  while (top >= 0 && !any_digit(top)) --top;

  const auto& base_table = I::BaseTable();
  I::Projective acc = I::ToProjective(Point());
  for (int bit = top; bit >= 0; --bit) {
    I::Completed t = I::Double(acc);
    auto apply = [&](int digit, const auto& table) {
      if (digit == 0) return;
      const Point e = I::ToExtended(t);
      t = digit > 0 ? I::Add(e, table[digit / 2]) : I::Sub(e, table[(-digit) / 2]);
    };
    for (size_t i = 0; i < n; ++i) apply(nafs[i][bit], tables[i]);
    apply(base_naf[bit], base_table);
    acc = I::ToProjective(t);
    if (bit == 0) return I::ToExtended(t);
  }
  return Point();
}

Point DoubleScalarMulBaseVartime(const Scalar& a, const Point& A, const Scalar& b) {
  return MultiScalarMulVartime(b, std::span<const Scalar>(&a, 1), std::span<const Point>(&A, 1));
}

}  // namespace platform::edwards25519
