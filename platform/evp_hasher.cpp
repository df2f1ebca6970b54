/*
 * Computes digests through OpenSSL with algorithms fetched once per process and one reusable
 * context per thread and algorithm. OneShot picks the thread's context, feeds it the data and
 * finalises, which also readies the context for the next message. Any OpenSSL failure ends in
 * fatal.
 */
#include "platform/evp_hasher.h"

#include <openssl/evp.h>

#include "platform/error.h"

namespace platform::detail {
namespace {

const EVP_MD* Fetch(const char* name) {
  EVP_MD* md = EVP_MD_fetch(nullptr, name, nullptr);
  if (md == nullptr) fatal(std::string("digest unavailable: ") + name);
  return md;
}

// Each fetched once for the life of the process, on its first use: a run that never hashes with one
// never pays for its fetch.
const EVP_MD* Digest(DigestAlgorithm algorithm) {
  switch (algorithm) {
    case DigestAlgorithm::kSha256: {
      // If Fetch throws through fatal, the static stays uninitialised and the next call tries
      // again.
      static const EVP_MD* sha256 = Fetch("SHA256");
      return sha256;
    }
    case DigestAlgorithm::kSha512: {
      static const EVP_MD* sha512 = Fetch("SHA512");
      return sha512;
    }
    case DigestAlgorithm::kRipemd160: {
      static const EVP_MD* ripemd160 = Fetch("RIPEMD160");
      return ripemd160;
    }
  }
  fatal("unknown digest");
}

// This thread's context for `algorithm`, made on first use.
EvpHasher& ThreadHasher(DigestAlgorithm algorithm) {
  switch (algorithm) {
    case DigestAlgorithm::kSha256: {
      thread_local EvpHasher hasher(DigestAlgorithm::kSha256);
      return hasher;
    }
    case DigestAlgorithm::kSha512: {
      thread_local EvpHasher hasher(DigestAlgorithm::kSha512);
      return hasher;
    }
    case DigestAlgorithm::kRipemd160: {
      thread_local EvpHasher hasher(DigestAlgorithm::kRipemd160);
      return hasher;
    }
  }
  fatal("unknown digest");
}

}  // namespace

void EvpHasher::Free::operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }

EvpHasher::EvpHasher(DigestAlgorithm algorithm) : md_(Digest(algorithm)), ctx_(EVP_MD_CTX_new()) {
  if (!ctx_ || EVP_DigestInit_ex2(ctx_.get(), md_, nullptr) != 1) fatal("digest context could not be set up");
}

void EvpHasher::Update(ByteView data) {
  if (EVP_DigestUpdate(ctx_.get(), data.data(), data.size()) != 1) fatal("digest update failed");
}

void EvpHasher::Final(uint8_t* out) {
  // The digest is written first, then the context is restarted; without the restart the next
  // Update would hit a finished context. out must have room for the whole digest.
  if (EVP_DigestFinal_ex(ctx_.get(), out, nullptr) != 1 || EVP_DigestInit_ex2(ctx_.get(), md_, nullptr) != 1) {
    fatal("digest finalisation failed");
  }
}

void OneShot(DigestAlgorithm algorithm, ByteView data, uint8_t* out) {
  // The context is shared by all calls on this thread, so each Update here must be followed by
  // Final, or its bytes would leak into the next digest.
  EvpHasher& hasher = ThreadHasher(algorithm);
  hasher.Update(data);
  hasher.Final(out);
}

}  // namespace platform::detail
