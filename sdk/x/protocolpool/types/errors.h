// sdk/x/protocolpool/types/errors.h — the protocol-pool module's registered error (codespace
// "protocolpool").
#pragma once
#include <string_view>

#include "sdk/types/errors/errors.h"

namespace sdk::x::protocolpool::types {

inline constexpr std::string_view kProtocolPoolCodespace = "protocolpool";

inline const platform::Error ErrInvalidSigner = sdk::types::errors::New(
    kProtocolPoolCodespace, 2, "expected authority account as only signer for community pool spend message");

// Start-up: enters code 2 into the process-wide table.
void RegisterErrors();

}  // namespace sdk::x::protocolpool::types
