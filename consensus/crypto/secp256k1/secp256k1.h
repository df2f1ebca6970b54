// consensus/crypto/secp256k1/secp256k1.h — the consensus layer's secp256k1 keys: compressed 33-byte
// public keys, 32-byte secrets, 64-byte R || S signatures over SHA-256 in low-S form.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "consensus/crypto/crypto.h"
#include "platform/bytes.h"
#include "platform/result.h"

namespace consensus::crypto::secp256k1 {

inline constexpr std::string_view kKeyType = "secp256k1";
inline constexpr std::string_view kPubKeyName = "tendermint/PubKeySecp256k1";
inline constexpr std::string_view kPrivKeyName = "tendermint/PrivKeySecp256k1";
inline constexpr size_t kPubKeySize = 33;
inline constexpr size_t kPrivKeySize = 32;
inline constexpr size_t kSignatureSize = 64;

class PubKey final : public crypto::PubKey {
 public:
  static constexpr std::string_view kTypeName = "secp256k1.PubKey";

  PubKey() = default;
  explicit PubKey(platform::ByteView key) : key_(key.begin(), key.end()) {}

  // RIPEMD-160 of SHA-256 of the key; a key that is not 33 bytes stops the program with "length of
  // pubkey is incorrect".
  crypto::Address Address() const override;
  platform::Bytes Bytes() const override { return key_; }
  bool Equals(const crypto::PubKey& other) const override;
  std::string_view Type() const override { return kKeyType; }
  // No unless the signature is 64 bytes and the key a SEC1 point (compressed or uncompressed); R and S
  // are reduced modulo the group order, a high S is refused, then ECDSA over SHA-256 of the message.
  bool VerifySignature(platform::ByteView message, platform::ByteView signature) const override;
  std::string_view TypeName() const override { return kTypeName; }

  // "PubKeySecp256k1{" the key in upper-case hexadecimal "}".
  std::string String() const;
  const platform::Bytes& JsonValue() const { return key_; }

 private:
  platform::Bytes key_;
};

// The secret scalar, big-endian. Wiped when destroyed.
class PrivKey final : public crypto::PrivKey {
 public:
  static constexpr std::string_view kTypeName = "secp256k1.PrivKey";

  explicit PrivKey(platform::ByteView key) : key_(key) {}

  platform::Bytes Bytes() const override { return key_.get(); }
  // Same type, same length, same bytes (compared in constant time).
  bool Equals(const crypto::PrivKey& other) const override;
  // The compressed public key of the scalar reduced modulo the group order. A key that is zero modulo
  // the order has none: the program stops with "secp256k1: private key is zero".
  std::shared_ptr<const crypto::PubKey> PubKey() const override;
  // The RFC 6979 signature of SHA-256 of the message, R || S with low S. Fails only for a key that is
  // zero modulo the order: "secp256k1: private key is zero".
  platform::Result<platform::Bytes> Sign(platform::ByteView message) const override;
  std::string_view Type() const override { return kKeyType; }
  std::string_view TypeName() const override { return kTypeName; }

  const platform::Bytes& JsonValue() const { return key_.get(); }

 private:
  platform::SecretBytes key_;
};

// Registers the amino-style JSON names of both key types; part of start-up.
void RegisterJsonNames();

}  // namespace consensus::crypto::secp256k1
