/*
 * Compares the full content of a registry after the standard registration with a written-out
 * table, then registers again and expects the same content. Both tests read the registry through
 * Tables.
 */
#include "sdk/std/std.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace sdk::standard {
namespace {

using codec::types::InterfaceRegistry;

// Every interface with its sorted type URLs.
std::map<std::string, std::vector<std::string>> Tables(const InterfaceRegistry& registry) {
  std::map<std::string, std::vector<std::string>> tables;
  for (const auto& name : registry.ListAllInterfaces()) {
    auto urls = registry.ListImplementations(name);
    // Sorting removes any dependence on the order in which implementations are listed; the lists
    // in the expected table are written in sorted order to match.
    std::sort(urls.begin(), urls.end());
    tables[name] = std::move(urls);
  }
  return tables;
}

TEST(StandardRegistration, ResolvesEveryTypeURLOfTheTransactionAndKeyTypes) {
  auto registry = InterfaceRegistry::New();
  RegisterInterfaces(*registry);
  // The maps are compared whole, so an extra interface or URL fails just as a missing one does.
  // Interfaces without implementations must still appear, with an empty list.
  const std::map<std::string, std::vector<std::string>> want = {
      {"cosmos.base.v1beta1.Msg", {}},
      {"cosmos.crypto.PrivKey", {"/cosmos.crypto.ed25519.PrivKey", "/cosmos.crypto.secp256k1.PrivKey"}},
      {"cosmos.crypto.PubKey",
       {"/cosmos.crypto.ed25519.PubKey", "/cosmos.crypto.hybrid.ConsensusPubKey", "/cosmos.crypto.hybrid.PubKey",
        "/cosmos.crypto.multisig.LegacyAminoPubKey", "/cosmos.crypto.secp256k1.PubKey", "/cosmos.crypto.secp256r1.PubKey"}},
      {"cosmos.tx.v1beta1.MsgResponse", {}},
      {"cosmos.tx.v1beta1.Tx", {"/cosmos.tx.v1beta1.Tx"}},
      {"cosmos.tx.v1beta1.TxExtensionOptionI", {}},
  };
  EXPECT_EQ(Tables(*registry), want);
  for (const auto& [name, urls] : want) {
    for (const auto& url : urls) {
      SCOPED_TRACE(url);
      const auto resolved = registry->Resolve(url);
      ASSERT_TRUE(resolved.has_value());
      // A URL here is a slash and the type name, so the resolved type must lead back to the URL it
      // was found under.
      EXPECT_EQ("/" + (*resolved)->TypeName(), url);
    }
  }
}

TEST(StandardRegistration, ASecondApplicationChangesNothing) {
  auto registry = InterfaceRegistry::New();
  RegisterInterfaces(*registry);
  const auto once = Tables(*registry);
  RegisterInterfaces(*registry);
  EXPECT_EQ(Tables(*registry), once);
}

}  // namespace
}  // namespace sdk::standard
