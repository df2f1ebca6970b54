/*
 * Keeps one process-wide table of key type names, which start-up fills and readers see through a
 * const reference.
 */
#include "consensus/types/key_types.h"

#include <string>

#include "consensus/crypto/ed25519/ed25519.h"
#include "consensus/crypto/hybrid/hybrid.h"
#include "consensus/crypto/secp256k1/secp256k1.h"

namespace consensus::types {
namespace {

std::map<std::string, std::string, std::less<>>& Table() {
  static std::map<std::string, std::string, std::less<>> table;
  return table;
}

}  // namespace

const std::map<std::string, std::string, std::less<>>& ConsensusKeyTypeNames() { return Table(); }

void FillConsensusKeyTypeNames() {
  // Assigning the whole map replaces old entries, so a second call leaves the same three, and
  // references handed out earlier see the new contents.
  Table() = {
      {std::string(crypto::hybrid::kKeyType), std::string(crypto::hybrid::kPubKeyName)},
      {std::string(crypto::ed25519::kKeyType), std::string(crypto::ed25519::kPubKeyName)},
      {std::string(crypto::secp256k1::kKeyType), std::string(crypto::secp256k1::kPubKeyName)},
  };
}

}  // namespace consensus::types
