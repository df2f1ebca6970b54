// sdk/x/staking/types/codec.h — the staking module's entries in an interface registry.
#pragma once
#include "sdk/codec/types/interface_registry.h"

namespace sdk::x::staking::types {

// MsgCreateValidator, MsgEditValidator, MsgDelegate, MsgUndelegate, MsgBeginRedelegate,
// MsgCancelUnbondingDelegation and MsgUpdateParams as Msg; StakeAuthorization as an Authorization; then
// every request of the module's Msg service as a Msg and every response as a MsgResponse.
void RegisterInterfaces(codec::types::InterfaceRegistry& registry);

}  // namespace sdk::x::staking::types
