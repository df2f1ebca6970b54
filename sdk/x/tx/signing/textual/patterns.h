// sdk/x/tx/signing/textual/patterns.h — the textual mode's compiled patterns.
#pragma once
#include <re2/re2.h>

namespace sdk::x::tx::signing::textual {

// Compiles every pattern of the mode; start-up calls it once, and a pattern that does not compile stops the
// program there.
void CompilePatterns();

// The shown duration: sign, days, hours, minutes, seconds and fraction as its six groups. Using it before
// start-up stops the program.
const RE2& DurationPattern();

}  // namespace sdk::x::tx::signing::textual
