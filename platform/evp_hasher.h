// platform/evp_hasher.h — the incremental OpenSSL digest context behind the hash facilities.
#pragma once
#include <memory>

#include <openssl/types.h>

#include "platform/bytes.h"

namespace platform::detail {

enum class DigestAlgorithm { kSha256, kSha512, kRipemd160 };

// One digest context, fetched once per algorithm and reused across messages.
class EvpHasher {
 public:
  explicit EvpHasher(DigestAlgorithm algorithm);
  void Update(ByteView data);
  // Writes the digest of everything since the last Final (or construction) and starts over.
  void Final(uint8_t* out);

 private:
  struct Free {
    void operator()(EVP_MD_CTX* ctx) const;
  };
  const EVP_MD* md_;
  std::unique_ptr<EVP_MD_CTX, Free> ctx_;
};

// The digest of `data` through this thread's reusable context for `algorithm`.
void OneShot(DigestAlgorithm algorithm, ByteView data, uint8_t* out);

}  // namespace platform::detail
