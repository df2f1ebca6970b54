// platform/sr25519.h — Schnorr signatures over ristretto255 with Merlin transcripts (schnorrkel's
// sr25519): mini secret keys expanded the Ed25519 way, signing contexts, single and batch verification.
#pragma once
#include <array>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "platform/bytes.h"
#include "platform/merlin.h"
#include "platform/random.h"
#include "platform/result.h"
#include "platform/ristretto255.h"

namespace platform::sr25519 {

inline constexpr size_t kMiniSecretKeyBytes = 32;
inline constexpr size_t kPublicKeyBytes = 32;
inline constexpr size_t kSignatureBytes = 64;

// Turns messages into signing transcripts under one context label.
class SigningContext {
 public:
  explicit SigningContext(ByteView context);
  // The transcript that signs or verifies `message` in this context.
  merlin::Transcript Transcript(ByteView message) const;

 private:
  merlin::Transcript transcript_;
};

class PublicKey {
 public:
  // Fails unless `bytes` is the canonical encoding of a ristretto255 element.
  static Result<PublicKey> Decode(ByteView bytes);
  const std::array<uint8_t, kPublicKeyBytes>& Encode() const { return point_.Encode(); }
  const ristretto255::Element& point() const { return point_; }

 private:
  friend class KeyPair;
  explicit PublicKey(ristretto255::Element point) : point_(point) {}
  ristretto255::Element point_;
};

class Signature {
 public:
  // 64 bytes: R, then s with the top bit of its last byte set as the sr25519 marker; s must be canonical.
  static Result<Signature> Decode(ByteView bytes);
  std::array<uint8_t, kSignatureBytes> Encode() const;

  // R as given (decoded only when verifying) and s.
  const std::array<uint8_t, 32>& r() const { return r_; }
  const ristretto255::Scalar& s() const { return s_; }

 private:
  friend class KeyPair;
  Signature(std::array<uint8_t, 32> r, ristretto255::Scalar s) : r_(r), s_(s) {}
  std::array<uint8_t, 32> r_;
  ristretto255::Scalar s_;
};

// The expanded secret (scalar and nonce seed) with its public key. Wiped on destruction.
class KeyPair {
 public:
  // Expands a 32-byte mini secret key: SHA-512, clamped as in Ed25519, divided by the cofactor.
  static Result<KeyPair> FromMiniSecret(ByteView mini_secret);
  KeyPair(const KeyPair&) = default;
  KeyPair& operator=(const KeyPair&) = default;
  ~KeyPair();

  const sr25519::PublicKey& PublicKey() const { return public_; }
  // Signs the transcript; the nonce mixes the secret nonce seed with 32 bytes from `random`.
  Result<Signature> Sign(merlin::Transcript transcript, RandomSource& random) const;

 private:
  KeyPair(ristretto255::Scalar key, std::array<uint8_t, 32> nonce);
  ristretto255::Scalar key_;
  std::array<uint8_t, 32> nonce_;
  sr25519::PublicKey public_;
};

// Whether `signature` signs `transcript` under `key`.
bool Verify(const PublicKey& key, merlin::Transcript transcript, const Signature& signature);

struct BatchEntry {
  PublicKey key;
  merlin::Transcript transcript;
  Signature signature;
};

// All entries checked in one random linear combination (128-bit coefficients from `random`). When that
// check fails, or the source fails, each entry is verified alone, so the answers are always per entry.
// An empty batch is not valid.
std::pair<bool, std::vector<bool>> VerifyBatch(std::span<const BatchEntry> entries, RandomSource& random);

}  // namespace platform::sr25519
