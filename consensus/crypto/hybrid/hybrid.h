// consensus/crypto/hybrid/hybrid.h — the hybrid Ed25519 + ML-DSA-65 key as a consensus key.
//
// Unlike the other consensus key types it signs only the three canonical consensus messages (a vote, a
// proposal, a vote extension) in their length-delimited form, and takes the signature's chain
// identifier and purpose from the message itself.
#pragma once
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "consensus/crypto/crypto.h"
#include "platform/bytes.h"
#include "platform/result.h"
#include "security/hybrid/keys.h"

namespace consensus::crypto::hybrid {

inline constexpr std::string_view kKeyType = "ed25519_mldsa65";
inline constexpr std::string_view kPubKeyName = "vyr/PubKeyEd25519MLDSA65";
inline constexpr std::string_view kPrivKeyName = "vyr/PrivKeyEd25519MLDSA65";
// "vyr/consensus-key/v1" and a zero byte, hashed ahead of the key to make the address.
inline constexpr std::string_view ConsensusAddressLabel{"vyr/consensus-key/v1\0", 21};
inline constexpr size_t kMaxMessageSize = 1048576;

// Holds a byte string expected to be a 1985-byte hybrid public key encoding; stored unchanged.
class PubKey final : public crypto::PubKey {
 public:
  static constexpr std::string_view kTypeName = "hybrid.PubKey";

  PubKey() = default;
  explicit PubKey(platform::ByteView key) : key_(key.begin(), key.end()) {}

  // The first 20 bytes of SHA-256 over ConsensusAddressLabel and the stored bytes (not parsed).
  crypto::Address Address() const override;
  platform::Bytes Bytes() const override { return key_; }
  bool Equals(const crypto::PubKey& other) const override;
  std::string_view Type() const override { return kKeyType; }
  // Yes when the stored bytes are a hybrid public key, the message is a canonical consensus message
  // and the signature is valid for its chain identifier and purpose.
  bool VerifySignature(platform::ByteView message, platform::ByteView signature) const override;
  std::string_view TypeName() const override { return kTypeName; }

  // The JSON value: the key bytes as base64.
  const platform::Bytes& JsonValue() const { return key_; }

 private:
  // The stored bytes parsed on the first verification and kept: parsing (the ML-DSA-65 key's hash above
  // all) costs about a tenth of a verification, and a key verifies once per commit. Copies hold the same
  // bytes and share it.
  struct Parsed {
    std::once_flag once;
    // Null when the bytes are no hybrid key; allocated only once parsed, as most keys never verify.
    std::unique_ptr<const security::hybrid::PublicKey> key;
  };

  platform::Bytes key_;
  std::shared_ptr<Parsed> parsed_ = std::make_shared<Parsed>();
};

// Holds a byte string expected to be a 4097-byte private key envelope; wiped when destroyed.
class PrivKey final : public crypto::PrivKey {
 public:
  static constexpr std::string_view kTypeName = "hybrid.PrivKey";

  // Stores `envelope` unchanged. Keys read from outside go through ParsePrivKey instead.
  explicit PrivKey(platform::ByteView envelope) : envelope_(envelope) {}

  platform::Bytes Bytes() const override { return envelope_.get(); }
  bool Equals(const crypto::PrivKey& other) const override;
  // The public key of the envelope. An envelope that does not parse (the system never holds one) stops
  // the program with "invalid hybrid consensus key: " and the cause.
  std::shared_ptr<const crypto::PubKey> PubKey() const override;
  // The 3374-byte signature of a canonical consensus message. Errors: "consensus message too large",
  // "unsupported canonical consensus message", the envelope's parse error, "invalid chain ID".
  platform::Result<platform::Bytes> Sign(platform::ByteView message) const override;
  std::string_view Type() const override { return kKeyType; }
  std::string_view TypeName() const override { return kTypeName; }

  // The JSON value: the envelope as base64.
  const platform::Bytes& JsonValue() const { return envelope_.get(); }

 private:
  platform::SecretBytes envelope_;
};

// A fresh key from the secure random source, as its private envelope.
platform::Result<PrivKey> GenerateKey();

// A private key from an envelope read from outside: the envelope must parse and pass its self-test.
platform::Result<PrivKey> ParsePrivKey(platform::ByteView envelope);

struct SigningContext {
  std::string chain_id;
  std::string_view purpose;  // one of the three consensus purposes
};

// Recognises a length-delimited canonical vote (type prevote or precommit), proposal or vote extension
// with a positive height and a round of 0 or more, whose bytes are exactly the canonical encoding of
// what they decode to. Errors: "consensus message too large", "unsupported canonical consensus message".
platform::Result<SigningContext> ContextFor(platform::ByteView message);

// Registers the amino-style JSON names of both key types; part of start-up.
void RegisterJsonNames();

}  // namespace consensus::crypto::hybrid
