/*
 * Adapts the hybrid signature scheme to the consensus key interfaces. Both signing and
 * verification derive the chain id and purpose from the message through ContextFor, so a message
 * that is not an exactly encoded vote, proposal or vote extension can be neither signed nor
 * verified. Keys are held in encoded form: the public key is parsed once, at its first
 * verification, and the private envelope is parsed again at each use.
 */
#include "consensus/crypto/hybrid/hybrid.h"

#include "consensus/libs/json/json.h"
#include "consensus/libs/protoio/protoio.h"
#include "consensus/proto/canonical.h"
#include "platform/random.h"
#include "platform/sha256.h"
#include "security/hybrid/keys.h"
#include "security/hybrid/signature.h"

namespace consensus::crypto::hybrid {
namespace {

namespace scheme = ::security::hybrid;
using platform::ByteView;
using platform::Error;
using platform::Result;
using proto::SignedMsgType;

constexpr std::string_view kUnsupported = "unsupported canonical consensus message";

// Decodes `message` as one framed M and accepts it only if framing the decoded record again gives
// `message` byte for byte: any other order, repetition, unknown field, default value written out,
// longer varint or trailing byte fails here.
template <typename M, typename Accept>
bool RecogniseAs(ByteView message, M& record, Accept&& accept) {
  // `record` has meaning for the caller only when the result is true, since a refusal can come
  // after it was filled in.
  if (!libs::protoio::UnmarshalDelimited(message, record)) return false;
  if (!accept(record)) return false;
  auto again = libs::protoio::MarshalDelimited(record);
  // The sizes are compared first because std::equal reads as many bytes from `message` as `again`
  // holds.
  return again && again->size() == message.size() && std::equal(again->begin(), again->end(), message.begin());
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// PubKey

crypto::Address PubKey::Address() const {
  // The label is hashed ahead of the key, so the address is not simply a hash of the key bytes.
  // The digest is cut to its first kAddressSize bytes.
  platform::Sha256Hasher hasher;
  hasher.Update(platform::AsBytes(ConsensusAddressLabel));
  hasher.Update(key_);
  const auto digest = hasher.Final();
  return crypto::Address(ByteView(digest.data(), kAddressSize));
}

bool PubKey::Equals(const crypto::PubKey& other) const {
  const auto* same = dynamic_cast<const PubKey*>(&other);
  return same != nullptr && same->key_ == key_;
}

bool PubKey::VerifySignature(ByteView message, ByteView signature) const {
  // Threads that arrive during the first parse wait for it. A failed parse also completes the
  // call, so it is not tried again and the key answers no from then on.
  std::call_once(parsed_->once, [this] {
    auto key = scheme::ParsePublicKey(key_);
    if (key) parsed_->key = std::make_unique<const scheme::PublicKey>(std::move(*key));
  });
  if (!parsed_->key) return false;
  // An unrecognised message is refused before any signature arithmetic, whatever the signature
  // holds.
  auto context = ContextFor(message);
  if (!context) return false;
  return scheme::Verify(*parsed_->key, context->chain_id, context->purpose, message, signature).has_value();
}

// ---------------------------------------------------------------------------------------------------
// PrivKey

bool PrivKey::Equals(const crypto::PrivKey& other) const {
  const auto* same = dynamic_cast<const PrivKey*>(&other);
  // Secret bytes are compared in constant time, so the duration does not tell where two envelopes
  // first differ.
  return same != nullptr && platform::ConstantTimeEqual(same->envelope_.get(), envelope_.get());
}

// The return type has no room for an error, so a bad envelope stops the program here, while Sign
// returns the error.
std::shared_ptr<const crypto::PubKey> PrivKey::PubKey() const {
  auto key = scheme::ParsePrivate(envelope_.get());
  if (!key) platform::fatal("invalid hybrid consensus key: " + key.error().text());
  auto encoded = key->public_key.Bytes();
  if (!encoded) platform::fatal("invalid hybrid consensus key: " + encoded.error().text());
  // Qualified with the namespace because inside PrivKey the bare name PubKey means this method.
  return std::make_shared<const hybrid::PubKey>(*encoded);
}

// The envelope is parsed first, so with both a bad key and a bad message the key's error is the
// one returned. The signature covers the whole framed message, with the chain id and purpose
// passed alongside.
Result<platform::Bytes> PrivKey::Sign(ByteView message) const {
  auto key = scheme::ParsePrivate(envelope_.get());
  if (!key) return key.error();
  auto context = ContextFor(message);
  if (!context) return context.error();
  return scheme::Sign(*key, context->chain_id, context->purpose, message);
}

// ---------------------------------------------------------------------------------------------------

Result<PrivKey> GenerateKey() {
  auto pair = scheme::GenerateKey(platform::SecureRandom());
  if (!pair) return pair.error();
  auto envelope = pair->private_key.MarshalPrivate();
  if (!envelope) return envelope.error();
  PrivKey key(*envelope);
  // Clears the temporary encoding, and must come after the construction above, which reads from
  // it.
  platform::Wipe(*envelope);
  return key;
}

// The parse is only a check; the key keeps the envelope as given.
Result<PrivKey> ParsePrivKey(ByteView envelope) {
  if (auto key = scheme::ParsePrivate(envelope); !key) return key.error();
  return PrivKey(envelope);
}

// Tries the three message kinds in turn and takes the first that fits. A message of exactly
// kMaxMessageSize bytes still passes.
Result<SigningContext> ContextFor(ByteView message) {
  if (message.size() > kMaxMessageSize) return Error("consensus message too large");
  // Height 1 with round 0 passes; height 0 or round -1 does not.
  const auto positive = [](int64_t height, int64_t round) { return height > 0 && round >= 0; };

  proto::CanonicalVote vote;
  if (RecogniseAs(message, vote, [&](const proto::CanonicalVote& v) {
        // The type value is what keeps votes and proposals apart, so a record that decodes as a
        // vote but carries another type falls through to the next attempt.
        return (v.type == SignedMsgType::SIGNED_MSG_TYPE_PREVOTE || v.type == SignedMsgType::SIGNED_MSG_TYPE_PRECOMMIT) &&
               positive(v.height, v.round);
      })) {
    return SigningContext{std::move(vote.chain_id), scheme::kPurposeConsensusVote};
  }
  proto::CanonicalProposal proposal;
  if (RecogniseAs(message, proposal, [&](const proto::CanonicalProposal& p) {
        return p.type == SignedMsgType::SIGNED_MSG_TYPE_PROPOSAL && positive(p.height, p.round);
      })) {
    return SigningContext{std::move(proposal.chain_id), scheme::kPurposeConsensusProposal};
  }
  proto::CanonicalVoteExtension extension;
  // No type is tested for extensions, so this attempt rests on the exact re-encoding and the
  // height and round alone, after both typed kinds have been ruled out.
  if (RecogniseAs(message, extension,
                  [&](const proto::CanonicalVoteExtension& e) { return positive(e.height, e.round); })) {
    return SigningContext{std::move(extension.chain_id), scheme::kPurposeConsensusExtension};
  }
  return Error(std::string(kUnsupported));
}

void RegisterJsonNames() {
  libs::json::RegisterType<hybrid::PubKey>(kPubKeyName);
  libs::json::RegisterType<PrivKey>(kPrivKeyName);
}

}  // namespace consensus::crypto::hybrid
