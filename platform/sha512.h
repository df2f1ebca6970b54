// platform/sha512.h — SHA-512, in one call or over several pieces.
#pragma once
#include <array>

#include "platform/bytes.h"
#include "platform/evp_hasher.h"

namespace platform {

using Sha512Digest = std::array<uint8_t, 64>;

Sha512Digest Sha512(ByteView data);

// Incremental SHA-512; Final returns the digest and starts a new message on the same context.
class Sha512Hasher {
 public:
  Sha512Hasher() : hasher_(detail::DigestAlgorithm::kSha512) {}
  void Update(ByteView data) { hasher_.Update(data); }
  Sha512Digest Final() {
    Sha512Digest out;
    hasher_.Final(out.data());
    return out;
  }

 private:
  detail::EvpHasher hasher_;
};

}  // namespace platform
