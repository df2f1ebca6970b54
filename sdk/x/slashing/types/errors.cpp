/*
 * Registers the module's errors from a list of pointers, which avoids copying them; an error added
 * to the header needs an entry here too.
 */
#include "sdk/x/slashing/types/errors.h"

namespace sdk::x::slashing::types {

void RegisterErrors() {
  for (const platform::Error* err : {
           &ErrNoValidatorForAddress,
           &ErrBadValidatorAddr,
           &ErrValidatorJailed,
           &ErrValidatorNotJailed,
           &ErrMissingSelfDelegation,
           &ErrSelfDelegationTooLowToUnjail,
           &ErrNoSigningInfoFound,
           &ErrValidatorTombstoned,
       }) {
    sdk::types::errors::Register(*err);
  }
}

}  // namespace sdk::x::slashing::types
