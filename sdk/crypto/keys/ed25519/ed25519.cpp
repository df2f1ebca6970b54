/*
 * Implements ed25519 account keys over their protobuf records: addresses, comparison, signing,
 * verification and raw-byte decoding. Constructors store bytes of any length, so sizes are tested
 * at use: Address and VerifySignature answer empty or false for a bad size, while deriving a
 * public key from a malformed private key, or signing with one, stops the program. Private key
 * bytes are wiped on destruction, on reset and before amino decoding replaces them.
 */
#include "sdk/crypto/keys/ed25519/ed25519.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/ed25519.h"
#include "platform/ed25519_zip215.h"
#include "platform/error.h"
#include "platform/hex.h"
#include "platform/sha256.h"
#include "sdk/types/errors/errors.h"

namespace sdk::crypto::keys::ed25519 {
namespace {

using platform::ByteView;
using platform::Result;

ByteView View(const std::string& bytes) { return platform::AsBytes(bytes); }

// Key equality looks only at the other key's type name and bytes, never at its class.
template <class Key>
bool SameKey(ByteView mine, const Key& other) {
  if (other.Type() != keyType) return false;
  // For a private key this copy is secret, hence the wipe before returning. Sizes are compared
  // first, so a 32-byte seed does not match a 64-byte key.
  platform::Bytes theirs = other.Bytes();
  const bool equal = theirs.size() == mine.size() && platform::ConstantTimeEqual(mine, theirs);
  platform::Wipe(theirs);
  return equal;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Public key

PubKey::PubKey(ByteView key) { mutable_record().set_key(platform::ToString(key)); }

types::Address PubKey::Address() const {
  const std::string& key = record().key();
  if (key.size() != PubKeySize) return {};
  const platform::Sha256Digest digest = platform::Sha256(View(key));
  return types::Address(ByteView(digest.data(), AddressSize));
}

platform::Bytes PubKey::Bytes() const { return platform::ToBytes(record().key()); }

bool PubKey::Equals(const types::PubKey& other) const { return SameKey(View(record().key()), other); }

void PubKey::Reset() { mutable_record().Clear(); }

std::string PubKey::String() const {
  return fmt::format("PubKeyEd25519{{{}}}", platform::hex::EncodeUpper(View(record().key())));
}

bool PubKey::VerifySignature(ByteView message, ByteView signature) const {
  const std::string& key = record().key();
  if (signature.size() != SignatureSize || key.size() != PubKeySize) return false;
  return platform::ed25519::VerifyZip215(View(key), message, signature);
}

Result<void> PubKey::UnmarshalAmino(ByteView bytes) {
  // Tested before the write, so a rejected input leaves the stored key as it was.
  if (bytes.size() != PubKeySize) {
    return sdk::types::errors::Wrap(sdk::types::errors::ErrInvalidPubKey, "invalid pubkey size");
  }
  mutable_record().set_key(platform::ToString(bytes));
  return platform::Ok();
}

// ---------------------------------------------------------------------------------------------------
// Private key

PrivKey::PrivKey(ByteView key) { mutable_record().set_key(platform::ToString(key)); }

// Wipes the string in place, before the record that owns it is destroyed.
PrivKey::~PrivKey() { platform::Wipe(*mutable_record().mutable_key()); }

platform::Bytes PrivKey::Bytes() const { return platform::ToBytes(record().key()); }

bool PrivKey::Equals(const types::LedgerPrivKey& other) const { return SameKey(View(record().key()), other); }

std::shared_ptr<types::PubKey> PrivKey::PubKey() const {
  const std::string& key = record().key();
  // Ruling out shorter keys here also keeps the unsigned subtraction below from wrapping.
  if (key.size() < PubKeySize) platform::fatal("Expected ed25519 PrivKey to include concatenated pubkey bytes");
  // Bytes 32 to 63, zero-filled where the key is shorter.
  platform::Bytes public_key(PubKeySize, 0);
  // A 40-byte key gives min(40 - 32, 32) = 8 bytes and leaves 24 zeros; an 80-byte key gives 32
  // and its tail is ignored.
  const size_t available = std::min(key.size() - PubKeySize, PubKeySize);
  std::copy_n(key.begin() + PubKeySize, available, public_key.begin());
  // A bare 32-byte seed passes the length test above, copies nothing and is stopped here.
  if (std::all_of(public_key.begin(), public_key.end(), [](uint8_t byte) { return byte == 0; })) {
    platform::fatal("Expected ed25519 PrivKey to include concatenated pubkey bytes");
  }
  return std::make_shared<ed25519::PubKey>(public_key);
}

void PrivKey::Reset() {
  // Clear alone does not promise to overwrite the old bytes, so the wipe must come first.
  platform::Wipe(*mutable_record().mutable_key());
  mutable_record().Clear();
}

Result<platform::Bytes> PrivKey::Sign(ByteView message) const {
  const std::string& key = record().key();
  if (key.size() != PrivKeySize) platform::fatal("invalid ed25519 private key: expected 64 bytes");
  // Signing with a stored public half that is not the seed's own would give signatures nobody can check.
  auto expanded = platform::ed25519::PrivateKeyFromSeed(View(key).first(32));
  if (!expanded) platform::fatal("invalid ed25519 private key: " + expanded.error().text());
  const bool consistent = platform::ConstantTimeEqual(*expanded, View(key));
  // The expanded key contains the seed, so it is wiped before the mismatch branch can leave the
  // function.
  platform::Wipe(*expanded);
  if (!consistent) platform::fatal("invalid ed25519 private key: public half does not match the seed");
  auto signature = platform::ed25519::Sign(View(key), message);
  if (!signature) platform::fatal("ed25519 signing failed: " + signature.error().text());
  return signature;
}

std::string PrivKey::String() const { return "PrivKeyEd25519{<secret>}"; }

Result<void> PrivKey::UnmarshalAmino(ByteView bytes) {
  if (bytes.size() != PrivKeySize) return platform::Error("invalid privkey size");
  // Wiped only after the size test, so a rejected input keeps the old key, and before the new
  // bytes are set, while the old ones can still be reached.
  platform::Wipe(*mutable_record().mutable_key());
  mutable_record().set_key(platform::ToString(bytes));
  return platform::Ok();
}

}  // namespace sdk::crypto::keys::ed25519
