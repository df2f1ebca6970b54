// operator/commands.h — the two commands.
#pragma once
#include <string_view>

#include "operator/request.h"

namespace vyrop {

// The one chain this tool serves.
inline constexpr std::string_view kChainId = "vyr-lab-test-1";

// Creates the private directory with the operator vault and the consensus key file.
platform::Result<Answer> initialize(const Input& input);

// Unlocks the vault and builds, signs and encodes one transaction.
platform::Result<Answer> prepare(const Input& input);

}  // namespace vyrop
