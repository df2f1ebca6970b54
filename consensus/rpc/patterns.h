// consensus/rpc/patterns.h — the patterns the RPC client and server compile at start-up.
#pragma once
#include <re2/re2.h>

namespace consensus::rpc {

// Compiles both patterns; one that does not compile stops the program. Run once at start-up.
void CompilePatterns();

// ":[0-9]+$": an address that ends in a colon and a port number.
const RE2& ClientPortPattern();

// "^-?[0-9]+$": an optionally negative decimal integer.
const RE2& ServerIntegerPattern();

}  // namespace consensus::rpc
