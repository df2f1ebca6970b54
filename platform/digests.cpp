/*
 * Computes SHA-256, SHA-512 and RIPEMD-160 digests in one call by handing the shared OneShot
 * helper an algorithm tag and the result's own storage, which must hold that algorithm's whole
 * output.
 */
#include "platform/evp_hasher.h"
#include "platform/ripemd160.h"
#include "platform/sha256.h"
#include "platform/sha512.h"

namespace platform {

Sha256Digest Sha256(ByteView data) {
  Sha256Digest out;
  detail::OneShot(detail::DigestAlgorithm::kSha256, data, out.data());
  return out;
}

Sha512Digest Sha512(ByteView data) {
  Sha512Digest out;
  detail::OneShot(detail::DigestAlgorithm::kSha512, data, out.data());
  return out;
}

Ripemd160Digest Ripemd160(ByteView data) {
  Ripemd160Digest out;
  detail::OneShot(detail::DigestAlgorithm::kRipemd160, data, out.data());
  return out;
}

}  // namespace platform
