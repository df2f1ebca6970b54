// sdk/x/bank/types/codec.h — the bank module's entries in an interface registry.
#pragma once
#include "sdk/codec/types/interface_registry.h"

namespace sdk::x::bank::types {

// MsgSend, MsgMultiSend and MsgUpdateParams as Msg; SendAuthorization as an Authorization; then every
// request of the module's Msg service as a Msg and every response as a MsgResponse.
void RegisterInterfaces(codec::types::InterfaceRegistry& registry);

}  // namespace sdk::x::bank::types
