/*
 * Enters the module's errors into the shared table, from code 2 up to code 12; it must run just
 * once per program.
 */
#include "sdk/x/authz/errors.h"

namespace sdk::x::authz {

void RegisterErrors() {
  for (const platform::Error* err : {&ErrNoAuthorizationFound, &ErrInvalidExpirationTime, &ErrUnknownAuthorizationType,
                                     &ErrNoGrantKeyFound, &ErrAuthorizationExpired, &ErrGranteeIsGranter,
                                     &ErrAuthorizationNumOfSigners, &ErrNegativeMaxTokens}) {
    sdk::types::errors::Register(*err);
  }
}

}  // namespace sdk::x::authz
