/*
 * Compares the sponges with OpenSSL's digests for input lengths around the block boundaries, then
 * checks that splitting the input or output, squeezing by blocks and squeezing four at once leave
 * the bytes unchanged. The four-way permutation is compared with single ones on each path the
 * processor offers. The last test expects misuse to surface as a ProgramStop exception.
 */
#include "platform/keccak.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>
#include <vector>

#include "platform/error.h"

namespace platform::keccak {
namespace {

// i * 31 repeats modulo 256 every 256 bytes, so i >> 8 shifts each further run by one: byte 0 is
// seed and byte 256 is seed + 1.
Bytes Pattern(size_t n, uint8_t seed) {
  Bytes out(n);
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(seed + i * 31 + (i >> 8));
  return out;
}

// For a fixed-length digest out_len must be the digest's own size, since EVP_DigestFinal_ex takes
// no length and writes all of it. Only the extendable functions accept a length of the caller's
// choosing.
Bytes OpenSslDigest(const char* name, ByteView input, size_t out_len, bool xof) {
  EVP_MD* md = EVP_MD_fetch(nullptr, name, nullptr);
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  Bytes out(out_len);
  EXPECT_EQ(EVP_DigestInit_ex(ctx, md, nullptr), 1);
  EXPECT_EQ(EVP_DigestUpdate(ctx, input.data(), input.size()), 1);
  if (xof) {
    EXPECT_EQ(EVP_DigestFinalXOF(ctx, out.data(), out.size()), 1);
  } else {
    unsigned int n = 0;
    EXPECT_EQ(EVP_DigestFinal_ex(ctx, out.data(), &n), 1);
    EXPECT_EQ(n, out_len);
  }
  EVP_MD_CTX_free(ctx);
  EVP_MD_free(md);
  return out;
}

template <typename S>
Bytes OneShot(ByteView input, size_t out_len) {
  S sponge;
  sponge.Absorb(input);
  Bytes out(out_len);
  sponge.Squeeze(out);
  return out;
}

// Lengths around each rate's block boundary, where padding and block handling go wrong.
const size_t kInputLengths[] = {0, 1, 71, 72, 73, 135, 136, 137, 167, 168, 169, 335, 336, 337, 1000, 4099};

TEST(Keccak, MatchesOpenSsl) {
  for (size_t n : kInputLengths) {
    SCOPED_TRACE(n);
    const Bytes input = Pattern(n, static_cast<uint8_t>(n));
    // 500 bytes span three SHAKE128 blocks and four SHAKE256 blocks, so squeezing across
    // permutations is covered too.
    EXPECT_EQ(OneShot<Shake128>(input, 500), OpenSslDigest("SHAKE128", input, 500, true));
    EXPECT_EQ(OneShot<Shake256>(input, 500), OpenSslDigest("SHAKE256", input, 500, true));
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // template list.
    EXPECT_EQ((OneShot<Sponge<136, 0x06>>(input, 32)), OpenSslDigest("SHA3-256", input, 32, false));
    EXPECT_EQ((OneShot<Sponge<72, 0x06>>(input, 64)), OpenSslDigest("SHA3-512", input, 64, false));
  }
}

TEST(Keccak, PiecewiseAbsorbAndSqueezeEqualOneShot) {
  const Bytes input = Pattern(1000, 7);
  const Bytes whole = OpenSslDigest("SHAKE128", input, 2000, true);
  // Each list is repeated until the data runs out. {167, 1, 2} stops one byte short of a block,
  // fills it exactly, then starts the next.
  const std::vector<size_t> steps[] = {{1}, {7}, {167, 1, 2}, {168}, {169}, {500, 1}};
  for (const auto& pieces : steps) {
    SCOPED_TRACE(::testing::PrintToString(pieces));
    Shake128 sponge;
    for (size_t at = 0, i = 0; at < input.size(); ++i) {
      const size_t take = std::min(pieces[i % pieces.size()], input.size() - at);
      sponge.Absorb(ByteView(input).subspan(at, take));
      at += take;
    }
    Bytes out(whole.size());
    for (size_t at = 0, i = 0; at < out.size(); ++i) {
      const size_t take = std::min(pieces[i % pieces.size()], out.size() - at);
      sponge.Squeeze(std::span(out).subspan(at, take));
      at += take;
    }
    EXPECT_EQ(out, whole);
  }
}

TEST(Keccak, BlockSqueezesEqualByteSqueezes) {
  const Bytes input = Pattern(40, 3);
  const Bytes whole = OpenSslDigest("SHAKE256", input, 136 * 6, true);

  Shake256 one;
  one.Absorb(input);
  Bytes blocks(136 * 6);
  // Two blocks, then four: the second call has to carry on where the first stopped.
  one.SqueezeBlocks(std::span(blocks).first(136 * 2));
  one.SqueezeBlocks(std::span(blocks).subspan(136 * 2));
  EXPECT_EQ(blocks, whole);

  // Four different inputs squeezed together, then each continued alone.
  Shake256 sponges[4];
  Bytes outs[4];
  Bytes expected[4];
  for (int i = 0; i < 4; ++i) {
    const Bytes in = Pattern(30 + i, static_cast<uint8_t>(i));
    sponges[i].Absorb(in);
    outs[i].resize(136 * 4);
    expected[i] = OpenSslDigest("SHAKE256", in, 136 * 4 + 10, true);
  }
  // Only three of the four allotted blocks are filled here. The rest comes from Squeeze below,
  // which shows that a four-way squeeze leaves each sponge ready to go on alone.
  Shake256::SqueezeBlocks4({&sponges[0], &sponges[1], &sponges[2], &sponges[3]},
                           {std::span(outs[0]).first(136 * 3), std::span(outs[1]).first(136 * 3),
                            std::span(outs[2]).first(136 * 3), std::span(outs[3]).first(136 * 3)});
  for (int i = 0; i < 4; ++i) {
    sponges[i].Squeeze(std::span(outs[i]).subspan(136 * 3));
    // Growing the buffer may move it, so the next span is taken afresh. The 10 added bytes come
    // from the fifth block.
    outs[i].resize(136 * 4 + 10);
    sponges[i].Squeeze(std::span(outs[i]).subspan(136 * 4));
    EXPECT_EQ(outs[i], expected[i]) << i;
  }
}

TEST(Keccak, FourWayPermutationEqualsFourSingleOnes) {
  State states[4];
  // The factors run from 1 to 100 and the multiplier is odd, so all 100 lanes differ and a mix-up
  // between states or lanes would show.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 25; ++j) states[i][j] = 0x9E3779B97F4A7C15ull * (i * 25 + j + 1);
  State expected[4] = {states[0], states[1], states[2], states[3]};
  for (auto& s : expected) Permute(s);
  // Every code path this processor can run.
  for (const FourWay path : {FourWay::kAvx512, FourWay::kAvx2, FourWay::kPortable}) {
    SCOPED_TRACE(static_cast<int>(path));
    // A path the processor lacks is lowered to its best one, so the same path may run more than
    // once.
    const FourWay previous = detail::SetFourWay(path);
    State got[4] = {states[0], states[1], states[2], states[3]};
    Permute4(got[0], got[1], got[2], got[3]);
    detail::SetFourWay(previous);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(got[i], expected[i]) << i;
  }
}

TEST(Keccak, MisuseStopsTheProgram) {
  Shake128 sponge;
  Bytes out(10);
  sponge.Squeeze(out);
  // The squeeze above has already padded the state, so more input is refused.
  EXPECT_THROW(sponge.Absorb(out), ProgramStop);
  Bytes block(168);
  // The length is one whole block, but the 10 bytes already read leave the sponge inside a block.
  EXPECT_THROW(sponge.SqueezeBlocks(block), ProgramStop);  // off a block boundary
}

}  // namespace
}  // namespace platform::keccak
