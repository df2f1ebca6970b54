// consensus/crypto/merkle/tree.h — the Merkle root of an ordered list of byte strings.
//
// The list of n items splits at the largest power of two below n; the root is the inner hash of the
// roots of the two halves, a single item's root is its leaf hash and an empty list's is SHA-256 of
// nothing.
#pragma once
#include <span>

#include "consensus/crypto/merkle/hash.h"
#include "platform/bytes.h"

namespace consensus::crypto::merkle {

// The 32-byte root; one buffer of hashes per call, no allocation per node.
platform::Bytes HashFromByteSlices(std::span<const platform::ByteView> items);
platform::Bytes HashFromByteSlices(std::span<const platform::Bytes> items);
// Items that are themselves hashes, such as transaction hashes.
platform::Bytes HashFromByteSlices(std::span<const Hash> items);

}  // namespace consensus::crypto::merkle
