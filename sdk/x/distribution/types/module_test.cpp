// The distribution module's messages and registrations, as the operator's encoding uses them.
#include "sdk/x/distribution/types/codec.h"

#include <gtest/gtest.h>

#include "sdk/x/modules_fixture_test.h"
#include "cosmos/distribution/v1beta1/distribution.pb.h"
#include "cosmos/distribution/v1beta1/tx.pb.h"
#include "sdk/x/distribution/types/proposal.h"

namespace sdk::x::distribution::types {
namespace {

using namespace fixture;
namespace distrpb = ::cosmos::distribution::v1beta1;

// File column of the state records' rows. The Params and CommunityPoolSpendProposal rows spell the
// same path out, so a change of path touches those two as well.
constexpr const char* kDistr = "cosmos/distribution/v1beta1/distribution.proto";
// File column of the genesis state and its per-address records, some of whose fields use record
// types declared in kDistr.
constexpr const char* kDistrGenesis = "cosmos/distribution/v1beta1/genesis.proto";

// Every message of the module's files: the tx file's, the records they name, the registered types, the
// state records and the genesis state.
const Schema kSchemas[] = {
    // The messages of the operator's operations.
    {"cosmos.distribution.v1beta1.MsgWithdrawDelegatorReward", kDistrTx, "delegator_address",
     "cosmos-sdk/MsgWithdrawDelegationReward", "1 delegator_address acc; 2 validator_address val"},
    {"cosmos.distribution.v1beta1.MsgWithdrawValidatorCommission", kDistrTx, "validator_address",
     "cosmos-sdk/MsgWithdrawValCommission", "1 validator_address val"},
    // The other messages.
    {"cosmos.distribution.v1beta1.MsgSetWithdrawAddress", kDistrTx, "delegator_address",
     "cosmos-sdk/MsgModifyWithdrawAddress", "1 delegator_address acc; 2 withdraw_address acc"},
    {"cosmos.distribution.v1beta1.MsgFundCommunityPool", kDistrTx, "depositor", "cosmos-sdk/MsgFundCommunityPool",
     "1 amount repeated Coin nn keep lc; 2 depositor acc"},
    {"cosmos.distribution.v1beta1.MsgUpdateParams", kDistrTx, "authority", "cosmos-sdk/distribution/MsgUpdateParams",
     "1 authority acc; 2 params Params nn keep"},
    {"cosmos.distribution.v1beta1.MsgCommunityPoolSpend", kDistrTx, "authority",
     "cosmos-sdk/distr/MsgCommunityPoolSpend",
     "1 authority acc; 2 recipient string; 3 amount repeated Coin nn keep lc"},
    {"cosmos.distribution.v1beta1.MsgDepositValidatorRewardsPool", kDistrTx, "depositor",
     "cosmos-sdk/distr/MsgDepositValRewards",
     "1 depositor acc; 2 validator_address val; 3 amount repeated Coin nn keep lc"},
    // Responses.
    {"cosmos.distribution.v1beta1.MsgSetWithdrawAddressResponse", kDistrTx, "", "", ""},
    {"cosmos.distribution.v1beta1.MsgWithdrawDelegatorRewardResponse", kDistrTx, "", "",
     "1 amount repeated Coin nn keep lc"},
    {"cosmos.distribution.v1beta1.MsgWithdrawValidatorCommissionResponse", kDistrTx, "", "",
     "1 amount repeated Coin nn keep lc"},
    {"cosmos.distribution.v1beta1.MsgFundCommunityPoolResponse", kDistrTx, "", "", ""},
    {"cosmos.distribution.v1beta1.MsgUpdateParamsResponse", kDistrTx, "", "", ""},
    {"cosmos.distribution.v1beta1.MsgCommunityPoolSpendResponse", kDistrTx, "", "", ""},
    {"cosmos.distribution.v1beta1.MsgDepositValidatorRewardsPoolResponse", kDistrTx, "", "", ""},
    // Records the messages embed.
    {"cosmos.distribution.v1beta1.Params", "cosmos/distribution/v1beta1/distribution.proto", "",
     "cosmos-sdk/x/distribution/Params",
     "1 community_tax Dec nn keep; 2 base_proposer_reward Dec nn keep deprecated; "
     "3 bonus_proposer_reward Dec nn keep deprecated; 4 withdraw_addr_enabled bool"},
    // The types registered under Authorization and Content.
    {"cosmos.distribution.v1beta1.CommunityPoolSpendProposal", "cosmos/distribution/v1beta1/distribution.proto", "", "",
     "1 title string; 2 description string; 3 recipient string; 4 amount repeated Coin nn"},
    // The state records and the genesis state.
    {"cosmos.distribution.v1beta1.CommunityPoolSpendProposalWithDeposit", kDistr, "", "",
     "1 title string; 2 description string; 3 recipient string; 4 amount string; 5 deposit string"},
    {"cosmos.distribution.v1beta1.FeePool", kDistr, "", "", "1 community_pool repeated DecCoin nn"},
    {"cosmos.distribution.v1beta1.ValidatorHistoricalRewards", kDistr, "", "",
     "1 cumulative_reward_ratio repeated DecCoin nn; 2 reference_count uint32"},
    {"cosmos.distribution.v1beta1.ValidatorCurrentRewards", kDistr, "", "",
     "1 rewards repeated DecCoin nn; 2 period uint64"},
    {"cosmos.distribution.v1beta1.ValidatorAccumulatedCommission", kDistr, "", "",
     "1 commission repeated DecCoin nn"},
    {"cosmos.distribution.v1beta1.ValidatorOutstandingRewards", kDistr, "", "", "1 rewards repeated DecCoin nn"},
    {"cosmos.distribution.v1beta1.ValidatorSlashEvent", kDistr, "", "", "1 validator_period uint64; 2 fraction Dec nn"},
    {"cosmos.distribution.v1beta1.ValidatorSlashEvents", kDistr, "", "",
     "1 validator_slash_events repeated ValidatorSlashEvent nn"},
    {"cosmos.distribution.v1beta1.DelegatorStartingInfo", kDistr, "", "",
     "1 previous_period uint64; 2 stake Dec nn; 3 height uint64 name=creation_height"},
    {"cosmos.distribution.v1beta1.DelegationDelegatorReward", kDistr, "", "",
     "1 validator_address string; 2 reward repeated DecCoin nn"},
    {"cosmos.distribution.v1beta1.GenesisState", kDistrGenesis, "", "",
     "1 params Params nn; 2 fee_pool FeePool nn; 3 delegator_withdraw_infos repeated DelegatorWithdrawInfo nn; "
     "4 previous_proposer string; 5 outstanding_rewards repeated ValidatorOutstandingRewardsRecord nn; "
     "6 validator_accumulated_commissions repeated ValidatorAccumulatedCommissionRecord nn; "
     "7 validator_historical_rewards repeated ValidatorHistoricalRewardsRecord nn; "
     "8 validator_current_rewards repeated ValidatorCurrentRewardsRecord nn; "
     "9 delegator_starting_infos repeated DelegatorStartingInfoRecord nn; "
     "10 validator_slash_events repeated ValidatorSlashEventRecord nn"},
    {"cosmos.distribution.v1beta1.DelegatorWithdrawInfo", kDistrGenesis, "", "",
     "1 delegator_address string; 2 withdraw_address string"},
    {"cosmos.distribution.v1beta1.ValidatorOutstandingRewardsRecord", kDistrGenesis, "", "",
     "1 validator_address string; 2 outstanding_rewards repeated DecCoin nn"},
    {"cosmos.distribution.v1beta1.ValidatorAccumulatedCommissionRecord", kDistrGenesis, "", "",
     "1 validator_address string; 2 accumulated ValidatorAccumulatedCommission nn"},
    {"cosmos.distribution.v1beta1.ValidatorHistoricalRewardsRecord", kDistrGenesis, "", "",
     "1 validator_address string; 2 period uint64; 3 rewards ValidatorHistoricalRewards nn"},
    {"cosmos.distribution.v1beta1.ValidatorCurrentRewardsRecord", kDistrGenesis, "", "",
     "1 validator_address string; 2 rewards ValidatorCurrentRewards nn"},
    {"cosmos.distribution.v1beta1.DelegatorStartingInfoRecord", kDistrGenesis, "", "",
     "1 delegator_address string; 2 validator_address string; 3 starting_info DelegatorStartingInfo nn"},
    {"cosmos.distribution.v1beta1.ValidatorSlashEventRecord", kDistrGenesis, "", "",
     "1 validator_address string; 2 height uint64; 3 period uint64; 4 validator_slash_event ValidatorSlashEvent nn"},
};

// The methods stand in the order in which the service declares them, not in the order of the
// message rows above, which begin with the two withdrawals. The registration test uses the same
// constant, so a new method needs its name here as well as rows in kSchemas for its request and
// response.
const Service kService = {"cosmos.distribution.v1beta1.Msg",
                          kDistrTx,
                          {"SetWithdrawAddress", "WithdrawDelegatorReward", "WithdrawValidatorCommission",
                           "FundCommunityPool", "UpdateParams", "CommunityPoolSpend", "DepositValidatorRewardsPool"}};

// The table is the expected side and the descriptors linked into the program are the actual one,
// so a changed field number, name or type in a .proto needs the same change in its row.
TEST(DistributionSchemas, ReadBackFromTheCompiledDescriptors) { ExpectSchemas(kSchemas); }

// The opposite direction of the test above: a message added to the tx file without a row fails
// here, even though the existing rows still match. The whole table is passed, so only rows whose
// file column names this file can count.
TEST(DistributionSchemas, TheTxFileHoldsExactlyTheTabledMessages) { ExpectFileHoldsOnly(kDistrTx, kSchemas); }

// The same completeness check for the two files without requests; with the tx test it covers the
// three files that the table names.
TEST(DistributionSchemas, TheRecordAndGenesisFilesHoldExactlyTheTabledMessages) {
  ExpectFileHoldsOnly(kDistr, kSchemas);
  ExpectFileHoldsOnly(kDistrGenesis, kSchemas);
}

// Deprecation of a whole message has no place in its row, hence a test of its own. Deprecated
// fields are marked in the table, as on base_proposer_reward.
TEST(DistributionSchemas, TheProposalIsDeprecated) {
  EXPECT_TRUE(Find("cosmos.distribution.v1beta1.CommunityPoolSpendProposal")->options().deprecated());
}

// Order matters here: SetWithdrawAddress has to come first and DepositValidatorRewardsPool last.
TEST(DistributionMsgService, DeclaresItsMethodsInOrderInItsFile) { ExpectService(kService); }

// Adds nothing to the shared fixture but a name, under which the tests are reported; registry_ is
// inherited from it.
class DistributionRegistrations : public Registrations {};

// Works from the service's methods: for FundCommunityPool, MsgFundCommunityPool must be known as a
// Msg and MsgFundCommunityPoolResponse as a MsgResponse.
TEST_F(DistributionRegistrations, EveryRequestIsAMsgAndEveryResponseAMsgResponse) { ExpectRegistered(kService); }

// Goes the full way from record to bytes, into an Any, and back out through the registry as a
// Content. This shows that the generated message's name leads to the wrapper class with its
// virtual methods.
TEST_F(DistributionRegistrations, TheProposalResolvesAsProposalContent) {
  distrpb::CommunityPoolSpendProposal proposal;
  proposal.set_title("t");
  proposal.set_description("d");
  // The type URL is a slash and the message's full name, and the registry chooses the concrete
  // type by it. Marshal gives a result, from which the star takes the bytes.
  codec::types::Any proposal_any("/cosmos.distribution.v1beta1.CommunityPoolSpendProposal",
                                 *codec::types::Marshal(proposal));
  std::shared_ptr<gov::types::Content> content;
  // An ASSERT, like the null check after it, because the getters below dereference content.
  ASSERT_TRUE(registry_->Unpack<gov::types::Content>(&proposal_any, &content).has_value());
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->GetTitle(), "t");
  EXPECT_EQ(content->GetDescription(), "d");
  // The route and the type come from constants of the wrapper class and not from the encoded
  // record, so they prove that the right class was built, not just that the fields survived.
  EXPECT_EQ(content->ProposalRoute(), "distribution");
  EXPECT_EQ(content->ProposalType(), "CommunityPoolSpend");
}

// Inherits account_ and operator_, the address texts that fill the delegator and validator fields
// below.
class DistributionSigners : public Signers {};

// The signer field is delegator_address in the first message and validator_address in the second,
// as the third column of their rows has it. The two address kinds must both lead to the one
// account that the helper expects.
TEST_F(DistributionSigners, TheWithdrawalsAreSignedByTheRightAddressKind) {
  distrpb::MsgWithdrawDelegatorReward reward;
  reward.set_delegator_address(account_);
  reward.set_validator_address(operator_);
  distrpb::MsgWithdrawValidatorCommission commission;
  commission.set_validator_address(operator_);
  ExpectSignedByTheAccount({&reward, &commission});
}

// The expected bytes are put together by hand from field numbers and texts, so the generated
// serializer is not compared with itself.
TEST(DistributionEncodings, TheWithdrawalsMatchTheirFieldTables) {
  const Addresses address;
  distrpb::MsgWithdrawDelegatorReward reward;
  reward.set_delegator_address(address.acc);
  reward.set_validator_address(address.val);
  distrpb::MsgWithdrawValidatorCommission commission;
  commission.set_validator_address(address.val);
  // The expected fields are joined in ascending number, the order in which protobuf's C++
  // serializer writes them. The validator address is field 2 of the reward message but field 1 of
  // the commission message.
  ExpectEncodings({
      {&reward, Field(1, address.acc) + Field(2, address.val)},
      {&commission, Field(1, address.val)},
  });
}

}  // namespace
}  // namespace sdk::x::distribution::types
