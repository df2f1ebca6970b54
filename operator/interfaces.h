// operator/interfaces.h — the interfaces a transaction of this tool can carry.
#pragma once

#include "sdk/codec/types/interface_registry.h"

namespace vyrop {

// Registers the standard interfaces (keys, transaction records) and those of the bank, staking,
// distribution and slashing modules: everything the six operations write, and so everything a reader
// of their transactions needs.
void RegisterTransactionInterfaces(sdk::codec::types::InterfaceRegistry& registry);

}  // namespace vyrop
