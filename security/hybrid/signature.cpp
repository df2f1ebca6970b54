/*
 * Builds the transcript and makes and checks hybrid signatures over it. Sign and Verify both
 * rebuild the bytes through Transcript, so a difference in key, chain, purpose or message changes
 * what the two algorithms see. Sign joins the halves behind a version byte; Verify splits them at
 * the same offsets and needs both to pass.
 */
#include "security/hybrid/signature.h"

#include <algorithm>

#include "platform/error.h"

namespace security::hybrid {
namespace {

using platform::ByteView;
using platform::Error;
using platform::Result;

// Four bytes, most significant first: 1985 becomes 00 00 07 C1. The narrowing loses nothing here,
// as the message is capped at 1048576 bytes and the other fields are short.
void AppendLength(platform::Bytes& out, size_t length) {
  const auto n = static_cast<uint32_t>(length);
  const uint8_t be[4] = {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8),
                         static_cast<uint8_t>(n)};
  platform::Append(out, be);
}

// The length prefix fixes where a field ends, so bytes cannot move between neighbouring fields and
// give the same transcript.
void AppendField(platform::Bytes& out, ByteView field) {
  AppendLength(out, field.size());
  platform::Append(out, field);
}

}  // namespace

Result<platform::Bytes> Transcript(const PublicKey& public_key, std::string_view chain_id, std::string_view purpose,
                                   ByteView message) {
  if (!ValidChainId(chain_id)) return Error("invalid chain ID");
  if (std::find(kSignaturePurposes.begin(), kSignaturePurposes.end(), purpose) == kSignaturePurposes.end()) {
    return Error("unsupported signature purpose");
  }
  if (message.size() > kMaxMessageSize) return Error("signature payload exceeds limit");
  auto key = public_key.Bytes();
  if (!key) return Error("uninitialized hybrid public key");

  platform::Bytes out;
  out.reserve(SignatureDomainLabel.size() + 1 + 5 * 4 + kSchemeName.size() + chain_id.size() + purpose.size() +
              key->size() + message.size());
  // Label and version go in without a prefix because their sizes are fixed.
  platform::Append(out, platform::AsBytes(SignatureDomainLabel));
  out.push_back(kVersion);
  AppendField(out, platform::AsBytes(kSchemeName));
  AppendField(out, platform::AsBytes(chain_id));
  AppendField(out, platform::AsBytes(purpose));
  AppendField(out, *key);
  AppendField(out, message);
  return out;
}

Result<platform::Bytes> Sign(const PrivateKey& private_key, std::string_view chain_id, std::string_view purpose,
                             ByteView message) {
  // Must come first: the optional is dereferenced further down.
  if (!private_key.pq || private_key.classical.size() != platform::ed25519::kPrivateKeyBytes) {
    return Error("uninitialized hybrid private key");
  }
  // Binds the public key stored with the private halves; if it did not match them, verification
  // under the real key would fail.
  auto transcript = Transcript(private_key.public_key, chain_id, purpose, message);
  if (!transcript) return transcript.error();

  platform::Bytes out;
  out.reserve(kSignatureSize);
  out.push_back(kVersion);
  auto classical = platform::ed25519::Sign(private_key.classical, *transcript);
  if (!classical) return classical.error();
  platform::Append(out, *classical);
  auto pq = private_key.pq->Sign(*transcript, platform::AsBytes(MlDsaContext));
  if (!pq) return Error::Wrap(pq.error(), "ML-DSA-65 signing");
  platform::Append(out, *pq);
  return out;
}

Result<void> Verify(const PublicKey& public_key, std::string_view chain_id, std::string_view purpose,
                    ByteView message, ByteView signature) {
  // The exact size makes reading the first byte and both subspans below valid, the last one being
  // 3374 - 65 = 3309 bytes.
  if (signature.size() != kSignatureSize || signature[0] != kVersion) {
    return Error("invalid hybrid signature length or version");
  }
  auto transcript = Transcript(public_key, chain_id, purpose, message);
  if (!transcript) return transcript.error();
  if (!platform::ed25519::Verify(public_key.classical, *transcript,
                                 signature.subspan(1, platform::ed25519::kSignatureBytes))) {
    return Error("invalid Ed25519 component");
  }
  if (!public_key.pq.Verify(*transcript, platform::AsBytes(MlDsaContext),
                            signature.subspan(1 + platform::ed25519::kSignatureBytes))) {
    return Error("invalid ML-DSA-65 component");
  }
  return platform::Ok();
}

}  // namespace security::hybrid
