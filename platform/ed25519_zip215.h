// platform/ed25519_zip215.h — Ed25519 verification under the ZIP-215 rules, one signature at a time or in
// batches. The rules: A and R are decoded permissively (any y below 2^255 taken modulo p, x = 0 with the
// sign bit set allowed), S must be below the group order L, k = SHA-512(R || A || M) over the bytes as
// received, and the signature holds when [8]([S]B - R - [k]A) is the identity. Because the equation is
// cofactored, a batch holds exactly when each of its signatures would (up to the random coefficients'
// negligible failure chance), which the single and batch checks below rely on.
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "platform/bytes.h"
#include "platform/edwards25519.h"
#include "platform/random.h"

namespace platform::ed25519 {

inline constexpr size_t kZip215PublicKeyBytes = 32;
inline constexpr size_t kZip215SignatureBytes = 64;

// A public key decoded once for repeated verification (what a verification-key cache holds). Immutable
// and cheap to copy.
class VerificationKey {
 public:
  // None unless `public_key` is 32 bytes that decode permissively to a curve point.
  static std::optional<VerificationKey> FromBytes(ByteView public_key);

  // The 32 bytes as received; they, not a re-encoding, enter the hash k.
  const std::array<uint8_t, kZip215PublicKeyBytes>& bytes() const { return bytes_; }
  const edwards25519::Point& point() const { return point_; }

 private:
  VerificationKey(const std::array<uint8_t, kZip215PublicKeyBytes>& bytes, const edwards25519::Point& point)
      : bytes_(bytes), point_(point) {}
  std::array<uint8_t, kZip215PublicKeyBytes> bytes_;
  edwards25519::Point point_;
};

// True when `signature` (64 bytes) is valid for `message` under `public_key` (32 bytes) by the rules
// above; false for any other length or a failed check.
bool VerifyZip215(ByteView public_key, ByteView message, ByteView signature);
bool VerifyZip215(const VerificationKey& key, ByteView message, ByteView signature);

// Entries checked together with one multi-scalar multiplication:
//   [8](-(sum z_i S_i) B + sum z_i R_i + sum (z_i k_i) A_i) = identity
// with independent random 128-bit z_i. A false answer says only that some entry fails; the caller learns
// which by verifying them one by one.
class Zip215BatchVerifier {
 public:
  // Adds one entry. An entry that cannot be valid (a key or R that does not decode, S not below L, a
  // length other than 32 or 64 bytes) is kept as failed, so the whole batch fails.
  void Add(const VerificationKey& key, ByteView message, ByteView signature);
  void Add(ByteView public_key, ByteView message, ByteView signature);

  // The number of entries added, failed ones included.
  size_t size() const { return added_; }

  // Whether every entry holds, with the coefficients drawn from `random`. An empty batch, a failed entry
  // or a failing random source give false.
  bool Verify(RandomSource& random) const;
  bool Verify() const { return Verify(SecureRandom()); }

 private:
  struct Entry {
    edwards25519::Point a;
    edwards25519::Point r;
    edwards25519::Scalar s;
    edwards25519::Scalar k;
  };
  std::vector<Entry> entries_;  // the entries that decoded
  size_t added_ = 0;
};

}  // namespace platform::ed25519
