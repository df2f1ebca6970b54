// sdk/x/bank/types/errors.h — the bank module's registered errors (codespace "bank").
#pragma once
#include <string_view>

#include "sdk/types/errors/errors.h"

namespace sdk::x::bank::types {

inline constexpr std::string_view kBankCodespace = "bank";

inline const platform::Error ErrNoInputs = sdk::types::errors::New(kBankCodespace, 2, "no inputs to send transaction");
inline const platform::Error ErrNoOutputs =
    sdk::types::errors::New(kBankCodespace, 3, "no outputs to send transaction");
inline const platform::Error ErrInputOutputMismatch =
    sdk::types::errors::New(kBankCodespace, 4, "sum inputs != sum outputs");
inline const platform::Error ErrSendDisabled =
    sdk::types::errors::New(kBankCodespace, 5, "send transactions are disabled");
inline const platform::Error ErrDenomMetadataNotFound =
    sdk::types::errors::New(kBankCodespace, 6, "client denom metadata not found");
inline const platform::Error ErrInvalidKey = sdk::types::errors::New(kBankCodespace, 7, "invalid key");
inline const platform::Error ErrDuplicateEntry = sdk::types::errors::New(kBankCodespace, 8, "duplicate entry");
inline const platform::Error ErrMultipleSenders =
    sdk::types::errors::New(kBankCodespace, 9, "multiple senders not allowed");

// Enters codes 2 to 9 into the error table, in code order; a code taken twice stops the program.
void RegisterErrors();

}  // namespace sdk::x::bank::types
