/*
 * Seals and opens single messages with AES-256-GCM through OpenSSL's EVP interface. Both
 * directions get a fresh context from Start, feed the associated data first and the message
 * second, and finish with the tag, which sits behind the ciphertext. Output is wiped on failure,
 * so callers get a complete result or an error.
 */
#include "platform/aes_gcm.h"

#include <algorithm>
#include <climits>
#include <memory>

#include <openssl/evp.h>

namespace platform {
namespace {

// Fetched on first use and kept for the life of the process. A failed fetch is kept as null too,
// and Start then returns null.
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
  // 2^30 fits in an int, whose largest value is 2^31 - 1. Empty input skips the loop and succeeds.
  constexpr size_t kPiece = size_t{1} << 30;
  for (size_t done = 0; done < in.size();) {
    const size_t n = std::min(kPiece, in.size() - done);
    int written = 0;
    // GCM writes as many bytes as it reads, so `done` serves as the offset on both sides.
    if (EVP_CipherUpdate(ctx, out ? out + done : nullptr, &written, in.data() + done, static_cast<int>(n)) != 1) {
      return false;
    }
    done += n;
  }
  return true;
}

Error AuthenticationFailed() { return Error("cipher: message authentication failed"); }

}  // namespace

// The caller must never repeat a nonce under one key; GCM loses its protection then, and nothing
// here keeps track.
Result<Bytes> AesGcmSeal(AesGcmKey key, AesGcmNonce nonce, ByteView plaintext, ByteView associated) {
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

Result<Bytes> AesGcmOpen(AesGcmKey key, AesGcmNonce nonce, ByteView sealed, ByteView associated) {
  // Without this check the subtraction below would wrap around for input under 16 bytes.
  if (sealed.size() < kAesGcmTagSize) return AuthenticationFailed();
  auto ctx = Start(key, nonce, false);
  if (!ctx) return Error("aes-256-gcm: cipher could not be set up");
  const size_t length = sealed.size() - kAesGcmTagSize;
  uint8_t tag[kAesGcmTagSize];
  std::copy(sealed.begin() + length, sealed.end(), tag);
  Bytes out(length);
  int tail = 0;
  // The tag must be set before the final call, which compares it.
  if (!Feed(ctx.get(), associated, nullptr) || !Feed(ctx.get(), sealed.first(length), out.data()) ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kAesGcmTagSize, tag) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), out.data() + length, &tail) != 1) {
    Wipe(out);  // never hand out unauthenticated plaintext
    return AuthenticationFailed();
  }
  return out;
}

}  // namespace platform
