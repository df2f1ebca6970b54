// The governance schemas, read back from the compiled descriptors.
#include <gtest/gtest.h>

#include "sdk/x/modules_fixture_test.h"

namespace sdk::x::gov::types {
namespace {

using namespace fixture;

// These are the names under which the descriptor pool knows the schema files, not paths on disk.
constexpr const char* kGov = "cosmos/gov/v1beta1/gov.proto";
constexpr const char* kGenesis = "cosmos/gov/v1beta1/genesis.proto";
constexpr const char* kTx = "cosmos/gov/v1beta1/tx.proto";

// One row per message: its full name, its file, a field name set only for the four request
// messages, its cosmos-sdk name where it has one, and its fields in order of number. An empty last
// text stands for a message without fields, such as MsgVoteResponse. Changing a field in a schema
// means changing its row here.
const Schema kSchemas[] = {
    {"cosmos.gov.v1beta1.WeightedVoteOption", kGov, "", "", "1 option VoteOption; 2 weight Dec nn keep"},
    {"cosmos.gov.v1beta1.TextProposal", kGov, "", "cosmos-sdk/TextProposal", "1 title string; 2 description string"},
    {"cosmos.gov.v1beta1.Deposit", kGov, "", "",
     "1 proposal_id uint64; 2 depositor acc; 3 amount repeated Coin keep"},
    {"cosmos.gov.v1beta1.Proposal", kGov, "", "",
     "1 proposal_id uint64; 2 content Any; 3 status ProposalStatus; 4 final_tally_result TallyResult nn keep; "
     "5 submit_time Timestamp nn keep; 6 deposit_end_time Timestamp nn keep; 7 total_deposit repeated Coin keep; "
     "8 voting_start_time Timestamp nn keep; 9 voting_end_time Timestamp nn keep"},
    {"cosmos.gov.v1beta1.TallyResult", kGov, "", "", "1 yes Int nn; 2 abstain Int nn; 3 no Int nn; 4 no_with_veto Int nn"},
    {"cosmos.gov.v1beta1.Vote", kGov, "", "",
     "1 proposal_id uint64 keep name=id; 2 voter acc; 3 option VoteOption deprecated; "
     "4 options repeated WeightedVoteOption keep"},
    {"cosmos.gov.v1beta1.DepositParams", kGov, "", "",
     "1 min_deposit repeated Coin; 2 max_deposit_period Duration nn"},
    {"cosmos.gov.v1beta1.VotingParams", kGov, "", "", "1 voting_period Duration nn"},
    {"cosmos.gov.v1beta1.TallyParams", kGov, "", "",
     "1 quorum bytes Dec nn; 2 threshold bytes Dec nn; 3 veto_threshold bytes Dec nn"},
    {"cosmos.gov.v1beta1.GenesisState", kGenesis, "", "",
     "1 starting_proposal_id uint64; 2 deposits repeated Deposit keep; 3 votes repeated Vote keep; "
     "4 proposals repeated Proposal keep; 5 deposit_params DepositParams nn keep; "
     "6 voting_params VotingParams nn keep; 7 tally_params TallyParams nn keep"},
    {"cosmos.gov.v1beta1.MsgSubmitProposal", kTx, "proposer", "cosmos-sdk/MsgSubmitProposal",
     "1 content Any; 2 initial_deposit repeated Coin keep lc; 3 proposer acc"},
    {"cosmos.gov.v1beta1.MsgSubmitProposalResponse", kTx, "", "", "1 proposal_id uint64 keep"},
    {"cosmos.gov.v1beta1.MsgVote", kTx, "voter", "cosmos-sdk/MsgVote",
     "1 proposal_id uint64; 2 voter acc; 3 option VoteOption"},
    {"cosmos.gov.v1beta1.MsgVoteResponse", kTx, "", "", ""},
    {"cosmos.gov.v1beta1.MsgVoteWeighted", kTx, "voter", "cosmos-sdk/MsgVoteWeighted",
     "1 proposal_id uint64 keep; 2 voter acc; 3 options repeated WeightedVoteOption keep"},
    {"cosmos.gov.v1beta1.MsgVoteWeightedResponse", kTx, "", "", ""},
    {"cosmos.gov.v1beta1.MsgDeposit", kTx, "depositor", "cosmos-sdk/MsgDeposit",
     "1 proposal_id uint64 keep; 2 depositor acc; 3 amount repeated Coin keep lc"},
    {"cosmos.gov.v1beta1.MsgDepositResponse", kTx, "", "", ""},
};

// Goes from the table to the descriptors: each row is looked up and compared.
TEST(GovSchemas, ReadBackFromTheCompiledDescriptors) { ExpectSchemas(kSchemas); }

// Goes the other way, from the files to the table, so that a message added to a schema without a
// row here is noticed.
TEST(GovSchemas, TheFilesHoldExactlyTheTabledMessagesAndNoService) {
  for (const char* file : {kGov, kGenesis, kTx}) {
    SCOPED_TRACE(file);
    ExpectFileHoldsOnly(file, kSchemas);
    // The generated pool knows the files whose generated code is linked into the program.
    EXPECT_EQ(DescriptorPool::generated_pool()->FindFileByName(file)->service_count(), 0);
  }
}

// Without an explicit JSON name protobuf would derive "proposalId" from the field name; the schema
// overrides it with "id", which changes the JSON form but not the wire form.
TEST(GovSchemas, TheVoteNamesItsProposalIdInJsonToo) {
  EXPECT_EQ(Find("cosmos.gov.v1beta1.Vote")->FindFieldByName("proposal_id")->json_name(), "id");
}

TEST(GovSchemas, EnumerationsDeclareTheirValues) {
  // Looked up by full name, so a renamed enumeration gives a null pointer, which the assertions
  // below catch before it is used.
  const auto* pool = DescriptorPool::generated_pool();
  const auto* option = pool->FindEnumTypeByName("cosmos.gov.v1beta1.VoteOption");
  const auto* status = pool->FindEnumTypeByName("cosmos.gov.v1beta1.ProposalStatus");
  ASSERT_NE(option, nullptr);
  ASSERT_NE(status, nullptr);
  // The position in the list is the expected number: VOTE_OPTION_NO stands at index 3 and must
  // have value 3. VoteOptionText prints these same names, so renaming one also changes the text of
  // votes.
  const char* options[] = {"VOTE_OPTION_UNSPECIFIED", "VOTE_OPTION_YES", "VOTE_OPTION_ABSTAIN", "VOTE_OPTION_NO",
                           "VOTE_OPTION_NO_WITH_VETO"};
  // Indexed by number in the same way, from 0 for unspecified to 5 for failed.
  const char* statuses[] = {"PROPOSAL_STATUS_UNSPECIFIED", "PROPOSAL_STATUS_DEPOSIT_PERIOD",
                            "PROPOSAL_STATUS_VOTING_PERIOD", "PROPOSAL_STATUS_PASSED", "PROPOSAL_STATUS_REJECTED",
                            "PROPOSAL_STATUS_FAILED"};
  // The counts rule out extra values that the loops below would not visit: with five values
  // declared and 0 to 4 each found under its own name, nothing else can be there.
  ASSERT_EQ(option->value_count(), 5);
  ASSERT_EQ(status->value_count(), 6);
  // FindValueByNumber returns null for an undeclared number, so the numbers must run from 0
  // without a gap.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(option->FindValueByNumber(i)->name(), options[i]);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(status->FindValueByNumber(i)->name(), statuses[i]);
}

}  // namespace
}  // namespace sdk::x::gov::types
