// security/hybrid/signature.h — hybrid signatures: Ed25519 and ML-DSA-65 over one transcript that binds the
// scheme, the chain, a purpose, the signer's key and the message.
#pragma once
#include <array>
#include <cstddef>
#include <string_view>

#include "platform/bytes.h"
#include "platform/result.h"
#include "security/hybrid/keys.h"

namespace security::hybrid {

// One of the eight purpose texts below; the match is exact, byte for byte.
using SignaturePurpose = std::string_view;
inline constexpr SignaturePurpose kPurposeTransaction = "transaction";
inline constexpr SignaturePurpose kPurposeConsensusVote = "consensus-vote";
inline constexpr SignaturePurpose kPurposeConsensusProposal = "consensus-proposal";
inline constexpr SignaturePurpose kPurposeConsensusExtension = "consensus-extension";
inline constexpr SignaturePurpose kPurposeSoftwareRelease = "software-release";
inline constexpr SignaturePurpose kPurposeKeyRotation = "key-rotation";
inline constexpr SignaturePurpose kPurposeWorkerJoin = "worker-join";
inline constexpr SignaturePurpose kPurposeAiReview = "ai-review";
inline constexpr std::array<SignaturePurpose, 8> kSignaturePurposes = {
    kPurposeTransaction,     kPurposeConsensusVote, kPurposeConsensusProposal, kPurposeConsensusExtension,
    kPurposeSoftwareRelease, kPurposeKeyRotation,   kPurposeWorkerJoin,        kPurposeAiReview};

inline constexpr std::string_view kSchemeName = "ed25519-ml-dsa-65-and-v1";
// Frozen: every signature depends on them.
inline constexpr std::string_view SignatureDomainLabel{"Talvoren/signature/v1\0", 22};
inline constexpr std::string_view MlDsaContext = "Talvoren/hybrid/v1";
static_assert(kSchemeName.size() == 24 && MlDsaContext.size() == 18);

inline constexpr size_t kSignatureSize = 1 + platform::ed25519::kSignatureBytes + platform::mldsa65::kSignatureBytes;
static_assert(kSignatureSize == 3374);
inline constexpr size_t kMaxMessageSize = 1048576;

// The bytes both halves sign. Checks, in order: the chain identifier, the purpose, the message size, the key.
platform::Result<platform::Bytes> Transcript(const PublicKey& public_key, std::string_view chain_id,
                                             std::string_view purpose, platform::ByteView message);

// The 3374-byte signature: version 1, the deterministic Ed25519 signature, the hedged ML-DSA-65 one.
platform::Result<platform::Bytes> Sign(const PrivateKey& private_key, std::string_view chain_id,
                                       std::string_view purpose, platform::ByteView message);

// No error when both halves are valid for this key, chain, purpose and message.
platform::Result<void> Verify(const PublicKey& public_key, std::string_view chain_id, std::string_view purpose,
                              platform::ByteView message, platform::ByteView signature);

}  // namespace security::hybrid
