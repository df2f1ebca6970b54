// consensus/crypto/ed25519/ed25519.h — the consensus layer's Ed25519 keys: ZIP-215 verification through a
// process-wide cache of decoded public keys, and a batch verifier that names each failing entry.
#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "consensus/crypto/crypto.h"
#include "platform/bytes.h"
#include "platform/ed25519_zip215.h"
#include "platform/result.h"

namespace consensus::crypto::ed25519 {

inline constexpr std::string_view kKeyType = "ed25519";
inline constexpr std::string_view kPubKeyName = "tendermint/PubKeyEd25519";
inline constexpr std::string_view kPrivKeyName = "tendermint/PrivKeyEd25519";
inline constexpr size_t kPubKeySize = 32;
inline constexpr size_t kPrivateKeySize = 64;  // the seed, then the public key
inline constexpr size_t kSignatureSize = 64;
// Decoded public keys kept for reuse by single and batch verification.
inline constexpr size_t kVerificationCacheSize = 4096;

class PubKey final : public crypto::PubKey {
 public:
  static constexpr std::string_view kTypeName = "ed25519.PubKey";

  PubKey() = default;
  explicit PubKey(platform::ByteView key) : key_(key.begin(), key.end()) {}

  // The first 20 bytes of SHA-256 of the key; a key that is not 32 bytes stops the program with
  // "pubkey is incorrect size".
  crypto::Address Address() const override;
  platform::Bytes Bytes() const override { return key_; }
  bool Equals(const crypto::PubKey& other) const override;
  std::string_view Type() const override { return kKeyType; }
  // No unless the signature is 64 bytes; otherwise ZIP-215 verification with the key decoded through
  // the cache.
  bool VerifySignature(platform::ByteView message, platform::ByteView signature) const override;
  std::string_view TypeName() const override { return kTypeName; }

  // "PubKeyEd25519{" the key in upper-case hexadecimal "}".
  std::string String() const;
  // The JSON value: the key bytes as base64.
  const platform::Bytes& JsonValue() const { return key_; }

 private:
  platform::Bytes key_;
};

// 64 bytes: the seed, then its public key. Wiped when destroyed.
class PrivKey final : public crypto::PrivKey {
 public:
  static constexpr std::string_view kTypeName = "ed25519.PrivKey";

  explicit PrivKey(platform::ByteView key) : key_(key) {}

  platform::Bytes Bytes() const override { return key_.get(); }
  // Same type, same length, same bytes (compared in constant time).
  bool Equals(const crypto::PrivKey& other) const override;
  // A copy of bytes 32 to 63; when they are all zero the program stops with "Expected ed25519 PrivKey to
  // include concatenated pubkey bytes".
  std::shared_ptr<const crypto::PubKey> PubKey() const override;
  // The RFC 8032 signature of the message. The key is rebuilt from the seed, so the public half that
  // enters the signature is always the seed's own. A key that is not 64 bytes, or a failure of the
  // signer, stops the program.
  platform::Result<platform::Bytes> Sign(platform::ByteView message) const override;
  std::string_view Type() const override { return kKeyType; }
  std::string_view TypeName() const override { return kTypeName; }

  // The JSON value: the 64 bytes as base64.
  const platform::Bytes& JsonValue() const { return key_.get(); }

 private:
  platform::SecretBytes key_;
};

// Collects ed25519 entries and checks them in one randomised multi-scalar multiplication; when that
// fails, each entry is verified on its own so that the answers say which ones are bad.
class BatchVerifier final : public crypto::BatchVerifier {
 public:
  // Errors: "pubkey is not Ed25519", "pubkey size is incorrect; expected: 32, got N", "invalid signature"
  // (a signature that is not 64 bytes).
  platform::Result<void> Add(const std::shared_ptr<const crypto::PubKey>& key, platform::ByteView message,
                             platform::ByteView signature) override;
  // Coefficients from the secure random source. An empty batch is not valid.
  std::pair<bool, std::vector<bool>> Verify() override;

 private:
  struct Entry {
    std::optional<platform::ed25519::VerificationKey> key;  // none when the bytes are no point
    platform::Bytes message;
    platform::Bytes signature;
  };
  std::vector<Entry> entries_;
  platform::ed25519::Zip215BatchVerifier batch_;
};

// Registers the amino-style JSON names of both key types; part of start-up.
void RegisterJsonNames();

}  // namespace consensus::crypto::ed25519
