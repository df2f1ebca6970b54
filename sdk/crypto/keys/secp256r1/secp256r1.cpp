/*
 * Implements secp256r1 account keys on top of the shared ECDSA code for the P-256 curve. Two
 * layers work together: ecdsaPK and ecdsaSK convert between bytes or quoted base64 and decoded
 * keys, while PubKey and PrivKey keep the raw bytes in a protobuf record and decode them on demand
 * through Key(). Bytes that do not decode give an absent key instead of an error at that point.
 * Init checks the field size and registers the byte checks for the two custom types by name.
 */
#include "sdk/crypto/keys/secp256r1/secp256r1.h"

#include <fmt/format.h>

#include "platform/base64.h"
#include "platform/error.h"
#include "sdk/codec/types/marshal.h"

namespace sdk::crypto::keys::secp256r1 {
namespace {

using internal::ecdsa::Curve;
using platform::ByteView;
using platform::Error;
using platform::Result;

constexpr std::string_view kTypeName = "cosmos.crypto.secp256r1.PubKey";

const Curve& P256() { return Curve::P256(); }

std::string QuotedBase64(const platform::Bytes& bytes) { return "\"" + platform::base64::Encode(bytes) + "\""; }

// The text between the first and the last byte, base64-decoded.
Result<platform::Bytes> UnquoteBase64(std::string_view text) {
  // Two bytes are the minimum because the sizes are unsigned: for a shorter text, size() - 2 would
  // wrap around to a huge length.
  if (text.size() < 2) return Error("secp256r1: JSON text too short");
  return platform::base64::Decode(text.substr(1, text.size() - 2));
}

// Decodes into a temporary key and keeps only the verdict. Init registers this and CheckSK as the
// checks for the custom types.
Result<void> CheckPK(std::string_view text) {
  return ecdsaPK().Unmarshal(platform::AsBytes(text));
}

Result<void> CheckSK(std::string_view text) {
  return ecdsaSK().Unmarshal(platform::AsBytes(text));
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Custom types

std::string ecdsaPK::MarshalJSON() const { return QuotedBase64(Marshal()); }

Result<void> ecdsaPK::UnmarshalJSON(std::string_view text) {
  auto bytes = UnquoteBase64(text);
  if (!bytes) return bytes.error();
  return Unmarshal(*bytes);
}

Result<void> ecdsaPK::Unmarshal(ByteView bytes) {
  // Decoded into a local first, so a failure leaves the key held so far untouched.
  auto key = internal::ecdsa::PubKey::Unmarshal(bytes, P256(), pubKeySize);
  if (!key) return key.error();
  key_ = std::move(*key);
  return platform::Ok();
}

std::string ecdsaSK::MarshalJSON() const {
  // The raw secret is wiped once encoded. The returned text still contains it in base64, so the
  // caller has to treat that text as secret.
  platform::Bytes secret = Marshal();
  std::string out = QuotedBase64(secret);
  platform::Wipe(secret);
  return out;
}

Result<void> ecdsaSK::UnmarshalJSON(std::string_view text) {
  auto bytes = UnquoteBase64(text);
  if (!bytes) return bytes.error();
  // The result is kept in a variable so that the decoded secret is wiped on failure as well as on
  // success.
  auto result = Unmarshal(*bytes);
  platform::Wipe(*bytes);
  return result;
}

Result<void> ecdsaSK::Unmarshal(ByteView bytes) {
  auto key = internal::ecdsa::PrivKey::Unmarshal(bytes, P256(), fieldSize);
  if (!key) return key.error();
  key_ = std::move(*key);
  return platform::Ok();
}

// ---------------------------------------------------------------------------------------------------
// PubKey

PubKey::PubKey(const ecdsaPK& key) { mutable_record().set_key(platform::ToString(key.Marshal())); }

ecdsaPK PubKey::Key() const {
  // The method is const but may replace the cached key, so concurrent readers have to take turns
  // here.
  std::lock_guard lock(*mu_);
  const std::string& bytes = record().key();
  // The cache remembers the bytes it was decoded from. If the record changes in between, the bytes
  // differ and the key is decoded anew. An absent key is cached the same way, so malformed bytes
  // are not decoded on each call.
  if (!decoded_ || decoded_->bytes != bytes) {
    ecdsaPK key;
    if (!bytes.empty()) (void)key.Unmarshal(platform::AsBytes(bytes));  // absent when it fails
    decoded_ = std::make_shared<const Decoded>(Decoded{bytes, std::move(key)});
  }
  return decoded_->key;  // a copy that shares the address cache
}

types::Address PubKey::Address() const { return Key().Key().Address(kTypeName); }

platform::Bytes PubKey::Bytes() const { return Key().Marshal(); }

bool PubKey::Equals(const types::PubKey& other) const {
  const auto* same = dynamic_cast<const PubKey*>(&other);
  if (same == nullptr) return false;
  const ecdsaPK mine = Key();
  const ecdsaPK theirs = same->Key();
  // If either side does not decode there is no point to compare, so the stored bytes decide: two
  // keys with identical malformed bytes are equal.
  if (mine.Key().IsAbsent() || theirs.Key().IsAbsent()) return record().key() == same->record().key();
  return mine.Key().Equal(theirs.Key());
}

// The cached key may stay behind, because Key() compares it with the now empty record before using
// it.
void PubKey::Reset() { mutable_record().Clear(); }

std::string PubKey::String() const { return Key().Key().String(name); }

bool PubKey::VerifySignature(ByteView message, ByteView signature) const {
  return Key().Key().VerifySignature(message, signature);
}

// ---------------------------------------------------------------------------------------------------
// PrivKey

PrivKey::PrivKey(const ecdsaSK& key) {
  // Marshal returns a separate copy of the secret, which would otherwise linger in freed memory.
  platform::Bytes secret = key.Marshal();
  mutable_record().set_secret(platform::ToString(secret));
  platform::Wipe(secret);
}

PrivKey::~PrivKey() { platform::Wipe(*mutable_record().mutable_secret()); }

// Decodes afresh on every call and keeps no cache, unlike PubKey::Key. An empty or undecodable
// secret gives an absent key, which Sign tests for.
ecdsaSK PrivKey::Key() const {
  ecdsaSK key;
  if (!record().secret().empty()) (void)key.Unmarshal(platform::AsBytes(record().secret()));
  return key;
}

platform::Bytes PrivKey::Bytes() const { return Key().Marshal(); }

bool PrivKey::Equals(const types::LedgerPrivKey& other) const {
  const auto* same = dynamic_cast<const PrivKey*>(&other);
  return same != nullptr && Key().Key().Equal(same->Key().Key());
}

std::shared_ptr<types::PubKey> PrivKey::PubKey() const {
  return std::make_shared<secp256r1::PubKey>(ecdsaPK(Key().Key().PubKey()));
}

void PrivKey::Reset() {
  // The overwrite comes first, since Clear need not erase the characters it drops.
  platform::Wipe(*mutable_record().mutable_secret());
  mutable_record().Clear();
}

Result<platform::Bytes> PrivKey::Sign(ByteView message) const {
  const ecdsaSK key = Key();
  if (key.Key().IsAbsent()) return Error("secp256r1: no private key");
  return key.Key().Sign(message);
}

std::string PrivKey::String() const { return Key().Key().String(name); }

// ---------------------------------------------------------------------------------------------------

void RegisterInterfaces(codec::types::InterfaceRegistry& registry) {
  registry.RegisterImplementations<types::PubKey, secp256r1::PubKey>();
}

void Init() {
  const Curve& curve = P256();
  // Rounds bits up to whole bytes: for the 256 bits of P-256, (256 + 7) / 8 = 263 / 8 = 32. A
  // mismatch with fieldSize stops the program, because secrets are decoded with that length.
  const int size = (curve.BitSize() + 7) / 8;
  if (size != static_cast<int>(fieldSize)) {
    platform::fatal(fmt::format("Wrong secp256r1 curve fieldSize={}, expecting={}", size, fieldSize));
  }
  (void)internal::ecdsa::HalfOrder(curve);
  // The strings are the lookup names of the custom types, so they must match the names used by the
  // code that asks for the checks.
  codec::types::RegisterCustomTypeCheck("ecdsaPK", &CheckPK);
  codec::types::RegisterCustomTypeCheck("ecdsaSK", &CheckSK);
}

}  // namespace sdk::crypto::keys::secp256r1
