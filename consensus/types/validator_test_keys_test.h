// consensus/types/validator_test_keys_test.h — keys and validators for the validator tests.
#pragma once
#include <cstdint>
#include <memory>

#include "consensus/crypto/ed25519/ed25519.h"
#include "consensus/types/validator.h"
#include "platform/bytes.h"

namespace consensus::types::testing {

// An ed25519 key made from `seed`; hashing and addresses need no curve point.
inline std::shared_ptr<const crypto::PubKey> Ed25519Key(uint32_t seed) {
  platform::Bytes bytes(32, static_cast<uint8_t>(seed));
  bytes[0] = static_cast<uint8_t>(seed >> 24);
  bytes[1] = static_cast<uint8_t>(seed >> 16);
  bytes[2] = static_cast<uint8_t>(seed >> 8);
  return std::make_shared<const crypto::ed25519::PubKey>(bytes);
}

inline Validator Ed25519Validator(uint32_t seed, int64_t power) { return Validator(Ed25519Key(seed), power); }

}  // namespace consensus::types::testing
