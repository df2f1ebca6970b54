/*
 * Fits the platform's secp256k1 functions to the consensus key interfaces. Signing and verifying
 * both hash the message with SHA-256 first, so callers pass the message itself, and changing one
 * side alone breaks verification. The key constructors take bytes of any length, so lengths are
 * checked where a key is used.
 */
#include "consensus/crypto/secp256k1/secp256k1.h"

#include <fmt/format.h>

#include "consensus/crypto/tmhash/hash.h"
#include "consensus/libs/json/json.h"
#include "platform/error.h"
#include "platform/hex.h"
#include "platform/ripemd160.h"
#include "platform/secp256k1.h"

namespace consensus::crypto::secp256k1 {

using platform::ByteView;

constexpr std::string_view kZeroKey = "secp256k1: private key is zero";

crypto::Address PubKey::Address() const {
  // Stops the program because an address has no error form; VerifySignature answers false instead.
  if (key_.size() != kPubKeySize) platform::fatal("length of pubkey is incorrect");
  const auto digest = platform::Ripemd160(tmhash::Sha256(key_));
  return crypto::Address(ByteView(digest));
}

bool PubKey::Equals(const crypto::PubKey& other) const {
  // The cast gives null for another kind of key, so equal bytes under a different type do not
  // match.
  const auto* same = dynamic_cast<const PubKey*>(&other);
  return same != nullptr && same->key_ == key_;
}

bool PubKey::VerifySignature(ByteView message, ByteView signature) const {
  if (signature.size() != kSignatureSize) return false;
  return platform::secp256k1::Verify(key_, tmhash::Sha256(message), signature);
}

std::string PubKey::String() const {
  return fmt::format("PubKeySecp256k1{{{}}}", platform::hex::EncodeUpper(key_));
}

bool PrivKey::Equals(const crypto::PrivKey& other) const {
  const auto* same = dynamic_cast<const PrivKey*>(&other);
  // An ordinary comparison could stop at the first difference and reveal through timing how much
  // of the secret matched.
  return same != nullptr && platform::ConstantTimeEqual(same->key_.get(), key_.get());
}

std::shared_ptr<const crypto::PubKey> PrivKey::PubKey() const {
  const auto pub = platform::secp256k1::PublicKeyFromSecret(key_.get());
  // The return type has no room for an error, so this stops the program; Sign reports the same
  // condition as an error.
  if (!pub) platform::fatal(std::string(kZeroKey));
  return std::make_shared<const secp256k1::PubKey>(ByteView(*pub));
}

platform::Result<platform::Bytes> PrivKey::Sign(ByteView message) const {
  const auto sig = platform::secp256k1::Sign(key_.get(), tmhash::Sha256(message));
  if (!sig) return platform::Error(std::string(kZeroKey));
  return platform::Bytes(sig->begin(), sig->end());
}

void RegisterJsonNames() {
  libs::json::RegisterType<secp256k1::PubKey>(kPubKeyName);
  libs::json::RegisterType<PrivKey>(kPrivKeyName);
}

}  // namespace consensus::crypto::secp256k1
