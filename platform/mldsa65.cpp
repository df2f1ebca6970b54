#include "platform/mldsa65.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <numeric>
#include <tuple>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/keccak.h"

namespace platform::mldsa65 {
namespace {

using keccak::Shake128;
using keccak::Shake256;

constexpr int32_t kQ = 8380417;
constexpr int kD = 13;
constexpr int kTau = 49;
constexpr int32_t kEta = 4;
constexpr int32_t kGamma1 = 1 << 19;
constexpr int32_t kGamma2 = (kQ - 1) / 32;
constexpr int32_t kBeta = kTau * kEta;
constexpr int kOmega = 55;
constexpr size_t kCTildeBytes = 48;

static_assert(kMaxSignIterations * kL + kL <= 65536, "kappa is encoded in 16 bits");

constexpr size_t kPackedT1 = 320;   // 10 bits per coefficient
constexpr size_t kPackedEta = 128;  // 4 bits
constexpr size_t kPackedT0 = 416;   // 13 bits
constexpr size_t kPackedZ = 640;    // 20 bits
constexpr size_t kPackedW1 = 128;   // 4 bits

static_assert(32 + kK * kPackedT1 == kPublicKeyBytes);
static_assert(128 + (kL + kK) * kPackedEta + kK * kPackedT0 == kPrivateKeyBytes);
static_assert(kCTildeBytes + kL * kPackedZ + kOmega + kK == kSignatureBytes);

using Matrix = std::array<PolyVec<kL>, kK>;

// ---- Arithmetic modulo q, in constant time ----

constexpr int32_t kQInv = 58728449;  // q^-1 mod 2^32
static_assert(static_cast<uint32_t>(kQ) * static_cast<uint32_t>(kQInv) == 1u);

// a * 2^-32 mod q, in (-q, q), for |a| < q * 2^31.
inline int32_t MontgomeryReduce(int64_t a) {
  const int32_t t = static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(kQInv));
  return static_cast<int32_t>((a - static_cast<int64_t>(t) * kQ) >> 32);
}

// A representative of a mod q in [-6283009, 6283008], for a below 2^31 - 2^22 in size.
inline int32_t Reduce32(int32_t a) {
  const int32_t t = (a + (1 << 22)) >> 23;
  return a - t * kQ;
}

// Adds q to a negative a.
inline int32_t AddQIfNegative(int32_t a) { return a + ((a >> 31) & kQ); }

// The representative in [0, q).
inline int32_t Freeze(int32_t a) { return AddQIfNegative(Reduce32(a)); }

constexpr int64_t PowMod(int64_t base, int64_t exp) {
  int64_t result = 1;
  base %= kQ;
  for (; exp > 0; exp >>= 1) {
    if (exp & 1) result = result * base % kQ;
    base = base * base % kQ;
  }
  return result;
}

constexpr int BitReverse8(int v) {
  int r = 0;
  for (int i = 0; i < 8; ++i) r |= ((v >> i) & 1) << (7 - i);
  return r;
}

// zeta^brv8(i) * 2^32 mod q for the root of unity zeta = 1753, centred.
constexpr std::array<int32_t, kN> MakeZetas() {
  std::array<int32_t, kN> z{};
  const int64_t r = (int64_t{1} << 32) % kQ;
  for (int i = 0; i < kN; ++i) {
    int64_t v = PowMod(1753, BitReverse8(i)) * r % kQ;
    if (v > kQ / 2) v -= kQ;
    z[i] = static_cast<int32_t>(v);
  }
  return z;
}
constexpr std::array<int32_t, kN> kZetas = MakeZetas();
// 2^64 / 256 mod q: the inverse transform's scale, which also undoes the 2^-32 of one Montgomery product.
constexpr int32_t kInvNttScale = static_cast<int32_t>(PowMod((int64_t{1} << 32) % kQ, 2) * PowMod(256, kQ - 2) % kQ);
static_assert(kInvNttScale == 41978);

// Forward transform in place; inputs below 2^31 - 8q in size grow by less than 8q.
void NttPortable(Poly& a) {
  int k = 0;
  for (int len = 128; len > 0; len >>= 1) {
    for (int start = 0; start < kN; start += 2 * len) {
      const int64_t zeta = kZetas[++k];
      for (int j = start; j < start + len; ++j) {
        const int32_t t = MontgomeryReduce(zeta * a[j + len]);
        a[j + len] = a[j] - t;
        a[j] = a[j] + t;
      }
    }
  }
}

// Inverse transform in place, times 2^32; inputs in (-q, q), outputs in (-q, q).
void InvNttPortable(Poly& a) {
  int k = kN;
  for (int len = 1; len < kN; len <<= 1) {
    for (int start = 0; start < kN; start += 2 * len) {
      const int64_t zeta = -kZetas[--k];
      for (int j = start; j < start + len; ++j) {
        const int32_t t = a[j];
        a[j] = t + a[j + len];
        a[j + len] = MontgomeryReduce(zeta * (t - a[j + len]));
      }
    }
  }
  for (auto& c : a) c = MontgomeryReduce(int64_t{kInvNttScale} * c);
}

// out = sum of a[t] * b[t] pointwise in the transform domain, times 2^-32. The sum is exact in 64 bits and
// reduced once, so it must stay below q * 2^31: six products of a value below q (or 9q) and one below 9q do.
void RowProductPortable(const Poly* const* a, const Poly* const* b, int terms, Poly& out) {
  for (int j = 0; j < kN; ++j) {
    int64_t acc = 0;
    for (int t = 0; t < terms; ++t) acc += static_cast<int64_t>((*a[t])[j]) * (*b[t])[j];
    out[j] = MontgomeryReduce(acc);
  }
}

#if defined(__x86_64__)
#define VYROP_HAVE_AVX2_CODE 1
// The same computations with AVX2: every step gives the same integers as the portable code above.
#define VYROP_AVX2 [[gnu::target("avx2"), gnu::always_inline]] inline

constexpr std::array<int32_t, kN> MakeZetasQInv() {
  std::array<int32_t, kN> z{};
  for (int i = 0; i < kN; ++i) {
    z[i] = static_cast<int32_t>(static_cast<uint32_t>(kZetas[i]) * static_cast<uint32_t>(kQInv));
  }
  return z;
}
constexpr std::array<int32_t, kN> kZetasQInv = MakeZetasQInv();

// The zetas of the three innermost levels in the lane order the shuffles below produce, for every
// 16-coefficient block: 8 lanes per block, 16 blocks, each with its q^-1 multiple. Level 0 has len 4,
// level 1 len 2, level 2 len 1. `inverse` gives the negated zetas of the inverse transform.
struct InnerZetas {
  std::array<std::array<std::array<int32_t, 8>, 16>, 3> zeta{}, zeta_qinv{};
};
constexpr InnerZetas MakeInnerZetas(bool inverse) {
  InnerZetas out{};
  // Group of each lane within a block: len 4 -> [0 0 0 0 1 1 1 1], len 2 -> [0 0 2 2 1 1 3 3],
  // len 1 -> [0 1 4 5 2 3 6 7].
  constexpr int kLaneGroup[3][8] = {{0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 2, 2, 1, 1, 3, 3}, {0, 1, 4, 5, 2, 3, 6, 7}};
  constexpr int kLen[3] = {4, 2, 1};
  for (int level = 0; level < 3; ++level) {
    const int len = kLen[level];
    const int groups_per_block = 16 / (2 * len);
    for (int block = 0; block < 16; ++block) {
      for (int lane = 0; lane < 8; ++lane) {
        const int g = block * groups_per_block + kLaneGroup[level][lane];
        const int index = inverse ? kN / len - 1 - g : 128 / len + g;
        const int32_t z = inverse ? -kZetas[index] : kZetas[index];
        out.zeta[level][block][lane] = z;
        out.zeta_qinv[level][block][lane] = static_cast<int32_t>(static_cast<uint32_t>(z) * static_cast<uint32_t>(kQInv));
      }
    }
  }
  return out;
}
constexpr InnerZetas kForwardInner = MakeInnerZetas(false);
constexpr InnerZetas kInverseInner = MakeInnerZetas(true);

VYROP_AVX2 __m256i Load(const int32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
VYROP_AVX2 void Store(int32_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

// Eight Montgomery products a * b * 2^-32, with bq = b * q^-1 mod 2^32: the high halves of a*b and t*q
// differ by exactly the reduced value because their low halves agree.
VYROP_AVX2 __m256i MontMul(__m256i a, __m256i b, __m256i bq) {
  const __m256i q = _mm256_set1_epi32(kQ);
  const __m256i a_odd = _mm256_srli_epi64(a, 32);
  const __m256i p_even = _mm256_mul_epi32(a, b);
  const __m256i p_odd = _mm256_mul_epi32(a_odd, _mm256_srli_epi64(b, 32));
  const __m256i t_even = _mm256_mul_epi32(a, bq);
  const __m256i t_odd = _mm256_mul_epi32(a_odd, _mm256_srli_epi64(bq, 32));
  const __m256i r_even = _mm256_sub_epi64(p_even, _mm256_mul_epi32(t_even, q));
  const __m256i r_odd = _mm256_sub_epi64(p_odd, _mm256_mul_epi32(t_odd, q));
  return _mm256_blend_epi32(_mm256_srli_epi64(r_even, 32), r_odd, 0xAA);
}

// The reduction of eight 64-bit sums, four in the even and four in the odd lanes.
VYROP_AVX2 __m256i ReduceWide(__m256i acc_even, __m256i acc_odd) {
  const __m256i q = _mm256_set1_epi32(kQ);
  const __m256i qinv = _mm256_set1_epi32(kQInv);
  const __m256i r_even = _mm256_sub_epi64(acc_even, _mm256_mul_epi32(_mm256_mul_epi32(acc_even, qinv), q));
  const __m256i r_odd = _mm256_sub_epi64(acc_odd, _mm256_mul_epi32(_mm256_mul_epi32(acc_odd, qinv), q));
  return _mm256_blend_epi32(_mm256_srli_epi64(r_even, 32), r_odd, 0xAA);
}

// Rearranges blocks of 16 coefficients so that each butterfly pair of the inner level sits in the same lane of
// two registers (x, y) -> (a, b), and back.
VYROP_AVX2 void Split(int level, __m256i x, __m256i y, __m256i& a, __m256i& b) {
  if (level == 0) {
    a = _mm256_permute2x128_si256(x, y, 0x20);
    b = _mm256_permute2x128_si256(x, y, 0x31);
  } else if (level == 1) {
    a = _mm256_unpacklo_epi64(x, y);
    b = _mm256_unpackhi_epi64(x, y);
  } else {
    a = _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(x), _mm256_castsi256_ps(y), 0x88));
    b = _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(x), _mm256_castsi256_ps(y), 0xDD));
  }
}
VYROP_AVX2 void Join(int level, __m256i a, __m256i b, __m256i& x, __m256i& y) {
  if (level == 0) {
    x = _mm256_permute2x128_si256(a, b, 0x20);
    y = _mm256_permute2x128_si256(a, b, 0x31);
  } else if (level == 1) {
    x = _mm256_unpacklo_epi64(a, b);
    y = _mm256_unpackhi_epi64(a, b);
  } else {
    x = _mm256_unpacklo_epi32(a, b);
    y = _mm256_unpackhi_epi32(a, b);
  }
}

[[gnu::target("avx2")]] void NttAvx2(Poly& poly) {
  int32_t* a = poly.data();
  int k = 0;
  for (int len = 128; len >= 8; len >>= 1) {
    for (int start = 0; start < kN; start += 2 * len) {
      ++k;
      const __m256i zeta = _mm256_set1_epi32(kZetas[k]), zq = _mm256_set1_epi32(kZetasQInv[k]);
      for (int j = start; j < start + len; j += 8) {
        const __m256i x = Load(a + j);
        const __m256i t = MontMul(Load(a + j + len), zeta, zq);
        Store(a + j + len, _mm256_sub_epi32(x, t));
        Store(a + j, _mm256_add_epi32(x, t));
      }
    }
  }
  for (int block = 0; block < 16; ++block) {
    int32_t* p = a + 16 * block;
    __m256i x = Load(p), y = Load(p + 8);
    for (int level = 0; level < 3; ++level) {
      __m256i u, v;
      Split(level, x, y, u, v);
      const __m256i t = MontMul(v, Load(kForwardInner.zeta[level][block].data()),
                                Load(kForwardInner.zeta_qinv[level][block].data()));
      Join(level, _mm256_add_epi32(u, t), _mm256_sub_epi32(u, t), x, y);
    }
    Store(p, x);
    Store(p + 8, y);
  }
}

[[gnu::target("avx2")]] void InvNttAvx2(Poly& poly) {
  int32_t* a = poly.data();
  for (int block = 0; block < 16; ++block) {
    int32_t* p = a + 16 * block;
    __m256i x = Load(p), y = Load(p + 8);
    for (int level = 2; level >= 0; --level) {
      __m256i u, v;
      Split(level, x, y, u, v);
      const __m256i diff = MontMul(_mm256_sub_epi32(u, v), Load(kInverseInner.zeta[level][block].data()),
                                   Load(kInverseInner.zeta_qinv[level][block].data()));
      Join(level, _mm256_add_epi32(u, v), diff, x, y);
    }
    Store(p, x);
    Store(p + 8, y);
  }
  int k = 32;
  for (int len = 8; len < kN; len <<= 1) {
    for (int start = 0; start < kN; start += 2 * len) {
      --k;
      const __m256i zeta = _mm256_set1_epi32(-kZetas[k]);
      const __m256i zq = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(-kZetas[k]) * static_cast<uint32_t>(kQInv)));
      for (int j = start; j < start + len; j += 8) {
        const __m256i x = Load(a + j), y = Load(a + j + len);
        Store(a + j, _mm256_add_epi32(x, y));
        Store(a + j + len, MontMul(_mm256_sub_epi32(x, y), zeta, zq));
      }
    }
  }
  const __m256i scale = _mm256_set1_epi32(kInvNttScale);
  const __m256i scale_q = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(kInvNttScale) * static_cast<uint32_t>(kQInv)));
  for (int j = 0; j < kN; j += 8) Store(a + j, MontMul(Load(a + j), scale, scale_q));
}

[[gnu::target("avx2")]] void RowProductAvx2(const Poly* const* a, const Poly* const* b, int terms, Poly& out) {
  for (int j = 0; j < kN; j += 8) {
    __m256i even = _mm256_setzero_si256(), odd = _mm256_setzero_si256();
    for (int t = 0; t < terms; ++t) {
      const __m256i x = Load(a[t]->data() + j), y = Load(b[t]->data() + j);
      even = _mm256_add_epi64(even, _mm256_mul_epi32(x, y));
      odd = _mm256_add_epi64(odd, _mm256_mul_epi32(_mm256_srli_epi64(x, 32), _mm256_srli_epi64(y, 32)));
    }
    Store(out.data() + j, ReduceWide(even, odd));
  }
}

bool& VectorCode() {
  static bool enabled = __builtin_cpu_supports("avx2");
  return enabled;
}
#endif

void Ntt(Poly& a) {
#ifdef VYROP_HAVE_AVX2_CODE
  if (VectorCode()) return NttAvx2(a);
#endif
  NttPortable(a);
}

void InvNtt(Poly& a) {
#ifdef VYROP_HAVE_AVX2_CODE
  if (VectorCode()) return InvNttAvx2(a);
#endif
  InvNttPortable(a);
}

void RowProduct(const Poly* const* a, const Poly* const* b, int terms, Poly& out) {
#ifdef VYROP_HAVE_AVX2_CODE
  if (VectorCode()) return RowProductAvx2(a, b, terms, out);
#endif
  RowProductPortable(a, b, terms, out);
}

template <size_t N>
void NttAll(PolyVec<N>& v) {
  for (auto& p : v) Ntt(p);
}

template <size_t N>
void InvNttAll(PolyVec<N>& v) {
  for (auto& p : v) InvNtt(p);
}

// out = A * v in the transform domain (times 2^-32); A is below q, v below 9q.
void MatrixTimes(const Matrix& a, const PolyVec<kL>& v, PolyVec<kK>& out) {
  const Poly* columns[kL];
  for (int l = 0; l < kL; ++l) columns[l] = &v[l];
  for (int i = 0; i < kK; ++i) {
    const Poly* row[kL];
    for (int l = 0; l < kL; ++l) row[l] = &a[i][l];
    RowProduct(row, columns, kL, out[i]);
  }
}

// out = c * v pointwise in the transform domain (times 2^-32).
void PointwiseTimes(const Poly& c, const Poly& v, Poly& out) {
  const Poly* lhs = &c;
  const Poly* rhs = &v;
  RowProduct(&lhs, &rhs, 1, out);
}

// ---- Rounding ----

// (r1, r0) with r = r1 * 2^13 + r0, r0 in (-2^12, 2^12], for r in [0, q).
inline void Power2Round(int32_t r, int32_t& r1, int32_t& r0) {
  r1 = (r + (1 << (kD - 1)) - 1) >> kD;
  r0 = r - (r1 << kD);
}

// True when some coefficient has |c| >= bound; c must be a centred representative. No early exit.
template <size_t N>
bool NormAtLeast(const PolyVec<N>& v, int32_t bound) {
  uint32_t over = 0;
  for (const auto& p : v) {
    for (const int32_t c : p) {
      const int32_t sign = c >> 31;
      const int32_t magnitude = (c ^ sign) - sign;
      over |= static_cast<uint32_t>(bound - 1 - magnitude) >> 31;
    }
  }
  return over != 0;
}

// ---- Coefficient-wise steps of signing, written once over a lane type: int32_t, or eight of them ----
// The helpers take lanes by reference so that a vector never crosses a call compiled without AVX.

template <typename V>
constexpr int kLanes = sizeof(V) / sizeof(int32_t);

template <typename V>
[[gnu::always_inline]] inline void LoadLanes(V& v, const int32_t* p) {
  std::memcpy(&v, p, sizeof(V));
}
template <typename V>
[[gnu::always_inline]] inline void StoreLanes(int32_t* p, const V& v) {
  std::memcpy(p, &v, sizeof(V));
}
template <typename V>
[[gnu::always_inline]] inline void Reduce32Lanes(V& a) {
  const V t = (a + (1 << 22)) >> 23;
  a = a - t * kQ;
}
template <typename V>
[[gnu::always_inline]] inline void FreezeLanes(V& a) {
  Reduce32Lanes(a);
  a = a + ((a >> 31) & kQ);
}
// (r1, r0) with r = r1 * 2*gamma2 + r0 (mod q), r0 centred, and the top value folded to r1 = 0, for r in
// [0, q). Division by 2*gamma2 = 523776 = 128 * 4092 is done as multiplication, without branches.
template <typename V>
[[gnu::always_inline]] inline void DecomposeLanes(const V& r, V& r1, V& r0) {
  V a1 = (r + 127) >> 7;
  a1 = ((a1 * 1025 + (1 << 21)) >> 22) & 15;
  const V a0 = r - a1 * (2 * kGamma2);
  r0 = a0 - ((((kQ - 1) / 2 - a0) >> 31) & kQ);
  r1 = a1;
}
// Sets `over` to -1 in a lane where |c| >= bound (c centred), else leaves it.
template <typename V>
[[gnu::always_inline]] inline void MarkAtLeast(const V& c, int32_t bound, V& over) {
  const V sign = c >> 31;
  over = over | ((bound - 1 - ((c ^ sign) - sign)) >> 31);
}
// Public data only: the hint is part of the signature.
inline int32_t UseHint(bool hint, int32_t r) {
  int32_t r1, r0;
  DecomposeLanes(r, r1, r0);
  if (!hint) return r1;
  return r0 > 0 ? (r1 + 1) & 15 : (r1 - 1) & 15;
}

inline bool AnyLane(int32_t v) { return v != 0; }
inline int SumLanes(int32_t v) { return v; }
#ifdef VYROP_HAVE_AVX2_CODE
typedef int32_t Lanes8 __attribute__((vector_size(32)));

[[gnu::target("avx2")]] bool AnyLaneAvx2(const Lanes8& v) {
  return !_mm256_testz_si256(reinterpret_cast<const __m256i&>(v), reinterpret_cast<const __m256i&>(v));
}
[[gnu::target("avx2")]] int SumLanesAvx2(const Lanes8& v) {
  int sum = 0;
  for (int i = 0; i < 8; ++i) sum += v[i];
  return sum;
}
inline bool AnyLane(const Lanes8& v) { return AnyLaneAvx2(v); }
inline int SumLanes(const Lanes8& v) { return SumLanesAvx2(v); }
#endif

// w = Freeze(w), w1 = HighBits(w), over n coefficients.
template <typename V>
[[gnu::always_inline]] inline void FreezeHighKernel(int32_t* w, int32_t* w1, int n) {
  for (int i = 0; i < n; i += kLanes<V>) {
    V r, hi, lo;
    LoadLanes(r, w + i);
    FreezeLanes(r);
    DecomposeLanes(r, hi, lo);
    StoreLanes(w + i, r);
    StoreLanes(w1 + i, hi);
  }
}

// z = Reduce32(y + z); true when some |z| >= bound.
template <typename V>
[[gnu::always_inline]] inline bool AddCheckKernel(int32_t* z, const int32_t* y, int n, int32_t bound) {
  V over{};
  for (int i = 0; i < n; i += kLanes<V>) {
    V a, b;
    LoadLanes(a, z + i);
    LoadLanes(b, y + i);
    a = a + b;
    Reduce32Lanes(a);
    MarkAtLeast(a, bound, over);
    StoreLanes(z + i, a);
  }
  return AnyLane(over);
}

// v = Freeze(w - v); true when some low part of v has |r0| >= bound.
template <typename V>
[[gnu::always_inline]] inline bool SubLowCheckKernel(int32_t* v, const int32_t* w, int n, int32_t bound) {
  V over{};
  for (int i = 0; i < n; i += kLanes<V>) {
    V a, b, hi, lo;
    LoadLanes(a, w + i);
    LoadLanes(b, v + i);
    a = a - b;
    FreezeLanes(a);
    DecomposeLanes(a, hi, lo);
    MarkAtLeast(lo, bound, over);
    StoreLanes(v + i, a);
  }
  return AnyLane(over);
}

// v = Reduce32(v); true when some |v| >= bound.
template <typename V>
[[gnu::always_inline]] inline bool ReduceCheckKernel(int32_t* v, int n, int32_t bound) {
  V over{};
  for (int i = 0; i < n; i += kLanes<V>) {
    V a;
    LoadLanes(a, v + i);
    Reduce32Lanes(a);
    MarkAtLeast(a, bound, over);
    StoreLanes(v + i, a);
  }
  return AnyLane(over);
}

// h = 1 where HighBits(r + ct0) differs from HighBits(r), for r in [0, q); returns the number of ones.
template <typename V>
[[gnu::always_inline]] inline int HintKernel(int32_t* h, const int32_t* r, const int32_t* ct0, int n) {
  V ones{};
  for (int i = 0; i < n; i += kLanes<V>) {
    V a, b, hi_a, hi_b, lo;
    LoadLanes(a, r + i);
    LoadLanes(b, ct0 + i);
    DecomposeLanes(a, hi_a, lo);
    a = a + b;
    FreezeLanes(a);
    DecomposeLanes(a, hi_b, lo);
    const V hint = ((hi_a ^ hi_b) + 15) >> 4;  // high parts are below 16: 1 exactly when they differ
    StoreLanes(h + i, hint);
    ones = ones + hint;
  }
  return SumLanes(ones);
}

#ifdef VYROP_HAVE_AVX2_CODE
[[gnu::target("avx2")]] void FreezeHighAvx2(int32_t* w, int32_t* w1, int n) { FreezeHighKernel<Lanes8>(w, w1, n); }
[[gnu::target("avx2")]] bool AddCheckAvx2(int32_t* z, const int32_t* y, int n, int32_t bound) {
  return AddCheckKernel<Lanes8>(z, y, n, bound);
}
[[gnu::target("avx2")]] bool SubLowCheckAvx2(int32_t* v, const int32_t* w, int n, int32_t bound) {
  return SubLowCheckKernel<Lanes8>(v, w, n, bound);
}
[[gnu::target("avx2")]] bool ReduceCheckAvx2(int32_t* v, int n, int32_t bound) {
  return ReduceCheckKernel<Lanes8>(v, n, bound);
}
[[gnu::target("avx2")]] int HintAvx2(int32_t* h, const int32_t* r, const int32_t* ct0, int n) {
  return HintKernel<Lanes8>(h, r, ct0, n);
}
#endif

template <size_t N>
int32_t* Flat(PolyVec<N>& v) {
  static_assert(sizeof(PolyVec<N>) == N * kN * sizeof(int32_t));
  return v[0].data();
}
template <size_t N>
const int32_t* Flat(const PolyVec<N>& v) {
  return v[0].data();
}

void FreezeHigh(PolyVec<kK>& w, PolyVec<kK>& w1) {
#ifdef VYROP_HAVE_AVX2_CODE
  if (VectorCode()) return FreezeHighAvx2(Flat(w), Flat(w1), kK * kN);
#endif
  FreezeHighKernel<int32_t>(Flat(w), Flat(w1), kK * kN);
}

bool AddCheck(PolyVec<kL>& z, const PolyVec<kL>& y, int32_t bound) {
#ifdef VYROP_HAVE_AVX2_CODE
  if (VectorCode()) return AddCheckAvx2(Flat(z), Flat(y), kL * kN, bound);
#endif
  return AddCheckKernel<int32_t>(Flat(z), Flat(y), kL * kN, bound);
}

bool SubLowCheck(PolyVec<kK>& v, const PolyVec<kK>& w, int32_t bound) {
#ifdef VYROP_HAVE_AVX2_CODE
  if (VectorCode()) return SubLowCheckAvx2(Flat(v), Flat(w), kK * kN, bound);
#endif
  return SubLowCheckKernel<int32_t>(Flat(v), Flat(w), kK * kN, bound);
}

bool ReduceCheck(PolyVec<kK>& v, int32_t bound) {
#ifdef VYROP_HAVE_AVX2_CODE
  if (VectorCode()) return ReduceCheckAvx2(Flat(v), kK * kN, bound);
#endif
  return ReduceCheckKernel<int32_t>(Flat(v), kK * kN, bound);
}

int Hints(PolyVec<kK>& h, const PolyVec<kK>& r, const PolyVec<kK>& ct0) {
#ifdef VYROP_HAVE_AVX2_CODE
  if (VectorCode()) return HintAvx2(Flat(h), Flat(r), Flat(ct0), kK * kN);
#endif
  return HintKernel<int32_t>(Flat(h), Flat(r), Flat(ct0), kK * kN);
}

// ---- Bit packing: coefficient i takes bits [i*Bits, (i+1)*Bits) of the output, least significant first ----

// Coefficients go in groups that fill whole bytes (2 of 20 bits in 5 bytes, 4 of 10 bits, 8 of 13 bits, ...);
// the loops inside a group have fixed bounds, so each group compiles to straight-line code.
template <int Bits>
constexpr int kGroup = 8 / std::gcd(Bits, 8);

template <int Bits, size_t... C>
[[gnu::always_inline]] inline uint64_t JoinGroup(const int32_t* values, std::index_sequence<C...>) {
  return ((static_cast<uint64_t>(static_cast<uint32_t>(values[C])) << (C * Bits)) | ...);
}
template <size_t... B>
[[gnu::always_inline]] inline void StoreLittle(uint64_t group, uint8_t* out, std::index_sequence<B...>) {
  ((out[B] = static_cast<uint8_t>(group >> (8 * B))), ...);
}

template <int Bits>
void Pack(const Poly& values, uint8_t* out) {
  constexpr int kBytes = kGroup<Bits> * Bits / 8;
  for (int i = 0; i < kN; i += kGroup<Bits>, out += kBytes) {
    if constexpr (kBytes <= 8) {
      const uint64_t group = JoinGroup<Bits>(values.data() + i, std::make_index_sequence<kGroup<Bits>>());
      StoreLittle(group, out, std::make_index_sequence<kBytes>());
    } else {
      uint64_t acc = 0;
      int held = 0, at = 0;
      for (int c = 0; c < kGroup<Bits>; ++c) {
        acc |= static_cast<uint64_t>(static_cast<uint32_t>(values[i + c])) << held;
        held += Bits;
        while (held >= 8) {
          out[at++] = static_cast<uint8_t>(acc);
          acc >>= 8;
          held -= 8;
        }
      }
    }
  }
}

// Bytes B... of `in` as a little-endian integer, and the group's coefficients C... from it (and the reverse
// above): expanded at compile time, since the loops would not be unrolled, and a memcpy of five bytes
// would stall on the stack.
template <size_t... B>
[[gnu::always_inline]] inline uint64_t LoadLittle(const uint8_t* in, std::index_sequence<B...>) {
  return ((static_cast<uint64_t>(in[B]) << (8 * B)) | ...);
}
template <int Bits, size_t... C>
[[gnu::always_inline]] inline void SplitGroup(uint64_t group, int32_t* out, std::index_sequence<C...>) {
  ((out[C] = static_cast<int32_t>((group >> (C * Bits)) & ((uint64_t{1} << Bits) - 1))), ...);
}

template <int Bits>
void Unpack(const uint8_t* in, Poly& values) {
  constexpr int kBytes = kGroup<Bits> * Bits / 8;
  for (int i = 0; i < kN; i += kGroup<Bits>, in += kBytes) {
    if constexpr (kBytes <= 8) {
      const uint64_t group = LoadLittle(in, std::make_index_sequence<kBytes>());
      SplitGroup<Bits>(group, values.data() + i, std::make_index_sequence<kGroup<Bits>>());
    } else {
      uint64_t acc = 0;
      int held = 0, at = 0;
      for (int c = 0; c < kGroup<Bits>; ++c) {
        while (held < Bits) {
          acc |= static_cast<uint64_t>(in[at++]) << held;
          held += 8;
        }
        values[i + c] = static_cast<int32_t>(acc & ((uint64_t{1} << Bits) - 1));
        acc >>= Bits;
        held -= Bits;
      }
    }
  }
}

// Packs offset - c for each coefficient (the form of eta, t0 and z encodings).
template <int Bits>
void PackOffset(const Poly& p, int32_t offset, uint8_t* out) {
  Poly t;
  for (int i = 0; i < kN; ++i) t[i] = offset - p[i];
  Pack<Bits>(t, out);
  WipeObject(t);
}

template <int Bits>
void UnpackOffset(const uint8_t* in, int32_t offset, Poly& p) {
  Unpack<Bits>(in, p);
  for (auto& c : p) c = offset - c;
}

// ---- Sampling ----

// Runs `parse(i, bytes)` over `FirstBlocks` blocks of each of the `count` sponges (at most four),
// squeezed together, then over further single blocks of each sponge until its `parse` reports done.
// Secret output is wiped afterwards.
template <typename S, size_t FirstBlocks, bool Secret = true, typename Parse>
void SampleFour(std::array<S, 4>& sponges, int count, Parse parse) {
  std::array<std::array<uint8_t, FirstBlocks * S::kRate>, 4> first;
  S::SqueezeBlocks4({&sponges[0], &sponges[1], &sponges[2], &sponges[3]}, {first[0], first[1], first[2], first[3]});
  std::array<uint8_t, S::kRate> block;
  for (int i = 0; i < count; ++i) {
    bool done = parse(i, ByteView(first[i]));
    while (!done) {
      sponges[i].SqueezeBlocks(block);
      done = parse(i, ByteView(block));
    }
  }
  if constexpr (Secret) {
    WipeObject(first);
    WipeObject(block);
  }
}

// Coefficients below q from 3-byte groups with the top bit cleared (public data).
int TakeUniform(Poly& a, int count, ByteView bytes) {
  size_t at = 0;
  // Four-byte loads while a whole word remains; the fourth byte is masked off.
  for (; count < kN && at + 4 <= bytes.size(); at += 3) {
    uint32_t t;
    std::memcpy(&t, bytes.data() + at, 4);
    t &= 0x7FFFFF;
    if (t < static_cast<uint32_t>(kQ)) a[count++] = static_cast<int32_t>(t);
  }
  for (; count < kN && at + 3 <= bytes.size(); at += 3) {
    const uint32_t t = bytes[at] | (uint32_t{bytes[at + 1]} << 8) | (static_cast<uint32_t>(bytes[at + 2] & 0x7F) << 16);
    if (t < static_cast<uint32_t>(kQ)) a[count++] = static_cast<int32_t>(t);
  }
  return count;
}

// A = ExpandA(rho): entry (i, j) from SHAKE128(rho || j || i), already in the transform domain.
void ExpandA(std::span<const uint8_t, 32> rho, Matrix& a) {
  constexpr int kEntries = kK * kL;
  for (int first = 0; first < kEntries; first += 4) {
    const int count = std::min(4, kEntries - first);
    std::array<Shake128, 4> sponges;
    std::array<int, 4> filled{};
    for (int n = 0; n < count; ++n) {
      const int i = (first + n) / kL, j = (first + n) % kL;
      const uint8_t index[2] = {static_cast<uint8_t>(j), static_cast<uint8_t>(i)};
      sponges[n].Absorb(rho);
      sponges[n].Absorb(index);
    }
    // Five blocks are 280 groups: nearly always enough for 256 coefficients.
    SampleFour<Shake128, 5, false>(sponges, count, [&](int n, ByteView bytes) {
      const int i = (first + n) / kL, j = (first + n) % kL;
      filled[n] = TakeUniform(a[i][j], filled[n], bytes);
      return filled[n] == kN;
    });
  }
}

// Coefficients in [-4, 4] from half-bytes below 9. Secret data: every half-byte is written to the spare
// room after the count and the count advances arithmetically; only the number of blocks needed shows.
struct EtaSampler {
  std::array<int32_t, kN + 4 * Shake256::kRate> room{};  // two candidates per byte of up to two blocks
  int count = 0;

  bool Take(ByteView bytes) {
    for (const uint8_t b : bytes) {
      const uint32_t lo = b & 15, hi = b >> 4;
      room[count] = kEta - static_cast<int32_t>(lo);
      count += static_cast<int>((lo - 9) >> 31);
      room[count] = kEta - static_cast<int32_t>(hi);
      count += static_cast<int>((hi - 9) >> 31);
    }
    if (count > kN) count = kN;  // the excess is discarded
    return count == kN;
  }
};

// (s1, s2) = ExpandS(rho'): polynomial r from SHAKE256(rho' || r as 16 bits, little-endian).
void ExpandS(std::span<const uint8_t, 64> rho_prime, PolyVec<kL>& s1, PolyVec<kK>& s2) {
  constexpr int kTotal = kL + kK;
  for (int first = 0; first < kTotal; first += 4) {
    const int count = std::min(4, kTotal - first);
    std::array<Shake256, 4> sponges;
    std::array<EtaSampler, 4> samplers;
    for (int n = 0; n < count; ++n) {
      const int r = first + n;
      const uint8_t index[2] = {static_cast<uint8_t>(r), static_cast<uint8_t>(r >> 8)};
      sponges[n].Absorb(rho_prime);
      sponges[n].Absorb(index);
    }
    SampleFour<Shake256, 2>(sponges, count, [&](int n, ByteView bytes) { return samplers[n].Take(bytes); });
    for (int n = 0; n < count; ++n) {
      const int r = first + n;
      Poly& out = r < kL ? s1[r] : s2[r - kL];
      std::copy_n(samplers[n].room.begin(), kN, out.begin());
    }
    WipeObject(samplers);
  }
}

// y = ExpandMask(rho'', kappa): polynomial r from the first 640 bytes of SHAKE256(rho'' || kappa + r).
void ExpandMask(std::span<const uint8_t, 64> rho2, int kappa, PolyVec<kL>& y) {
  auto seeded = [&](Shake256& s, int r) {
    const int v = kappa + r;
    const uint8_t index[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    s.Absorb(rho2);
    s.Absorb(index);
  };
  std::array<Shake256, 4> sponges;
  for (int r = 0; r < 4; ++r) seeded(sponges[r], r);
  SampleFour<Shake256, 5>(sponges, 4, [&](int r, ByteView bytes) {
    UnpackOffset<20>(bytes.data(), kGamma1, y[r]);
    return true;
  });
#ifdef VYROP_HAVE_AVX2_CODE
  // With vector units a four-way permutation costs no more than a single one.
  if (VectorCode()) {
    std::array<Shake256, 4> one;
    seeded(one[0], 4);
    SampleFour<Shake256, 5>(one, 1, [&](int, ByteView bytes) {
      UnpackOffset<20>(bytes.data(), kGamma1, y[4]);
      return true;
    });
    return;
  }
#endif
  Shake256 last;
  seeded(last, 4);
  std::array<uint8_t, kPackedZ> bytes;
  last.Squeeze(bytes);
  UnpackOffset<20>(bytes.data(), kGamma1, y[4]);
  WipeObject(bytes);
}

// c = SampleInBall(c~): 49 coefficients of +-1 (public data: c follows from the signature).
void SampleInBall(std::span<const uint8_t, kCTildeBytes> c_tilde, Poly& c) {
  Shake256 sponge;
  sponge.Absorb(c_tilde);
  std::array<uint8_t, Shake256::kRate> block;
  sponge.SqueezeBlocks(block);
  uint64_t signs = 0;
  for (int i = 0; i < 8; ++i) signs |= uint64_t{block[i]} << (8 * i);
  size_t at = 8;
  c.fill(0);
  for (int i = kN - kTau; i < kN; ++i) {
    int j;
    do {
      if (at == block.size()) {
        sponge.SqueezeBlocks(block);
        at = 0;
      }
      j = block[at++];
    } while (j > i);
    c[i] = c[j];
    c[j] = 1 - 2 * static_cast<int32_t>(signs & 1);
    signs >>= 1;
  }
}

// ---- Hashing helpers ----

template <size_t N>
void ShakeOf(std::span<uint8_t, N> out, std::initializer_list<ByteView> parts) {
  Shake256 sponge;
  for (const auto& p : parts) sponge.Absorb(p);
  sponge.Squeeze(out);
}

// mu = H(tr || 0 || len(ctx) || ctx || M, 64).
void MessageRepresentative(std::span<const uint8_t, 64> tr, ByteView context, ByteView message,
                           std::span<uint8_t, kMuBytes> mu) {
  const uint8_t prefix[2] = {0, static_cast<uint8_t>(context.size())};
  ShakeOf(mu, {tr, prefix, context, message});
}

void EncodeW1(const PolyVec<kK>& w1, std::span<uint8_t, kK * kPackedW1> out) {
  for (int i = 0; i < kK; ++i) Pack<4>(w1[i], out.data() + i * kPackedW1);
}

// ---- Public key ----

void EncodePublic(std::span<const uint8_t, 32> rho, const PolyVec<kK>& t1, uint8_t* out) {
  std::memcpy(out, rho.data(), 32);
  for (int i = 0; i < kK; ++i) Pack<10>(t1[i], out + 32 + i * kPackedT1);
}

// t = A*s1 + s2 split by Power2Round into (t1, t0).
void ComputeT(const Matrix& a, const PolyVec<kL>& s1, const PolyVec<kK>& s2, PolyVec<kK>& t1, PolyVec<kK>& t0) {
  PolyVec<kL> s1_hat = s1;
  PolyVec<kK> t;
  NttAll(s1_hat);
  MatrixTimes(a, s1_hat, t);
  InvNttAll(t);
  for (int i = 0; i < kK; ++i) {
    for (int j = 0; j < kN; ++j) Power2Round(Freeze(t[i][j] + s2[i][j]), t1[i][j], t0[i][j]);
  }
  WipeObject(s1_hat);
  WipeObject(t);
}

}  // namespace

// ---- PublicKey ----

Result<PublicKey> PublicKey::Decode(ByteView encoded) {
  if (encoded.size() != kPublicKeyBytes) return Error("invalid ML-DSA-65 public key length");
  PublicKey key;
  std::memcpy(key.rho_.data(), encoded.data(), 32);
  for (int i = 0; i < kK; ++i) Unpack<10>(encoded.data() + 32 + i * kPackedT1, key.t1_[i]);
  ShakeOf<64>(key.tr_, {encoded});
  return key;
}

void PublicKey::ComputeTr() { ShakeOf<64>(tr_, {Encode()}); }

Bytes PublicKey::Encode() const {
  Bytes out(kPublicKeyBytes);
  EncodePublic(rho_, t1_, out.data());
  return out;
}

bool PublicKey::Verify(ByteView message, ByteView context, ByteView signature) const {
  if (context.size() > kMaxContextBytes || signature.size() != kSignatureBytes) return false;

  // Signature: c~, z, then the hint positions and each row's running count.
  std::array<uint8_t, kCTildeBytes> c_tilde;
  std::memcpy(c_tilde.data(), signature.data(), kCTildeBytes);
  PolyVec<kL> z;
  for (int i = 0; i < kL; ++i) UnpackOffset<20>(signature.data() + kCTildeBytes + i * kPackedZ, kGamma1, z[i]);
  const uint8_t* hints = signature.data() + kCTildeBytes + kL * kPackedZ;
  std::array<std::array<bool, kN>, kK> h{};
  int index = 0;
  for (int i = 0; i < kK; ++i) {
    const int end = hints[kOmega + i];
    if (end < index || end > kOmega) return false;
    for (int at = index; at < end; ++at) {
      if (at > index && hints[at - 1] >= hints[at]) return false;  // positions strictly increase
      h[i][hints[at]] = true;
    }
    index = end;
  }
  for (int at = index; at < kOmega; ++at) {
    if (hints[at] != 0) return false;
  }
  if (NormAtLeast(z, kGamma1 - kBeta)) return false;

  std::array<uint8_t, kMuBytes> mu;
  MessageRepresentative(tr_, context, message, mu);

  Matrix a;
  ExpandA(rho_, a);
  Poly c;
  SampleInBall(c_tilde, c);
  Ntt(c);
  NttAll(z);
  // w' = A*z - c*t1*2^d, as one sum of six products per row (-c is as small as c).
  Poly neg_c;
  for (int j = 0; j < kN; ++j) neg_c[j] = -c[j];
  PolyVec<kK> w;
  for (int i = 0; i < kK; ++i) {
    Poly t1_scaled;
    for (int j = 0; j < kN; ++j) t1_scaled[j] = t1_[i][j] << kD;
    Ntt(t1_scaled);
    const Poly* lhs[kL + 1] = {&a[i][0], &a[i][1], &a[i][2], &a[i][3], &a[i][4], &neg_c};
    const Poly* rhs[kL + 1] = {&z[0], &z[1], &z[2], &z[3], &z[4], &t1_scaled};
    RowProduct(lhs, rhs, kL + 1, w[i]);
  }
  InvNttAll(w);
  for (int i = 0; i < kK; ++i) {
    for (int j = 0; j < kN; ++j) w[i][j] = UseHint(h[i][j], Freeze(w[i][j]));
  }
  std::array<uint8_t, kK * kPackedW1> w1_packed;
  EncodeW1(w, w1_packed);
  std::array<uint8_t, kCTildeBytes> c_tilde_check;
  ShakeOf<kCTildeBytes>(c_tilde_check, {mu, w1_packed});
  return c_tilde == c_tilde_check;
}

// ---- PrivateKey ----

PrivateKey::~PrivateKey() {
  WipeObject(key_);
  WipeObject(s1_);
  WipeObject(s2_);
  WipeObject(t0_);
}

Result<PrivateKey> PrivateKey::Decode(ByteView encoded) {
  if (encoded.size() != kPrivateKeyBytes) return Error("invalid ML-DSA-65 private key length");
  PrivateKey key;
  const uint8_t* in = encoded.data();
  std::memcpy(key.rho_.data(), in, 32);
  std::memcpy(key.key_.data(), in + 32, 32);
  std::memcpy(key.tr_.data(), in + 64, 64);
  in += 128;
  // A packed value above 8 would be a coefficient below -eta; checked without branching on each one.
  uint32_t out_of_range = 0;
  auto unpack_eta = [&](Poly& p) {
    Unpack<4>(in, p);
    for (auto& c : p) {
      out_of_range |= static_cast<uint32_t>(2 * kEta - c) >> 31;
      c = kEta - c;
    }
    in += kPackedEta;
  };
  for (auto& p : key.s1_) unpack_eta(p);
  for (auto& p : key.s2_) unpack_eta(p);
  for (auto& p : key.t0_) {
    UnpackOffset<kD>(in, 1 << (kD - 1), p);
    in += kPackedT0;
  }
  if (out_of_range != 0) return Error("invalid ML-DSA-65 private key: coefficient out of range");
  return key;
}

Bytes PrivateKey::Encode() const {
  Bytes out(kPrivateKeyBytes);
  uint8_t* o = out.data();
  std::memcpy(o, rho_.data(), 32);
  std::memcpy(o + 32, key_.data(), 32);
  std::memcpy(o + 64, tr_.data(), 64);
  o += 128;
  for (const auto& p : s1_) PackOffset<4>(p, kEta, o), o += kPackedEta;
  for (const auto& p : s2_) PackOffset<4>(p, kEta, o), o += kPackedEta;
  for (const auto& p : t0_) PackOffset<kD>(p, 1 << (kD - 1), o), o += kPackedT0;
  return out;
}

PublicKey PrivateKey::Public() const {
  Matrix a;
  ExpandA(rho_, a);
  PublicKey pub;
  pub.rho_ = rho_;
  PolyVec<kK> t0;
  ComputeT(a, s1_, s2_, pub.t1_, t0);
  pub.ComputeTr();
  WipeObject(t0);
  return pub;
}

Result<PublicKey> PrivateKey::CheckedPublic() const {
  Matrix a;
  ExpandA(rho_, a);
  PublicKey pub;
  pub.rho_ = rho_;
  PolyVec<kK> t0;
  ComputeT(a, s1_, s2_, pub.t1_, t0);
  pub.ComputeTr();
  // Both compared without branching on secret values.
  int32_t t0_diff = 0;
  for (int i = 0; i < kK; ++i) {
    for (int j = 0; j < kN; ++j) t0_diff |= t0[i][j] ^ t0_[i][j];
  }
  WipeObject(t0);
  const bool same_tr = ConstantTimeEqual(pub.tr_, tr_);
  if ((t0_diff != 0) | !same_tr) return Error("inconsistent ML-DSA-65 private key");
  return pub;
}

Result<Bytes> PrivateKey::Sign(ByteView message, ByteView context) const {
  std::array<uint8_t, kRandomBytes> rnd;
  VYROP_TRY(SecureRandom().Fill(rnd));
  auto signature = SignWithRandom(message, context, rnd);
  WipeObject(rnd);
  return signature;
}

Result<Bytes> PrivateKey::SignWithRandom(ByteView message, ByteView context,
                                         std::span<const uint8_t, kRandomBytes> rnd) const {
  if (context.size() > kMaxContextBytes) return Error("context string longer than 255 bytes");
  std::array<uint8_t, kMuBytes> mu;
  MessageRepresentative(tr_, context, message, mu);
  return SignMu(mu, rnd);
}

Result<Bytes> PrivateKey::SignMu(std::span<const uint8_t, kMuBytes> mu, std::span<const uint8_t, kRandomBytes> rnd,
                                 size_t max_iterations) const {
  Matrix a;
  ExpandA(rho_, a);

  PolyVec<kL> s1_hat = s1_;
  PolyVec<kK> s2_hat = s2_, t0_hat = t0_;
  std::array<uint8_t, 64> rho2;
  PolyVec<kL> y, z;
  PolyVec<kK> w, w1, cs2, ct0;
  std::array<uint8_t, kK * kPackedW1> w1_packed;
  PolyVec<kK> h;
  const WipeOnExit wipe(s1_hat, s2_hat, t0_hat, rho2, y, z, w, w1, cs2, ct0, w1_packed, h);
  NttAll(s1_hat);
  NttAll(s2_hat);
  NttAll(t0_hat);
  ShakeOf<64>(rho2, {key_, rnd, mu});

  Bytes signature(kSignatureBytes);
  max_iterations = std::min(max_iterations, kMaxSignIterations);
  for (size_t iteration = 0; iteration < max_iterations; ++iteration) {
    ExpandMask(rho2, static_cast<int>(iteration * kL), y);
    z = y;
    NttAll(z);
    MatrixTimes(a, z, w);
    InvNttAll(w);
    FreezeHigh(w, w1);
    EncodeW1(w1, w1_packed);
    const auto c_tilde = std::span(signature).first<kCTildeBytes>();
    ShakeOf<kCTildeBytes>(c_tilde, {mu, w1_packed});
    Poly c;
    SampleInBall(c_tilde, c);
    Ntt(c);

    // The bound checks reveal only whether this round is rejected. The low parts of w - c*s2 (kept in
    // cs2) fail more often than z, so they are checked first.
    for (int i = 0; i < kK; ++i) {
      PointwiseTimes(c, s2_hat[i], cs2[i]);
      InvNtt(cs2[i]);
    }
    if (SubLowCheck(cs2, w, kGamma2 - kBeta)) continue;
    const PolyVec<kK>& w_minus_cs2 = cs2;

    // z = y + c*s1.
    for (int l = 0; l < kL; ++l) {
      PointwiseTimes(c, s1_hat[l], z[l]);
      InvNtt(z[l]);
    }
    if (AddCheck(z, y, kGamma1 - kBeta)) continue;

    for (int i = 0; i < kK; ++i) {
      PointwiseTimes(c, t0_hat[i], ct0[i]);
      InvNtt(ct0[i]);
    }
    if (ReduceCheck(ct0, kGamma2)) continue;

    // h marks where adding c*t0 changes the high bits of w - c*s2.
    if (Hints(h, w_minus_cs2, ct0) > kOmega) continue;

    uint8_t* out = signature.data() + kCTildeBytes;
    for (int l = 0; l < kL; ++l) PackOffset<20>(z[l], kGamma1, out + l * kPackedZ);
    uint8_t* hints = out + kL * kPackedZ;
    int index = 0;
    for (int i = 0; i < kK; ++i) {
      for (int j = 0; j < kN; ++j) {
        if (h[i][j]) hints[index++] = static_cast<uint8_t>(j);  // public: the hint is in the signature
      }
      hints[kOmega + i] = static_cast<uint8_t>(index);
    }
    return signature;
  }
  Wipe(signature);  // holds the challenge of a rejected round
  return Error(fmt::format("no signature after {} rejection rounds", max_iterations));
}

// ---- Key generation ----

KeyPair GenerateKey(std::span<const uint8_t, kSeedBytes> seed) {
  std::array<uint8_t, 128> expanded;
  const uint8_t dims[2] = {kK, kL};
  ShakeOf<128>(expanded, {seed, dims});
  const auto rho = std::span(expanded).first<32>();
  const auto rho_prime = std::span(expanded).subspan<32, 64>();
  const auto key = std::span(expanded).subspan<96, 32>();

  KeyPair pair;
  PrivateKey& priv = pair.private_key;
  PublicKey& pub = pair.public_key;
  std::copy(rho.begin(), rho.end(), priv.rho_.begin());
  std::copy(key.begin(), key.end(), priv.key_.begin());
  pub.rho_ = priv.rho_;
  ExpandS(rho_prime, priv.s1_, priv.s2_);
  Matrix a;
  ExpandA(rho, a);
  ComputeT(a, priv.s1_, priv.s2_, pub.t1_, priv.t0_);
  pub.ComputeTr();
  priv.tr_ = pub.tr_;
  WipeObject(expanded);
  return pair;
}

Result<KeyPair> GenerateKey(RandomSource& random) {
  std::array<uint8_t, kSeedBytes> seed;
  VYROP_TRY(random.Fill(seed));
  KeyPair pair = GenerateKey(seed);
  WipeObject(seed);
  return pair;
}

bool detail::SetVectorCode(bool enabled) {
#ifdef VYROP_HAVE_AVX2_CODE
  static const bool available = __builtin_cpu_supports("avx2");
  const bool previous = VectorCode();
  VectorCode() = enabled && available;
  return previous;
#else
  (void)enabled;
  return false;
#endif
}

}  // namespace platform::mldsa65
