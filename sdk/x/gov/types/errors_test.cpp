/*
 * Checks the governance errors against a table of codes and texts, then against the process-wide
 * error table. The test never calls RegisterErrors itself, so it depends on start-up having done
 * so before the test runs. It also covers the codes that must stay free and the program stop on a
 * second registration.
 */
#include "sdk/x/gov/types/errors.h"

#include <gtest/gtest.h>

#include "tests/support/program_stop.h"

namespace sdk::x::gov::types {
namespace {

namespace errors = sdk::types::errors;

TEST(GovErrors, EighteenCodesAreRegisteredAtStartupWithTheirTexts) {
  struct Case {
    // A reference, so each row looks at the header's own constant and not at a copy.
    const platform::Error& err;
    uint32_t code;
    const char* text;
  };
  const Case cases[] = {
      {ErrInactiveProposal, 3, "inactive proposal"},
      {ErrAlreadyActiveProposal, 4, "proposal already active"},
      {ErrInvalidProposalContent, 5, "invalid proposal content"},
      {ErrInvalidProposalType, 6, "invalid proposal type"},
      {ErrInvalidVote, 7, "invalid vote option"},
      {ErrInvalidGenesis, 8, "invalid genesis state"},
      {ErrNoProposalHandlerExists, 9, "no handler exists for proposal type"},
      {ErrUnroutableProposalMsg, 10, "proposal message not recognized by router"},
      {ErrNoProposalMsgs, 11, "no messages proposed"},
      {ErrInvalidProposalMsg, 12, "invalid proposal message"},
      {ErrInvalidSigner, 13, "expected gov account as only signer for proposal message"},
      {ErrMetadataTooLong, 15, "metadata too long"},
      {ErrMinDepositTooSmall, 16, "minimum deposit is too small"},
      {ErrInvalidProposer, 18, "invalid proposer"},
      {ErrVotingPeriodEnded, 20, "voting period already ended"},
      {ErrInvalidProposal, 21, "invalid proposal"},
      {ErrSummaryTooLong, 22, "summary too long"},
      {ErrInvalidDepositDenom, 23, "invalid deposit denom"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.err.text(), c.text);
    // Stops the test here if there is no kind, since the next lines dereference it.
    ASSERT_TRUE(c.err.kind());
    EXPECT_EQ(c.err.kind()->codespace, "gov");
    EXPECT_EQ(c.err.kind()->code, c.code);
    EXPECT_TRUE(errors::IsRegistered("gov", c.code));
    // 2 is gRPC's UNKNOWN status.
    EXPECT_EQ(errors::GRPCStatus(c.err).code, 2u);
  }
  // 1, 2 and 24 lie just outside the range in use; 14, 17 and 19 are the gaps inside it.
  for (const uint32_t gap : {1u, 2u, 14u, 17u, 19u, 24u}) {
    EXPECT_FALSE(errors::IsRegistered("gov", gap)) << gap;
  }
  // Code 5 is already taken by start-up, so this one call is enough to meet the duplicate check.
  EXPECT_PROGRAM_STOP(errors::Register(ErrInvalidProposalContent),
                      "error with code 5 is already registered: \"invalid proposal content\"");
}

}  // namespace
}  // namespace sdk::x::gov::types
