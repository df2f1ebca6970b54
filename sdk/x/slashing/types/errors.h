// sdk/x/slashing/types/errors.h — the slashing module's registered errors (codespace "slashing"): what a
// chain answers to an unjail it refuses.
#pragma once
#include <string_view>

#include "sdk/types/errors/errors.h"

namespace sdk::x::slashing::types {

inline constexpr std::string_view kSlashingCodespace = "slashing";

inline const platform::Error ErrNoValidatorForAddress =
    sdk::types::errors::New(kSlashingCodespace, 2, "address is not associated with any known validator");
inline const platform::Error ErrBadValidatorAddr =
    sdk::types::errors::New(kSlashingCodespace, 3, "validator does not exist for that address");
inline const platform::Error ErrValidatorJailed =
    sdk::types::errors::New(kSlashingCodespace, 4, "validator still jailed; cannot be unjailed");
inline const platform::Error ErrValidatorNotJailed =
    sdk::types::errors::New(kSlashingCodespace, 5, "validator not jailed; cannot be unjailed");
inline const platform::Error ErrMissingSelfDelegation =
    sdk::types::errors::New(kSlashingCodespace, 6, "validator has no self-delegation; cannot be unjailed");
inline const platform::Error ErrSelfDelegationTooLowToUnjail =
    sdk::types::errors::New(kSlashingCodespace, 7, "validator's self delegation less than minimum; cannot be unjailed");
inline const platform::Error ErrNoSigningInfoFound =
    sdk::types::errors::New(kSlashingCodespace, 8, "no validator signing info found");
inline const platform::Error ErrValidatorTombstoned =
    sdk::types::errors::New(kSlashingCodespace, 9, "validator already tombstoned");

// Start-up: enters codes 2 to 9 into the process-wide table, in code order.
void RegisterErrors();

}  // namespace sdk::x::slashing::types
