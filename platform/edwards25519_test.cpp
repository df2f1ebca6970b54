/*
 * Checks field, scalar and point arithmetic against two independent models: Boost big integers for
 * numbers modulo p and L, and a plain double-and-add for multiples of points. Values cross between
 * the two sides as little-endian byte arrays, so encoding and decoding are exercised along with
 * the arithmetic. Points are compared by their encodings, because one point has many (X:Y:Z:T)
 * forms. Each random generator has a fixed seed, so a failing index in the trace can be
 * reproduced.
 */
#include "platform/edwards25519.h"

#include <gtest/gtest.h>

#include <boost/multiprecision/cpp_int.hpp>
#include <random>
#include <string>
#include <vector>

#include "platform/hex.h"

namespace platform::edwards25519 {
namespace {

using boost::multiprecision::cpp_int;
using Bytes32 = std::array<uint8_t, 32>;
using Bytes64 = std::array<uint8_t, 64>;

const cpp_int kP = (cpp_int(1) << 255) - 19;
const cpp_int kL = (cpp_int(1) << 252) + cpp_int("27742317777372353535851937790883648493");

template <size_t N>
cpp_int FromLittleEndian(const std::array<uint8_t, N>& bytes) {
  cpp_int v;
  // Starts at the last, most significant byte; testing i before decrementing it lets the unsigned
  // index stop after 0. For {0x01, 0x02} v is 2, then 2 * 256 + 1 = 513.
  for (size_t i = N; i-- > 0;) v = (v << 8) | bytes[i];
  return v;
}

// Keeps the low 256 bits and drops higher ones, so callers pass non-negative values below 2^256.
Bytes32 ToLittleEndian(cpp_int v) {
  Bytes32 out{};
  for (auto& b : out) {
    b = static_cast<uint8_t>(v & 0xff);
    v >>= 8;
  }
  return out;
}

Bytes32 Hex32(std::string_view text) {
  const auto bytes = hex::Decode(text);
  Bytes32 out{};
  EXPECT_TRUE(bytes && bytes->size() == 32) << text;
  if (bytes && bytes->size() == 32) std::copy(bytes->begin(), bytes->end(), out.begin());
  return out;
}

template <size_t N>
std::array<uint8_t, N> RandomBytes(std::mt19937_64& rng) {
  std::array<uint8_t, N> out;
  for (auto& b : out) b = static_cast<uint8_t>(rng());
  return out;
}

// Models FromBytes: bit 255 is masked off before the reduction. Thirty-two 0xff bytes become 2^255
// - 1 = p + 18, hence 18.
cpp_int FieldValue(const Bytes32& bytes) { return (FromLittleEndian(bytes) & ((cpp_int(1) << 255) - 1)) % kP; }

// Left unreduced, so a ToBytes result at or above p shows up as a mismatch.
cpp_int Canonical(const FieldElement& f) { return FromLittleEndian(f.ToBytes()); }

// The % of cpp_int takes the sign of the dividend, so m is added and the sum reduced again: for v
// = -3 and m = 7 the steps are -3, 4, 4.
cpp_int Modulo(const cpp_int& v, const cpp_int& m) { return ((v % m) + m) % m; }

TEST(FieldElement, ArithmeticAgreesWithBigIntegers) {
  std::mt19937_64 rng(1);
  for (int i = 0; i < 300; ++i) {
    Bytes32 a_bytes = RandomBytes<32>(rng), b_bytes = RandomBytes<32>(rng);
    if (i % 10 == 0) a_bytes.fill(0xff);  // the top values, all at or above p once the top bit is dropped
    const FieldElement a = FieldElement::FromBytes(a_bytes), b = FieldElement::FromBytes(b_bytes);
    const cpp_int x = FieldValue(a_bytes), y = FieldValue(b_bytes);
    SCOPED_TRACE(i);
    EXPECT_EQ(Canonical(a), x);
    EXPECT_EQ(Canonical(a + b), Modulo(x + y, kP));
    EXPECT_EQ(Canonical(a - b), Modulo(x - y, kP));
    EXPECT_EQ(Canonical(-a), Modulo(-x, kP));
    EXPECT_EQ(Canonical(a * b), Modulo(x * y, kP));
    EXPECT_EQ(Canonical(a.Square()), Modulo(x * x, kP));
    // Zero has no inverse; Invert maps it to zero, so the product is 0 there instead of 1.
    EXPECT_EQ(Canonical(a.Invert() * a), x == 0 ? 0 : 1);
    EXPECT_EQ(a.IsNegative(), (x & 1) == 1);
    // Long chains keep the limbs bounded.
    FieldElement chain = a;
    cpp_int expected = x;
    for (int j = 0; j < 20; ++j) {
      // Each result feeds the next round without passing through bytes, so any excess one
      // operation leaves in the limbs reaches the following ones.
      chain = (chain - b) * chain + a;
      expected = Modulo((expected - y) * expected + x, kP);
    }
    EXPECT_EQ(Canonical(chain), expected);
  }
}

TEST(FieldElement, EncodingsAtOrAbovePReduce) {
  struct Case {
    cpp_int encoded;
    cpp_int value;
  };
  // p + 18 = 2^255 - 1 is the largest 255-bit input; 2^256 - 1 becomes the same number once bit
  // 255 is dropped.
  const Case cases[] = {
      {kP, 0}, {kP + 1, 1}, {kP + 18, 18}, {kP - 1, kP - 1}, {(cpp_int(1) << 256) - 1, 18},  // top bit ignored
      {cpp_int(1) << 255, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.encoded.str());
    const FieldElement f = FieldElement::FromBytes(ToLittleEndian(c.encoded));
    EXPECT_EQ(Canonical(f), c.value);
    EXPECT_EQ(f.IsZero(), c.value == 0);
  }
  EXPECT_EQ(FieldElement(), FieldElement::FromBytes(ToLittleEndian(kP)));
  EXPECT_TRUE(FieldElement().Invert().IsZero());
}

TEST(Scalar, ReductionAndArithmeticAgreeWithBigIntegers) {
  std::mt19937_64 rng(2);
  std::vector<Bytes64> wides;
  for (int i = 0; i < 200; ++i) wides.push_back(RandomBytes<64>(rng));
  Bytes64 edge{};
  wides.push_back(edge);  // zero
  edge.fill(0xff);
  wides.push_back(edge);  // 2^512 - 1
  const cpp_int specials[] = {kL, kL - 1, kL + 1, kL * kL, kL * ((cpp_int(1) << 250) + 3), cpp_int(1) << 511};
  for (const cpp_int& v : specials) {
    Bytes64 bytes{};
    cpp_int t = v;
    for (auto& b : bytes) {
      b = static_cast<uint8_t>(t & 0xff);
      t >>= 8;
    }
    wides.push_back(bytes);
  }
  // Each value is combined with its predecessor, so the order of wides matters: L + 1 (value 1)
  // follows L - 1, making a sum of exactly L that must wrap to 0.
  Scalar previous;
  cpp_int previous_value = 0;
  for (size_t i = 0; i < wides.size(); ++i) {
    SCOPED_TRACE(i);
    const Scalar s = Scalar::FromWide(wides[i]);
    const cpp_int v = FromLittleEndian(wides[i]) % kL;
    ASSERT_EQ(FromLittleEndian(s.ToBytes()), v);
    EXPECT_EQ(FromLittleEndian((s * previous).ToBytes()), v * previous_value % kL);
    EXPECT_EQ(FromLittleEndian((s + previous).ToBytes()), (v + previous_value) % kL);
    EXPECT_EQ(FromLittleEndian((-s).ToBytes()), Modulo(-v, kL));
    EXPECT_EQ(s.IsZero(), v == 0);
    previous = s;
    previous_value = v;
  }
}

TEST(Scalar, CanonicalMeansBelowTheOrder) {
  struct Case {
    cpp_int value;
    bool accepted;
  };
  const Case cases[] = {
      {0, true}, {kL - 1, true}, {kL, false}, {kL + 1, false}, {cpp_int(1) << 253, false},
      {(cpp_int(1) << 256) - 1, false}, {cpp_int(1) << 128, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.str());
    const auto s = Scalar::FromCanonical(ToLittleEndian(c.value));
    ASSERT_EQ(s.has_value(), c.accepted);
    if (s) {
      EXPECT_EQ(FromLittleEndian(s->ToBytes()), c.value);
    }
  }
}

// Reducing first keeps FromCanonical from returning none, which makes the dereference valid; v
// must not be negative, since % would keep its sign.
Scalar ScalarOf(const cpp_int& v) { return *Scalar::FromCanonical(ToLittleEndian(v % kL)); }

// [s]P by plain double-and-add, independent of the windowed multiplication.
Point Reference(const Scalar& s, const Point& p) {
  const cpp_int v = FromLittleEndian(s.ToBytes());
  Point acc;
  // Goes from the top bit down; leading zero bits only double the identity. For s = 5 (binary 101)
  // acc becomes P, 2P, then 4P + P = 5P.
  for (int bit = 255; bit >= 0; --bit) {
    acc = acc.Double();
    if (boost::multiprecision::bit_test(v, static_cast<unsigned>(bit))) acc = acc + p;
  }
  return acc;
}

Point Decode(std::string_view hex) {
  const auto p = Point::DecodePermissive(Hex32(hex));
  EXPECT_TRUE(p.has_value()) << hex;
  return p ? *p : Point();
}

// An order-8 point.
const char* const kTorsion8 = "26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc05";

TEST(Point, BaseAndGroupOrder) {
  const Point& b = Point::Base();
  EXPECT_EQ(b.Encode(), Hex32("5866666666666666666666666666666666666666666666666666666666666666"));
  EXPECT_FALSE(b.IsIdentity());
  EXPECT_TRUE(Point().IsIdentity());
  // [L - 1]B + B is the identity.
  const Point last = MultiScalarMulVartime(ScalarOf(kL - 1), {}, {});
  EXPECT_EQ(last.Encode(), (-b).Encode());
  EXPECT_TRUE((last + b).IsIdentity());
}

TEST(Point, GroupLaws) {
  std::mt19937_64 rng(3);
  const Point t8 = Decode(kTorsion8);
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    // Odd rounds add an order-8 point, so the laws are also tested outside the subgroup generated
    // by B.
    const Point p = Reference(Scalar::FromWide(RandomBytes<64>(rng)), Point::Base()) + (i % 2 ? t8 : Point());
    const Point q = Reference(Scalar::FromWide(RandomBytes<64>(rng)), Point::Base());
    EXPECT_EQ((p + q - q).Encode(), p.Encode());
    EXPECT_EQ((p + q).Encode(), (q + p).Encode());
    EXPECT_EQ(p.Double().Encode(), (p + p).Encode());
    EXPECT_TRUE((p + (-p)).IsIdentity());
    EXPECT_TRUE((p - p).IsIdentity());
    EXPECT_EQ(p.MulByCofactor().Encode(), p.Double().Double().Double().Encode());
    // Encodings round-trip.
    EXPECT_EQ(Point::DecodePermissive(p.Encode())->Encode(), p.Encode());
  }
}

TEST(Point, MultiScalarMultiplicationMatchesDoubleAndAdd) {
  std::mt19937_64 rng(4);
  const Point t8 = Decode(kTorsion8);
  // The special scalars below depend on the index: n = 2 first reaches the zero scalar, n = 5 also
  // the largest and the short one.
  for (size_t n : {0u, 1u, 2u, 5u, 17u}) {
    SCOPED_TRACE(n);
    std::vector<Scalar> scalars;
    std::vector<Point> points;
    const Scalar base_scalar = Scalar::FromWide(RandomBytes<64>(rng));
    Point expected = Reference(base_scalar, Point::Base());
    for (size_t i = 0; i < n; ++i) {
      Scalar s = Scalar::FromWide(RandomBytes<64>(rng));
      if (i == 1) s = Scalar();                 // a zero scalar
      if (i == 2) s = ScalarOf(kL - 1);         // the largest
      if (i == 3) s = ScalarOf(cpp_int(1) << 127);  // a short one, as batch coefficients are
      // Points at odd indexes have an order-8 part, on which a scalar acts modulo 8, not modulo L.
      // L is 5 modulo 8, so replacing s by s + L would change the result there.
      const Point p = Reference(Scalar::FromWide(RandomBytes<64>(rng)), Point::Base()) + (i % 2 ? t8 : Point());
      scalars.push_back(s);
      points.push_back(p);
      expected = expected + Reference(s, p);
    }
    EXPECT_EQ(MultiScalarMulVartime(base_scalar, scalars, points).Encode(), expected.Encode());
    if (n == 1) {
      EXPECT_EQ(DoubleScalarMulBaseVartime(scalars[0], points[0], base_scalar).Encode(), expected.Encode());
    }
  }
  EXPECT_TRUE(MultiScalarMulVartime(Scalar(), {}, {}).IsIdentity());
}

TEST(Point, SmallOrderPointsAndTheirAlternativeEncodings) {
  struct Case {
    const char* encoding;
    // Null when the encoding is already canonical and must come back unchanged.
    const char* canonical;
    int order;
  };
  // The encoding ed ff ... 7f is p, and ec ff ... 7f is p - 1, that is y = -1. A sign bit survives
  // re-encoding for y = 0, where x is nonzero, but is cleared for y = 1 and y = -1, where x = 0.
  const Case cases[] = {
      {"0000000000000000000000000000000000000000000000000000000000000000", nullptr, 4},
      {"edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
       "0000000000000000000000000000000000000000000000000000000000000000", 4},  // y = p
      {"0000000000000000000000000000000000000000000000000000000000000080", nullptr, 4},
      {"edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
       "0000000000000000000000000000000000000000000000000000000000000080", 4},
      {"0100000000000000000000000000000000000000000000000000000000000000", nullptr, 1},
      {"0100000000000000000000000000000000000000000000000000000000000080",
       "0100000000000000000000000000000000000000000000000000000000000000", 1},  // x = -0
      {"eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
       "0100000000000000000000000000000000000000000000000000000000000000", 1},  // y = p + 1
      {"eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
       "0100000000000000000000000000000000000000000000000000000000000000", 1},  // both
      {"26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc05", nullptr, 8},
      {"26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc85", nullptr, 8},
      {"c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac037a", nullptr, 8},
      {"c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac03fa", nullptr, 8},
      {"ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f", nullptr, 2},
      {"ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
       "ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f", 2},  // x = -0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.encoding);
    const Point p = Decode(c.encoding);
    EXPECT_EQ(p.Encode(), Hex32(c.canonical ? c.canonical : c.encoding));
    Point multiple = p;
    // Tests [k]P for each power of two below the order, then leaves [order]P in multiple. For
    // order 8 that checks P, 2P and 4P and ends at 8P; for order 1 the body does not run.
    for (int k = 1; k < c.order; k *= 2) {
      EXPECT_FALSE(multiple.IsIdentity()) << k;
      multiple = multiple.Double();
    }
    EXPECT_TRUE(multiple.IsIdentity());
    EXPECT_TRUE(p.MulByCofactor().IsIdentity());
  }
}

// Of the 19 values of y with an encoding at or above p, each decodes exactly as y - p does.
TEST(Point, NonCanonicalYDecodesLikeItsReduction) {
  int on_curve = 0;
  // y stops at 18 because p + 18 = 2^255 - 1; p + 19 would need bit 255, which holds the sign.
  for (int y = 0; y < 19; ++y) {
    for (const uint8_t sign : {0, 0x80}) {
      SCOPED_TRACE(y * 2 + (sign != 0));
      Bytes32 canonical = ToLittleEndian(y), alternative = ToLittleEndian(kP + y);
      canonical[31] |= sign;
      alternative[31] |= sign;
      const auto a = Point::DecodePermissive(canonical);
      const auto b = Point::DecodePermissive(alternative);
      ASSERT_EQ(a.has_value(), b.has_value());
      if (!a) continue;
      EXPECT_EQ(a->Encode(), b->Encode());
      ++on_curve;
    }
  }
  // Without this the test would pass even if every encoding were refused.
  EXPECT_GT(on_curve, 4);  // at least y = 0 and y = 1, with either sign bit
}

// The curve equation gives x^2 = (y^2 - 1) / (d y^2 + 1). For y = 2 that is 3 / (4d + 1), which is
// not a square modulo p, so neither sign has a point.
TEST(Point, RejectsYWithoutX) {
  for (const char* encoding : {"0200000000000000000000000000000000000000000000000000000000000000",
                               "0200000000000000000000000000000000000000000000000000000000000080"}) {
    EXPECT_FALSE(Point::DecodePermissive(Hex32(encoding)).has_value()) << encoding;
  }
}

}  // namespace
}  // namespace platform::edwards25519
