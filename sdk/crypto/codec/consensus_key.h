// sdk/crypto/codec/consensus_key.h — a transaction-layer key as the consensus layer's protobuf public key.
#pragma once
#include "platform/result.h"
#include "sdk/crypto/types/types.h"
#include "tendermint/crypto/keys.pb.h"

namespace sdk::crypto::cryptocodec {

// An ed25519 or secp256k1 key with its bytes as they are, or a ConsensusPubKey whose bytes parse as a
// hybrid public key (the parse error is returned unchanged). Any other key, the account-layer hybrid
// key among them although it has the same type name: "cannot convert <String()> to consensus public
// key: invalid type", wrapping ErrInvalidType.
platform::Result<tendermint::crypto::PublicKey> ToCmtProtoPublicKey(const types::PubKey& key);

}  // namespace sdk::crypto::cryptocodec
