/*
 * Signs and checks Ed25519 signatures, singly or in batches, on top of the platform's primitives.
 * Single and batch checks take decoded keys from one process-wide cache, so a key met by either
 * spares the other the decoding. A batch is filled through Add and settled by Verify, which tries
 * all entries together and checks them one by one only if that fails. A key of the wrong size
 * stops the program when an address or a signature is made, but gives a plain no or an error when
 * one is checked.
 */
#include "consensus/crypto/ed25519/ed25519.h"

#include <fmt/format.h>

#include <algorithm>
#include <mutex>

#include "consensus/libs/json/json.h"
#include "platform/ed25519.h"
#include "platform/error.h"
#include "platform/hex.h"
#include "platform/lru_cache.h"
#include "platform/random.h"
#include "platform/sha256.h"

namespace consensus::crypto::ed25519 {
namespace {

using platform::ByteView;
using platform::ed25519::VerificationKey;

// The process-wide cache of decoded keys, keyed by the 32 key bytes.
class VerificationCache {
 public:
  // Two threads that miss the same key may both decode it; the later Add then stores an equal
  // value. A key that does not decode is not stored, so it takes no room from good ones.
  std::optional<VerificationKey> Get(ByteView key) {
    const std::string id(platform::AsText(key));
    {
      std::lock_guard lock(mu_);
      if (auto hit = cache_.Get(id)) return hit;
    }
    auto decoded = VerificationKey::FromBytes(key);  // the costly part, outside the lock
    if (!decoded) return std::nullopt;
    std::lock_guard lock(mu_);
    cache_.Add(id, *decoded);
    return decoded;
  }

 private:
  std::mutex mu_;
  platform::LruCache<std::string, VerificationKey> cache_{kVerificationCacheSize};
};

VerificationCache& Cache() {
  // Built on first use; the language makes this initialisation happen once even with several
  // threads.
  static VerificationCache cache;
  return cache;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// PubKey

crypto::Address PubKey::Address() const {
  if (key_.size() != kPubKeySize) platform::fatal("pubkey is incorrect size");
  const auto digest = platform::Sha256(key_);
  return crypto::Address(ByteView(digest.data(), kAddressSize));
}

bool PubKey::Equals(const crypto::PubKey& other) const {
  const auto* same = dynamic_cast<const PubKey*>(&other);
  return same != nullptr && same->key_ == key_;
}

bool PubKey::VerifySignature(ByteView message, ByteView signature) const {
  // The sizes are checked first, so only 32-byte keys reach the cache.
  if (signature.size() != kSignatureSize || key_.size() != kPubKeySize) return false;
  const auto key = Cache().Get(key_);
  return key && platform::ed25519::VerifyZip215(*key, message, signature);
}

// The doubled braces print as single ones around the hex digits.
std::string PubKey::String() const { return fmt::format("PubKeyEd25519{{{}}}", platform::hex::EncodeUpper(key_)); }

// ---------------------------------------------------------------------------------------------------
// PrivKey

bool PrivKey::Equals(const crypto::PrivKey& other) const {
  const auto* same = dynamic_cast<const PrivKey*>(&other);
  return same != nullptr && platform::ConstantTimeEqual(same->key_.get(), key_.get());
}

std::shared_ptr<const crypto::PubKey> PrivKey::PubKey() const {
  // The first 32 bytes are the seed and the rest is the public half. A key of 32 bytes or fewer
  // has an empty tail, for which all_of is true, so it stops the program just as an all-zero half
  // does.
  const ByteView tail = key_.get().size() > 32 ? ByteView(key_.get()).subspan(32) : ByteView();
  if (std::all_of(tail.begin(), tail.end(), [](uint8_t b) { return b == 0; })) {
    platform::fatal("Expected ed25519 PrivKey to include concatenated pubkey bytes");
  }
  platform::Bytes pub(kPubKeySize, 0);
  const ByteView half = tail.first(std::min(tail.size(), kPubKeySize));
  std::copy(half.begin(), half.end(), pub.begin());
  return std::make_shared<const ed25519::PubKey>(pub);
}

platform::Result<platform::Bytes> PrivKey::Sign(ByteView message) const {
  if (key_.get().size() != kPrivateKeySize) platform::fatal("ed25519: bad private key length");
  // Rebuilt from the seed: a stored public half other than the seed's own would enter the hash of the
  // signature, and two signatures of one message under different halves reveal the secret scalar.
  auto expanded = platform::ed25519::PrivateKeyFromSeed(ByteView(key_.get()).first(32));
  if (!expanded) platform::fatal("ed25519: " + expanded.error().text());
  auto signature = platform::ed25519::Sign(*expanded, message);
  // Wiped before the result is looked at, so the expanded secret is erased on the failure path
  // too.
  platform::Wipe(*expanded);
  if (!signature) platform::fatal("ed25519: " + signature.error().text());
  return signature;
}

// ---------------------------------------------------------------------------------------------------
// BatchVerifier

platform::Result<void> BatchVerifier::Add(const std::shared_ptr<const crypto::PubKey>& key, ByteView message,
                                          ByteView signature) {
  // A null key also casts to null and gets this error.
  const auto* ed = dynamic_cast<const ed25519::PubKey*>(key.get());
  if (ed == nullptr) return platform::Error("pubkey is not Ed25519");
  const platform::Bytes bytes = ed->Bytes();
  if (bytes.size() != kPubKeySize) {
    return platform::Error(fmt::format("pubkey size is incorrect; expected: {}, got {}", kPubKeySize, bytes.size()));
  }
  if (signature.size() != kSignatureSize) return platform::Error("invalid signature");
  // Message and signature are copied, because the caller's views may be gone by the time Verify
  // checks entries singly.
  Entry entry{Cache().Get(bytes), platform::Bytes(message.begin(), message.end()),
              platform::Bytes(signature.begin(), signature.end())};
  if (entry.key) {
    batch_.Add(*entry.key, message, signature);
  } else {
    // Keeping the entry, rather than refusing it, holds each answer of Verify at the position of
    // its Add.
    batch_.Add(bytes, message, signature);  // kept as a failed entry
  }
  entries_.push_back(std::move(entry));
  return platform::Ok();
}

std::pair<bool, std::vector<bool>> BatchVerifier::Verify() {
  if (entries_.empty()) return {false, {}};
  // A failed batch tells only that something in it is bad, so the loop below finds out which
  // entries are.
  if (batch_.Verify(platform::SecureRandom())) return {true, std::vector<bool>(entries_.size(), true)};
  std::vector<bool> each(entries_.size());
  bool all = true;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    each[i] = e.key && platform::ed25519::VerifyZip215(*e.key, e.message, e.signature);
    all = all && each[i];
  }
  return {all, each};
}

void RegisterJsonNames() {
  libs::json::RegisterType<ed25519::PubKey>(kPubKeyName);
  libs::json::RegisterType<PrivKey>(kPrivKeyName);
}

}  // namespace consensus::crypto::ed25519
