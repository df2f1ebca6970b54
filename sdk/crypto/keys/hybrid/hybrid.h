// sdk/crypto/keys/hybrid/hybrid.h — the transaction layer's Ed25519 + ML-DSA-65 public keys.
//
// PubKey is an account's key: its address is the 32-byte hybrid account address and it checks
// direct-mode transaction signatures. ConsensusPubKey is a validator's consensus key as the
// create-validator message carries it: it behaves as the consensus layer's hybrid key. Both hold the
// 1985-byte public key encoding unchanged; nothing is validated when a key is built or decoded.
#pragma once
#include <string>
#include <string_view>

#include "cosmos/crypto/hybrid/keys.pb.h"
#include "platform/bytes.h"
#include "sdk/codec/types/proto_message.h"
#include "sdk/crypto/types/types.h"

namespace sdk::crypto::keys::hybrid {

inline constexpr std::string_view keyType = "ed25519_mldsa65";

class PubKey final : public codec::types::ProtoValue<cosmos::crypto::hybrid::PubKey>, public types::PubKey {
 public:
  PubKey() = default;
  explicit PubKey(platform::ByteView key);

  // The 32-byte account address of the parsed key; empty when the bytes do not parse.
  types::Address Address() const override;
  platform::Bytes Bytes() const override;
  // Only another account-layer hybrid PubKey with the same bytes.
  bool Equals(const types::PubKey& other) const override;
  void Reset() override;
  // The record's text form.
  std::string String() const override;
  std::string_view Type() const override { return keyType; }
  // Yes exactly when the key parses, `message` decodes as a direct-mode sign document with a chain
  // identifier, and `signature` is this key's hybrid signature over `message` for that chain with the
  // purpose "transaction".
  bool VerifySignature(platform::ByteView message, platform::ByteView signature) const override;
};

class ConsensusPubKey final : public codec::types::ProtoValue<cosmos::crypto::hybrid::ConsensusPubKey>,
                              public types::PubKey {
 public:
  ConsensusPubKey() = default;
  explicit ConsensusPubKey(platform::ByteView key);

  // The 20-byte consensus address over the raw bytes (no parsing).
  types::Address Address() const override;
  platform::Bytes Bytes() const override;
  // Only another ConsensusPubKey with the same bytes.
  bool Equals(const types::PubKey& other) const override;
  void Reset() override;
  // The record's text form.
  std::string String() const override;
  std::string_view Type() const override { return keyType; }
  // The answer of the consensus layer's hybrid key with the same bytes: only canonical consensus
  // messages verify.
  bool VerifySignature(platform::ByteView message, platform::ByteView signature) const override;
};

}  // namespace sdk::crypto::keys::hybrid
