/*
 * Passes the bank's eight error objects to the shared error table in one loop; an error added to
 * the header must also join this list to be registered.
 */
#include "sdk/x/bank/types/errors.h"

namespace sdk::x::bank::types {

void RegisterErrors() {
  for (const platform::Error* err : {&ErrNoInputs, &ErrNoOutputs, &ErrInputOutputMismatch, &ErrSendDisabled,
                                     &ErrDenomMetadataNotFound, &ErrInvalidKey, &ErrDuplicateEntry,
                                     &ErrMultipleSenders}) {
    sdk::types::errors::Register(*err);
  }
}

}  // namespace sdk::x::bank::types
