// sdk/x/slashing/types/codec.h — the slashing module's entries in an interface registry.
#pragma once
#include "sdk/codec/types/interface_registry.h"

namespace sdk::x::slashing::types {

// MsgUnjail and MsgUpdateParams as Msg, then every request of the module's Msg service as a Msg and
// every response as a MsgResponse.
void RegisterInterfaces(codec::types::InterfaceRegistry& registry);

}  // namespace sdk::x::slashing::types
