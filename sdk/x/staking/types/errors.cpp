/*
 * Hands the staking errors, one after another, to the shared error registry. The error objects
 * themselves are defined in the header; this function only walks a fixed list of their addresses,
 * so it has to run after they have been constructed.
 */
#include "sdk/x/staking/types/errors.h"

namespace sdk::x::staking::types {

void RegisterErrors() {
  // The list is kept by hand in code order, 2 to 45. An error added to the header is not picked up
  // here by itself and needs its own line. Pointers are listed so that building the list copies no
  // error object.
  for (const platform::Error* err : {
           &ErrEmptyValidatorAddr,
           &ErrNoValidatorFound,
           &ErrValidatorOwnerExists,
           &ErrValidatorPubKeyExists,
           &ErrValidatorPubKeyTypeNotSupported,
           &ErrValidatorJailed,
           &ErrBadRemoveValidator,
           &ErrCommissionNegative,
           &ErrCommissionHuge,
           &ErrCommissionGTMaxRate,
           &ErrCommissionUpdateTime,
           &ErrCommissionChangeRateNegative,
           &ErrCommissionChangeRateGTMaxRate,
           &ErrCommissionGTMaxChangeRate,
           &ErrSelfDelegationBelowMinimum,
           &ErrMinSelfDelegationDecreased,
           &ErrEmptyDelegatorAddr,
           &ErrNoDelegation,
           &ErrBadDelegatorAddr,
           &ErrNoDelegatorForAddress,
           &ErrInsufficientShares,
           &ErrDelegationValidatorEmpty,
           &ErrNotEnoughDelegationShares,
           &ErrNotMature,
           &ErrNoUnbondingDelegation,
           &ErrMaxUnbondingDelegationEntries,
           &ErrNoRedelegation,
           &ErrSelfRedelegation,
           &ErrTinyRedelegationAmount,
           &ErrBadRedelegationDst,
           &ErrTransitiveRedelegation,
           &ErrMaxRedelegationEntries,
           &ErrDelegatorShareExRateInvalid,
           &ErrBothShareMsgsGiven,
           &ErrNeitherShareMsgsGiven,
           &ErrInvalidHistoricalInfo,
           &ErrNoHistoricalInfo,
           &ErrEmptyValidatorPubKey,
           &ErrCommissionLTMinRate,
           &ErrUnbondingNotFound,
           &ErrUnbondingOnHoldRefCountNegative,
           &ErrInvalidSigner,
           &ErrBadRedelegationSrc,
           &ErrNoUnbondingType,
       }) {
    // Passes the header's own object, the same one that other code compares against.
    sdk::types::errors::Register(*err);
  }
}

}  // namespace sdk::x::staking::types
