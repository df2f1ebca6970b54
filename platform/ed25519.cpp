#include "platform/ed25519.h"

#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <memory>

#include "platform/edwards25519.h"
#include "platform/sha512.h"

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

struct FreeKeyContext {
  void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};

Key FromSeed(ByteView seed) {
  return Key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed.data(), seed.size()));
}

// The key from both halves of a 64-byte private key: no point multiplication to derive the public half,
// which costs more than the signature itself.
Key FromPair(ByteView private_key) {
  const std::unique_ptr<EVP_PKEY_CTX, FreeKeyContext> ctx(EVP_PKEY_CTX_new_from_name(nullptr, "ED25519", nullptr));
  auto* seed = const_cast<uint8_t*>(private_key.data());
  OSSL_PARAM params[] = {OSSL_PARAM_construct_octet_string(OSSL_PKEY_PARAM_PRIV_KEY, seed, kSeedBytes),
                         OSSL_PARAM_construct_octet_string(OSSL_PKEY_PARAM_PUB_KEY, seed + kSeedBytes,
                                                           kPublicKeyBytes),
                         OSSL_PARAM_construct_end()};
  EVP_PKEY* key = nullptr;
  if (!ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
      EVP_PKEY_fromdata(ctx.get(), &key, EVP_PKEY_KEYPAIR, params) != 1) {
    return nullptr;
  }
  return Key(key);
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
  const Key key = FromPair(private_key);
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

// Our own curve code, not OpenSSL's: verification handles public data only, so variable time is fine, and
// this is about twice as fast.
bool Verify(ByteView public_key, ByteView message, ByteView signature) {
  if (public_key.size() != kPublicKeyBytes || signature.size() != kSignatureBytes) return false;
  constexpr size_t kHalf = kSignatureBytes / 2;
  const auto s = edwards25519::Scalar::FromCanonical(signature.subspan(kHalf).first<kHalf>());
  if (!s) return false;
  // A is taken as any y modulo p with its sign bit; only an encoding with no point on the curve fails.
  const auto a = edwards25519::Point::DecodePermissive(public_key.first<kPublicKeyBytes>());
  if (!a) return false;
  thread_local Sha512Hasher hasher;
  hasher.Update(signature.first(kHalf));
  hasher.Update(public_key);
  hasher.Update(message);
  const Sha512Digest digest = hasher.Final();
  const edwards25519::Scalar k = edwards25519::Scalar::FromWide(digest);
  // R is never decoded: the canonical encoding of [S]B - [k]A must equal it byte for byte, which also
  // refuses every non-canonical R.
  const auto check = edwards25519::DoubleScalarMulBaseVartime(k, -*a, *s).Encode();
  return std::equal(check.begin(), check.end(), signature.begin());
}

}  // namespace platform::ed25519
