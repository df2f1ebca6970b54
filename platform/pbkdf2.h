// platform/pbkdf2.h — PBKDF2 with HMAC-SHA-256 (RFC 8018).
#pragma once
#include <cstdint>
#include <span>

#include "platform/bytes.h"

namespace platform {

// Fills `key` (any length) with PBKDF2-HMAC-SHA-256 of `passphrase` and `salt` over `iterations`
// rounds (at least 1). Output equals OpenSSL's PKCS5_PBKDF2_HMAC; every intermediate is wiped.
void Pbkdf2HmacSha256(ByteView passphrase, ByteView salt, uint32_t iterations, std::span<uint8_t> key);

}  // namespace platform
