/*
 * Checks Ed25519 signatures by the cofactored equation, singly or as a batch. Both paths split the
 * signature into a decoded R and a range-checked S, then hash the received bytes into k. The
 * single check evaluates the equation at once, while the batch stores decoded values on Add and
 * evaluates one random combination in Verify. Malformed batch input is not reported on Add: it
 * shows only as a gap between the two counts that Verify compares.
 */
#include "platform/ed25519_zip215.h"

#include <algorithm>

#include "platform/sha512.h"

namespace platform::ed25519 {
namespace {

using edwards25519::Point;
using edwards25519::Scalar;

constexpr size_t kHalf = 32;

// The parts of a signature that do not depend on the key: R decoded and S checked below L.
struct SignatureParts {
  Point r;
  Scalar s;
};

std::optional<SignatureParts> ParseSignature(ByteView signature) {
  if (signature.size() != kZip215SignatureBytes) return std::nullopt;
  const auto s = Scalar::FromCanonical(signature.subspan(kHalf).first<kHalf>());
  if (!s) return std::nullopt;
  const auto r = Point::DecodePermissive(signature.first<kHalf>());
  if (!r) return std::nullopt;
  return SignatureParts{*r, *s};
}

// k = SHA-512(R || A || M) modulo L, over the encodings exactly as received.
Scalar Challenge(ByteView r_bytes, const VerificationKey& key, ByteView message) {
  // The hasher outlives the call and is not reset here, so Final must leave it ready for a new
  // message, and no early return may come between the updates and Final.
  thread_local Sha512Hasher hasher;
  hasher.Update(r_bytes);
  hasher.Update(key.bytes());
  hasher.Update(message);
  const Sha512Digest digest = hasher.Final();
  return Scalar::FromWide(digest);
}

}  // namespace

std::optional<VerificationKey> VerificationKey::FromBytes(ByteView public_key) {
  if (public_key.size() != kZip215PublicKeyBytes) return std::nullopt;
  std::array<uint8_t, kZip215PublicKeyBytes> bytes;
  // The raw bytes are kept beside the point because two encodings can decode to one point, such as
  // y = 0 and y = p, yet give different k.
  std::copy(public_key.begin(), public_key.end(), bytes.begin());
  const auto point = Point::DecodePermissive(bytes);
  if (!point) return std::nullopt;
  return VerificationKey(bytes, *point);
}

bool VerifyZip215(ByteView public_key, ByteView message, ByteView signature) {
  if (signature.size() != kZip215SignatureBytes) return false;
  const auto key = VerificationKey::FromBytes(public_key);
  return key && VerifyZip215(*key, message, signature);
}

bool VerifyZip215(const VerificationKey& key, ByteView message, ByteView signature) {
  const auto parts = ParseSignature(signature);
  if (!parts) return false;
  const Scalar k = Challenge(signature.first(kHalf), key, message);
  // [S]B - [k]A - R, then the cofactor.
  const Point check = edwards25519::DoubleScalarMulBaseVartime(k, -key.point(), parts->s) - parts->r;
  // Multiplying by 8 clears any small-order remainder, so an R that is off by a point of order 8
  // still passes.
  return check.MulByCofactor().IsIdentity();
}

void Zip215BatchVerifier::Add(const VerificationKey& key, ByteView message, ByteView signature) {
  ++added_;
  const auto parts = ParseSignature(signature);
  if (!parts) return;
  entries_.push_back(Entry{key.point(), parts->r, parts->s, Challenge(signature.first(kHalf), key, message)});
}

void Zip215BatchVerifier::Add(ByteView public_key, ByteView message, ByteView signature) {
  const auto key = VerificationKey::FromBytes(public_key);
  if (!key) {
    // Counted here because the other overload, which does its own counting, is not reached.
    ++added_;
    return;
  }
  Add(*key, message, signature);
}

bool Zip215BatchVerifier::Verify(RandomSource& random) const {
  // With 8 added and one unparsed, 7 != 8 refuses the batch. An empty sum would be the identity,
  // hence the test for zero.
  if (added_ == 0 || entries_.size() != added_) return false;
  const size_t n = entries_.size();

  // z_i: 16 random bytes each, read as numbers below 2^128 (< L).
  constexpr size_t kCoefficientBytes = 16;
  Bytes randomness(n * kCoefficientBytes);
  if (!random.Fill(randomness)) return false;

  std::vector<Scalar> scalars;
  std::vector<Point> points;
  scalars.reserve(2 * n);
  points.reserve(2 * n);
  Scalar base;  // -(sum z_i S_i)
  for (size_t i = 0; i < n; ++i) {
    // The upper 16 bytes stay zero, so the value is below 2^128 and FromCanonical cannot come back
    // empty.
    std::array<uint8_t, edwards25519::kEncodedBytes> z_bytes{};
    std::copy_n(randomness.begin() + static_cast<std::ptrdiff_t>(i * kCoefficientBytes), kCoefficientBytes,
                z_bytes.begin());
    const Scalar z = *Scalar::FromCanonical(z_bytes);
    const Entry& e = entries_[i];
    base = base + z * e.s;
    scalars.push_back(z);
    points.push_back(e.r);
    scalars.push_back(z * e.k);
    points.push_back(e.a);
  }
  const Point sum = edwards25519::MultiScalarMulVartime(-base, scalars, points);
  return sum.MulByCofactor().IsIdentity();
}

}  // namespace platform::ed25519
