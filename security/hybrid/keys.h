// security/hybrid/keys.h — the hybrid Ed25519 + ML-DSA-65 key pair, its encodings and its account address.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/bytes.h"
#include "platform/ed25519.h"
#include "platform/mldsa65.h"
#include "platform/random.h"
#include "platform/result.h"

namespace security::hybrid {

inline constexpr uint8_t kVersion = 1;
inline constexpr size_t kPublicKeySize = 1 + platform::ed25519::kPublicKeyBytes + platform::mldsa65::kPublicKeyBytes;
inline constexpr size_t kPrivateKeySize =
    1 + platform::ed25519::kPrivateKeyBytes + platform::mldsa65::kPrivateKeyBytes;
inline constexpr size_t kAddressSize = 32;
static_assert(kPublicKeySize == 1985 && kPrivateKeySize == 4097);

// "Talvoren/address/v1" and a zero byte: 20 bytes hashed ahead of the public key.
inline constexpr std::string_view AddressDomainLabel{"Talvoren/address/v1\0", 20};

struct PublicKey {
  std::array<uint8_t, platform::ed25519::kPublicKeyBytes> classical{};
  platform::mldsa65::PublicKey pq;
  bool initialized = false;  // a zero PublicKey is unusable

  // The 1985-byte encoding: version 1, the Ed25519 key, the ML-DSA-65 key.
  platform::Result<platform::Bytes> Bytes() const;
  // SHA-256 over AddressDomainLabel and the encoding: the account and validator-operator address.
  platform::Result<platform::Bytes> Address() const;
};

struct PrivateKey {
  platform::Bytes classical;  // the Ed25519 seed, then its public key
  std::optional<platform::mldsa65::PrivateKey> pq;
  PublicKey public_key;

  PrivateKey() = default;
  PrivateKey(const PrivateKey&) = default;
  PrivateKey(PrivateKey&&) = default;
  PrivateKey& operator=(const PrivateKey&) = default;
  PrivateKey& operator=(PrivateKey&&) = default;
  ~PrivateKey();

  // The 4097-byte envelope: version 1, the 64-byte Ed25519 key, the ML-DSA-65 key. Secret: the caller
  // wipes it.
  platform::Result<platform::Bytes> MarshalPrivate() const;
};

struct KeyPair {
  PublicKey public_key;
  PrivateKey private_key;
};

// A new key pair: the Ed25519 seed, then the ML-DSA-65 seed, drawn from `random` (the secure source).
platform::Result<KeyPair> GenerateKey(platform::RandomSource& random);

// Parses an envelope, derives both public halves and proves the pair with one signature and its check.
platform::Result<PrivateKey> ParsePrivate(platform::ByteView envelope);

// Parses a 1985-byte public key; the Ed25519 half is taken as it is, without checking the point.
platform::Result<PublicKey> ParsePublicKey(platform::ByteView encoded);

// Whether `chain_id` satisfies the rule: 3 to 50 ASCII letters, digits, '_' and '-', the first a letter or
// digit.
bool ValidChainId(std::string_view chain_id);

}  // namespace security::hybrid
