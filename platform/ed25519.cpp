#include "platform/ed25519.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <memory>

namespace platform::ed25519 {
namespace {

struct FreeKey {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct FreeContext {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using Key = std::unique_ptr<EVP_PKEY, FreeKey>;
using Context = std::unique_ptr<EVP_MD_CTX, FreeContext>;

Key FromSeed(ByteView seed) {
  return Key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed.data(), seed.size()));
}

}  // namespace

Result<Bytes> PrivateKeyFromSeed(ByteView seed) {
  if (seed.size() != kSeedBytes) return Error("ed25519: bad seed length");
  const Key key = FromSeed(seed);
  Bytes out(kPrivateKeyBytes);
  size_t public_size = kPublicKeyBytes;
  if (!key || EVP_PKEY_get_raw_public_key(key.get(), out.data() + kSeedBytes, &public_size) != 1 ||
      public_size != kPublicKeyBytes) {
    ERR_clear_error();
    return Error("ed25519: key derivation failed");
  }
  std::copy(seed.begin(), seed.end(), out.begin());
  return out;
}

Result<Bytes> Sign(ByteView private_key, ByteView message) {
  if (private_key.size() != kPrivateKeyBytes) return Error("ed25519: bad private key length");
  const Key key = FromSeed(private_key.first(kSeedBytes));
  const Context ctx(EVP_MD_CTX_new());
  Bytes signature(kSignatureBytes);
  size_t size = signature.size();
  if (!key || !ctx || EVP_DigestSignInit_ex(ctx.get(), nullptr, nullptr, nullptr, nullptr, key.get(), nullptr) != 1 ||
      EVP_DigestSign(ctx.get(), signature.data(), &size, message.data(), message.size()) != 1 ||
      size != kSignatureBytes) {
    ERR_clear_error();
    return Error("ed25519: signing failed");
  }
  return signature;
}

bool Verify(ByteView public_key, ByteView message, ByteView signature) {
  if (public_key.size() != kPublicKeyBytes || signature.size() != kSignatureBytes) return false;
  const Key key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, public_key.data(), public_key.size()));
  const Context ctx(EVP_MD_CTX_new());
  if (!key || !ctx || EVP_DigestVerifyInit_ex(ctx.get(), nullptr, nullptr, nullptr, nullptr, key.get(), nullptr) != 1) {
    ERR_clear_error();
    return false;
  }
  const bool valid =
      EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), message.data(), message.size()) == 1;
  if (!valid) ERR_clear_error();  // a refused signature is an answer, not an error to report later
  return valid;
}

}  // namespace platform::ed25519
