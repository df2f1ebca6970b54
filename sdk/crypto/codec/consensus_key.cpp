/*
 * Turns an SDK public key into the consensus layer's protobuf key by trying three concrete classes
 * in turn and setting the matching member of the message. The bytes of ed25519 and secp256k1 keys
 * are copied unchecked, while hybrid bytes must parse first. A key of another class falls through
 * to the error.
 */
#include "sdk/crypto/codec/consensus_key.h"

#include <string>

#include "sdk/crypto/keys/ed25519/ed25519.h"
#include "sdk/crypto/keys/hybrid/hybrid.h"
#include "sdk/crypto/keys/secp256k1/secp256k1.h"
#include "sdk/types/errors/errors.h"
#include "security/hybrid/keys.h"

namespace sdk::crypto::cryptocodec {

platform::Result<tendermint::crypto::PublicKey> ToCmtProtoPublicKey(const types::PubKey& key) {
  // By class, not by Type(): both hybrid key classes answer the same type name, and only the consensus
  // one is a consensus key.
  tendermint::crypto::PublicKey message;
  auto copy = [](const platform::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); };
  if (const auto* ed = dynamic_cast<const keys::ed25519::PubKey*>(&key)) {
    message.set_ed25519(copy(ed->Bytes()));
  } else if (const auto* secp = dynamic_cast<const keys::secp256k1::PubKey*>(&key)) {
    message.set_secp256k1(copy(secp->Bytes()));
  } else if (const auto* consensus = dynamic_cast<const keys::hybrid::ConsensusPubKey*>(&key)) {
    const platform::Bytes bytes = consensus->Bytes();
    // The parse serves as a check: its result is dropped and the key's own bytes are stored
    // unchanged.
    auto parsed = security::hybrid::ParsePublicKey(bytes);
    if (!parsed) return parsed.error();
    message.set_ed25519_mldsa65(copy(bytes));
  } else {
    return sdk::types::errors::Wrapf(sdk::types::errors::ErrInvalidType, "cannot convert {} to consensus public key", key.String());
  }
  return message;
}

}  // namespace sdk::crypto::cryptocodec
