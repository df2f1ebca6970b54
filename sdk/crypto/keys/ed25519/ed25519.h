// sdk/crypto/keys/ed25519/ed25519.h — ed25519 account keys.
//
// Signatures follow RFC 8032 over the message itself; verification follows the ZIP-215 rules
// (cofactored, non-canonical point encodings accepted, S below the group order), as the chain's
// consensus does.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "cosmos/crypto/ed25519/keys.pb.h"
#include "platform/bytes.h"
#include "platform/result.h"
#include "sdk/codec/types/proto_message.h"
#include "sdk/crypto/types/types.h"

namespace sdk::crypto::keys::ed25519 {

inline constexpr size_t PubKeySize = 32;
inline constexpr size_t PrivKeySize = 64;  // the 32-byte seed, then the 32-byte public key
inline constexpr size_t SignatureSize = 64;
inline constexpr size_t AddressSize = 20;
inline constexpr std::string_view keyType = "ed25519";

// Legacy amino names.
inline constexpr std::string_view PubKeyName = "tendermint/PubKeyEd25519";
inline constexpr std::string_view PrivKeyName = "tendermint/PrivKeyEd25519";

class PubKey final : public codec::types::ProtoValue<cosmos::crypto::ed25519::PubKey>, public types::PubKey {
 public:
  PubKey() = default;
  explicit PubKey(platform::ByteView key);

  // The first 20 bytes of SHA-256 of the key; empty for a key that is not 32 bytes (such keys can
  // arrive in decoded transactions and have no address).
  types::Address Address() const override;
  platform::Bytes Bytes() const override;
  // The other key reports "ed25519" and holds the same bytes (constant-time comparison).
  bool Equals(const types::PubKey& other) const override;
  void Reset() override;
  // "PubKeyEd25519{<key in upper-case hexadecimal>}".
  std::string String() const override;
  std::string_view Type() const override { return keyType; }
  // No unless the key is 32 bytes, the signature 64 bytes, and it verifies under ZIP-215.
  bool VerifySignature(platform::ByteView message, platform::ByteView signature) const override;

  // Legacy forms: the raw key bytes. Unmarshalling accepts exactly 32 bytes; anything else fails with
  // "invalid pubkey size: invalid pubkey" (sdk code 8).
  platform::Bytes MarshalAmino() const { return Bytes(); }
  platform::Result<void> UnmarshalAmino(platform::ByteView bytes);
  platform::Bytes MarshalAminoJSON() const { return MarshalAmino(); }
  platform::Result<void> UnmarshalAminoJSON(platform::ByteView bytes) { return UnmarshalAmino(bytes); }
};

class PrivKey final : public codec::types::ProtoValue<cosmos::crypto::ed25519::PrivKey>, public types::PrivKey {
 public:
  PrivKey() = default;
  // Takes the 64 bytes: seed, then public key.
  explicit PrivKey(platform::ByteView key);
  PrivKey(const PrivKey&) = default;
  PrivKey& operator=(const PrivKey&) = default;
  ~PrivKey() override;

  // A copy of the stored bytes; the caller wipes it.
  platform::Bytes Bytes() const override;
  // The other key reports "ed25519" and holds the same bytes (constant-time comparison).
  bool Equals(const types::LedgerPrivKey& other) const override;
  // A public key holding bytes 32 to 63. Stops the program when the key is shorter than 32 bytes or
  // those bytes are all zero.
  std::shared_ptr<types::PubKey> PubKey() const override;
  void Reset() override;
  // The RFC 8032 signature of `message`; never an error. Stops the program unless the key is 64 bytes
  // whose second half is the public key of the seed in the first half.
  platform::Result<platform::Bytes> Sign(platform::ByteView message) const override;
  // Names the type only: the secret is never shown.
  std::string String() const override;
  std::string_view Type() const override { return keyType; }

  // Legacy forms: the raw 64 bytes. Unmarshalling accepts exactly 64 bytes; anything else fails with
  // "invalid privkey size".
  platform::Bytes MarshalAmino() const { return Bytes(); }
  platform::Result<void> UnmarshalAmino(platform::ByteView bytes);
  platform::Bytes MarshalAminoJSON() const { return MarshalAmino(); }
  platform::Result<void> UnmarshalAminoJSON(platform::ByteView bytes) { return UnmarshalAmino(bytes); }
};

}  // namespace sdk::crypto::keys::ed25519
