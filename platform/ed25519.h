// platform/ed25519.h — pure Ed25519 (RFC 8032): keys from a seed and deterministic signing through OpenSSL,
// and the strict cofactorless verification on the project's own curve code.
#pragma once
#include <cstddef>

#include "platform/bytes.h"
#include "platform/result.h"

namespace platform::ed25519 {

inline constexpr size_t kSeedBytes = 32;
inline constexpr size_t kPublicKeyBytes = 32;
inline constexpr size_t kPrivateKeyBytes = 64;  // the seed, then the public key
inline constexpr size_t kSignatureBytes = 64;

// The 64-byte private key of a 32-byte seed. Secret: the caller wipes it.
Result<Bytes> PrivateKeyFromSeed(ByteView seed);

// The signature of `message` by the 64-byte `private_key`. Its public half is used as stored (it enters the
// hash of the signature), so it must be the seed's own, as PrivateKeyFromSeed makes it.
Result<Bytes> Sign(ByteView private_key, ByteView message);

// True when `signature` is valid for `message` under the 32-byte `public_key`: S below the group order,
// and the encoding of [S]B - [k]A equal to R byte for byte (no cofactor), k hashed over the bytes given.
// A is decoded with y taken modulo p, as OpenSSL does; only bytes that name no curve point fail there.
// Variable time: every input is public.
bool Verify(ByteView public_key, ByteView message, ByteView signature);

}  // namespace platform::ed25519
