// consensus/crypto/sr25519/sr25519.h — the consensus layer's sr25519 keys: Schnorr signatures over
// ristretto255, every message signed as a transcript of the signing context with the empty label.
#pragma once
#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "consensus/crypto/crypto.h"
#include "platform/bytes.h"
#include "platform/result.h"
#include "platform/sr25519.h"

namespace consensus::crypto::sr25519 {

inline constexpr std::string_view kKeyType = "sr25519";
inline constexpr std::string_view kPubKeyName = "tendermint/PubKeySr25519";
inline constexpr std::string_view kPrivKeyName = "tendermint/PrivKeySr25519";
inline constexpr size_t kPubKeySize = 32;
inline constexpr size_t kPrivKeySize = 32;  // the mini secret key
inline constexpr size_t kSignatureSize = 64;

class PubKey final : public crypto::PubKey {
 public:
  static constexpr std::string_view kTypeName = "sr25519.PubKey";

  PubKey() = default;
  explicit PubKey(platform::ByteView key) : key_(key.begin(), key.end()) {}

  // The first 20 bytes of SHA-256 of the key; a key that is not 32 bytes stops the program with
  // "pubkey is incorrect size".
  crypto::Address Address() const override;
  platform::Bytes Bytes() const override { return key_; }
  bool Equals(const crypto::PubKey& other) const override;
  std::string_view Type() const override { return kKeyType; }
  // No when the key or the signature does not decode; otherwise the sr25519 verification over the
  // message's transcript.
  bool VerifySignature(platform::ByteView message, platform::ByteView signature) const override;
  std::string_view TypeName() const override { return kTypeName; }

  // "PubKeySr25519{" the key in upper-case hexadecimal "}".
  std::string String() const;
  const platform::Bytes& JsonValue() const { return key_; }

 private:
  platform::Bytes key_;
};

// A 32-byte mini secret key and the key pair expanded from it, or nothing (uninitialised).
class PrivKey final : public crypto::PrivKey {
 public:
  static constexpr std::string_view kTypeName = "sr25519.PrivKey";

  PrivKey() = default;  // uninitialised
  // The key of a 32-byte mini secret key; fails for any other length.
  static platform::Result<PrivKey> FromMiniSecret(platform::ByteView mini_secret);
  PrivKey(const PrivKey& other) = default;
  PrivKey& operator=(const PrivKey& other) = default;
  ~PrivKey() override;

  // The mini secret key, or no bytes when uninitialised.
  platform::Bytes Bytes() const override;
  // Same type and the same mini secret key (all zero when uninitialised), compared in constant time.
  bool Equals(const crypto::PrivKey& other) const override;
  // The key pair's public key; an uninitialised key stops the program with "sr25519: uninitialized
  // private key".
  std::shared_ptr<const crypto::PubKey> PubKey() const override;
  // A signature randomised from the secure random source. Errors: "sr25519: uninitialized private key",
  // "sr25519: failed to sign message: " and the cause.
  platform::Result<platform::Bytes> Sign(platform::ByteView message) const override;
  std::string_view Type() const override { return kKeyType; }
  std::string_view TypeName() const override { return kTypeName; }

  // The mini secret key as a JSON base64 string, or null when uninitialised.
  std::string MarshalJSON() const;
  // Resets the key, then reads a JSON byte string (base64): null or an empty string leave it
  // uninitialised; other bytes must be a mini secret key. Errors: "sr25519: failed to deserialize
  // JSON: " and the reader's cause, or the mini secret key's own error.
  platform::Result<void> UnmarshalJSON(std::string_view text);

 private:
  void Reset();

  std::array<uint8_t, kPrivKeySize> mini_{};
  std::optional<platform::sr25519::KeyPair> pair_;
};

// Collects sr25519 entries and checks them together, with each entry's own answer when that fails.
class BatchVerifier final : public crypto::BatchVerifier {
 public:
  // Errors: "sr25519: pubkey is not sr25519", "sr25519: invalid public key: " and "sr25519: unable to
  // decode signature: " with the decoder's cause.
  platform::Result<void> Add(const std::shared_ptr<const crypto::PubKey>& key, platform::ByteView message,
                             platform::ByteView signature) override;
  // Coefficients from the secure random source. An empty batch is not valid.
  std::pair<bool, std::vector<bool>> Verify() override;

 private:
  std::vector<platform::sr25519::BatchEntry> entries_;
};

// Registers the amino-style JSON names of both key types; part of start-up.
void RegisterJsonNames();

}  // namespace consensus::crypto::sr25519
