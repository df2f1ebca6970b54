#include "security/hybrid/keys.h"

#include <algorithm>

#include "platform/error.h"
#include "platform/sha256.h"
#include "security/hybrid/signature.h"

namespace security::hybrid {
namespace {

using platform::ByteView;
using platform::Error;
using platform::Result;

// The envelope self-test signs this under this chain and purpose. Frozen values; the purpose is one that
// neither transactions nor consensus use, so the signature can stand for nothing else.
constexpr std::string_view kSelfTestChainId = "vyrop-self-test";
constexpr SignaturePurpose kSelfTestPurpose = kPurposeKeyRotation;
constexpr std::string_view kSelfTestMessage = "vyrop envelope self-test";
static_assert(kSelfTestChainId.size() == 15 && kSelfTestMessage.size() == 24);

bool IsAlphanumeric(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

// Matched by hand rather than by a compiled pattern, whose bounded repetition every run would pay for at
// start-up; the tests hold it to the pattern ^[A-Za-z0-9][A-Za-z0-9_-]{2,49}$ over bytes.
bool ValidChainId(std::string_view chain_id) {
  if (chain_id.size() < 3 || chain_id.size() > 50 || !IsAlphanumeric(chain_id[0])) return false;
  for (const char c : chain_id.substr(1)) {
    if (!IsAlphanumeric(c) && c != '_' && c != '-') return false;
  }
  return true;
}

Result<platform::Bytes> PublicKey::Bytes() const {
  if (!initialized) return Error("uninitialized hybrid public key");
  platform::Bytes out;
  out.reserve(kPublicKeySize);
  out.push_back(kVersion);
  platform::Append(out, classical);
  platform::Append(out, pq.Encode());
  return out;
}

Result<platform::Bytes> PublicKey::Address() const {
  auto encoded = Bytes();
  if (!encoded) return encoded.error();
  platform::Sha256Hasher hasher;
  hasher.Update(platform::AsBytes(AddressDomainLabel));
  hasher.Update(*encoded);
  const auto digest = hasher.Final();
  return platform::Bytes(digest.begin(), digest.end());
}

PrivateKey::~PrivateKey() { platform::Wipe(classical); }

Result<platform::Bytes> PrivateKey::MarshalPrivate() const {
  if (!pq || classical.size() != platform::ed25519::kPrivateKeyBytes) return Error("uninitialized private key");
  platform::Bytes out;
  out.reserve(kPrivateKeySize);
  out.push_back(kVersion);
  platform::Append(out, classical);
  platform::Bytes pq_encoded = pq->Encode();
  platform::Append(out, pq_encoded);
  platform::Wipe(pq_encoded);
  return out;
}

Result<KeyPair> GenerateKey(platform::RandomSource& random) {
  std::array<uint8_t, platform::ed25519::kSeedBytes> seed;
  auto filled = random.Fill(seed);
  if (!filled) return Error::Wrap(filled.error(), "Ed25519 key generation");
  auto classical = platform::ed25519::PrivateKeyFromSeed(seed);
  platform::Wipe(seed);
  if (!classical) return Error::Wrap(classical.error(), "Ed25519 key generation");

  auto pq = platform::mldsa65::GenerateKey(random);
  if (!pq) return Error::Wrap(pq.error(), "ML-DSA-65 key generation");

  KeyPair pair;
  std::copy(classical->begin() + platform::ed25519::kSeedBytes, classical->end(),
            pair.public_key.classical.begin());
  pair.public_key.pq = pq->public_key;
  pair.public_key.initialized = true;
  pair.private_key.classical = std::move(*classical);
  pair.private_key.pq = std::move(pq->private_key);
  pair.private_key.public_key = pair.public_key;
  return pair;
}

Result<PrivateKey> ParsePrivate(ByteView envelope) {
  // Size and version.
  if (envelope.size() != kPrivateKeySize || envelope[0] != kVersion) return Error("invalid private key envelope");
  const ByteView classical = envelope.subspan(1, platform::ed25519::kPrivateKeyBytes);
  const ByteView pq_encoded = envelope.subspan(1 + platform::ed25519::kPrivateKeyBytes);

  // The stored Ed25519 key must be exactly the one its seed expands to.
  auto derived = platform::ed25519::PrivateKeyFromSeed(classical.first(platform::ed25519::kSeedBytes));
  if (!derived) return derived.error();
  PrivateKey key;
  key.classical = std::move(*derived);
  if (!platform::ConstantTimeEqual(key.classical, classical)) return Error("inconsistent classical private key");

  // The ML-DSA-65 key, and 4. both public halves from the private ones.
  auto pq = platform::mldsa65::PrivateKey::Decode(pq_encoded);
  if (!pq) return pq.error();
  key.pq = std::move(*pq);
  std::copy(key.classical.begin() + platform::ed25519::kSeedBytes, key.classical.end(),
            key.public_key.classical.begin());
  // A stored tr or t0 that s1 and s2 do not give would pass the self-test below only some of the time.
  auto pq_public = key.pq->CheckedPublic();
  if (!pq_public) return Error("invalid ML-DSA-65 component");
  key.public_key.pq = std::move(*pq_public);
  key.public_key.initialized = true;

  // One signature and its check prove the halves belong together.
  const ByteView message = platform::AsBytes(kSelfTestMessage);
  auto signature = Sign(key, kSelfTestChainId, kSelfTestPurpose, message);
  if (!signature) return signature.error();
  VYROP_TRY(Verify(key.public_key, kSelfTestChainId, kSelfTestPurpose, message, *signature));
  return key;
}

Result<PublicKey> ParsePublicKey(ByteView encoded) {
  if (encoded.size() != kPublicKeySize || encoded[0] != kVersion) {
    return Error("invalid hybrid public key length or version");
  }
  PublicKey key;
  std::copy_n(encoded.begin() + 1, key.classical.size(), key.classical.begin());
  auto pq = platform::mldsa65::PublicKey::Decode(encoded.subspan(1 + platform::ed25519::kPublicKeyBytes));
  if (!pq) return pq.error();
  key.pq = std::move(*pq);
  key.initialized = true;
  return key;
}

}  // namespace security::hybrid
