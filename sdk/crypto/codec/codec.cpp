/*
 * Registers the key types with the two codecs, so that keys held behind the PubKey and PrivKey
 * interfaces can be encoded and decoded. The two lists are separate and differ, so a new key type
 * has to be added to each codec that should carry it.
 */
#include "sdk/crypto/codec/codec.h"

#include "consensus/crypto/sr25519/sr25519.h"
#include "sdk/crypto/keys/ed25519/ed25519.h"
#include "sdk/crypto/keys/hybrid/hybrid.h"
#include "sdk/crypto/keys/multisig/multisig.h"
#include "sdk/crypto/keys/secp256k1/secp256k1.h"
#include "sdk/crypto/keys/secp256r1/secp256r1.h"
#include "sdk/crypto/types/types.h"

namespace sdk::crypto::cryptocodec {

namespace sr25519 = consensus::crypto::sr25519;

// The hybrid and secp256r1 public keys are registered here and not with amino, while sr25519 is
// missing here. Multisig has a public key but no private one.
void RegisterInterfaces(codec::types::InterfaceRegistry& registry) {
  registry.RegisterInterface<types::PubKey>(types::PubKey::kInterfaceName);
  registry.RegisterImplementations<types::PubKey, keys::ed25519::PubKey, keys::hybrid::PubKey,
                                   keys::hybrid::ConsensusPubKey>();
  registry.RegisterImplementations<types::PubKey, keys::secp256k1::PubKey>();
  registry.RegisterImplementations<types::PubKey, keys::multisig::LegacyAminoPubKey>();
  registry.RegisterInterface<types::PrivKey>(types::PrivKey::kInterfaceName);
  registry.RegisterImplementations<types::PrivKey, keys::secp256k1::PrivKey>();
  registry.RegisterImplementations<types::PrivKey, keys::ed25519::PrivKey>();
  registry.RegisterImplementations<types::PubKey, keys::secp256r1::PubKey>();
}

// Amino identifies a concrete type by the name given here, so changing a name makes keys already
// encoded under it undecodable.
void RegisterCrypto(codec::LegacyAmino& cdc) {
  cdc.RegisterInterface<types::PubKey>();
  cdc.RegisterConcrete<sr25519::PubKey>(sr25519::kPubKeyName);
  cdc.RegisterConcrete<keys::ed25519::PubKey>(keys::ed25519::PubKeyName);
  cdc.RegisterConcrete<keys::secp256k1::PubKey>(keys::secp256k1::PubKeyName);
  cdc.RegisterConcrete<keys::multisig::LegacyAminoPubKey>(keys::multisig::PubKeyAminoRoute);
  cdc.RegisterInterface<types::PrivKey>();
  cdc.RegisterConcrete<sr25519::PrivKey>(sr25519::kPrivKeyName);
  cdc.RegisterConcrete<keys::ed25519::PrivKey>(keys::ed25519::PrivKeyName);
  cdc.RegisterConcrete<keys::secp256k1::PrivKey>(keys::secp256k1::PrivKeyName);
}

}  // namespace sdk::crypto::cryptocodec
