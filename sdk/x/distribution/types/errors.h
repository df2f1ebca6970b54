// sdk/x/distribution/types/errors.h — the distribution module's registered errors (codespace
// "distribution").
#pragma once
#include <string_view>

#include "sdk/types/errors/errors.h"

namespace sdk::x::distribution::types {

// Shared by the errors below: an error is looked up by codespace and number together, so the
// numbers need to be unique only within this codespace.
inline constexpr std::string_view kDistributionCodespace = "distribution";

// Codes begin at 2, and 1 stays unregistered in this codespace. Being inline, the constant is one
// object across all translation units, so the address taken for registration is the same
// everywhere.
inline const platform::Error ErrEmptyDelegatorAddr =
    sdk::types::errors::New(kDistributionCodespace, 2, "delegator address is empty");
inline const platform::Error ErrEmptyWithdrawAddr =
    sdk::types::errors::New(kDistributionCodespace, 3, "withdraw address is empty");
inline const platform::Error ErrEmptyValidatorAddr =
    sdk::types::errors::New(kDistributionCodespace, 4, "validator address is empty");
inline const platform::Error ErrEmptyDelegationDistInfo =
    sdk::types::errors::New(kDistributionCodespace, 5, "no delegation distribution info");
inline const platform::Error ErrNoValidatorDistInfo =
    sdk::types::errors::New(kDistributionCodespace, 6, "no validator distribution info");
inline const platform::Error ErrNoValidatorCommission =
    sdk::types::errors::New(kDistributionCodespace, 7, "no validator commission to withdraw");
inline const platform::Error ErrSetWithdrawAddrDisabled =
    sdk::types::errors::New(kDistributionCodespace, 8, "set withdraw address disabled");
// The name is general, but the text is about one case: the community pool holds too few coins.
inline const platform::Error ErrBadDistribution =
    sdk::types::errors::New(kDistributionCodespace, 9, "community pool does not have sufficient coins to distribute");
// The proposal check returns this both for an amount that does not read and for coins that break
// the coins rule, so the text does not tell which it was.
inline const platform::Error ErrInvalidProposalAmount =
    sdk::types::errors::New(kDistributionCodespace, 10, "invalid community pool spend proposal amount");
// The proposal check gives this for an empty recipient, although the text says "invalid".
inline const platform::Error ErrEmptyProposalRecipient =
    sdk::types::errors::New(kDistributionCodespace, 11, "invalid community pool spend proposal recipient");
inline const platform::Error ErrNoValidatorExists =
    sdk::types::errors::New(kDistributionCodespace, 12, "validator does not exist");
// The highest code in use. The test expects 14 to be free, so a new error takes 14 and moves that
// bound.
inline const platform::Error ErrNoDelegationExists =
    sdk::types::errors::New(kDistributionCodespace, 13, "delegation does not exist");

// Start-up: enters codes 2 to 13 into the process-wide table, in code order.
void RegisterErrors();

}  // namespace sdk::x::distribution::types
