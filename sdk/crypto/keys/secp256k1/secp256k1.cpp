/*
 * Implements secp256k1 account keys as thin wrappers over a protobuf record that holds the raw key
 * bytes. Signing and verifying both hash the message with SHA-256 here and pass the digest to the
 * platform curve code, so callers hand over the plain message. Constructors store bytes unchecked,
 * and the length is tested where it matters: for addresses, signatures and amino decoding. The
 * private key overwrites its stored secret before the bytes are dropped or replaced.
 */
#include "sdk/crypto/keys/secp256k1/secp256k1.h"

#include <fmt/format.h>

#include "consensus/crypto/tmhash/hash.h"
#include "platform/error.h"
#include "platform/hex.h"
#include "platform/ripemd160.h"
#include "platform/secp256k1.h"
#include "sdk/types/errors/errors.h"

namespace sdk::crypto::keys::secp256k1 {
namespace {

using platform::ByteView;
using platform::Result;

// Shared by PrivKey::PubKey, which stops the program with it, and PrivKey::Sign, which returns it
// as an error.
constexpr std::string_view kZeroKey = "secp256k1: private key is zero";

ByteView View(const std::string& bytes) { return platform::AsBytes(bytes); }

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Public key

PubKey::PubKey(ByteView key) { mutable_record().set_key(platform::ToString(key)); }

types::Address PubKey::Address() const {
  const std::string& key = record().key();
  if (key.size() != PubKeySize) return {};
  const auto digest = platform::Ripemd160(consensus::crypto::tmhash::Sha256(View(key)));
  return types::Address(ByteView(digest));
}

platform::Bytes PubKey::Bytes() const { return platform::ToBytes(record().key()); }

bool PubKey::Equals(const types::PubKey& other) const {
  // Compares the reported type name rather than the C++ class, so another implementation with the
  // same name and bytes is equal.
  return other.Type() == keyType && other.Bytes() == platform::ToBytes(record().key());
}

void PubKey::Reset() { mutable_record().Clear(); }

std::string PubKey::String() const {
  return fmt::format("PubKeySecp256k1{{{}}}", platform::hex::EncodeUpper(View(record().key())));
}

bool PubKey::VerifySignature(ByteView message, ByteView signature) const {
  // Exactly R and S: a 65-byte signature with a recovery byte is refused before any hashing.
  if (signature.size() != SignatureSize) return false;
  return platform::secp256k1::Verify(View(record().key()), consensus::crypto::tmhash::Sha256(message), signature);
}

Result<void> PubKey::UnmarshalAmino(ByteView bytes) {
  namespace errors = sdk::types::errors;
  // Both checks come before the store, so a refused input leaves the previous key in place.
  if (bytes.size() != PubKeySize) return errors::Wrap(errors::ErrInvalidPubKey, "invalid pubkey size");
  if (bytes[0] != 0x02 && bytes[0] != 0x03) return errors::Wrap(errors::ErrInvalidPubKey, "invalid pubkey SEC1 tag");
  mutable_record().set_key(platform::ToString(bytes));
  return platform::Ok();
}

// ---------------------------------------------------------------------------------------------------
// Private key

PrivKey::PrivKey(ByteView key) { mutable_record().set_key(platform::ToString(key)); }

PrivKey::~PrivKey() { platform::Wipe(*mutable_record().mutable_key()); }

platform::Bytes PrivKey::Bytes() const { return platform::ToBytes(record().key()); }

bool PrivKey::Equals(const types::LedgerPrivKey& other) const {
  if (other.Type() != keyType) return false;
  // Bytes() hands out a copy of the other secret, which has to be wiped below; the view of this
  // key's secret makes no copy.
  platform::Bytes theirs = other.Bytes();
  const ByteView mine = View(record().key());
  // The length test may exit early, as it reveals only a size; the contents are compared in
  // constant time.
  const bool equal = theirs.size() == mine.size() && platform::ConstantTimeEqual(mine, theirs);
  platform::Wipe(theirs);
  return equal;
}

std::shared_ptr<types::PubKey> PrivKey::PubKey() const {
  const auto pub = platform::secp256k1::PublicKeyFromSecret(View(record().key()));
  // The return type has no room for an error, so a secret without a public key ends the program
  // here, while Sign can report it.
  if (!pub) platform::fatal(std::string(kZeroKey));
  return std::make_shared<secp256k1::PubKey>(ByteView(*pub));
}

void PrivKey::Reset() {
  // Has to precede Clear, which makes no promise to overwrite the old characters.
  platform::Wipe(*mutable_record().mutable_key());
  mutable_record().Clear();
}

Result<platform::Bytes> PrivKey::Sign(ByteView message) const {
  const auto sig =
      platform::secp256k1::Sign(View(record().key()), consensus::crypto::tmhash::Sha256(message));
  if (!sig) return platform::Error(std::string(kZeroKey));
  return platform::Bytes(sig->begin(), sig->end());
}

std::string PrivKey::String() const { return "PrivKeySecp256k1{<secret>}"; }

Result<void> PrivKey::UnmarshalAmino(ByteView bytes) {
  if (bytes.size() != PrivKeySize) return platform::Error("invalid privkey size");
  // Wiped only once the new length is accepted, so a refused input keeps the old secret. Wiping
  // before set_key matters because the string may move to another buffer and leave the old one
  // behind.
  platform::Wipe(*mutable_record().mutable_key());
  mutable_record().set_key(platform::ToString(bytes));
  return platform::Ok();
}

}  // namespace sdk::crypto::keys::secp256k1
