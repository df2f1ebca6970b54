/*
 * Wraps the platform's ECDSA records as private and public keys with fixed-size byte forms and
 * low-S signatures. Signing hashes the message, pads R and S to the field size and replaces a high
 * S by n - S; verification refuses a high S before it reaches the curve arithmetic. Both sides
 * take the limit from HalfOrder, which keeps one computed value per curve under a lock. An absent
 * key yields empty bytes, an error or false instead of being dereferenced. Copies of a public key
 * share one lazily computed address.
 */
#include "sdk/crypto/keys/internal/ecdsa/ecdsa.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/error.h"
#include "platform/hex.h"
#include "platform/sha256.h"
#include "sdk/types/address/hash.h"
#include "sdk/types/errors/errors.h"

namespace sdk::crypto::keys::internal::ecdsa {
namespace {

using platform::ByteView;
using platform::Bytes;

// Rounds up to whole bytes: 256 bits give 32, and 521 bits give (521 + 7) / 8 = 66.
size_t FieldBytes(const Curve& curve) { return static_cast<size_t>((curve.BitSize() + 7) / 8); }

// Big-endian numbers of one length.
bool Above(ByteView a, ByteView b) { return std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end()); }

// Schoolbook subtraction from the last byte up; needs a >= b and equal lengths. For {0x01, 0x00} -
// {0x00, 0x01} the low byte is -1, stored as 0xff with a borrow, and the high byte is 1 - 0 - 1 =
// 0, giving 255.
Bytes Subtract(ByteView a, ByteView b) {
  Bytes out(a.size());
  int borrow = 0;
  for (size_t i = a.size(); i-- > 0;) {
    const int d = int{a[i]} - int{b[i]} - borrow;
    out[i] = static_cast<uint8_t>(d);
    borrow = d < 0 ? 1 : 0;
  }
  return out;
}

// `value` right-aligned in `size` bytes (values are never longer).
Bytes LeftPad(ByteView value, size_t size) {
  Bytes out(size - std::min(size, value.size()), 0);
  platform::Append(out, value.last(std::min(size, value.size())));
  return out;
}

}  // namespace

const Bytes& HalfOrder(const Curve& curve) {
  // Held while the entry is filled, so a second caller waits and then finds the finished value.
  // Entries are keyed by the curve's address, so a curve object must stay where it is.
  static std::mutex mu;
  static std::map<const Curve*, Bytes> halves;
  std::lock_guard lock(mu);
  auto [it, added] = halves.try_emplace(&curve);
  if (added) {
    const Bytes& n = curve.Order();
    Bytes half(n.size());
    uint8_t carry = 0;
    for (size_t i = 0; i < n.size(); ++i) {
      // The bit shifted out of one byte becomes the top bit of the next: {0x01, 0x01} gives 0x00
      // with carry 0x80, then 0x00 | 0x80, so 257 >> 1 = 128.
      half[i] = static_cast<uint8_t>((n[i] >> 1) | carry);
      carry = static_cast<uint8_t>((n[i] & 1) << 7);
    }
    it->second = std::move(half);
  }
  return it->second;  // entries are never removed, so the reference stays valid
}

// With n = 13 the half is 6: s = 6 stays and s = 7 becomes 6. Both s and n - s satisfy the ECDSA
// equation for the same R, so fixing the lower one leaves a single accepted form.
Bytes NormalizeS(const Curve& curve, ByteView s) {
  if (!Above(s, HalfOrder(curve))) return Bytes(s.begin(), s.end());
  return Subtract(curve.Order(), s);
}

bool IsSNormalized(const Curve& curve, ByteView s) { return !Above(s, HalfOrder(curve)); }

// ---------------------------------------------------------------------------------------------------
// PrivKey

PrivKey& PrivKey::operator=(const PrivKey& other) {
  // The old secret is wiped before it is overwritten. Without the self-assignment test the wipe
  // would destroy the value about to be copied.
  if (this != &other) {
    if (key_) platform::Wipe(key_->d);
    key_ = other.key_;
  }
  return *this;
}

PrivKey::~PrivKey() {
  if (key_) platform::Wipe(key_->d);
}

platform::Result<PrivKey> PrivKey::Unmarshal(ByteView bytes, const Curve& curve, size_t size) {
  if (bytes.size() != size) return platform::Error(fmt::format("wrong ECDSA SK bytes, expecting {} bytes", size));
  auto key = platform::ecdsa::PrivateKeyFromScalar(curve, bytes);
  if (!key) return platform::Error("wrong ECDSA SK bytes, the secret is zero modulo the group order");
  PrivKey out;
  out.key_ = std::move(*key);
  return out;
}

Bytes PrivKey::Bytes() const {
  if (!key_) return {};
  return LeftPad(key_->d, FieldBytes(*key_->public_key.curve));
}

platform::Result<platform::Bytes> PrivKey::Sign(ByteView message) const {
  if (!key_) return platform::Error("ecdsa: no private key");
  const Curve& curve = *key_->public_key.curve;
  const auto digest = platform::Sha256(message);
  auto sig = platform::ecdsa::Sign(*key_, digest);
  if (!sig) return sig.error();
  const size_t size = FieldBytes(curve);
  platform::Bytes out = LeftPad(sig->r, size);
  // S is padded before it is normalised, because the comparison with the half order needs equal
  // lengths.
  platform::Append(out, NormalizeS(curve, LeftPad(sig->s, size)));
  return out;
}

ecdsa::PubKey PrivKey::PubKey() const {
  if (!key_) return {};
  return ecdsa::PubKey(key_->public_key);
}

// A result larger than the buffer tells the caller that the copy was cut short. The temporary copy
// of the secret is wiped, and its length is read beforehand.
size_t PrivKey::MarshalTo(std::span<uint8_t> buffer) const {
  platform::Bytes bytes = Bytes();
  std::copy_n(bytes.begin(), std::min(bytes.size(), buffer.size()), buffer.begin());
  const size_t size = bytes.size();
  platform::Wipe(bytes);
  return size;
}

bool PrivKey::Equal(const PrivKey& other) const {
  if (!key_ || !other.key_) return !key_ && !other.key_;
  return key_->Equal(*other.key_);
}

// ---------------------------------------------------------------------------------------------------
// PubKey

struct PubKey::AddressCache {
  std::once_flag once;
  types::Address address;
};

PubKey::PubKey(platform::ecdsa::PublicKey key) : key_(std::move(key)), address_(std::make_shared<AddressCache>()) {}

platform::Result<PubKey> PubKey::Unmarshal(ByteView bytes, const Curve& curve, size_t size) {
  namespace errors = sdk::types::errors;
  if (bytes.size() != size) {
    return errors::Wrapf(errors::ErrInvalidPubKey, "wrong ECDSA PK bytes, expecting {} bytes, got {}", size,
                         bytes.size());
  }
  auto key = platform::ecdsa::Decompress(curve, bytes);
  if (!key) {
    return errors::Wrapf(errors::ErrInvalidPubKey, "wrong ECDSA PK bytes, unknown curve type: {}",
                         bytes.empty() ? 0 : int{bytes[0]});
  }
  return PubKey(std::move(*key));
}

types::Address PubKey::Address(std::string_view type_name) const {
  // An absent key has no cache object either, so this test also guards address_.
  if (!key_) return {};
  // The first call's type_name decides the stored address for this key and its copies; later names
  // are not looked at. Callers therefore use one name per key.
  std::call_once(address_->once, [&] {
    address_->address = types::Address(sdk::types::address::Hash(type_name, Bytes()));
  });
  return address_->address;
}

Bytes PubKey::Bytes() const {
  if (!key_) return {};
  return platform::ecdsa::Compress(*key_);
}

bool PubKey::VerifySignature(ByteView message, ByteView signature) const {
  if (!key_ || signature.size() != 64) return false;
  const ByteView r = signature.first(32);
  const ByteView s = signature.subspan(32);
  const Curve& curve = *key_->curve;
  // The size test ties this method to curves with a 32-byte field and gives the low-S comparison
  // numbers of equal length.
  if (s.size() != FieldBytes(curve) || !IsSNormalized(curve, s)) return false;
  return platform::ecdsa::Verify(*key_, platform::Sha256(message), r, s);
}

std::string PubKey::String(std::string_view name) const {
  // Doubled braces are literal in the format string: name K with bytes 02 AB prints K{02AB}.
  return fmt::format("{}{{{}}}", name, platform::hex::EncodeUpper(Bytes()));
}

size_t PubKey::MarshalTo(std::span<uint8_t> buffer) const {
  const platform::Bytes bytes = Bytes();
  std::copy_n(bytes.begin(), std::min(bytes.size(), buffer.size()), buffer.begin());
  return bytes.size();
}

bool PubKey::Equal(const PubKey& other) const {
  // Two absent keys are equal and an absent key differs from a present one; past this line both
  // can be dereferenced.
  if (!key_ || !other.key_) return !key_ && !other.key_;
  return key_->Equal(*other.key_);
}

}  // namespace sdk::crypto::keys::internal::ecdsa
