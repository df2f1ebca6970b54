// The slashing module's messages and registrations, as the operator's encoding uses them.
#include "sdk/x/slashing/types/codec.h"

#include <gtest/gtest.h>

#include "sdk/x/modules_fixture_test.h"
#include "cosmos/slashing/v1beta1/tx.pb.h"
#include "sdk/x/authz/authorization.h"
#include "sdk/x/tx/signing/aminojson/encoder.h"

namespace sdk::x::slashing::types {
namespace {

using namespace fixture;
namespace slashpb = ::cosmos::slashing::v1beta1;

// Every message of the tx file, and the records they name.
const Schema kSchemas[] = {
    // The messages of the operator's operations.
    {"cosmos.slashing.v1beta1.MsgUnjail", kSlashingTx, "validator_addr", "cosmos-sdk/MsgUnjail",
     "1 validator_addr val keep name=address"},
    // The other messages.
    {"cosmos.slashing.v1beta1.MsgUpdateParams", kSlashingTx, "authority", "cosmos-sdk/x/slashing/MsgUpdateParams",
     "1 authority acc; 2 params Params nn keep"},
    // Responses.
    {"cosmos.slashing.v1beta1.MsgUnjailResponse", kSlashingTx, "", "", ""},
    {"cosmos.slashing.v1beta1.MsgUpdateParamsResponse", kSlashingTx, "", "", ""},
    // Records the messages embed.
    {"cosmos.slashing.v1beta1.Params", "cosmos/slashing/v1beta1/slashing.proto", "", "cosmos-sdk/x/slashing/Params",
     "1 signed_blocks_window int64; 2 min_signed_per_window bytes Dec nn; 3 downtime_jail_duration Duration nn; "
     "4 slash_fraction_double_sign bytes Dec nn; 5 slash_fraction_downtime bytes Dec nn"},
};

const Service kService = {"cosmos.slashing.v1beta1.Msg", kSlashingTx, {"Unjail", "UpdateParams"}};

TEST(SlashingSchemas, ReadBackFromTheCompiledDescriptors) { ExpectSchemas(kSchemas); }

TEST(SlashingSchemas, TheTxFileHoldsExactlyTheTabledMessages) { ExpectFileHoldsOnly(kSlashingTx, kSchemas); }

TEST(SlashingMsgService, DeclaresItsMethodsInOrderInItsFile) { ExpectService(kService); }

class SlashingRegistrations : public Registrations {};

TEST_F(SlashingRegistrations, EveryRequestIsAMsgAndEveryResponseAMsgResponse) { ExpectRegistered(kService); }

TEST_F(SlashingRegistrations, AMessageIsNoAuthorization) {
  // Slashing registers neither authorizations nor proposal content.
  codec::types::Any wrong("/cosmos.slashing.v1beta1.MsgUnjail", {});
  std::shared_ptr<authz::Authorization> none;
  const auto refused = registry_->Unpack<authz::Authorization>(&wrong, &none);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().text(),
            "no concrete type registered for type URL /cosmos.slashing.v1beta1.MsgUnjail against interface "
            "*cosmos.authz.v1beta1.Authorization");
}

class SlashingSigners : public Signers {};

TEST_F(SlashingSigners, TheUnjailIsSignedByTheOperatorAddressOnly) {
  slashpb::MsgUnjail unjail;
  unjail.set_validator_addr(operator_);
  ExpectSignedByTheAccount({&unjail});

  // The codec follows the field's scalar: an account text where a validator address belongs is refused.
  slashpb::MsgUnjail wrong;
  wrong.set_validator_addr(account_);
  const auto refused = context_->GetSigners(wrong);
  ASSERT_FALSE(refused.has_value());
  EXPECT_NE(refused.error().text().find("hrp does not match bech32 prefix: expected 'cosmosvaloper' got 'cosmos'"),
            std::string::npos)
      << refused.error().text();
}

TEST(SlashingEncodings, TheUnjailMatchesItsFieldTable) {
  const Addresses address;
  slashpb::MsgUnjail unjail;
  unjail.set_validator_addr(address.val);
  const slashpb::MsgUnjail empty_unjail;
  ExpectEncodings({
      {&unjail, Field(1, address.val)},
      {&empty_unjail, ""},
  });
}

TEST(SlashingEncodings, ANonNullableDecimalOfBytesIsWrittenAsZero) {
  slashpb::MsgUpdateParams update;
  update.set_authority("gov");
  // Every decimal "0", the duration as an empty message; the window of 0 is left out.
  const std::string params = Field(2, "0") + Field(3, "") + Field(4, "0") + Field(5, "0");
  EXPECT_EQ(Encoded(update), Field(1, "gov") + Field(2, params));
}

TEST(SlashingAminoJson, TheUnjailAddressIsNeverLeftOut) {
  const auto json = x::tx::signing::aminojson::NewEncoder().Marshal(slashpb::MsgUnjail());
  ASSERT_TRUE(json.has_value()) << json.error().text();
  EXPECT_EQ(platform::ToString(*json), R"({"type":"cosmos-sdk/MsgUnjail","value":{"address":""}})");
}

}  // namespace
}  // namespace sdk::x::slashing::types
