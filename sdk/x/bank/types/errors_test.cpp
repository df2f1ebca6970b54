/*
 * Checks the bank module's error values one by one against a table of codes and texts, then looks
 * at codes outside the table and at what a second registration does. Nothing here registers the
 * errors first, so the table passes only if registration ran before the test body.
 */
#include "sdk/x/bank/types/errors.h"

#include <gtest/gtest.h>

#include "tests/support/program_stop.h"

namespace sdk::x::bank::types {
namespace {

namespace errors = sdk::types::errors;

TEST(BankErrors, EveryCodeIsRegisteredAtStartupWithItsText) {
  struct Case {
    const platform::Error& err;
    uint32_t code;
    const char* text;
  };
  const Case cases[] = {
      {ErrNoInputs, 2, "no inputs to send transaction"},
      {ErrNoOutputs, 3, "no outputs to send transaction"},
      {ErrInputOutputMismatch, 4, "sum inputs != sum outputs"},
      {ErrSendDisabled, 5, "send transactions are disabled"},
      {ErrDenomMetadataNotFound, 6, "client denom metadata not found"},
      {ErrInvalidKey, 7, "invalid key"},
      {ErrDuplicateEntry, 8, "duplicate entry"},
      {ErrMultipleSenders, 9, "multiple senders not allowed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.err.text(), c.text);
    // An assertion, since the next two checks dereference the kind.
    ASSERT_TRUE(c.err.kind());
    EXPECT_EQ(c.err.kind()->codespace, "bank");
    EXPECT_EQ(c.err.kind()->code, c.code);
    EXPECT_TRUE(errors::IsRegistered("bank", c.code));
    // This 2 is the gRPC status Unknown, unrelated to bank code 2.
    EXPECT_EQ(errors::GRPCStatus(c.err).code, 2u);
  }
  EXPECT_FALSE(errors::IsRegistered("bank", 1));
  EXPECT_FALSE(errors::IsRegistered("bank", 10));
  // All the codes are taken by now, so the repeated call stops at code 2.
  EXPECT_PROGRAM_STOP(RegisterErrors(), "error with code 2 is already registered: \"no inputs to send transaction\"");
}

}  // namespace
}  // namespace sdk::x::bank::types
