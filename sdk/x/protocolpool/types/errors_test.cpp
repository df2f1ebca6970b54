/*
 * Checks the error's text, codespace and code, and that it is already in the process-wide table
 * when the test starts.
 */
#include "sdk/x/protocolpool/types/errors.h"

#include <gtest/gtest.h>

#include "tests/support/program_stop.h"

namespace sdk::x::protocolpool::types {
namespace {

namespace errors = sdk::types::errors;

TEST(ProtocolPoolErrors, CodeTwoIsRegisteredAtStartup) {
  EXPECT_EQ(ErrInvalidSigner.text(), "expected authority account as only signer for community pool spend message");
  // Asserted, because the next lines dereference the kind.
  ASSERT_TRUE(ErrInvalidSigner.kind());
  EXPECT_EQ(ErrInvalidSigner.kind()->codespace, "protocolpool");
  EXPECT_EQ(ErrInvalidSigner.kind()->code, 2u);
  EXPECT_TRUE(errors::IsRegistered("protocolpool", 2));
  EXPECT_FALSE(errors::IsRegistered("protocolpool", 1));
  EXPECT_FALSE(errors::IsRegistered("protocolpool", 3));
  // This is the gRPC status, not the module's code: slashing's codes 2 to 9 give 2 as well.
  EXPECT_EQ(errors::GRPCStatus(ErrInvalidSigner).code, 2u);
  EXPECT_PROGRAM_STOP(
      errors::Register(ErrInvalidSigner),
      "error with code 2 is already registered: \"expected authority account as only signer for community pool "
      "spend message\"");
}

}  // namespace
}  // namespace sdk::x::protocolpool::types
