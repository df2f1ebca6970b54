// platform/keccak.h — Keccak-f[1600] and the sponges built on it (SHAKE128, SHAKE256), squeezed for as
// long as the caller wants (OpenSSL 3.0 can only squeeze once).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/bytes.h"

namespace platform::keccak {

using State = std::array<uint64_t, 25>;

// The 24-round permutation; lane (x, y) is state[x + 5 * y].
void Permute(State& state);

// Four independent states permuted at once: AVX-512 or AVX2 where the processor has it, else one after
// another. The same results either way.
void Permute4(State& a, State& b, State& c, State& d);

enum class FourWay { kPortable, kAvx2, kAvx512 };
namespace detail {
// Tests only: Permute4 uses at most `wanted` (never more than the processor has). Returns the previous choice.
FourWay SetFourWay(FourWay wanted);
}  // namespace detail

// A Keccak sponge of `Rate` bytes whose padding begins with the byte `Pad` (0x1F for SHAKE, 0x06 for
// SHA-3). Absorb any number of times, then squeeze any number of times; absorbing after the first squeeze
// stops the program. The state is wiped on destruction: it usually holds secrets.
template <size_t Rate, uint8_t Pad>
class Sponge {
 public:
  static constexpr size_t kRate = Rate;

  Sponge() = default;
  Sponge(const Sponge&) = default;
  Sponge& operator=(const Sponge&) = default;
  ~Sponge();

  void Absorb(ByteView data);
  // The next out.size() bytes of output.
  void Squeeze(std::span<uint8_t> out);
  // out.size() / Rate whole blocks (out.size() must be a multiple of Rate). Only at a block boundary of
  // the output, which holds as long as every squeeze so far was by whole blocks.
  void SqueezeBlocks(std::span<uint8_t> out);

  // Four sponges of this kind squeezed by whole blocks in one four-way permutation per block; each span
  // holds the same number of whole blocks. The same output as four SqueezeBlocks calls.
  static void SqueezeBlocks4(std::array<Sponge*, 4> sponges, std::array<std::span<uint8_t>, 4> outs);

 private:
  void Finish();

  State state_{};
  size_t offset_ = 0;  // absorbing: bytes taken into the current block; squeezing: bytes of it given out
  bool squeezing_ = false;
};

using Shake128 = Sponge<168, 0x1F>;
using Shake256 = Sponge<136, 0x1F>;

extern template class Sponge<168, 0x1F>;
extern template class Sponge<136, 0x1F>;
extern template class Sponge<136, 0x06>;  // SHA3-256
extern template class Sponge<72, 0x06>;   // SHA3-512

}  // namespace platform::keccak
