// sdk/crypto/codec/codec.h — the key registrations of the transaction layer: which key messages may
// stand in an Any where a public or private key is expected, and the legacy amino names of the keys.
//
// The namespace is not `codec`, which would hide sdk::codec from everything inside sdk::crypto.
#pragma once
#include "sdk/codec/legacy_amino.h"
#include "sdk/codec/types/interface_registry.h"

namespace sdk::crypto::cryptocodec {

// "cosmos.crypto.PubKey" with the ed25519, hybrid account and hybrid consensus public keys, then the
// secp256k1 and multisig public keys; "cosmos.crypto.PrivKey" with the secp256k1 and ed25519 private
// keys; then the secp256r1 public key. Registering again changes nothing.
void RegisterInterfaces(codec::types::InterfaceRegistry& registry);

// The public-key interface, then the sr25519, ed25519, secp256k1 and multisig public keys; the
// private-key interface, then the sr25519, ed25519 and secp256k1 private keys. The hybrid keys have no
// legacy name. A name given twice stops the program.
void RegisterCrypto(codec::LegacyAmino& cdc);

}  // namespace sdk::crypto::cryptocodec
