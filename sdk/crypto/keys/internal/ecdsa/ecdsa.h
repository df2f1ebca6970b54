// sdk/crypto/keys/internal/ecdsa/ecdsa.h — the ECDSA key core shared by the NIST-curve key types: byte
// forms of the platform's key records, low-S signing and verification, and a cached typed address.
// Every operation takes the curve and the expected sizes from the key type that uses it.
#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/bytes.h"
#include "platform/ecdsa.h"
#include "platform/result.h"
#include "sdk/crypto/types/types.h"

namespace sdk::crypto::keys::internal::ecdsa {

using platform::ecdsa::Curve;

// n >> 1 for `curve`, computed once (start-up asks for it).
const platform::Bytes& HalfOrder(const Curve& curve);
// n - s when s (big-endian, the field size) is above n >> 1, else s unchanged.
platform::Bytes NormalizeS(const Curve& curve, platform::ByteView s);
// s <= n >> 1.
bool IsSNormalized(const Curve& curve, platform::ByteView s);

class PubKey;

// A private key record, or absent.
class PrivKey {
 public:
  PrivKey() = default;  // absent
  PrivKey(const PrivKey&) = default;
  PrivKey& operator=(const PrivKey& other);
  ~PrivKey();

  // D = `bytes` read big-endian, which must be `size` bytes ("wrong ECDSA SK bytes, expecting %d bytes");
  // its public point is D times the generator. D is not range-checked, but one that is zero modulo the
  // order has no public point and is refused ("wrong ECDSA SK bytes, the secret is zero modulo the
  // group order").
  static platform::Result<PrivKey> Unmarshal(platform::ByteView bytes, const Curve& curve, size_t size);

  bool IsAbsent() const { return !key_; }
  // D big-endian, left-padded to the field size; empty when absent.
  platform::Bytes Bytes() const;
  // SHA-256 of the message signed with a fresh random nonce, S normalised to low S: R || S, each
  // right-aligned in the field size. The platform signer's error is returned.
  platform::Result<platform::Bytes> Sign(platform::ByteView message) const;
  // The public key of the same point; absent for an absent key.
  ecdsa::PubKey PubKey() const;
  // `name` followed by "{-}": the secret is never shown.
  std::string String(std::string_view name) const { return std::string(name) + "{-}"; }
  // Copies Bytes() into `buffer` (as much as fits); returns the full length of Bytes().
  size_t MarshalTo(std::span<uint8_t> buffer) const;
  // Both absent, or the same public point and the same secret (constant time).
  bool Equal(const PrivKey& other) const;

 private:
  std::optional<platform::ecdsa::PrivateKey> key_;
};

// A public key record with its cached address, or absent. Copies share the cache.
class PubKey {
 public:
  PubKey() = default;  // absent
  explicit PubKey(platform::ecdsa::PublicKey key);

  // The point of `size` bytes of SEC1 compressed encoding. Errors, the registered "invalid pubkey"
  // (code 8) in the context "wrong ECDSA PK bytes, expecting %d bytes, got %d" or "wrong ECDSA PK bytes,
  // unknown curve type: %d" (the first byte).
  static platform::Result<PubKey> Unmarshal(platform::ByteView bytes, const Curve& curve, size_t size);

  bool IsAbsent() const { return !key_; }
  // SHA-256 over SHA-256(`type_name`) and the compressed key, computed on the first call and kept;
  // empty for an absent key.
  types::Address Address(std::string_view type_name) const;
  // The compressed point; empty when absent.
  platform::Bytes Bytes() const;
  // No unless the signature is 64 bytes whose S (bytes 32 to 63, not reduced) is at most n >> 1; then
  // ECDSA over SHA-256 of the message with R from bytes 0 to 31.
  bool VerifySignature(platform::ByteView message, platform::ByteView signature) const;
  // "%s{%X}": `name` and the compressed key in upper-case hexadecimal.
  std::string String(std::string_view name) const;
  // Copies the compressed key into `buffer` (as much as fits); returns its length (0 when absent).
  size_t MarshalTo(std::span<uint8_t> buffer) const;
  // Both absent, or the same curve and point.
  bool Equal(const PubKey& other) const;

 private:
  struct AddressCache;
  std::optional<platform::ecdsa::PublicKey> key_;
  std::shared_ptr<AddressCache> address_;
};

}  // namespace sdk::crypto::keys::internal::ecdsa
