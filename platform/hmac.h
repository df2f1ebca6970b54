// platform/hmac.h — HMAC with SHA-256.
#pragma once
#include "platform/bytes.h"
#include "platform/sha256.h"

namespace platform {

// HMAC-SHA-256 of `message` under `key` (any length).
Sha256Digest HmacSha256(ByteView key, ByteView message);

}  // namespace platform
