/*
 * Fills the caller's registry in place, the standard interfaces first and then those of four
 * modules, so that a codec built on it can handle this tool's transactions.
 */
#include "operator/interfaces.h"

#include "sdk/std/std.h"
#include "sdk/x/bank/types/codec.h"
#include "sdk/x/distribution/types/codec.h"
#include "sdk/x/slashing/types/codec.h"
#include "sdk/x/staking/types/codec.h"

namespace vyrop {

void RegisterTransactionInterfaces(sdk::codec::types::InterfaceRegistry& registry) {
  sdk::standard::RegisterInterfaces(registry);
  sdk::x::bank::types::RegisterInterfaces(registry);
  sdk::x::staking::types::RegisterInterfaces(registry);
  sdk::x::distribution::types::RegisterInterfaces(registry);
  sdk::x::slashing::types::RegisterInterfaces(registry);
}

}  // namespace vyrop
