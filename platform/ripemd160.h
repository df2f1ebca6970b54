// platform/ripemd160.h — RIPEMD-160.
#pragma once
#include <array>

#include "platform/bytes.h"

namespace platform {

using Ripemd160Digest = std::array<uint8_t, 20>;

// Hashes `data` in one call and returns the digest by value.
Ripemd160Digest Ripemd160(ByteView data);

}  // namespace platform
