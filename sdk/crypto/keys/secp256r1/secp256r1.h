// sdk/crypto/keys/secp256r1/secp256r1.h — NIST P-256 account keys on the ECDSA key core: 33-byte
// compressed public keys, 32-byte secrets, 64-byte low-S signatures over SHA-256, 32-byte typed
// addresses. The key fields are the custom types ecdsaPK and ecdsaSK, whose decoding checks run whenever
// a record is decoded through the codec.
#pragma once
#include <cstddef>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "cosmos/crypto/secp256r1/keys.pb.h"
#include "platform/bytes.h"
#include "platform/result.h"
#include "sdk/codec/types/interface_registry.h"
#include "sdk/codec/types/proto_message.h"
#include "sdk/crypto/keys/internal/ecdsa/ecdsa.h"
#include "sdk/crypto/types/types.h"

namespace sdk::crypto::keys::secp256r1 {

inline constexpr size_t fieldSize = 32;
inline constexpr size_t pubKeySize = fieldSize + 1;
inline constexpr std::string_view name = "secp256r1";
inline constexpr std::string_view keyType = "secp256r1";

// The public key custom type: a core public key on P-256, or absent.
class ecdsaPK {
 public:
  ecdsaPK() = default;
  explicit ecdsaPK(internal::ecdsa::PubKey key) : key_(std::move(key)) {}
  const internal::ecdsa::PubKey& Key() const { return key_; }

  // The compressed point.
  platform::Bytes Marshal() const { return key_.Bytes(); }
  size_t MarshalTo(std::span<uint8_t> buffer) const { return key_.MarshalTo(buffer); }
  // A JSON string of the standard base64 of the compressed point.
  std::string MarshalJSON() const;
  // Drops the first and the last byte (the quotes, unchecked), base64-decodes the rest and unmarshals it.
  // Errors: "secp256r1: JSON text too short", the base64 error, or Unmarshal's.
  platform::Result<void> UnmarshalJSON(std::string_view text);
  // 33, or 0 when absent.
  size_t Size() const { return key_.IsAbsent() ? 0 : pubKeySize; }
  // The core Unmarshal on P-256 with size 33; on failure the value is unchanged.
  platform::Result<void> Unmarshal(platform::ByteView bytes);

 private:
  internal::ecdsa::PubKey key_;
};

// The private key custom type: a core private key on P-256, or absent.
class ecdsaSK {
 public:
  ecdsaSK() = default;
  explicit ecdsaSK(internal::ecdsa::PrivKey key) : key_(std::move(key)) {}
  const internal::ecdsa::PrivKey& Key() const { return key_; }

  // The 32-byte secret; the caller wipes it.
  platform::Bytes Marshal() const { return key_.Bytes(); }
  size_t MarshalTo(std::span<uint8_t> buffer) const { return key_.MarshalTo(buffer); }
  // A JSON string of the standard base64 (with padding) of the 32 bytes.
  std::string MarshalJSON() const;
  // As ecdsaPK::UnmarshalJSON, with size 32.
  platform::Result<void> UnmarshalJSON(std::string_view text);
  // 32, or 0 when absent.
  size_t Size() const { return key_.IsAbsent() ? 0 : fieldSize; }
  // The core Unmarshal on P-256 with size 32; on failure the value is unchanged.
  platform::Result<void> Unmarshal(platform::ByteView bytes);

 private:
  internal::ecdsa::PrivKey key_;
};

class PubKey final : public codec::types::ProtoValue<cosmos::crypto::secp256r1::PubKey>, public types::PubKey {
 public:
  PubKey() = default;
  explicit PubKey(const ecdsaPK& key);

  // The record's key as the custom type (absent when empty or not a P-256 point).
  ecdsaPK Key() const;

  // SHA-256 over SHA-256("cosmos.crypto.secp256r1.PubKey") and the compressed key, computed once;
  // empty for an absent key.
  types::Address Address() const override;
  // The compressed point; empty for an absent key.
  platform::Bytes Bytes() const override;
  // Only another secp256r1 public key of the same point.
  bool Equals(const types::PubKey& other) const override;
  void Reset() override;
  // "secp256r1{<compressed key in upper-case hexadecimal>}".
  std::string String() const override;
  std::string_view Type() const override { return keyType; }
  // No unless the signature is 64 bytes with S at most half the order; then ECDSA over SHA-256.
  bool VerifySignature(platform::ByteView message, platform::ByteView signature) const override;

 private:
  struct Decoded {
    std::string bytes;  // the record bytes `key` was decoded from
    ecdsaPK key;
  };
  std::shared_ptr<std::mutex> mu_ = std::make_shared<std::mutex>();
  mutable std::shared_ptr<const Decoded> decoded_;
};

class PrivKey final : public codec::types::ProtoValue<cosmos::crypto::secp256r1::PrivKey>, public types::PrivKey {
 public:
  PrivKey() = default;
  explicit PrivKey(const ecdsaSK& key);
  PrivKey(const PrivKey&) = default;
  PrivKey& operator=(const PrivKey&) = default;
  ~PrivKey() override;

  // The record's secret as the custom type (absent when empty or not a valid secret).
  ecdsaSK Key() const;

  // The 32-byte secret; empty for an absent key. The caller wipes it.
  platform::Bytes Bytes() const override;
  // Only another secp256r1 private key with the same point and secret (constant time).
  bool Equals(const types::LedgerPrivKey& other) const override;
  // A new public key of the same point, with an empty address cache.
  std::shared_ptr<types::PubKey> PubKey() const override;
  void Reset() override;
  // SHA-256 of the message, signed with a fresh random nonce, low S: 64 bytes. Errors: the signer's, or
  // "secp256r1: no private key" for an absent key.
  platform::Result<platform::Bytes> Sign(platform::ByteView message) const override;
  // "secp256r1{-}".
  std::string String() const override;
  std::string_view Type() const override { return keyType; }
};

// Registers the public key as an implementation of the account PubKey; the private key is registered
// nowhere.
void RegisterInterfaces(codec::types::InterfaceRegistry& registry);

// Start-up: P-256 must have a 32-byte field ("Wrong secp256r1 curve fieldSize=%d, expecting=%d" stops
// the program otherwise), n >> 1 is computed, and the decoding checks of ecdsaPK and ecdsaSK are
// registered with the codec.
void Init();

}  // namespace sdk::crypto::keys::secp256r1
