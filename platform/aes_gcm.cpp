#include "platform/aes_gcm.h"

#include <algorithm>
#include <climits>
#include <memory>

#include <openssl/evp.h>
#include <sodium.h>

namespace platform {
namespace {

const EVP_CIPHER* Cipher() {
  static const EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
  return cipher;
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// A context keyed for one message; null when OpenSSL cannot provide one.
CipherContext Start(AesGcmKey key, AesGcmNonce nonce, bool encrypt) {
  CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!ctx || Cipher() == nullptr) return CipherContext(nullptr, &EVP_CIPHER_CTX_free);
  // 12 bytes is the mode's default nonce length.
  if (EVP_CipherInit_ex2(ctx.get(), Cipher(), key.data(), nonce.data(), encrypt ? 1 : 0, nullptr) != 1) {
    return CipherContext(nullptr, &EVP_CIPHER_CTX_free);
  }
  return ctx;
}

// Runs `in` through the context in pieces OpenSSL's int lengths can hold; `out` null for associated data.
bool Feed(EVP_CIPHER_CTX* ctx, ByteView in, uint8_t* out) {
  constexpr size_t kPiece = size_t{1} << 30;
  for (size_t done = 0; done < in.size();) {
    const size_t n = std::min(kPiece, in.size() - done);
    int written = 0;
    if (EVP_CipherUpdate(ctx, out ? out + done : nullptr, &written, in.data() + done, static_cast<int>(n)) != 1) {
      return false;
    }
    done += n;
  }
  return true;
}

Error AuthenticationFailed() { return Error("cipher: message authentication failed"); }

// libsodium's AES-NI and carry-less-multiply code, where the processor has both and the lengths fit it.
// OpenSSL's first cipher fetch builds every cipher its provider offers, which costs a one-shot run more
// than the decryption itself; the two compute the same function, and the tests hold both to the vectors.
bool SodiumFits(size_t message_size) {
  static const bool available = sodium_init() >= 0 && crypto_aead_aes256gcm_is_available() == 1;
  return available && message_size <= crypto_aead_aes256gcm_MESSAGEBYTES_MAX;
}

}  // namespace

namespace detail {

Result<Bytes> AesGcmSealOpenSsl(AesGcmKey key, AesGcmNonce nonce, ByteView plaintext, ByteView associated) {
  auto ctx = Start(key, nonce, true);
  if (!ctx) return Error("aes-256-gcm: cipher could not be set up");
  Bytes out(plaintext.size() + kAesGcmTagSize);
  int tail = 0;
  if (!Feed(ctx.get(), associated, nullptr) || !Feed(ctx.get(), plaintext, out.data()) ||
      EVP_EncryptFinal_ex(ctx.get(), out.data() + plaintext.size(), &tail) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kAesGcmTagSize, out.data() + plaintext.size()) != 1) {
    Wipe(out);
    return Error("aes-256-gcm: encryption failed");
  }
  return out;
}

Result<Bytes> AesGcmOpenOpenSsl(AesGcmKey key, AesGcmNonce nonce, ByteView sealed, ByteView associated) {
  if (sealed.size() < kAesGcmTagSize) return AuthenticationFailed();
  auto ctx = Start(key, nonce, false);
  if (!ctx) return Error("aes-256-gcm: cipher could not be set up");
  const size_t length = sealed.size() - kAesGcmTagSize;
  uint8_t tag[kAesGcmTagSize];
  std::copy(sealed.begin() + length, sealed.end(), tag);
  Bytes out(length);
  int tail = 0;
  if (!Feed(ctx.get(), associated, nullptr) || !Feed(ctx.get(), sealed.first(length), out.data()) ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kAesGcmTagSize, tag) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), out.data() + length, &tail) != 1) {
    Wipe(out);  // never hand out unauthenticated plaintext
    return AuthenticationFailed();
  }
  return out;
}

bool AesGcmSodiumAvailable() { return SodiumFits(0); }

}  // namespace detail

Result<Bytes> AesGcmSeal(AesGcmKey key, AesGcmNonce nonce, ByteView plaintext, ByteView associated) {
  if (!SodiumFits(plaintext.size())) return detail::AesGcmSealOpenSsl(key, nonce, plaintext, associated);
  Bytes out(plaintext.size() + kAesGcmTagSize);
  unsigned long long written = 0;
  if (crypto_aead_aes256gcm_encrypt(out.data(), &written, plaintext.data(), plaintext.size(), associated.data(),
                                    associated.size(), nullptr, nonce.data(), key.data()) != 0 ||
      written != out.size()) {
    Wipe(out);
    return Error("aes-256-gcm: encryption failed");
  }
  return out;
}

Result<Bytes> AesGcmOpen(AesGcmKey key, AesGcmNonce nonce, ByteView sealed, ByteView associated) {
  if (sealed.size() < kAesGcmTagSize) return AuthenticationFailed();
  const size_t length = sealed.size() - kAesGcmTagSize;
  if (!SodiumFits(length)) return detail::AesGcmOpenOpenSsl(key, nonce, sealed, associated);
  // One byte more than the plaintext, so that an empty one still has a place to go.
  Bytes out(length + 1);
  unsigned long long written = 0;
  if (crypto_aead_aes256gcm_decrypt(out.data(), &written, nullptr, sealed.data(), sealed.size(), associated.data(),
                                    associated.size(), nonce.data(), key.data()) != 0 ||
      written != length) {
    Wipe(out);  // never hand out unauthenticated plaintext
    return AuthenticationFailed();
  }
  out.resize(length);
  return out;
}

}  // namespace platform
