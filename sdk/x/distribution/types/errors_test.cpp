/*
 * Checks the module's error constants against the process-wide registry: text, codespace, code and
 * gRPC status, then the free codes on either side. The test does not call RegisterErrors itself,
 * so start-up registration must have run before it.
 */
#include "sdk/x/distribution/types/errors.h"

#include <gtest/gtest.h>

#include "tests/support/program_stop.h"

namespace sdk::x::distribution::types {
namespace {

namespace errors = sdk::types::errors;

TEST(DistributionErrors, EveryCodeIsRegisteredAtStartupWithItsText) {
  struct Case {
    const platform::Error& err;
    const char* text;
  };
  const Case cases[] = {
      {ErrEmptyDelegatorAddr, "delegator address is empty"},
      {ErrEmptyWithdrawAddr, "withdraw address is empty"},
      {ErrEmptyValidatorAddr, "validator address is empty"},
      {ErrEmptyDelegationDistInfo, "no delegation distribution info"},
      {ErrNoValidatorDistInfo, "no validator distribution info"},
      {ErrNoValidatorCommission, "no validator commission to withdraw"},
      {ErrSetWithdrawAddrDisabled, "set withdraw address disabled"},
      {ErrBadDistribution, "community pool does not have sufficient coins to distribute"},
      {ErrInvalidProposalAmount, "invalid community pool spend proposal amount"},
      {ErrEmptyProposalRecipient, "invalid community pool spend proposal recipient"},
      {ErrNoValidatorExists, "validator does not exist"},
      {ErrNoDelegationExists, "delegation does not exist"},
  };
  // The code expected of the current row. Rows stand in code order, so a swapped row shows up as a
  // mismatch.
  uint32_t next = 2;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.err.text(), c.text);
    // An ASSERT, because the next checks dereference kind(), which is empty for a plain-text
    // error.
    ASSERT_TRUE(c.err.kind());
    EXPECT_EQ(c.err.kind()->codespace, "distribution");
    EXPECT_EQ(c.err.kind()->code, next) << "codes 2 to 13 with no gaps";
    EXPECT_TRUE(errors::IsRegistered("distribution", next));
    // This 2 is gRPC's standard UNKNOWN status, the same for each row, and has nothing to do with
    // the module's own code 2.
    EXPECT_EQ(errors::GRPCStatus(c.err).code, 2u);
    ++next;
  }
  // Twelve rows take the counter from 2 to 14, so a row dropped from the end of the table is
  // noticed here.
  EXPECT_EQ(next, 14u);
  EXPECT_FALSE(errors::IsRegistered("distribution", 1));
  EXPECT_FALSE(errors::IsRegistered("distribution", 14));
  // A duplicate code ends the program instead of returning an error, so the check has to expect a
  // stop.
  EXPECT_PROGRAM_STOP(errors::Register(ErrInvalidProposalAmount),
                      "error with code 10 is already registered: \"invalid community pool spend proposal amount\"");
}

}  // namespace
}  // namespace sdk::x::distribution::types
