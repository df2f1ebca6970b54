/*
 * Chooses by the key's type name alone, so the key's contents are not examined here, and a further
 * batchable type needs its own line.
 */
#include "consensus/crypto/batch/batch.h"

#include "consensus/crypto/ed25519/ed25519.h"
#include "consensus/crypto/sr25519/sr25519.h"

namespace consensus::crypto::batch {

std::unique_ptr<crypto::BatchVerifier> CreateBatchVerifier(const crypto::PubKey& key) {
  const std::string_view type = key.Type();
  if (type == ed25519::kKeyType) return std::make_unique<ed25519::BatchVerifier>();
  if (type == sr25519::kKeyType) return std::make_unique<sr25519::BatchVerifier>();
  return nullptr;
}

}  // namespace consensus::crypto::batch
