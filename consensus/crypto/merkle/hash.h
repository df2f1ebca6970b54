// consensus/crypto/merkle/hash.h — the node hashes of the consensus layer's Merkle tree: a leaf is SHA-256
// of 0x00 and the item, an inner node SHA-256 of 0x01, the left child and the right child.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/bytes.h"
#include "platform/sha256.h"

namespace consensus::crypto::merkle {

inline constexpr size_t kHashSize = 32;
using Hash = platform::Sha256Digest;

// SHA-256 of the empty input: the root of an empty list.
Hash EmptyHash();

Hash LeafHash(platform::ByteView item);

// Children of any length; two 32-byte children take exactly two compression rounds.
Hash InnerHash(platform::ByteView left, platform::ByteView right);

// Many nodes at once, for whole tree levels: the blocks of a batch are written before any is hashed,
// so no hash waits for the stores that built its block, and the batch's hashes overlap in the CPU.
// out[i] = LeafHash(items[i]).
void LeafHashes(std::span<const platform::ByteView> items, Hash* out);
// out[i] = InnerHash(in[2i], in[2i + 1]) for i < pairs; `out` may be `in`.
void InnerHashesOfPairs(const Hash* in, size_t pairs, Hash* out);

// The largest power of two strictly below `n`; `n` must be at least 2.
uint64_t SplitPoint(uint64_t n);

}  // namespace consensus::crypto::merkle
