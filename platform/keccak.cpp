/*
 * Runs the Keccak permutation on one state, or on four side by side in vector lanes, and builds a
 * sponge on top of it. One template holds the rounds, so the scalar and vector paths share the
 * same steps. A sponge XORs input into the first Rate bytes of its state and permutes at each full
 * block. The first squeeze pads the input, after which output is copied from those same bytes with
 * a permutation before each new block. offset_ and squeezing_ carry the position from one call to
 * the next, while the choice of four-way path is shared by the whole process.
 */
#include "platform/keccak.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/error.h"

namespace platform::keccak {
namespace {

static_assert(std::endian::native == std::endian::little, "lanes are read and written as little-endian bytes");

// One constant per round, XORed into lane (0, 0) alone. Without them all 24 rounds would be
// identical.
constexpr uint64_t kRoundConstants[24] = {
    0x0000000000000001, 0x0000000000008082, 0x800000000000808a, 0x8000000080008000, 0x000000000000808b,
    0x0000000080000001, 0x8000000080008081, 0x8000000000008009, 0x000000000000008a, 0x0000000000000088,
    0x0000000080008009, 0x000000008000000a, 0x000000008000808b, 0x800000000000008b, 0x8000000000008089,
    0x8000000000008003, 0x8000000000008002, 0x8000000000000080, 0x000000000000800a, 0x800000008000000a,
    0x8000000080008081, 0x8000000000008080, 0x0000000080000001, 0x8000000080008008};

// Macros rather than functions: a vector lane type must not cross a call boundary compiled without AVX.
#define VYROP_ROL(v, n) (((v) << (n)) | ((v) >> (64 - (n))))
#define VYROP_ANDNOT(a, b) (~(a) & (b))

// The permutation over any lane type with the integer operators: uint64_t, or a vector of them.
template <typename L>
[[gnu::always_inline]] inline void PermuteLanes(L* s) {
  // Local names give x first, then y: a10 is lane (1, 0) at s[1], a01 is lane (0, 1) at s[5].
  L a00 = s[0], a10 = s[1], a20 = s[2], a30 = s[3], a40 = s[4];
  L a01 = s[5], a11 = s[6], a21 = s[7], a31 = s[8], a41 = s[9];
  L a02 = s[10], a12 = s[11], a22 = s[12], a32 = s[13], a42 = s[14];
  L a03 = s[15], a13 = s[16], a23 = s[17], a33 = s[18], a43 = s[19];
  L a04 = s[20], a14 = s[21], a24 = s[22], a34 = s[23], a44 = s[24];
  for (int round = 0; round < 24; ++round) {
    {
      // Column parities: c0 to c4 each XOR the five lanes that share an x.
      const L c0 = a00 ^ a01 ^ a02 ^ a03 ^ a04;
      const L c1 = a10 ^ a11 ^ a12 ^ a13 ^ a14;
      const L c2 = a20 ^ a21 ^ a22 ^ a23 ^ a24;
      const L c3 = a30 ^ a31 ^ a32 ^ a33 ^ a34;
      const L c4 = a40 ^ a41 ^ a42 ^ a43 ^ a44;
      // Each column is changed by the parity of the column before it and that of the column after
      // it rotated by one, with x wrapping modulo 5: d0 takes c4 and c1.
      const L d0 = c4 ^ VYROP_ROL(c1, 1);
      const L d1 = c0 ^ VYROP_ROL(c2, 1);
      const L d2 = c1 ^ VYROP_ROL(c3, 1);
      const L d3 = c2 ^ VYROP_ROL(c4, 1);
      const L d4 = c3 ^ VYROP_ROL(c0, 1);
      // Each lane is rotated and moved from (x, y) to (y, 2x + 3y mod 5), so a43 lands in b32
      // because 8 + 9 = 17 leaves 2. Lane (0, 0) stays put with rotation 0 and skips the macro,
      // which would shift right by the full 64 bits, an undefined operation.
      const L b00 = a00 ^ d0;
      const L b13 = VYROP_ROL(a01 ^ d0, 36);
      const L b21 = VYROP_ROL(a02 ^ d0, 3);
      const L b34 = VYROP_ROL(a03 ^ d0, 41);
      const L b42 = VYROP_ROL(a04 ^ d0, 18);
      const L b02 = VYROP_ROL(a10 ^ d1, 1);
      const L b10 = VYROP_ROL(a11 ^ d1, 44);
      const L b23 = VYROP_ROL(a12 ^ d1, 10);
      const L b31 = VYROP_ROL(a13 ^ d1, 45);
      const L b44 = VYROP_ROL(a14 ^ d1, 2);
      const L b04 = VYROP_ROL(a20 ^ d2, 62);
      const L b12 = VYROP_ROL(a21 ^ d2, 6);
      const L b20 = VYROP_ROL(a22 ^ d2, 43);
      const L b33 = VYROP_ROL(a23 ^ d2, 15);
      const L b41 = VYROP_ROL(a24 ^ d2, 61);
      const L b01 = VYROP_ROL(a30 ^ d3, 28);
      const L b14 = VYROP_ROL(a31 ^ d3, 55);
      const L b22 = VYROP_ROL(a32 ^ d3, 25);
      const L b30 = VYROP_ROL(a33 ^ d3, 21);
      const L b43 = VYROP_ROL(a34 ^ d3, 56);
      const L b03 = VYROP_ROL(a40 ^ d4, 27);
      const L b11 = VYROP_ROL(a41 ^ d4, 20);
      const L b24 = VYROP_ROL(a42 ^ d4, 39);
      const L b32 = VYROP_ROL(a43 ^ d4, 8);
      const L b40 = VYROP_ROL(a44 ^ d4, 14);
      // The only nonlinear step: each lane is combined with the next two of its row. It reads only
      // b lanes, so overwriting the a lanes one after another cannot disturb later lines.
      a00 = b00 ^ VYROP_ANDNOT(b10, b20);
      a10 = b10 ^ VYROP_ANDNOT(b20, b30);
      a20 = b20 ^ VYROP_ANDNOT(b30, b40);
      a30 = b30 ^ VYROP_ANDNOT(b40, b00);
      a40 = b40 ^ VYROP_ANDNOT(b00, b10);
      a01 = b01 ^ VYROP_ANDNOT(b11, b21);
      a11 = b11 ^ VYROP_ANDNOT(b21, b31);
      a21 = b21 ^ VYROP_ANDNOT(b31, b41);
      a31 = b31 ^ VYROP_ANDNOT(b41, b01);
      a41 = b41 ^ VYROP_ANDNOT(b01, b11);
      a02 = b02 ^ VYROP_ANDNOT(b12, b22);
      a12 = b12 ^ VYROP_ANDNOT(b22, b32);
      a22 = b22 ^ VYROP_ANDNOT(b32, b42);
      a32 = b32 ^ VYROP_ANDNOT(b42, b02);
      a42 = b42 ^ VYROP_ANDNOT(b02, b12);
      a03 = b03 ^ VYROP_ANDNOT(b13, b23);
      a13 = b13 ^ VYROP_ANDNOT(b23, b33);
      a23 = b23 ^ VYROP_ANDNOT(b33, b43);
      a33 = b33 ^ VYROP_ANDNOT(b43, b03);
      a43 = b43 ^ VYROP_ANDNOT(b03, b13);
      a04 = b04 ^ VYROP_ANDNOT(b14, b24);
      a14 = b14 ^ VYROP_ANDNOT(b24, b34);
      a24 = b24 ^ VYROP_ANDNOT(b34, b44);
      a34 = b34 ^ VYROP_ANDNOT(b44, b04);
      a44 = b44 ^ VYROP_ANDNOT(b04, b14);
    }
    // With a vector lane type the scalar constant is spread over all four elements, so the four
    // states get the same constant.
    a00 ^= kRoundConstants[round];
  }
  s[0] = a00, s[1] = a10, s[2] = a20, s[3] = a30, s[4] = a40;
  s[5] = a01, s[6] = a11, s[7] = a21, s[8] = a31, s[9] = a41;
  s[10] = a02, s[11] = a12, s[12] = a22, s[13] = a32, s[14] = a42;
  s[15] = a03, s[16] = a13, s[17] = a23, s[18] = a33, s[19] = a43;
  s[20] = a04, s[21] = a14, s[22] = a24, s[23] = a34, s[24] = a44;
}

#if defined(__x86_64__)
typedef uint64_t Lanes4 __attribute__((vector_size(32)));

// Vector i holds lane i of all four states, and the results are split back the same way.
// PermuteLanes is forced inline so that its operations are compiled for this function's target.
// Call this only on a processor with AVX2.
[[gnu::target("avx2")]] void Permute4Avx2(State& a, State& b, State& c, State& d) {
  Lanes4 s[25];
  for (int i = 0; i < 25; ++i) s[i] = Lanes4{a[i], b[i], c[i], d[i]};
  PermuteLanes(s);
  for (int i = 0; i < 25; ++i) a[i] = s[i][0], b[i] = s[i][1], c[i] = s[i][2], d[i] = s[i][3];
}

// AVX-512 (on 256-bit registers) turns each rotation into one instruction and each chi step into one.
[[gnu::target("avx512f,avx512vl")]] void Permute4Avx512(State& a, State& b, State& c, State& d) {
  Lanes4 s[25];
  for (int i = 0; i < 25; ++i) s[i] = Lanes4{a[i], b[i], c[i], d[i]};
  PermuteLanes(s);
  for (int i = 0; i < 25; ++i) a[i] = s[i][0], b[i] = s[i][1], c[i] = s[i][2], d[i] = s[i][3];
}

// The AVX-512 path needs both features, because its function is compiled for both. The answer is
// found once and kept.
FourWay BestFourWay() {
  static const FourWay best = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl")
                                  ? FourWay::kAvx512
                                  : __builtin_cpu_supports("avx2") ? FourWay::kAvx2 : FourWay::kPortable;
  return best;
}

// Returns a reference so that SetFourWay can replace the choice that Permute4 reads.
FourWay& ChosenFourWay() {
  static FourWay chosen = BestFourWay();
  return chosen;
}
#endif

}  // namespace

void Permute(State& state) {
  PermuteLanes(state.data());
}

void Permute4(State& a, State& b, State& c, State& d) {
#if defined(__x86_64__)
  switch (ChosenFourWay()) {
    case FourWay::kAvx512:
      return Permute4Avx512(a, b, c, d);
    case FourWay::kAvx2:
      return Permute4Avx2(a, b, c, d);
    case FourWay::kPortable:
      break;
  }
#endif
  // Reached by the portable choice on x86-64, and always on other processors.
  Permute(a);
  Permute(b);
  Permute(c);
  Permute(d);
}

FourWay detail::SetFourWay(FourWay wanted) {
#if defined(__x86_64__)
  const FourWay previous = ChosenFourWay();
  // The minimum relies on FourWay being declared from least to most demanding. Asking for kAvx512
  // where only AVX2 exists therefore gives kAvx2.
  ChosenFourWay() = std::min(wanted, BestFourWay());
  return previous;
#else
  (void)wanted;
  return FourWay::kPortable;
#endif
}

template <size_t Rate, uint8_t Pad>
Sponge<Rate, Pad>::~Sponge() {
  Wipe(std::span(reinterpret_cast<uint8_t*>(state_.data()), sizeof(state_)));
}

template <size_t Rate, uint8_t Pad>
void Sponge<Rate, Pad>::Absorb(ByteView data) {
  if (squeezing_) fatal("keccak: absorb after squeeze");
  auto* bytes = reinterpret_cast<uint8_t*>(state_.data());
  while (!data.empty()) {
    // offset_ is below Rate while absorbing, so each pass takes at least one byte. At Rate 168
    // with offset_ 160, 20 bytes go in as 8, a permutation, then 12, leaving offset_ at 12.
    const size_t take = std::min(Rate - offset_, data.size());
    for (size_t i = 0; i < take; ++i) bytes[offset_ + i] ^= data[i];
    offset_ += take;
    data = data.subspan(take);
    // A full block is permuted at once, not on the next call. Finish depends on this: its padding
    // byte always has room, and input ending on a boundary gets a block of padding alone.
    if (offset_ == Rate) {
      Permute(state_);
      offset_ = 0;
    }
  }
}

template <size_t Rate, uint8_t Pad>
void Sponge<Rate, Pad>::Finish() {
  auto* bytes = reinterpret_cast<uint8_t*>(state_.data());
  // With offset_ at Rate - 1 both XORs hit the same byte, which for SHAKE adds 0x1F ^ 0x80 = 0x9F.
  // This is why they are XORs and not assignments.
  bytes[offset_] ^= Pad;
  bytes[Rate - 1] ^= 0x80;
  squeezing_ = true;
  offset_ = Rate;  // the block is used up: the next read permutes first
}

template <size_t Rate, uint8_t Pad>
void Sponge<Rate, Pad>::Squeeze(std::span<uint8_t> out) {
  if (!squeezing_) Finish();
  const auto* bytes = reinterpret_cast<const uint8_t*>(state_.data());
  while (!out.empty()) {
    // The permutation waits until more output is wanted. A read ending exactly on a boundary
    // leaves offset_ at Rate, which is the state SqueezeBlocks requires.
    if (offset_ == Rate) {
      Permute(state_);
      offset_ = 0;
    }
    const size_t take = std::min(Rate - offset_, out.size());
    std::memcpy(out.data(), bytes + offset_, take);
    offset_ += take;
    out = out.subspan(take);
  }
}

template <size_t Rate, uint8_t Pad>
void Sponge<Rate, Pad>::SqueezeBlocks(std::span<uint8_t> out) {
  if (!squeezing_) Finish();
  if (offset_ != Rate || out.size() % Rate != 0) fatal("keccak: squeeze of whole blocks off a block boundary");
  // offset_ is left at Rate throughout, so each block starts with a permutation and either kind of
  // squeeze may follow.
  for (size_t done = 0; done < out.size(); done += Rate) {
    Permute(state_);
    std::memcpy(out.data() + done, state_.data(), Rate);
  }
}

template <size_t Rate, uint8_t Pad>
void Sponge<Rate, Pad>::SqueezeBlocks4(std::array<Sponge*, 4> sponges, std::array<std::span<uint8_t>, 4> outs) {
  // All four sponges are padded and checked before the first shared permutation, since one loop
  // count, taken from outs[0], drives them all.
  for (int i = 0; i < 4; ++i) {
    Sponge& s = *sponges[i];
    if (!s.squeezing_) s.Finish();
    if (s.offset_ != Rate || outs[i].size() % Rate != 0 || outs[i].size() != outs[0].size()) {
      fatal("keccak: four-way squeeze of unequal or partial blocks");
    }
  }
  for (size_t done = 0; done < outs[0].size(); done += Rate) {
    Permute4(sponges[0]->state_, sponges[1]->state_, sponges[2]->state_, sponges[3]->state_);
    for (int i = 0; i < 4; ++i) std::memcpy(outs[i].data() + done, sponges[i]->state_.data(), Rate);
  }
}

// The member bodies are visible only here, so each rate and padding pair in use must be
// instantiated in this list. A new pair also needs its extern declaration in the header.
template class Sponge<168, 0x1F>;
template class Sponge<136, 0x1F>;
template class Sponge<136, 0x06>;
template class Sponge<72, 0x06>;

}  // namespace platform::keccak
