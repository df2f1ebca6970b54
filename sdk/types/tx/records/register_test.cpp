/*
 * Checks the registry after RegisterInterfaces, first by its listings and then by use. The first
 * test compares names and implementations, resolves the transaction's type URL and registers a
 * second time. The second sends an encoded transaction through Unpack and reads its message back
 * through HasMsgs.
 */
#include "sdk/types/tx/records/register.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "cosmos/base/v1beta1/coin.pb.h"
#include "sdk/codec/types/marshal.h"
#include "sdk/types/tx/records/tx.h"

namespace sdk::types::tx::records {
namespace {

using codec::types::InterfaceRegistry;

// Takes a copy and sorts it, so the comparisons do not depend on the order in which the registry
// lists its names.
std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

TEST(RegisterInterfaces, NamesTheThreeInterfacesAndTheTransaction) {
  auto registry = InterfaceRegistry::New();
  RegisterInterfaces(*registry);
  const std::vector<std::string> names = {"cosmos.tx.v1beta1.MsgResponse", "cosmos.tx.v1beta1.Tx",
                                          "cosmos.tx.v1beta1.TxExtensionOptionI"};
  EXPECT_EQ(Sorted(registry->ListAllInterfaces()), names);
  EXPECT_TRUE(registry->ListImplementations("cosmos.tx.v1beta1.MsgResponse").empty());
  EXPECT_TRUE(registry->ListImplementations("cosmos.tx.v1beta1.TxExtensionOptionI").empty());
  EXPECT_EQ(registry->ListImplementations("cosmos.tx.v1beta1.Tx"), std::vector<std::string>{"/cosmos.tx.v1beta1.Tx"});

  const auto resolved = registry->Resolve("/cosmos.tx.v1beta1.Tx");
  ASSERT_TRUE(resolved.has_value());
  EXPECT_NE(dynamic_cast<const Tx*>(resolved->get()), nullptr);

  RegisterInterfaces(*registry);
  EXPECT_EQ(Sorted(registry->ListAllInterfaces()), names) << "a second registration changes nothing";
  EXPECT_EQ(registry->ListImplementations("cosmos.tx.v1beta1.Tx").size(), 1u);
}

TEST(RegisterInterfaces, APackedTransactionUnpacksWithItsMessages) {
  auto registry = InterfaceRegistry::New();
  RegisterInterfaces(*registry);
  // A coin plays the message here: the nested Any can be unpacked only if its type is registered
  // under the message interface.
  registry->RegisterInterface<codec::types::Msg, cosmos::base::v1beta1::Coin>("cosmos.base.v1beta1.Msg");

  cosmos::base::v1beta1::Coin coin;
  coin.set_denom("uvyr");
  coin.set_amount("3");
  pb::Tx record;
  *record.mutable_body()->add_messages() = Any::New(codec::types::MakeMsg(coin))->ToProto();
  // Just a type URL and encoded bytes go in, as they would arrive from the wire, so the typed
  // transaction has to come from Unpack.
  Any any("/cosmos.tx.v1beta1.Tx", *codec::types::Marshal(record));

  std::shared_ptr<HasMsgs> tx;
  ASSERT_TRUE(registry->Unpack<HasMsgs>(&any, &tx).has_value());
  ASSERT_NE(tx, nullptr);
  // GetMsgs fails on a message that was never unpacked, so its success shows that Unpack also
  // reached the message nested in the body.
  const auto msgs = tx->GetMsgs();
  ASSERT_TRUE(msgs.has_value());
  ASSERT_EQ(msgs->size(), 1u);
  EXPECT_EQ(codec::types::RecordAs<cosmos::base::v1beta1::Coin>(*msgs->at(0))->amount(), "3");
}

}  // namespace
}  // namespace sdk::types::tx::records
