// sdk/types/math/denom.h — the denomination rule of coins and decimal coins.
#pragma once
#include <string>
#include <string_view>

#include "platform/result.h"

namespace sdk::types {

// The default rule: a letter, then 2 to 127 letters, digits or any of / : . _ -
std::string DefaultCoinDenomRegex();

// Makes the rule that `pattern` gives, anchored at both ends, the one ValidateDenom uses: the default
// pattern is matched by hand, any other compiled. Called once at start-up; a pattern that does not compile
// stops the program.
void SetCoinDenomRegex(std::string (*pattern)());

// None, or "invalid denom: %s" when `denom` does not match the rule.
platform::Result<void> ValidateDenom(std::string_view denom);

}  // namespace sdk::types
