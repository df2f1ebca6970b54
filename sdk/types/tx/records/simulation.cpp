#include "sdk/types/tx/records/simulation.h"

#include <string_view>

#include "platform/hex.h"

namespace sdk::types::tx::records {

namespace {

// A valid compressed point whose secret nobody knows: x is the first valid coordinate at or above
// SHA-256("vyrop/simulation-public-key") (one step up), y the odd root.
constexpr std::string_view kSimSecp256k1PubkeyHex = "039F36F4141FD0D4C802B5DE13839F7BD124E76D72A24A5A1FD39F2DE855C0844D";

crypto::keys::secp256k1::PubKey& Key() {
  static crypto::keys::secp256k1::PubKey key(platform::Bytes(crypto::keys::secp256k1::PubKeySize, 0));
  return key;
}

}  // namespace

const crypto::keys::secp256k1::PubKey& SimSecp256k1Pubkey() { return Key(); }

void InitSimulationPubKey() {
  auto bytes = platform::hex::Decode(kSimSecp256k1PubkeyHex);
  if (!bytes) platform::fatal(bytes.error().text());
  Key() = crypto::keys::secp256k1::PubKey(*bytes);
}

}  // namespace sdk::types::tx::records
