// platform/mldsa65.h — ML-DSA-65 (FIPS 204): key generation from a seed, the standard encodings, the public
// key from a private key, hedged signing with a context string, and verification.
//
// Nothing here branches on or indexes memory by secret values, except that the sampling of the secret
// vectors and the signing loop run for as many rounds as their rejections need; every secret working
// buffer is wiped before returning.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/bytes.h"
#include "platform/random.h"
#include "platform/result.h"

namespace platform::mldsa65 {

inline constexpr size_t kSeedBytes = 32;
inline constexpr size_t kRandomBytes = 32;  // rnd of hedged signing
inline constexpr size_t kMuBytes = 64;
inline constexpr size_t kPublicKeyBytes = 1952;
inline constexpr size_t kPrivateKeyBytes = 4032;
inline constexpr size_t kSignatureBytes = 3309;
inline constexpr size_t kMaxContextBytes = 255;
// The signing loop needs about five rounds on average; this many failing in a row never happens with a
// sound key, so reaching it means something is broken.
inline constexpr size_t kMaxSignIterations = 10000;

inline constexpr int kN = 256;
inline constexpr int kK = 6;  // rows of A
inline constexpr int kL = 5;  // columns of A
using Poly = std::array<int32_t, kN>;
template <size_t N>
using PolyVec = std::array<Poly, N>;

struct KeyPair;

class PublicKey {
 public:
  // Fails only on a wrong length: every 10-bit value is a valid coefficient of t1.
  static Result<PublicKey> Decode(ByteView encoded);
  // rho, then t1 packed: kPublicKeyBytes.
  Bytes Encode() const;

  // True when `signature` is a valid signature of `message` under `context` (at most 255 bytes). Hints
  // must be encoded canonically (strictly increasing positions, zero padding).
  bool Verify(ByteView message, ByteView context, ByteView signature) const;

  bool operator==(const PublicKey&) const = default;

 private:
  friend class PrivateKey;
  friend KeyPair GenerateKey(std::span<const uint8_t, kSeedBytes> seed);
  void ComputeTr();  // once rho and t1 are set

  std::array<uint8_t, 32> rho_{};
  PolyVec<kK> t1_{};
  std::array<uint8_t, 64> tr_{};  // H(encoding), which every verification hashes first
};

class PrivateKey {
 public:
  PrivateKey() = default;
  PrivateKey(const PrivateKey&) = default;
  PrivateKey& operator=(const PrivateKey&) = default;
  ~PrivateKey();

  // Rejects a wrong length and coefficients of s1 or s2 outside [-4, 4]. The stored tr and t0 are taken
  // as they are; a key whose tr belongs to another key signs, but its signatures do not verify.
  static Result<PrivateKey> Decode(ByteView encoded);
  // rho, K, tr, s1, s2, t0: kPrivateKeyBytes. Secret: the caller wipes it.
  Bytes Encode() const;

  // Recomputes the public key: t = A*s1 + s2, of which Power2Round keeps the high bits t1.
  PublicKey Public() const;
  // Public(), refusing a key whose stored tr or t0 is not the one s1 and s2 give ("inconsistent ML-DSA-65
  // private key"): signatures of such a key verify only by chance, so a sign-and-check test cannot tell.
  Result<PublicKey> CheckedPublic() const;

  // Hedged signature of `message` under `context`: rnd comes from the secure random source.
  Result<Bytes> Sign(ByteView message, ByteView context) const;
  // The same with the caller's rnd (all zeros gives the deterministic variant).
  Result<Bytes> SignWithRandom(ByteView message, ByteView context, std::span<const uint8_t, kRandomBytes> rnd) const;
  // The inner signing step over a message representative mu = H(tr || M'), with a bound on the loop.
  Result<Bytes> SignMu(std::span<const uint8_t, kMuBytes> mu, std::span<const uint8_t, kRandomBytes> rnd,
                       size_t max_iterations = kMaxSignIterations) const;

 private:
  friend KeyPair GenerateKey(std::span<const uint8_t, kSeedBytes> seed);
  std::array<uint8_t, 32> rho_{};
  std::array<uint8_t, 32> key_{};
  std::array<uint8_t, 64> tr_{};
  PolyVec<kL> s1_{};
  PolyVec<kK> s2_{};
  PolyVec<kK> t0_{};
};

struct KeyPair {
  PublicKey public_key;
  PrivateKey private_key;
};

// The key pair of a 32-byte seed (deterministic).
KeyPair GenerateKey(std::span<const uint8_t, kSeedBytes> seed);
// A key pair from a fresh seed drawn from `random`; fails only when the source does.
Result<KeyPair> GenerateKey(RandomSource& random);

namespace detail {
// Tests only: false makes the transforms and products take the portable code even where AVX2 code could
// run (both give identical results). Returns the previous setting; without AVX2 it stays false.
bool SetVectorCode(bool enabled);
}  // namespace detail

}  // namespace platform::mldsa65
