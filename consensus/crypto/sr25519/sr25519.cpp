/*
 * Fits the platform's sr25519 scheme to the consensus key interfaces, with single and batch
 * verification. Sign, VerifySignature and BatchVerifier::Add all turn a message into a transcript
 * through the same SigningContext, so they must change together or signatures stop verifying. A
 * private key keeps its mini secret beside the key pair derived from it, and a set pair_ is what
 * marks the key as usable.
 */
#include "consensus/crypto/sr25519/sr25519.h"

#include <fmt/format.h>

#include "consensus/libs/json/json.h"
#include "platform/base64.h"
#include "platform/error.h"
#include "platform/hex.h"
#include "platform/json.h"
#include "platform/random.h"
#include "platform/sha256.h"

namespace consensus::crypto::sr25519 {
namespace {

namespace scheme = platform::sr25519;
using platform::ByteView;
using platform::Error;

constexpr std::string_view kUninitialized = "sr25519: uninitialized private key";

// The context every consensus message is signed in: the empty label. Read-only once made.
const scheme::SigningContext& SigningContext() {
  // A function-local static is built on first use, and the language makes that initialization
  // thread-safe.
  static const scheme::SigningContext context{ByteView()};
  return context;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// PubKey

crypto::Address PubKey::Address() const {
  if (key_.size() != kPubKeySize) platform::fatal("pubkey is incorrect size");
  const auto digest = platform::Sha256(key_);
  // The address is the first kAddressSize bytes of the SHA-256 digest, with no second hash as for
  // secp256k1 keys.
  return crypto::Address(ByteView(digest.data(), kAddressSize));
}

bool PubKey::Equals(const crypto::PubKey& other) const {
  const auto* same = dynamic_cast<const PubKey*>(&other);
  return same != nullptr && same->key_ == key_;
}

bool PubKey::VerifySignature(ByteView message, ByteView signature) const {
  // A key or signature that does not decode gives the same false as one that does not match; Add
  // reports these cases as separate errors.
  auto key = scheme::PublicKey::Decode(key_);
  if (!key) return false;
  auto sig = scheme::Signature::Decode(signature);
  if (!sig) return false;
  return scheme::Verify(*key, SigningContext().Transcript(message), *sig);
}

std::string PubKey::String() const { return fmt::format("PubKeySr25519{{{}}}", platform::hex::EncodeUpper(key_)); }

// ---------------------------------------------------------------------------------------------------
// PrivKey

platform::Result<PrivKey> PrivKey::FromMiniSecret(ByteView mini_secret) {
  auto pair = scheme::KeyPair::FromMiniSecret(mini_secret);
  if (!pair) return pair.error();
  PrivKey key;
  // std::copy writes as many bytes as it is given and checks no length, so it must stay after the
  // derivation that can refuse the input.
  std::copy(mini_secret.begin(), mini_secret.end(), key.mini_.begin());
  key.pair_.emplace(std::move(*pair));
  return key;
}

PrivKey::~PrivKey() { platform::Wipe(mini_); }

// Clears the secret and the pair together. Afterwards Bytes is empty, MarshalJSON gives null, Sign
// fails and PubKey stops the program.
void PrivKey::Reset() {
  platform::Wipe(mini_);
  pair_.reset();
}

platform::Bytes PrivKey::Bytes() const {
  if (!pair_) return {};
  return platform::Bytes(mini_.begin(), mini_.end());
}

bool PrivKey::Equals(const crypto::PrivKey& other) const {
  const auto* same = dynamic_cast<const PrivKey*>(&other);
  // Comparing the mini secrets is enough, since each pair is derived from its own.
  return same != nullptr && platform::ConstantTimeEqual(same->mini_, mini_);
}

std::shared_ptr<const crypto::PubKey> PrivKey::PubKey() const {
  if (!pair_) platform::fatal(std::string(kUninitialized));
  return std::make_shared<const sr25519::PubKey>(ByteView(pair_->PublicKey().Encode()));
}

platform::Result<platform::Bytes> PrivKey::Sign(ByteView message) const {
  if (!pair_) return Error(std::string(kUninitialized));
  // Signing draws on randomness, so two signatures of one message can differ; check them by
  // verifying, not by comparing bytes.
  auto sig = pair_->Sign(SigningContext().Transcript(message), platform::SecureRandom());
  if (!sig) return Error::Wrap(sig.error(), "sr25519: failed to sign message");
  const auto encoded = sig->Encode();
  return platform::Bytes(encoded.begin(), encoded.end());
}

std::string PrivKey::MarshalJSON() const {
  if (!pair_) return "null";
  return "\"" + platform::base64::Encode(mini_) + "\"";
}

platform::Result<void> PrivKey::UnmarshalJSON(std::string_view text) {
  // Clearing first means that a failed read leaves an uninitialized key, not the previous secret.
  Reset();
  std::string encoded;
  auto read = platform::json::DecodeWhole(text, &encoded);
  platform::Result<platform::Bytes> bytes = platform::Bytes{};
  if (read) bytes = platform::base64::Decode(encoded);
  // Both results are examined only after this wipe, so the encoded secret is cleared on the error
  // paths too.
  platform::Wipe(encoded);
  // This check must precede the one on bytes: when reading fails, bytes still holds its initial
  // empty success, and the empty case below would return Ok.
  if (!read) return Error::Wrap(read.error(), "sr25519: failed to deserialize JSON");
  if (!bytes) return Error::Wrap(bytes.error(), "sr25519: failed to deserialize JSON");
  // An empty string is accepted and leaves the key uninitialized, as Reset left it.
  if (bytes->empty()) return platform::Ok();
  auto key = FromMiniSecret(*bytes);
  // Wiped before the result is checked, so a refused secret does not stay in this buffer either.
  platform::Wipe(*bytes);
  if (!key) return key.error();
  *this = std::move(*key);
  return platform::Ok();
}

// ---------------------------------------------------------------------------------------------------
// BatchVerifier

platform::Result<void> BatchVerifier::Add(const std::shared_ptr<const crypto::PubKey>& key, ByteView message,
                                          ByteView signature) {
  // Casting a null pointer gives null, so a missing key gets the same error as a key of another
  // type.
  const auto* sr = dynamic_cast<const sr25519::PubKey*>(key.get());
  if (sr == nullptr) return Error("sr25519: pubkey is not sr25519");
  auto decoded = scheme::PublicKey::Decode(sr->Bytes());
  if (!decoded) return Error::Wrap(decoded.error(), "sr25519: invalid public key");
  auto sig = scheme::Signature::Decode(signature);
  if (!sig) return Error::Wrap(sig.error(), "sr25519: unable to decode signature");
  // Everything that can be refused has been checked by now, so a failed Add leaves the batch as it
  // was.
  entries_.push_back({*decoded, SigningContext().Transcript(message), *sig});
  return platform::Ok();
}

// Gives one overall answer and a vector of single results. This method does not empty entries_
// itself, so use a new verifier for an unrelated batch.
std::pair<bool, std::vector<bool>> BatchVerifier::Verify() {
  return scheme::VerifyBatch(entries_, platform::SecureRandom());
}

void RegisterJsonNames() {
  libs::json::RegisterType<sr25519::PubKey>(kPubKeyName);
  libs::json::RegisterType<PrivKey>(kPrivKeyName);
}

}  // namespace consensus::crypto::sr25519
