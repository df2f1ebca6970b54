// sdk/crypto/keys/secp256k1/secp256k1.h — secp256k1 account keys: 33-byte compressed public keys,
// 32-byte secrets, 64-byte R || S signatures over SHA-256 in low-S form, RIPEMD-160(SHA-256) addresses.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "cosmos/crypto/secp256k1/keys.pb.h"
#include "platform/bytes.h"
#include "platform/result.h"
#include "sdk/codec/types/proto_message.h"
#include "sdk/crypto/types/types.h"

namespace sdk::crypto::keys::secp256k1 {

inline constexpr size_t PubKeySize = 33;
inline constexpr size_t PrivKeySize = 32;
inline constexpr size_t SignatureSize = 64;
inline constexpr size_t AddressSize = 20;
inline constexpr std::string_view keyType = "secp256k1";

// Legacy amino names.
inline constexpr std::string_view PubKeyName = "tendermint/PubKeySecp256k1";
inline constexpr std::string_view PrivKeyName = "tendermint/PrivKeySecp256k1";

class PubKey final : public codec::types::ProtoValue<cosmos::crypto::secp256k1::PubKey>, public types::PubKey {
 public:
  PubKey() = default;
  explicit PubKey(platform::ByteView key);

  // RIPEMD-160 of SHA-256 of the key; empty for a key that is not 33 bytes (such keys can arrive in
  // decoded transactions and have no address).
  types::Address Address() const override;
  platform::Bytes Bytes() const override;
  // The other key reports "secp256k1" and holds the same bytes.
  bool Equals(const types::PubKey& other) const override;
  void Reset() override;
  // "PubKeySecp256k1{<key in upper-case hexadecimal>}".
  std::string String() const override;
  std::string_view Type() const override { return keyType; }
  // No unless the signature is 64 bytes and the key a SEC1 point (compressed or uncompressed); R and S
  // are reduced modulo the group order, an S above half the order is refused, then ECDSA over SHA-256.
  bool VerifySignature(platform::ByteView message, platform::ByteView signature) const override;

  // Legacy forms: the raw key bytes. Unmarshalling needs 33 bytes ("invalid pubkey size: invalid pubkey")
  // starting with 0x02 or 0x03 ("invalid pubkey SEC1 tag: invalid pubkey"), both sdk code 8.
  platform::Bytes MarshalAmino() const { return Bytes(); }
  platform::Result<void> UnmarshalAmino(platform::ByteView bytes);
  platform::Bytes MarshalAminoJSON() const { return MarshalAmino(); }
  platform::Result<void> UnmarshalAminoJSON(platform::ByteView bytes) { return UnmarshalAmino(bytes); }
};

class PrivKey final : public codec::types::ProtoValue<cosmos::crypto::secp256k1::PrivKey>, public types::PrivKey {
 public:
  PrivKey() = default;
  explicit PrivKey(platform::ByteView key);
  PrivKey(const PrivKey&) = default;
  PrivKey& operator=(const PrivKey&) = default;
  ~PrivKey() override;

  // A copy of the stored bytes; the caller wipes it.
  platform::Bytes Bytes() const override;
  // The other key reports "secp256k1" and holds the same bytes (constant-time comparison).
  bool Equals(const types::LedgerPrivKey& other) const override;
  // The compressed public key of the secret (its first 32 bytes, a shorter one padded in front) reduced
  // modulo the group order. A secret that is zero modulo the order has none: the program stops with
  // "secp256k1: private key is zero".
  std::shared_ptr<types::PubKey> PubKey() const override;
  void Reset() override;
  // The RFC 6979 signature of SHA-256 of the message, R || S with low S. Fails only for a secret that
  // is zero modulo the order ("secp256k1: private key is zero").
  platform::Result<platform::Bytes> Sign(platform::ByteView message) const override;
  // Names the type only: the secret is never shown.
  std::string String() const override;
  std::string_view Type() const override { return keyType; }

  // Legacy forms: the raw bytes. Unmarshalling accepts exactly 32 bytes; anything else fails with
  // "invalid privkey size".
  platform::Bytes MarshalAmino() const { return Bytes(); }
  platform::Result<void> UnmarshalAmino(platform::ByteView bytes);
  platform::Bytes MarshalAminoJSON() const { return MarshalAmino(); }
  platform::Result<void> UnmarshalAminoJSON(platform::ByteView bytes) { return UnmarshalAmino(bytes); }
};

}  // namespace sdk::crypto::keys::secp256k1
