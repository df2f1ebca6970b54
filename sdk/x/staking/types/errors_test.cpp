/*
 * Checks the staking errors as they stand once the program has started: their codes, texts,
 * codespace and gRPC status, how they behave when wrapped, and what happens when a code is
 * registered twice. No test here performs a successful registration, so all of them rely on the
 * table having been registered before the first one runs. The main test walks a hand-written table
 * in code order beside a running counter. The other two take single errors from that table and
 * depend on the texts it pins.
 */
#include "sdk/x/staking/types/errors.h"

#include <gtest/gtest.h>

#include "tests/support/program_stop.h"

namespace sdk::x::staking::types {
namespace {

namespace errors = sdk::types::errors;

TEST(StakingErrors, EveryCodeIsRegisteredAtStartupWithItsText) {
  struct Case {
    // A reference, so the checks look at the registered global itself and not at a copy made for
    // the table.
    const platform::Error& err;
    uint32_t code;
    const char* text;
  };
  // Rows must stay in ascending code order, because the loop compares each one with a counter that
  // goes up by one.
  const Case cases[] = {
      {ErrEmptyValidatorAddr, 2, "empty validator address"},
      {ErrNoValidatorFound, 3, "validator does not exist"},
      {ErrValidatorOwnerExists, 4, "validator already exist for this operator address; must use new validator operator address"},
      {ErrValidatorPubKeyExists, 5, "validator already exist for this pubkey; must use new validator pubkey"},
      {ErrValidatorPubKeyTypeNotSupported, 6, "validator pubkey type is not supported"},
      {ErrValidatorJailed, 7, "validator for this address is currently jailed"},
      {ErrBadRemoveValidator, 8, "failed to remove validator"},
      {ErrCommissionNegative, 9, "commission must be positive"},
      {ErrCommissionHuge, 10, "commission cannot be more than 100%"},
      {ErrCommissionGTMaxRate, 11, "commission cannot be more than the max rate"},
      {ErrCommissionUpdateTime, 12, "commission cannot be changed more than once in 24h"},
      {ErrCommissionChangeRateNegative, 13, "commission change rate must be positive"},
      {ErrCommissionChangeRateGTMaxRate, 14, "commission change rate cannot be more than the max rate"},
      {ErrCommissionGTMaxChangeRate, 15, "commission cannot be changed more than max change rate"},
      {ErrSelfDelegationBelowMinimum, 16, "validator's self delegation must be greater than their minimum self delegation"},
      {ErrMinSelfDelegationDecreased, 17, "minimum self delegation cannot be decrease"},
      {ErrEmptyDelegatorAddr, 18, "empty delegator address"},
      {ErrNoDelegation, 19, "no delegation for (address, validator) tuple"},
      {ErrBadDelegatorAddr, 20, "delegator does not exist with address"},
      {ErrNoDelegatorForAddress, 21, "delegator does not contain delegation"},
      {ErrInsufficientShares, 22, "insufficient delegation shares"},
      {ErrDelegationValidatorEmpty, 23, "cannot delegate to an empty validator"},
      {ErrNotEnoughDelegationShares, 24, "not enough delegation shares"},
      {ErrNotMature, 25, "entry not mature"},
      {ErrNoUnbondingDelegation, 26, "no unbonding delegation found"},
      {ErrMaxUnbondingDelegationEntries, 27, "too many unbonding delegation entries for (delegator, validator) tuple"},
      {ErrNoRedelegation, 28, "no redelegation found"},
      {ErrSelfRedelegation, 29, "cannot redelegate to the same validator"},
      {ErrTinyRedelegationAmount, 30, "too few tokens to redelegate (truncates to zero tokens)"},
      {ErrBadRedelegationDst, 31, "redelegation destination validator not found"},
      {ErrTransitiveRedelegation, 32, "redelegation to this validator already in progress; first redelegation to this validator must complete before next redelegation"},
      {ErrMaxRedelegationEntries, 33, "too many redelegation entries for (delegator, src-validator, dst-validator) tuple"},
      {ErrDelegatorShareExRateInvalid, 34, "cannot delegate to validators with invalid (zero) ex-rate"},
      {ErrBothShareMsgsGiven, 35, "both shares amount and shares percent provided"},
      {ErrNeitherShareMsgsGiven, 36, "neither shares amount nor shares percent provided"},
      {ErrInvalidHistoricalInfo, 37, "invalid historical info"},
      {ErrNoHistoricalInfo, 38, "no historical info found"},
      {ErrEmptyValidatorPubKey, 39, "empty validator public key"},
      {ErrCommissionLTMinRate, 40, "commission cannot be less than min rate"},
      {ErrUnbondingNotFound, 41, "unbonding operation not found"},
      {ErrUnbondingOnHoldRefCountNegative, 42, "cannot un-hold unbonding operation that is not on hold"},
      {ErrInvalidSigner, 43, "expected authority account as only signer for proposal message"},
      {ErrBadRedelegationSrc, 44, "redelegation source validator not found"},
      {ErrNoUnbondingType, 45, "unbonding type not found"},
  };
  uint32_t next = 2;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The counter moves on even when the comparison fails. The first row compares 2 with 2 and
    // leaves 3; if the row for 12 were dropped, 13 would meet 12 and each later row would fail
    // too.
    EXPECT_EQ(c.code, next++) << "codes 2 to 45 with no gaps";
    EXPECT_EQ(c.err.text(), c.text);
    // Fatal, because the next lines read through kind().
    ASSERT_TRUE(c.err.kind());
    EXPECT_EQ(c.err.kind()->codespace, "staking");
    EXPECT_EQ(c.err.kind()->code, c.code);
    EXPECT_TRUE(errors::IsRegistered("staking", c.code));
    // Status 2 is UNKNOWN in gRPC. Each row expects it whatever its own code is, so the staking
    // code does not become the gRPC code.
    EXPECT_EQ(errors::GRPCStatus(c.err).code, 2u);
  }
  // The 44 rows from 2 to 45 leave the counter at 46. This catches a row missing from the end,
  // which the comparison inside the loop cannot notice.
  EXPECT_EQ(next, 46u);
  // The codes just outside the range are free. A new error with code 46 needs a row above and a
  // change to both end checks.
  EXPECT_FALSE(errors::IsRegistered("staking", 1));
  EXPECT_FALSE(errors::IsRegistered("staking", 46));
}

TEST(StakingErrors, WrappedTextPutsTheContextFirstAndStillMatches) {
  EXPECT_EQ(ErrCommissionUpdateTime.text(), "commission cannot be changed more than once in 24h");
  const platform::Error wrapped = errors::Wrap(ErrCommissionUpdateTime, "edit validator");
  EXPECT_EQ(wrapped.text(), "edit validator: commission cannot be changed more than once in 24h");
  EXPECT_TRUE(errors::Is(wrapped, ErrCommissionUpdateTime));
  // Code 10 shares the codespace with code 12 and still does not match, so a match needs more than
  // the same module.
  EXPECT_FALSE(errors::Is(wrapped, ErrCommissionHuge));
}

TEST(StakingErrors, RegisteringACodeAgainStops) {
  // Even the very same error object is refused, so registration cannot be repeated harmlessly. The
  // message quotes the code and the text already held.
  EXPECT_PROGRAM_STOP(errors::Register(ErrCommissionUpdateTime),
                      "error with code 12 is already registered: \"commission cannot be changed more than once in 24h\"");
  // The whole table again stops at its first code.
  EXPECT_PROGRAM_STOP(RegisterErrors(), "error with code 2 is already registered: \"empty validator address\"");
}

}  // namespace
}  // namespace sdk::x::staking::types
