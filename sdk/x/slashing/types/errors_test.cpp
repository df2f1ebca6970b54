/*
 * Checks each slashing error against a table of codes and texts, and that all are registered
 * before the test starts. It then probes the codes on either side of the range and a repeated
 * registration.
 */
#include "sdk/x/slashing/types/errors.h"

#include <gtest/gtest.h>

#include "tests/support/program_stop.h"

namespace sdk::x::slashing::types {
namespace {

namespace errors = sdk::types::errors;

TEST(SlashingErrors, EveryCodeIsRegisteredAtStartupWithItsText) {
  struct Case {
    // A reference, so the checks read the module's own error objects rather than copies.
    const platform::Error& err;
    uint32_t code;
    const char* text;
  };
  const Case cases[] = {
      {ErrNoValidatorForAddress, 2, "address is not associated with any known validator"},
      {ErrBadValidatorAddr, 3, "validator does not exist for that address"},
      {ErrValidatorJailed, 4, "validator still jailed; cannot be unjailed"},
      {ErrValidatorNotJailed, 5, "validator not jailed; cannot be unjailed"},
      {ErrMissingSelfDelegation, 6, "validator has no self-delegation; cannot be unjailed"},
      {ErrSelfDelegationTooLowToUnjail, 7, "validator's self delegation less than minimum; cannot be unjailed"},
      {ErrNoSigningInfoFound, 8, "no validator signing info found"},
      {ErrValidatorTombstoned, 9, "validator already tombstoned"},
  };
  uint32_t next = 2;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Rows must stay in code order, since each is compared with a running counter.
    EXPECT_EQ(c.code, next++) << "codes 2 to 9 with no gaps";
    EXPECT_EQ(c.err.text(), c.text);
    ASSERT_TRUE(c.err.kind());
    EXPECT_EQ(c.err.kind()->codespace, "slashing");
    EXPECT_EQ(c.err.kind()->code, c.code);
    EXPECT_TRUE(errors::IsRegistered("slashing", c.code));
    // The gRPC status stays 2 whatever the module's code is.
    EXPECT_EQ(errors::GRPCStatus(c.err).code, 2u);
  }
  // Eight rows move the counter from 2 to 10; a dropped last row would leave it at 9.
  EXPECT_EQ(next, 10u);
  EXPECT_FALSE(errors::IsRegistered("slashing", 1));
  EXPECT_FALSE(errors::IsRegistered("slashing", 10));
  // The stop message quotes the text registered under the code.
  EXPECT_PROGRAM_STOP(errors::Register(ErrValidatorJailed),
                      "error with code 4 is already registered: \"validator still jailed; cannot be unjailed\"");
}

}  // namespace
}  // namespace sdk::x::slashing::types
