/*
 * Walks the module's twelve error constants in code order and hands each to the shared
 * registration. It is meant to run once, since registering a taken code stops the program.
 */
#include "sdk/x/distribution/types/errors.h"

namespace sdk::x::distribution::types {

void RegisterErrors() {
  // The list holds addresses, so no error object is copied; an error added to the header needs an
  // entry here too.
  for (const platform::Error* err : {
           &ErrEmptyDelegatorAddr,
           &ErrEmptyWithdrawAddr,
           &ErrEmptyValidatorAddr,
           &ErrEmptyDelegationDistInfo,
           &ErrNoValidatorDistInfo,
           &ErrNoValidatorCommission,
           &ErrSetWithdrawAddrDisabled,
           &ErrBadDistribution,
           &ErrInvalidProposalAmount,
           &ErrEmptyProposalRecipient,
           &ErrNoValidatorExists,
           &ErrNoDelegationExists,
       }) {
    sdk::types::errors::Register(*err);
  }
}

}  // namespace sdk::x::distribution::types
