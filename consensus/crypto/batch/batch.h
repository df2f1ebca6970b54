// consensus/crypto/batch/batch.h — picks the batch verifier for a key type.
#pragma once
#include <memory>

#include "consensus/crypto/crypto.h"

namespace consensus::crypto::batch {

// A new, empty batch verifier for keys of `key`'s type ("ed25519" or "sr25519"); null (not available)
// for every other type.
std::unique_ptr<crypto::BatchVerifier> CreateBatchVerifier(const crypto::PubKey& key);

}  // namespace consensus::crypto::batch
