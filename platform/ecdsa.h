// platform/ecdsa.h — ECDSA over NIST prime curves through OpenSSL: key records, compressed points, and
// signing and verification of digests with (r, s) as big-endian numbers. Only P-256 is provided.
#pragma once
#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/bytes.h"
#include "platform/result.h"

struct ec_group_st;

namespace platform::ecdsa {

class Curve {
 public:
  // NIST P-256 (prime256v1), built on first use; stops the program if OpenSSL lacks it.
  static const Curve& P256();

  std::string_view Name() const { return name_; }
  // Bits of the field.
  int BitSize() const { return bits_; }
  // The group order n, big-endian, (BitSize + 7) / 8 bytes.
  const Bytes& Order() const { return order_; }
  // The field prime p, big-endian, the same length.
  const Bytes& Prime() const { return prime_; }
  const ec_group_st* group() const { return group_; }

  Curve(const Curve&) = delete;
  Curve& operator=(const Curve&) = delete;
  ~Curve();

 private:
  Curve(std::string_view name, int nid);
  std::string_view name_;
  ec_group_st* group_ = nullptr;  // owned
  int bits_ = 0;
  Bytes order_;
  Bytes prime_;
};

// A public point; x and y big-endian, (BitSize + 7) / 8 bytes each.
struct PublicKey {
  const Curve* curve = nullptr;
  Bytes x;
  Bytes y;
  // Same curve and same point.
  bool Equal(const PublicKey& other) const { return curve == other.curve && x == other.x && y == other.y; }
};

// A secret d with its public point. The caller wipes `d` when done.
struct PrivateKey {
  PublicKey public_key;
  Bytes d;  // big-endian, as given (not reduced)
  // Same public point and same secret, the secret compared in constant time.
  bool Equal(const PrivateKey& other) const;
};

// The point of a SEC1 compressed encoding: 0x02 or 0x03, then x below the field prime, on the curve.
// None for any other input.
std::optional<PublicKey> Decompress(const Curve& curve, ByteView encoded);
// 0x02 or 0x03 (the parity of y), then x.
Bytes Compress(const PublicKey& key);

// The key of the big-endian secret `d` (any value, used modulo n): d times the generator. None when d
// is zero modulo n, which has no public point.
std::optional<PrivateKey> PrivateKeyFromScalar(const Curve& curve, ByteView d);

struct Signature {
  Bytes r;  // big-endian, (BitSize + 7) / 8 bytes
  Bytes s;
};

// The ECDSA signature of `digest` with a fresh nonce from OpenSSL's CSPRNG.
Result<Signature> Sign(const PrivateKey& key, ByteView digest);

// True when (r, s), big-endian numbers of at most (BitSize + 7) / 8 bytes, each in 1 .. n-1, is a valid
// signature of `digest` under `key`. No normalisation of s is required or applied.
bool Verify(const PublicKey& key, ByteView digest, ByteView r, ByteView s);

}  // namespace platform::ecdsa
