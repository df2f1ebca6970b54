/*
 * Runs the key registrations on a registry or amino codec built inside the test, then reads back
 * what they left there. The registry is checked twice, by listing its names and by resolving type
 * URLs to key objects. The amino table is looked up by C++ type, for the types that must have a
 * name and for two that must have none.
 */
#include "sdk/crypto/codec/codec.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "consensus/crypto/sr25519/sr25519.h"
#include "sdk/crypto/keys/ed25519/ed25519.h"
#include "sdk/crypto/keys/hybrid/hybrid.h"
#include "sdk/crypto/keys/multisig/multisig.h"
#include "sdk/crypto/keys/secp256k1/secp256k1.h"

namespace sdk::crypto::cryptocodec {
namespace {

// Takes the list by value, so the caller's copy stays as it was. Comparing sorted lists keeps the
// tests independent of the order in which the registry hands out its names.
std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

TEST(KeyRegistrations, PublicAndPrivateKeyImplementations) {
  auto registry = codec::types::InterfaceRegistry::New();
  RegisterInterfaces(*registry);
  EXPECT_EQ(Sorted(registry->ListAllInterfaces()), (std::vector<std::string>{"cosmos.crypto.PrivKey", "cosmos.crypto.PubKey"}));
  EXPECT_EQ(Sorted(registry->ListImplementations("cosmos.crypto.PubKey")),
            (std::vector<std::string>{"/cosmos.crypto.ed25519.PubKey", "/cosmos.crypto.hybrid.ConsensusPubKey",
                                      "/cosmos.crypto.hybrid.PubKey", "/cosmos.crypto.multisig.LegacyAminoPubKey",
                                      "/cosmos.crypto.secp256k1.PubKey", "/cosmos.crypto.secp256r1.PubKey"}));
  EXPECT_EQ(Sorted(registry->ListImplementations("cosmos.crypto.PrivKey")),
            (std::vector<std::string>{"/cosmos.crypto.ed25519.PrivKey", "/cosmos.crypto.secp256k1.PrivKey"}))
      << "no hybrid private key";
}

TEST(KeyRegistrations, HybridTypeURLsResolveToTheirKeys) {
  auto registry = codec::types::InterfaceRegistry::New();
  RegisterInterfaces(*registry);
  codec::types::Any account("/cosmos.crypto.hybrid.PubKey", {});
  std::shared_ptr<types::PubKey> key;
  // The value is empty, so the type URL alone picks the class. Unpacking still succeeds, which
  // shows that key length is not checked at this step.
  ASSERT_TRUE(registry->Unpack<types::PubKey>(&account, &key).has_value());
  // The class is examined because both hybrid key classes answer the same type name, so Type()
  // could not tell them apart.
  EXPECT_NE(dynamic_cast<const keys::hybrid::PubKey*>(key.get()), nullptr);

  codec::types::Any consensus("/cosmos.crypto.hybrid.ConsensusPubKey", {});
  // Reuses the pointer that still holds the account key. The unpacking must replace it, or the
  // cast below gives null.
  ASSERT_TRUE(registry->Unpack<types::PubKey>(&consensus, &key).has_value());
  EXPECT_NE(dynamic_cast<const keys::hybrid::ConsensusPubKey*>(key.get()), nullptr);
}

TEST(KeyRegistrations, LegacyNamesLeaveTheHybridKeysOut) {
  codec::LegacyAmino cdc;
  RegisterCrypto(cdc);
  const struct {
    std::type_index type;
    const char* name;
  } named[] = {
      {typeid(consensus::crypto::sr25519::PubKey), "tendermint/PubKeySr25519"},
      {typeid(keys::ed25519::PubKey), "tendermint/PubKeyEd25519"},
      {typeid(keys::secp256k1::PubKey), "tendermint/PubKeySecp256k1"},
      {typeid(keys::multisig::LegacyAminoPubKey), "tendermint/PubKeyMultisigThreshold"},
      {typeid(consensus::crypto::sr25519::PrivKey), "tendermint/PrivKeySr25519"},
      {typeid(keys::ed25519::PrivKey), "tendermint/PrivKeyEd25519"},
      {typeid(keys::secp256k1::PrivKey), "tendermint/PrivKeySecp256k1"},
  };
  for (const auto& n : named) EXPECT_EQ(cdc.Amino.NameOf(n.type), n.name);
  EXPECT_FALSE(cdc.Amino.NameOf(typeid(keys::hybrid::PubKey)).has_value());
  EXPECT_FALSE(cdc.Amino.NameOf(typeid(keys::hybrid::ConsensusPubKey)).has_value());
  // The second call has to use the codec filled above, since names clash within one codec. The
  // program stop reaches the test as an exception.
  EXPECT_THROW(RegisterCrypto(cdc), platform::ProgramStop) << "a name given twice";
}

}  // namespace
}  // namespace sdk::crypto::cryptocodec
