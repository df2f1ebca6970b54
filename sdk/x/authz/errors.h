// sdk/x/authz/errors.h — the authorization module's registered errors (codespace "authz").
#pragma once
#include <string_view>

#include "sdk/types/errors/errors.h"

namespace sdk::x::authz {

inline constexpr std::string_view kAuthzCodespace = "authz";

// Codes 8, 10 and 11 are not used.
inline const platform::Error ErrNoAuthorizationFound =
    sdk::types::errors::New(kAuthzCodespace, 2, "authorization not found");
inline const platform::Error ErrInvalidExpirationTime =
    sdk::types::errors::New(kAuthzCodespace, 3, "expiration time of authorization should be more than current time");
inline const platform::Error ErrUnknownAuthorizationType =
    sdk::types::errors::New(kAuthzCodespace, 4, "unknown authorization type");
inline const platform::Error ErrNoGrantKeyFound = sdk::types::errors::New(kAuthzCodespace, 5, "grant key not found");
inline const platform::Error ErrAuthorizationExpired =
    sdk::types::errors::New(kAuthzCodespace, 6, "authorization expired");
inline const platform::Error ErrGranteeIsGranter =
    sdk::types::errors::New(kAuthzCodespace, 7, "grantee and granter should be different");
inline const platform::Error ErrAuthorizationNumOfSigners =
    sdk::types::errors::New(kAuthzCodespace, 9, "authorization can be given to msg with only one signer");
inline const platform::Error ErrNegativeMaxTokens =
    sdk::types::errors::New(kAuthzCodespace, 12, "max tokens should be positive");

// Enters the codes above into the error table, in code order; a code taken twice stops the program.
void RegisterErrors();

}  // namespace sdk::x::authz
