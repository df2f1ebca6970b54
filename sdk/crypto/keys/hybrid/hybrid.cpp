/*
 * Implements the transaction layer's two hybrid public keys, each a wrapper around a protobuf
 * record of raw bytes. The account key parses its bytes anew on each address or signature call and
 * takes the chain identifier from the signed message. The consensus key builds the consensus
 * layer's key from its bytes for the same calls and returns that key's answer.
 */
#include "sdk/crypto/keys/hybrid/hybrid.h"

#include "consensus/crypto/hybrid/hybrid.h"
#include "sdk/types/tx/sign_doc.h"
#include "security/hybrid/keys.h"
#include "security/hybrid/signature.h"

namespace sdk::crypto::keys::hybrid {
namespace {

using platform::ByteView;

ByteView View(const std::string& bytes) { return platform::AsBytes(bytes); }

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Account key

PubKey::PubKey(ByteView key) { mutable_record().set_key(platform::ToString(key)); }

types::Address PubKey::Address() const {
  auto key = security::hybrid::ParsePublicKey(View(record().key()));
  if (!key) return {};
  // Deriving the address can fail separately from parsing; either failure gives an empty address.
  auto address = key->Address();
  if (!address) return {};
  return types::Address(std::move(*address));
}

platform::Bytes PubKey::Bytes() const { return platform::ToBytes(record().key()); }

bool PubKey::Equals(const types::PubKey& other) const {
  // Requires the same class, unlike the ed25519 keys: a ConsensusPubKey with equal bytes reports
  // the same type name yet is not equal.
  const auto* same = dynamic_cast<const PubKey*>(&other);
  return same != nullptr && same->record().key() == record().key();
}

void PubKey::Reset() { mutable_record().Clear(); }

std::string PubKey::String() const { return record().ShortDebugString(); }

bool PubKey::VerifySignature(ByteView message, ByteView signature) const {
  auto key = security::hybrid::ParsePublicKey(View(record().key()));
  if (!key) return false;
  auto doc = sdk::types::tx::UnmarshalSignDoc(message);
  // Verification needs a chain identifier and the message is its only source here, so one that
  // does not decode or names no chain is refused.
  if (!doc || doc->chain_id().empty()) return false;
  // The check runs over the received bytes, not over a re-encoding of the decoded document.
  return security::hybrid::Verify(*key, doc->chain_id(), security::hybrid::kPurposeTransaction, message, signature)
      .has_value();
}

// ---------------------------------------------------------------------------------------------------
// Consensus key

ConsensusPubKey::ConsensusPubKey(ByteView key) { mutable_record().set_key(platform::ToString(key)); }

types::Address ConsensusPubKey::Address() const {
  // No parse step comes first, so bytes that PubKey::Address would answer with an empty address
  // still get one here.
  return consensus::crypto::hybrid::PubKey(View(record().key())).Address();
}

platform::Bytes ConsensusPubKey::Bytes() const { return platform::ToBytes(record().key()); }

bool ConsensusPubKey::Equals(const types::PubKey& other) const {
  const auto* same = dynamic_cast<const ConsensusPubKey*>(&other);
  return same != nullptr && same->record().key() == record().key();
}

void ConsensusPubKey::Reset() { mutable_record().Clear(); }

std::string ConsensusPubKey::String() const { return record().ShortDebugString(); }

bool ConsensusPubKey::VerifySignature(ByteView message, ByteView signature) const {
  return consensus::crypto::hybrid::PubKey(View(record().key())).VerifySignature(message, signature);
}

}  // namespace sdk::crypto::keys::hybrid
