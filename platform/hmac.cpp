/*
 * Computes the digest through OpenSSL's EVP_MAC interface. One algorithm handle is fetched once
 * and shared, while each call runs its own context through init, update and final; a failure
 * anywhere is fatal.
 */
#include "platform/hmac.h"

#include <memory>

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include "platform/error.h"

namespace platform {
namespace {

// The static initializer runs once, even when first calls race, and the handle is kept for the
// life of the process.
EVP_MAC* Hmac() {
  static EVP_MAC* mac = [] {
    EVP_MAC* fetched = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    if (fetched == nullptr) fatal("HMAC unavailable");
    return fetched;
  }();
  return mac;
}

}  // namespace

Sha256Digest HmacSha256(ByteView key, ByteView message) {
  std::unique_ptr<EVP_MAC_CTX, decltype(&EVP_MAC_CTX_free)> ctx(EVP_MAC_CTX_new(Hmac()), &EVP_MAC_CTX_free);
  char digest[] = "SHA256";
  const OSSL_PARAM params[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
      OSSL_PARAM_construct_end(),
  };
  // A zero-length key still needs a valid pointer.
  static const uint8_t kNoKey = 0;
  const uint8_t* key_data = key.empty() ? &kNoKey : key.data();
  Sha256Digest out;
  size_t written = 0;
  // Testing ctx first keeps a failed allocation from reaching init.
  if (!ctx || EVP_MAC_init(ctx.get(), key_data, key.size(), params) != 1 ||
      EVP_MAC_update(ctx.get(), message.data(), message.size()) != 1 ||
      EVP_MAC_final(ctx.get(), out.data(), &written, out.size()) != 1 || written != out.size()) {
    fatal("HMAC-SHA-256 failed");
  }
  return out;
}

}  // namespace platform
