// consensus/crypto/tmhash/hash.h — the consensus layer's SHA-256 functions.
#pragma once
#include <concepts>

#include "platform/bytes.h"
#include "platform/sha256.h"

namespace consensus::crypto::tmhash {

// The 32-byte SHA-256 digest of `bytes`.
inline platform::Sha256Digest Sha256(platform::ByteView bytes) { return platform::Sha256(bytes); }

// The SHA-256 digest of `first` and every further byte string, concatenated in order, without copying
// them together.
template <typename... Rest>
  requires(std::convertible_to<const Rest&, platform::ByteView> && ...)
platform::Sha256Digest SumMany(platform::ByteView first, const Rest&... rest) {
  platform::Sha256Hasher hasher;
  hasher.Update(first);
  (hasher.Update(platform::ByteView(rest)), ...);
  return hasher.Final();
}

}  // namespace consensus::crypto::tmhash
