#include "platform/pbkdf2.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include "platform/error.h"

// The key derivation runs hundreds of thousands of HMAC rounds. OpenSSL's low-level SHA-256
// (deprecated in OpenSSL 3, still shipped, and using the CPU's SHA instructions) lets each round be
// exactly two compression calls from precomputed inner and outer states, about three times faster
// than going through EVP, with the same output. Warnings are otherwise fixed, never silenced: only these calls
// are exempt from the deprecation warning.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace platform {
namespace {

constexpr size_t kBlock = 64;
constexpr size_t kDigest = 32;

// HMAC-SHA-256 with the key's two padded blocks already absorbed.
struct KeyedStates {
  SHA256_CTX inner;
  SHA256_CTX outer;

  explicit KeyedStates(ByteView passphrase) {
    std::array<uint8_t, kBlock> block{};
    if (passphrase.size() > kBlock) {
      SHA256(passphrase.data(), passphrase.size(), block.data());
    } else if (!passphrase.empty()) {
      std::memcpy(block.data(), passphrase.data(), passphrase.size());
    }
    std::array<uint8_t, kBlock> pad;
    for (size_t i = 0; i < kBlock; ++i) pad[i] = block[i] ^ 0x36;
    SHA256_Init(&inner);
    SHA256_Update(&inner, pad.data(), pad.size());
    for (size_t i = 0; i < kBlock; ++i) pad[i] = block[i] ^ 0x5c;
    SHA256_Init(&outer);
    SHA256_Update(&outer, pad.data(), pad.size());
    OPENSSL_cleanse(block.data(), block.size());
    OPENSSL_cleanse(pad.data(), pad.size());
  }
  ~KeyedStates() {
    OPENSSL_cleanse(&inner, sizeof inner);
    OPENSSL_cleanse(&outer, sizeof outer);
  }
  KeyedStates(const KeyedStates&) = delete;
  KeyedStates& operator=(const KeyedStates&) = delete;
};

// Eight state words as the 32 big-endian digest bytes. On the hot path: one byte swap and one store
// per word.
void StoreBigEndian(const uint32_t* words, uint8_t* out) {
  for (size_t i = 0; i < 8; ++i) {
    uint32_t word = words[i];
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap32(word);
    std::memcpy(out + 4 * i, &word, sizeof word);
  }
}

// T_i = U_1 xor ... xor U_c, with U_1 = HMAC(P, S || INT(i)) and U_j = HMAC(P, U_{j-1}).
void Block(const KeyedStates& keyed, ByteView salt, uint32_t index, uint32_t iterations,
           std::array<uint8_t, kDigest>& t) {
  // Every later message is one 32-byte digest after a 64-byte key block: a single final block
  // holding the digest, the 0x80 marker and the bit length 96 * 8, the same for both hashes.
  std::array<uint8_t, kBlock> block{};
  block[kDigest] = 0x80;
  block[kBlock - 2] = 0x03;  // 768 bits, big-endian
  SHA256_CTX ctx = keyed.inner;
  const uint8_t counter[4] = {static_cast<uint8_t>(index >> 24), static_cast<uint8_t>(index >> 16),
                              static_cast<uint8_t>(index >> 8), static_cast<uint8_t>(index)};
  SHA256_Update(&ctx, salt.data(), salt.size());
  SHA256_Update(&ctx, counter, sizeof counter);
  SHA256_Final(block.data(), &ctx);
  ctx = keyed.outer;
  SHA256_Update(&ctx, block.data(), kDigest);
  SHA256_Final(block.data(), &ctx);
  std::memcpy(t.data(), block.data(), kDigest);

  // The sum is kept in state words and written out once: the same bytes, less work per round.
  std::array<uint32_t, 8> sum{};
  for (uint32_t round = 1; round < iterations; ++round) {
    ctx = keyed.inner;
    SHA256_Transform(&ctx, block.data());
    StoreBigEndian(ctx.h, block.data());
    ctx = keyed.outer;
    SHA256_Transform(&ctx, block.data());
    StoreBigEndian(ctx.h, block.data());
    for (size_t i = 0; i < sum.size(); ++i) sum[i] ^= ctx.h[i];
  }
  std::array<uint8_t, kDigest> tail;
  StoreBigEndian(sum.data(), tail.data());
  for (size_t i = 0; i < kDigest; ++i) t[i] ^= tail[i];
  OPENSSL_cleanse(sum.data(), sizeof sum);
  OPENSSL_cleanse(tail.data(), tail.size());
  OPENSSL_cleanse(&ctx, sizeof ctx);
  OPENSSL_cleanse(block.data(), block.size());
}

}  // namespace

void Pbkdf2HmacSha256(ByteView passphrase, ByteView salt, uint32_t iterations, std::span<uint8_t> key) {
  if (iterations == 0) fatal("PBKDF2 needs at least one iteration");
  const KeyedStates keyed(passphrase);
  std::array<uint8_t, kDigest> t;
  uint32_t index = 1;
  for (size_t done = 0; done < key.size(); done += kDigest, ++index) {
    Block(keyed, salt, index, iterations, t);
    std::memcpy(key.data() + done, t.data(), std::min(kDigest, key.size() - done));
  }
  OPENSSL_cleanse(t.data(), t.size());
}

}  // namespace platform

#pragma GCC diagnostic pop
