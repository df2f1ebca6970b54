// The bank module's messages and registrations, as the operator's encoding uses them.
#include "sdk/x/bank/types/codec.h"

#include <gtest/gtest.h>

#include "sdk/x/modules_fixture_test.h"
#include "cosmos/bank/v1beta1/authz.pb.h"
#include "cosmos/bank/v1beta1/tx.pb.h"
#include "sdk/types/math/coin.h"
#include "sdk/types/math/coin_proto.h"
#include "sdk/x/bank/types/send_authorization.h"
#include "sdk/x/tx/signing/aminojson/encoder.h"

namespace sdk::x::bank::types {
namespace {

using namespace fixture;
namespace bankpb = ::cosmos::bank::v1beta1;

// Every message of the tx file, and the records and registered types they name.
const Schema kSchemas[] = {
    // The messages of the operator's operations.
    {"cosmos.bank.v1beta1.MsgSend", kBankTx, "from_address", "cosmos-sdk/MsgSend",
     "1 from_address acc; 2 to_address acc; 3 amount repeated Coin nn keep lc"},
    // The other messages.
    {"cosmos.bank.v1beta1.MsgMultiSend", kBankTx, "inputs", "cosmos-sdk/MsgMultiSend",
     "1 inputs repeated Input nn keep; 2 outputs repeated Output nn keep"},
    {"cosmos.bank.v1beta1.MsgUpdateParams", kBankTx, "authority", "cosmos-sdk/x/bank/MsgUpdateParams",
     "1 authority acc; 2 params Params nn keep"},
    {"cosmos.bank.v1beta1.MsgSetSendEnabled", kBankTx, "authority", "cosmos-sdk/MsgSetSendEnabled",
     "1 authority acc; 2 send_enabled repeated SendEnabled; 3 use_default_for repeated string"},
    // Responses.
    {"cosmos.bank.v1beta1.MsgSendResponse", kBankTx, "", "", ""},
    {"cosmos.bank.v1beta1.MsgMultiSendResponse", kBankTx, "", "", ""},
    {"cosmos.bank.v1beta1.MsgUpdateParamsResponse", kBankTx, "", "", ""},
    {"cosmos.bank.v1beta1.MsgSetSendEnabledResponse", kBankTx, "", "", ""},
    // Records the messages embed.
    {"cosmos.bank.v1beta1.Input", "cosmos/bank/v1beta1/bank.proto", "address", "",
     "1 address acc; 2 coins repeated Coin nn"},
    {"cosmos.bank.v1beta1.Output", "cosmos/bank/v1beta1/bank.proto", "", "", "1 address acc; 2 coins repeated Coin nn"},
    {"cosmos.bank.v1beta1.SendEnabled", "cosmos/bank/v1beta1/bank.proto", "", "", "1 denom string; 2 enabled bool"},
    {"cosmos.bank.v1beta1.Params", "cosmos/bank/v1beta1/bank.proto", "", "cosmos-sdk/x/bank/Params",
     "1 send_enabled repeated SendEnabled deprecated; 2 default_send_enabled bool"},
    // Records of the chain-side rules.
    {"cosmos.bank.v1beta1.Balance", "cosmos/bank/v1beta1/bank.proto", "", "", "1 address acc; 2 coins repeated Coin nn"},
    {"cosmos.bank.v1beta1.DenomUnit", "cosmos/bank/v1beta1/bank.proto", "", "",
     "1 denom string; 2 exponent uint32; 3 aliases repeated string"},
    {"cosmos.bank.v1beta1.Metadata", "cosmos/bank/v1beta1/bank.proto", "", "",
     "1 description string; 2 denom_units repeated DenomUnit; 3 base string; 4 display string; 5 name string; "
     "6 symbol string; 7 uri string; 8 uri_hash string"},
    {"cosmos.bank.v1beta1.GenesisState", "cosmos/bank/v1beta1/genesis.proto", "", "",
     "1 params Params nn keep; 2 balances repeated Balance nn keep; 3 supply repeated Coin nn keep; "
     "4 denom_metadata repeated Metadata nn keep; 5 send_enabled repeated SendEnabled nn keep"},
    // The types registered under Authorization and Content.
    {"cosmos.bank.v1beta1.SendAuthorization", "cosmos/bank/v1beta1/authz.proto", "", "cosmos-sdk/SendAuthorization",
     "1 spend_limit repeated Coin nn keep; 2 allow_list repeated acc"},
};

// The method names stand in declaration order, which the service test relies on. The registration
// test reads the same constant, so both work from one list.
const Service kService = {"cosmos.bank.v1beta1.Msg", kBankTx, {"Send", "MultiSend", "UpdateParams", "SetSendEnabled"}};

// Starts from the table and looks up each row, so it cannot notice a message that has no row. The
// two tests after it start from the files to cover that.
TEST(BankSchemas, ReadBackFromTheCompiledDescriptors) { ExpectSchemas(kSchemas); }

// A message added to the tx file needs a row in the table before this passes again.
TEST(BankSchemas, TheTxFileHoldsExactlyTheTabledMessages) { ExpectFileHoldsOnly(kBankTx, kSchemas); }

TEST(BankSchemas, TheRecordFilesHoldExactlyTheTabledMessages) {
  // The whole table is passed for each file, although it also holds rows for the others. The file
  // name is what selects the rows that matter.
  for (const char* file : {"cosmos/bank/v1beta1/bank.proto", "cosmos/bank/v1beta1/genesis.proto",
                           "cosmos/bank/v1beta1/authz.proto"}) {
    ExpectFileHoldsOnly(file, kSchemas);
  }
}

TEST(BankMsgService, DeclaresItsMethodsInOrderInItsFile) { ExpectService(kService); }

// Adds nothing to the shared fixture; it gives these tests a bank name of their own, and registry_
// comes from the base.
class BankRegistrations : public Registrations {};

TEST_F(BankRegistrations, EveryRequestIsAMsgAndEveryResponseAMsgResponse) { ExpectRegistered(kService); }

TEST_F(BankRegistrations, AMessageListedOnlyThroughItsServiceUnpacksAsAMsg) {
  // Two fields are enough here: the check at the end reads back the list entry, which shows that
  // the content survived and not just the type.
  bankpb::MsgSetSendEnabled record;
  record.set_authority("cosmos1authority");
  record.add_use_default_for("uvyr");
  // Built by hand from a type URL and bytes, so the registry has nothing but the URL to find the
  // type by. The URL is the full message name after a slash.
  codec::types::Any any("/cosmos.bank.v1beta1.MsgSetSendEnabled", *codec::types::Marshal(record));
  std::shared_ptr<codec::types::ProtoMessage> msg;
  const auto unpacked = registry_->Unpack<codec::types::Msg>(&any, &msg);
  // An assertion, since msg is dereferenced right after and is filled by a successful unpack.
  ASSERT_TRUE(unpacked.has_value()) << unpacked.error().text();
  // Gives a null pointer when the message holds another record type, hence the check before use.
  const auto* back = codec::types::RecordAs<bankpb::MsgSetSendEnabled>(*msg);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->use_default_for(0), "uvyr");
}

TEST_F(BankRegistrations, TheSendAuthorizationResolvesAsAnAuthorization) {
  bankpb::SendAuthorization send;
  send.add_allow_list("cosmos1friend");
  // The bytes come from the plain generated record, while the result below must be the class that
  // implements the authorization interface.
  codec::types::Any send_any("/cosmos.bank.v1beta1.SendAuthorization", *codec::types::Marshal(send));
  std::shared_ptr<authz::Authorization> send_auth;
  ASSERT_TRUE(registry_->Unpack<authz::Authorization>(&send_any, &send_auth).has_value());
  // Unpacking could succeed with some other implementation of the interface; the cast pins down
  // the concrete class.
  ASSERT_NE(dynamic_cast<const SendAuthorization*>(send_auth.get()), nullptr);
  // The authorization names the message it permits, not its own type.
  EXPECT_EQ(send_auth->MsgTypeURL(), "/cosmos.bank.v1beta1.MsgSend");
}

class BankSigners : public Signers {};

TEST_F(BankSigners, TheSendIsSignedByItsSender) {
  bankpb::MsgSend send;
  send.set_from_address(account_);
  // Not an address at all. The test can pass only if finding the signer leaves the recipient
  // alone.
  send.set_to_address("not read");
  ExpectSignedByTheAccount({&send});
}

TEST(BankEncodings, TheSendMatchesItsFieldTable) {
  const Addresses address;
  // A coin is a nested message with the denomination in field 1 and the amount as decimal text in
  // field 2. The finished bytes then become the content of field 3 of the send.
  const std::string coin = Field(1, "uvyr") + Field(2, "1000");
  bankpb::MsgSend send;
  send.set_from_address(address.acc);
  send.set_to_address("cosmos1recipient");
  sdk::types::CoinsToProto(sdk::types::NewCoins({sdk::types::NewInt64Coin("uvyr", 1000)}), send.mutable_amount());
  // Never filled in, so its expected encoding is zero bytes long.
  const bankpb::MsgSend empty_send;
  ExpectEncodings({
      {&send, Field(1, address.acc) + Field(2, "cosmos1recipient") + Field(3, coin)},
      // Empty strings and lists are left out.
      {&empty_send, ""},
  });
}

TEST(BankAminoJson, TheSendAmountIsNeverLeftOut) {
  // The amount is left unset on purpose. The protobuf encoding drops an empty list, as the test
  // above shows, but the sign JSON must still print it as [].
  bankpb::MsgSend send;
  send.set_from_address("a");
  send.set_to_address("b");
  const auto json = x::tx::signing::aminojson::NewEncoder().Marshal(send);
  ASSERT_TRUE(json.has_value()) << json.error().text();
  // Keys come out in alphabetical order, so amount precedes from_address although it is field 3 in
  // the message. These are the bytes that get signed, so the comparison is exact, without spaces.
  EXPECT_EQ(platform::ToString(*json),
            R"({"type":"cosmos-sdk/MsgSend","value":{"amount":[],"from_address":"a","to_address":"b"}})");
}

}  // namespace
}  // namespace sdk::x::bank::types
