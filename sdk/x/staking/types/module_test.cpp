// The staking module's messages and registrations, as the operator's encoding uses them.
#include "sdk/x/staking/types/codec.h"

#include <gtest/gtest.h>

#include "sdk/x/modules_fixture_test.h"
#include "cosmos/staking/v1beta1/authz.pb.h"
#include "cosmos/staking/v1beta1/tx.pb.h"
#include "sdk/types/math/coin.h"
#include "sdk/types/math/coin_proto.h"
#include "sdk/x/staking/types/authz.h"
#include "sdk/x/staking/types/msg.h"

namespace sdk::x::staking::types {
namespace {

using namespace fixture;
using platform::Bytes;

// Every message of the tx file, and the records and registered types they name.
const Schema kSchemas[] = {
    // The messages of the operator's operations.
    {"cosmos.staking.v1beta1.MsgDelegate", kStakingTx, "delegator_address", "cosmos-sdk/MsgDelegate",
     "1 delegator_address acc; 2 validator_address val; 3 amount Coin nn keep"},
    {"cosmos.staking.v1beta1.MsgUndelegate", kStakingTx, "delegator_address", "cosmos-sdk/MsgUndelegate",
     "1 delegator_address acc; 2 validator_address val; 3 amount Coin nn keep"},
    {"cosmos.staking.v1beta1.MsgCreateValidator", kStakingTx, "validator_address", "cosmos-sdk/MsgCreateValidator",
     "1 description Description nn keep; 2 commission CommissionRates nn keep; 3 min_self_delegation Int nn keep; "
     "4 delegator_address acc deprecated; 5 validator_address val; 6 pubkey Any; 7 value Coin nn keep"},
    // The other messages.
    {"cosmos.staking.v1beta1.MsgEditValidator", kStakingTx, "validator_address", "cosmos-sdk/MsgEditValidator",
     "1 description Description nn keep; 2 validator_address val; 3 commission_rate Dec; 4 min_self_delegation Int"},
    {"cosmos.staking.v1beta1.MsgBeginRedelegate", kStakingTx, "delegator_address", "cosmos-sdk/MsgBeginRedelegate",
     "1 delegator_address acc; 2 validator_src_address val; 3 validator_dst_address val; 4 amount Coin nn keep"},
    {"cosmos.staking.v1beta1.MsgCancelUnbondingDelegation", kStakingTx, "delegator_address",
     "cosmos-sdk/MsgCancelUnbondingDelegation",
     "1 delegator_address acc; 2 validator_address val; 3 amount Coin nn keep; 4 creation_height int64"},
    {"cosmos.staking.v1beta1.MsgUpdateParams", kStakingTx, "authority", "cosmos-sdk/x/staking/MsgUpdateParams",
     "1 authority acc; 2 params Params nn keep"},
    // Responses.
    {"cosmos.staking.v1beta1.MsgCreateValidatorResponse", kStakingTx, "", "", ""},
    {"cosmos.staking.v1beta1.MsgEditValidatorResponse", kStakingTx, "", "", ""},
    {"cosmos.staking.v1beta1.MsgDelegateResponse", kStakingTx, "", "", ""},
    {"cosmos.staking.v1beta1.MsgBeginRedelegateResponse", kStakingTx, "", "", "1 completion_time Timestamp nn"},
    {"cosmos.staking.v1beta1.MsgUndelegateResponse", kStakingTx, "", "",
     "1 completion_time Timestamp nn; 2 amount Coin nn"},
    {"cosmos.staking.v1beta1.MsgCancelUnbondingDelegationResponse", kStakingTx, "", "", ""},
    {"cosmos.staking.v1beta1.MsgUpdateParamsResponse", kStakingTx, "", "", ""},
    // Records the messages embed.
    {"cosmos.staking.v1beta1.Description", "cosmos/staking/v1beta1/staking.proto", "", "",
     "1 moniker string; 2 identity string; 3 website string; 4 security_contact string; 5 details string"},
    {"cosmos.staking.v1beta1.CommissionRates", "cosmos/staking/v1beta1/staking.proto", "", "",
     "1 rate Dec nn keep; 2 max_rate Dec nn keep; 3 max_change_rate Dec nn keep"},
    {"cosmos.staking.v1beta1.Params", "cosmos/staking/v1beta1/staking.proto", "", "cosmos-sdk/x/staking/Params",
     "1 unbonding_time Duration nn; 2 max_validators uint32; 3 max_entries uint32; 4 historical_entries uint32; "
     "5 bond_denom string; 6 min_commission_rate Dec nn keep"},
    // The types registered under Authorization and Content.
    {"cosmos.staking.v1beta1.StakeAuthorization", "cosmos/staking/v1beta1/authz.proto", "",
     "cosmos-sdk/StakeAuthorization",
     "1 max_tokens Coin; 2 allow_list Validators oneof=cosmos-sdk/StakeAuthorization/AllowList; "
     "3 deny_list Validators oneof=cosmos-sdk/StakeAuthorization/DenyList; 4 authorization_type AuthorizationType"},
    {"cosmos.staking.v1beta1.StakeAuthorization.Validators", "cosmos/staking/v1beta1/authz.proto", "", "",
     "1 address repeated val"},
};

// Methods are listed by their bare names. The table above holds the matching pairs: Delegate goes
// with MsgDelegate and MsgDelegateResponse. Both the service test and the registration test read
// this value, so a new method needs its name here and two rows there.
const Service kService = {"cosmos.staking.v1beta1.Msg",
                          kStakingTx,
                          {"CreateValidator", "EditValidator", "Delegate", "BeginRedelegate", "Undelegate",
                           "CancelUnbondingDelegation", "UpdateParams"}};

TEST(StakingSchemas, ReadBackFromTheCompiledDescriptors) { ExpectSchemas(kSchemas); }

// Looks from the file towards the table. A check that starts from the rows cannot notice a message
// that has no row.
TEST(StakingSchemas, TheTxFileHoldsExactlyTheTabledMessages) { ExpectFileHoldsOnly(kStakingTx, kSchemas); }

TEST(StakingSchemas, TheAuthorizationTypesAreNamed) {
  // The generated pool knows the .proto files linked into the binary and gives null for any other
  // name, hence the fatal check before the pointer is used.
  const auto* type = DescriptorPool::generated_pool()->FindEnumTypeByName("cosmos.staking.v1beta1.AuthorizationType");
  ASSERT_NE(type, nullptr);
  const char* const names[] = {"AUTHORIZATION_TYPE_UNSPECIFIED", "AUTHORIZATION_TYPE_DELEGATE",
                               "AUTHORIZATION_TYPE_UNDELEGATE", "AUTHORIZATION_TYPE_REDELEGATE",
                               "AUTHORIZATION_TYPE_CANCEL_UNBONDING_DELEGATION"};
  ASSERT_EQ(type->value_count(), 5);
  for (int i = 0; i < 5; ++i) {
    // Looks values up by number and not by position, so the numbers that go on the wire are pinned
    // to their names: 2 must be AUTHORIZATION_TYPE_UNDELEGATE even if the declarations are
    // reordered.
    EXPECT_EQ(type->FindValueByNumber(i)->name(), names[i]);
  }
}

TEST(StakingMsgService, DeclaresItsMethodsInOrderInItsFile) { ExpectService(kService); }

// Adds nothing to the fixture. The subclass gives these tests a suite name of their own while
// registry_ and its set-up come from the base.
class StakingRegistrations : public Registrations {};

TEST_F(StakingRegistrations, EveryRequestIsAMsgAndEveryResponseAMsgResponse) { ExpectRegistered(kService); }

TEST_F(StakingRegistrations, TheCreateValidatorMessageKeepsItsBehaviourAndUnpacksItsKey) {
  // The service registers the same record again, as a bare message; the class with behaviour stays.
  const auto resolved = registry_->Resolve("/cosmos.staking.v1beta1.MsgCreateValidator");
  ASSERT_TRUE(resolved.has_value());
  // The pointer form of dynamic_cast gives null on a mismatch instead of throwing, so a plain
  // record under this URL shows up as a failed expectation.
  EXPECT_NE(dynamic_cast<const MsgCreateValidator*>(resolved->get()), nullptr);

  // The same bytes are compared at the end, after the key has gone through marshalling and
  // unpacking.
  const Bytes key(1985, 0x42);
  // The address text is too short to hold the six checksum characters of bech32, yet construction
  // is expected to succeed, so the address is not decoded at this point.
  auto built = NewMsgCreateValidator("cosmosvaloper1x", std::make_shared<crypto::keys::hybrid::ConsensusPubKey>(key),
                                     sdk::types::NewInt64Coin("uvyr", 1000000), pb::Description(),
                                     pb::CommissionRates(), sdk::types::NewInt(1000000));
  ASSERT_TRUE(built.has_value());
  // As it arrives in a decoded transaction: type URL and bytes only.
  codec::types::Any any("/cosmos.staking.v1beta1.MsgCreateValidator", *codec::types::Marshal(built->record()));
  std::shared_ptr<codec::types::ProtoMessage> msg;
  // The template argument names the interface the URL must be registered under; the result itself
  // arrives through the more general ProtoMessage pointer and is cast afterwards.
  const auto unpacked = registry_->Unpack<codec::types::Msg>(&any, &msg);
  ASSERT_TRUE(unpacked.has_value()) << unpacked.error().text();
  const auto* create = dynamic_cast<const MsgCreateValidator*>(msg.get());
  ASSERT_NE(create, nullptr);
  ASSERT_TRUE(create->Pubkey().has_value());
  // The outer Any was built from a URL and bytes, so nothing decoded came with it. A cached key of
  // the concrete type can therefore only have been put there while unpacking, which must have gone
  // on into the nested pubkey field.
  const auto* consensus_key =
      dynamic_cast<const crypto::keys::hybrid::ConsensusPubKey*>(create->Pubkey()->cached_value().get());
  ASSERT_NE(consensus_key, nullptr) << "the nested key was unpacked";
  EXPECT_EQ(consensus_key->Bytes(), key);
}

TEST_F(StakingRegistrations, TheStakeAuthorizationResolvesAsAnAuthorization) {
  pb::StakeAuthorization stake;
  // The one field that is set, and the one the last check depends on: UNDELEGATE has to turn into
  // the URL of MsgUndelegate.
  stake.set_authorization_type(pb::AUTHORIZATION_TYPE_UNDELEGATE);
  codec::types::Any stake_any("/cosmos.staking.v1beta1.StakeAuthorization", *codec::types::Marshal(stake));
  std::shared_ptr<authz::Authorization> stake_auth;
  ASSERT_TRUE(registry_->Unpack<authz::Authorization>(&stake_any, &stake_auth).has_value());
  // Fatal, because a null result would be dereferenced on the next line.
  ASSERT_NE(dynamic_cast<const StakeAuthorization*>(stake_auth.get()), nullptr);
  EXPECT_EQ(stake_auth->MsgTypeURL(), "/cosmos.staking.v1beta1.MsgUndelegate");
}

class StakingSigners : public Signers {};

// Delegate and undelegate carry an account and a validator address, and their table rows name
// delegator_address as signer. For create-validator the signer is validator_address, so both kinds
// of address text are exercised.
TEST_F(StakingSigners, TheOperatorsMessagesAreSignedByTheRightAddressKind) {
  pb::MsgDelegate delegate;
  delegate.set_delegator_address(account_);
  delegate.set_validator_address(operator_);
  pb::MsgUndelegate undelegate;
  undelegate.set_delegator_address(account_);
  undelegate.set_validator_address(operator_);
  // No key is given. The signer comes from the validator address, so the message serves here
  // without one.
  auto create = NewMsgCreateValidator(operator_, nullptr, sdk::types::NewInt64Coin("uvyr", 1), pb::Description(),
                                      pb::CommissionRates(), sdk::types::NewInt(1));
  ExpectSignedByTheAccount({&delegate, &undelegate, &create->record()});
}

// The create-validator message has its own cases beside its constructor.
TEST(StakingEncodings, TheOperatorsMessagesMatchTheirFieldTables) {
  const Addresses address;
  // Both parts of a coin are length-delimited, the amount being decimal text and not a number.
  // Each takes a tag byte, a length byte and four characters, so this coin is 12 bytes long.
  const std::string coin = Field(1, "uvyr") + Field(2, "1000");
  pb::MsgDelegate delegate;
  delegate.set_delegator_address(address.acc);
  delegate.set_validator_address(address.val);
  *delegate.mutable_amount() = sdk::types::CoinToProto(sdk::types::NewInt64Coin("uvyr", 1000));
  pb::MsgUndelegate undelegate;
  undelegate.set_delegator_address(address.acc);
  undelegate.set_validator_address(address.val);
  *undelegate.mutable_amount() = sdk::types::CoinToProto(sdk::types::NewInt64Coin("uvyr", 1000));
  // Nothing is set, so both addresses drop out and the coin alone remains. Its amount is 12 01 30
  // in hex, and wrapped as field 3 the whole message is 1A 03 12 01 30.
  const pb::MsgDelegate empty_delegate;
  ExpectEncodings({
      {&delegate, Field(1, address.acc) + Field(2, address.val) + Field(3, coin)},
      {&undelegate, Field(1, address.acc) + Field(2, address.val) + Field(3, coin)},
      // The non-nullable coin is not left out, and its amount reads "0".
      {&empty_delegate, Field(3, Field(2, "0"))},
  });
}

}  // namespace
}  // namespace sdk::x::staking::types
