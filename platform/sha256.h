// platform/sha256.h — SHA-256, in one call or over several pieces.
#pragma once
#include <array>

#include "platform/bytes.h"
#include "platform/evp_hasher.h"

namespace platform {

using Sha256Digest = std::array<uint8_t, 32>;

Sha256Digest Sha256(ByteView data);

// Incremental SHA-256; Final returns the digest and starts a new message on the same context.
class Sha256Hasher {
 public:
  Sha256Hasher() : hasher_(detail::DigestAlgorithm::kSha256) {}
  void Update(ByteView data) { hasher_.Update(data); }
  Sha256Digest Final() {
    Sha256Digest out;
    hasher_.Final(out.data());
    return out;
  }

 private:
  detail::EvpHasher hasher_;
};

}  // namespace platform
