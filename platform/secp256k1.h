// platform/secp256k1.h — ECDSA over secp256k1 through libsecp256k1: public keys of secrets, RFC 6979
// signatures in low-S form, and verification of 64-byte R || S signatures that reduces R and S modulo
// the group order and refuses the high-S twin.
#pragma once
#include <array>
#include <cstddef>
#include <optional>

#include "platform/bytes.h"
#include "platform/sha256.h"

namespace platform::secp256k1 {

inline constexpr size_t kSecretBytes = 32;
inline constexpr size_t kCompressedPublicKeyBytes = 33;
inline constexpr size_t kUncompressedPublicKeyBytes = 65;
inline constexpr size_t kSignatureBytes = 64;

using CompressedPublicKey = std::array<uint8_t, kCompressedPublicKeyBytes>;
using Signature = std::array<uint8_t, kSignatureBytes>;

// The secret scalar of `secret`: its first 32 bytes read big-endian (a shorter value as if padded with
// zeros in front) and reduced modulo the group order n. None when that is zero.
std::optional<std::array<uint8_t, kSecretBytes>> SecretScalar(ByteView secret);

// The compressed public key of `secret`, read as SecretScalar does; none when the scalar is zero.
std::optional<CompressedPublicKey> PublicKeyFromSecret(ByteView secret);

// The deterministic (RFC 6979) signature of `digest` by `secret`, read as SecretScalar does, as R || S
// with S at most n/2; none when the scalar is zero.
std::optional<Signature> Sign(ByteView secret, const Sha256Digest& digest);

// True when `signature` (64 bytes: R then S, big-endian, each reduced modulo n) is a valid signature of
// `digest` under `public_key` (SEC1: 33 bytes with 0x02/0x03 or 65 bytes with 0x04; the hybrid 0x06/0x07
// forms are refused). R or S zero, or S above n/2, is refused.
bool Verify(ByteView public_key, const Sha256Digest& digest, ByteView signature);

}  // namespace platform::secp256k1
