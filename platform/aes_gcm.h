// platform/aes_gcm.h — AES-256 in GCM mode with a 12-byte nonce and a 16-byte tag.
#pragma once
#include <cstddef>
#include <span>

#include "platform/bytes.h"
#include "platform/result.h"

namespace platform {

inline constexpr size_t kAesGcmKeySize = 32;
inline constexpr size_t kAesGcmNonceSize = 12;
inline constexpr size_t kAesGcmTagSize = 16;

using AesGcmKey = std::span<const uint8_t, kAesGcmKeySize>;
using AesGcmNonce = std::span<const uint8_t, kAesGcmNonceSize>;

// The ciphertext of `plaintext` followed by the tag over it and `associated`.
Result<Bytes> AesGcmSeal(AesGcmKey key, AesGcmNonce nonce, ByteView plaintext, ByteView associated);

// The plaintext of `sealed` (ciphertext then tag) once the tag verifies over it and `associated`;
// otherwise "cipher: message authentication failed".
Result<Bytes> AesGcmOpen(AesGcmKey key, AesGcmNonce nonce, ByteView sealed, ByteView associated);

}  // namespace platform
