#include "consensus/crypto/merkle/hash.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include <fmt/format.h>
#include <openssl/sha.h>

#include "platform/error.h"

// Trees hash one or two blocks per node. OpenSSL's low-level SHA-256 (deprecated in OpenSSL 3, still
// shipped, and using the CPU's SHA instructions) lets a node with 32-byte children be exactly one
// compression call over its padded blocks on the stack: no context set-up, no buffering, no allocation.
// Only these calls are exempt from the deprecation warning.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace consensus::crypto::merkle {
namespace {

constexpr size_t kBlock = 64;
constexpr uint8_t kLeafPrefix = 0x00;
constexpr uint8_t kInnerPrefix = 0x01;

// The SHA-256 initial state words.
constexpr uint32_t kInitialState[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                       0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

Hash Digest(const SHA256_CTX& ctx) {
  Hash out;
  for (size_t i = 0; i < 8; ++i) {
    uint32_t word = ctx.h[i];
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap32(word);
    std::memcpy(out.data() + 4 * i, &word, sizeof word);
  }
  return out;
}

// The initial state with nothing buffered and nothing counted: what the compression calls read.
void Start(SHA256_CTX& ctx) {
  std::memcpy(ctx.h, kInitialState, sizeof kInitialState);
  ctx.Nl = 0;
  ctx.Nh = 0;
  ctx.num = 0;
}

// The message length in bits, big-endian, at the end of the final block.
void PutBitLength(uint8_t* block, uint64_t bytes) {
  const uint64_t bits = bytes * 8;
  for (size_t i = 0; i < 8; ++i) block[kBlock - 1 - i] = static_cast<uint8_t>(bits >> (8 * i));
}

Hash Sum(uint8_t prefix, platform::ByteView a, platform::ByteView b) {
  SHA256_CTX ctx;
  SHA256_Init(&ctx);
  SHA256_Update(&ctx, &prefix, 1);
  if (!a.empty()) SHA256_Update(&ctx, a.data(), a.size());
  if (!b.empty()) SHA256_Update(&ctx, b.data(), b.size());
  Hash out;
  SHA256_Final(out.data(), &ctx);
  return out;
}

constexpr size_t kBatch = 16;
constexpr size_t kLeafInput = 1 + kHashSize;       // one block
constexpr size_t kInnerInput = 1 + 2 * kHashSize;  // two blocks

// 0x00, the item, the padding marker and the length of 33 bytes.
void LeafBlock(const uint8_t* item, uint8_t* block) {
  block[0] = kLeafPrefix;
  std::memcpy(block + 1, item, kHashSize);
  block[kLeafInput] = 0x80;
  std::memset(block + kLeafInput + 1, 0, kBlock - kLeafInput - 1);
  PutBitLength(block, kLeafInput);
}

// 0x01 and the two children, then in the second block the right child's last byte, the padding marker
// and the length of 65 bytes.
void InnerBlocks(const uint8_t* left, const uint8_t* right, uint8_t* blocks) {
  blocks[0] = kInnerPrefix;
  std::memcpy(blocks + 1, left, kHashSize);
  std::memcpy(blocks + 1 + kHashSize, right, kHashSize);
  blocks[kInnerInput] = 0x80;
  std::memset(blocks + kInnerInput + 1, 0, 2 * kBlock - kInnerInput - 1);
  PutBitLength(blocks + kBlock, kInnerInput);
}

// The hash of whole padded blocks. With nothing buffered, SHA256_Update hands every whole block to the
// compression function in one call and keeps nothing.
Hash Compress(const uint8_t* blocks, size_t count) {
  SHA256_CTX ctx;
  Start(ctx);
  SHA256_Update(&ctx, blocks, count * kBlock);
  return Digest(ctx);
}

}  // namespace

Hash EmptyHash() {
  static const Hash empty = platform::Sha256({});
  return empty;
}

Hash LeafHash(platform::ByteView item) {
  if (item.size() != kHashSize) return Sum(kLeafPrefix, item, {});
  uint8_t block[kBlock];
  LeafBlock(item.data(), block);
  return Compress(block, 1);
}

Hash InnerHash(platform::ByteView left, platform::ByteView right) {
  if (left.size() != kHashSize || right.size() != kHashSize) return Sum(kInnerPrefix, left, right);
  uint8_t blocks[2 * kBlock];
  InnerBlocks(left.data(), right.data(), blocks);
  return Compress(blocks, 2);
}

void LeafHashes(std::span<const platform::ByteView> items, Hash* out) {
  uint8_t blocks[kBatch][kBlock];
  for (size_t start = 0; start < items.size(); start += kBatch) {
    const size_t count = std::min(kBatch, items.size() - start);
    for (size_t i = 0; i < count; ++i) {
      if (items[start + i].size() == kHashSize) LeafBlock(items[start + i].data(), blocks[i]);
    }
    for (size_t i = 0; i < count; ++i) {
      const auto item = items[start + i];
      out[start + i] = item.size() == kHashSize ? Compress(blocks[i], 1) : Sum(kLeafPrefix, item, {});
    }
  }
}

void InnerHashesOfPairs(const Hash* in, size_t pairs, Hash* out) {
  uint8_t blocks[kBatch][2 * kBlock];
  for (size_t start = 0; start < pairs; start += kBatch) {
    const size_t count = std::min(kBatch, pairs - start);
    // Every input of the batch is copied before any output is written, so `out` may be `in`: outputs
    // up to start + count - 1 never reach an input of a later batch, which starts at 2 * (start + count).
    for (size_t i = 0; i < count; ++i) {
      InnerBlocks(in[2 * (start + i)].data(), in[2 * (start + i) + 1].data(), blocks[i]);
    }
    for (size_t i = 0; i < count; ++i) out[start + i] = Compress(blocks[i], 2);
  }
}

uint64_t SplitPoint(uint64_t n) {
  if (n < 2) platform::fatal(fmt::format("trying to split a tree of size {}", n));
  return std::bit_floor(n - 1);
}

}  // namespace consensus::crypto::merkle

#pragma GCC diagnostic pop
