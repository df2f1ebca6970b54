// sdk/x/staking/types/errors.h — the staking module's registered errors (codespace "staking").
#pragma once
#include <string_view>

#include "sdk/types/errors/errors.h"

namespace sdk::x::staking::types {

// Codes are unique only within a codespace. Code 18 here is the empty delegator address, while the
// sdk's own code 18 is "invalid request"; the pair of codespace and code tells them apart.
inline constexpr std::string_view kStakingCodespace = "staking";

// Codes run from 2 to 45 without gaps, in order of number and not of topic. Clients see the
// codespace and code, so an existing number must keep its meaning and a new error takes the next
// free one. Being inline, each constant is one object shared by the whole program. A new constant
// also needs a line in RegisterErrors.
inline const platform::Error ErrEmptyValidatorAddr =
    sdk::types::errors::New(kStakingCodespace, 2, "empty validator address");
inline const platform::Error ErrNoValidatorFound =
    sdk::types::errors::New(kStakingCodespace, 3, "validator does not exist");
// Operator address and pubkey are separate uniqueness rules, so a clash on either has its own code
// (4 and 5).
inline const platform::Error ErrValidatorOwnerExists = sdk::types::errors::New(
    kStakingCodespace, 4,
    "validator already exist for this operator address; must use new validator operator address");
inline const platform::Error ErrValidatorPubKeyExists = sdk::types::errors::New(
    kStakingCodespace, 5,
    "validator already exist for this pubkey; must use new validator pubkey");
inline const platform::Error ErrValidatorPubKeyTypeNotSupported =
    sdk::types::errors::New(kStakingCodespace, 6, "validator pubkey type is not supported");
inline const platform::Error ErrValidatorJailed =
    sdk::types::errors::New(kStakingCodespace, 7, "validator for this address is currently jailed");
inline const platform::Error ErrBadRemoveValidator =
    sdk::types::errors::New(kStakingCodespace, 8, "failed to remove validator");
inline const platform::Error ErrCommissionNegative =
    sdk::types::errors::New(kStakingCodespace, 9, "commission must be positive");
// The absolute ceiling of 100%, apart from code 11, which concerns the maximum rate, and code 15,
// which concerns the size of a single change.
inline const platform::Error ErrCommissionHuge =
    sdk::types::errors::New(kStakingCodespace, 10, "commission cannot be more than 100%");
inline const platform::Error ErrCommissionGTMaxRate =
    sdk::types::errors::New(kStakingCodespace, 11, "commission cannot be more than the max rate");
inline const platform::Error ErrCommissionUpdateTime =
    sdk::types::errors::New(kStakingCodespace, 12, "commission cannot be changed more than once in 24h");
// Codes 13 and 14 bound the change rate itself from below and above. Code 15 is about a commission
// change that exceeds that rate.
inline const platform::Error ErrCommissionChangeRateNegative =
    sdk::types::errors::New(kStakingCodespace, 13, "commission change rate must be positive");
inline const platform::Error ErrCommissionChangeRateGTMaxRate =
    sdk::types::errors::New(kStakingCodespace, 14, "commission change rate cannot be more than the max rate");
inline const platform::Error ErrCommissionGTMaxChangeRate =
    sdk::types::errors::New(kStakingCodespace, 15, "commission cannot be changed more than max change rate");
inline const platform::Error ErrSelfDelegationBelowMinimum = sdk::types::errors::New(
    kStakingCodespace, 16,
    "validator's self delegation must be greater than their minimum self delegation");
// The minimum may stay or rise but not fall, so lowering it is an error of its own, separate from
// code 16, where the delegation is too small for the minimum.
inline const platform::Error ErrMinSelfDelegationDecreased =
    sdk::types::errors::New(kStakingCodespace, 17, "minimum self delegation cannot be decrease");
inline const platform::Error ErrEmptyDelegatorAddr =
    sdk::types::errors::New(kStakingCodespace, 18, "empty delegator address");
inline const platform::Error ErrNoDelegation =
    sdk::types::errors::New(kStakingCodespace, 19, "no delegation for (address, validator) tuple");
inline const platform::Error ErrBadDelegatorAddr =
    sdk::types::errors::New(kStakingCodespace, 20, "delegator does not exist with address");
inline const platform::Error ErrNoDelegatorForAddress =
    sdk::types::errors::New(kStakingCodespace, 21, "delegator does not contain delegation");
// Its text is close to that of code 24. Tell the two apart by error object or code, not by
// wording.
inline const platform::Error ErrInsufficientShares =
    sdk::types::errors::New(kStakingCodespace, 22, "insufficient delegation shares");
inline const platform::Error ErrDelegationValidatorEmpty =
    sdk::types::errors::New(kStakingCodespace, 23, "cannot delegate to an empty validator");
inline const platform::Error ErrNotEnoughDelegationShares =
    sdk::types::errors::New(kStakingCodespace, 24, "not enough delegation shares");
// An entry is mature from its completion instant onward, as IsMature in delegation.h defines it;
// one nanosecond earlier it is not.
inline const platform::Error ErrNotMature = sdk::types::errors::New(kStakingCodespace, 25, "entry not mature");
inline const platform::Error ErrNoUnbondingDelegation =
    sdk::types::errors::New(kStakingCodespace, 26, "no unbonding delegation found");
// The limit applies per pair of delegator and validator. Code 33 is the counterpart for
// redelegations, counted per delegator, source and destination.
inline const platform::Error ErrMaxUnbondingDelegationEntries = sdk::types::errors::New(
    kStakingCodespace, 27,
    "too many unbonding delegation entries for (delegator, validator) tuple");
inline const platform::Error ErrNoRedelegation =
    sdk::types::errors::New(kStakingCodespace, 28, "no redelegation found");
inline const platform::Error ErrSelfRedelegation =
    sdk::types::errors::New(kStakingCodespace, 29, "cannot redelegate to the same validator");
// Token amounts are whole numbers, so shares worth 0.9 of a token truncate to 0 and there is
// nothing to move.
inline const platform::Error ErrTinyRedelegationAmount =
    sdk::types::errors::New(kStakingCodespace, 30, "too few tokens to redelegate (truncates to zero tokens)");
inline const platform::Error ErrBadRedelegationDst =
    sdk::types::errors::New(kStakingCodespace, 31, "redelegation destination validator not found");
// Blocks chained moves: while a redelegation from A to B is unfinished, the same delegator cannot
// redelegate onward from B to C.
inline const platform::Error ErrTransitiveRedelegation = sdk::types::errors::New(
    kStakingCodespace, 32,
    "redelegation to this validator already in progress; first redelegation to this validator must complete before next redelegation");
inline const platform::Error ErrMaxRedelegationEntries = sdk::types::errors::New(
    kStakingCodespace, 33,
    "too many redelegation entries for (delegator, src-validator, dst-validator) tuple");
// New shares are the amount divided by the tokens per share. With 0 tokens behind 50 existing
// shares that rate is 0, and no share count can be computed.
inline const platform::Error ErrDelegatorShareExRateInvalid =
    sdk::types::errors::New(kStakingCodespace, 34, "cannot delegate to validators with invalid (zero) ex-rate");
// Together with code 36 this demands exactly one of the two: giving both fails here, giving
// neither fails there.
inline const platform::Error ErrBothShareMsgsGiven =
    sdk::types::errors::New(kStakingCodespace, 35, "both shares amount and shares percent provided");
inline const platform::Error ErrNeitherShareMsgsGiven =
    sdk::types::errors::New(kStakingCodespace, 36, "neither shares amount nor shares percent provided");
// Concerns a record that is present but not valid; code 38 is for one that is not found.
inline const platform::Error ErrInvalidHistoricalInfo =
    sdk::types::errors::New(kStakingCodespace, 37, "invalid historical info");
inline const platform::Error ErrNoHistoricalInfo =
    sdk::types::errors::New(kStakingCodespace, 38, "no historical info found");
inline const platform::Error ErrEmptyValidatorPubKey =
    sdk::types::errors::New(kStakingCodespace, 39, "empty validator public key");
// The lower bound that goes with the upper bounds at codes 10 and 11. It stands here because the
// order follows the numbers.
inline const platform::Error ErrCommissionLTMinRate =
    sdk::types::errors::New(kStakingCodespace, 40, "commission cannot be less than min rate");
inline const platform::Error ErrUnbondingNotFound =
    sdk::types::errors::New(kStakingCodespace, 41, "unbonding operation not found");
// Holds are counted, and an entry is on hold only while its count is above zero. Releasing one at
// 0 would take the count to -1.
inline const platform::Error ErrUnbondingOnHoldRefCountNegative =
    sdk::types::errors::New(kStakingCodespace, 42, "cannot un-hold unbonding operation that is not on hold");
inline const platform::Error ErrInvalidSigner =
    sdk::types::errors::New(kStakingCodespace, 43, "expected authority account as only signer for proposal message");
// The source side of code 31, which reports a missing destination validator.
inline const platform::Error ErrBadRedelegationSrc =
    sdk::types::errors::New(kStakingCodespace, 44, "redelegation source validator not found");
inline const platform::Error ErrNoUnbondingType =
    sdk::types::errors::New(kStakingCodespace, 45, "unbonding type not found");

// Start-up: enters codes 2 to 45 into the process-wide table, in code order.
void RegisterErrors();

}  // namespace sdk::x::staking::types
