// sdk/x/distribution/types/codec.h — the distribution module's entries in an interface registry.
#pragma once
#include "sdk/codec/types/interface_registry.h"

namespace sdk::x::distribution::types {

// MsgWithdrawDelegatorReward, MsgWithdrawValidatorCommission, MsgSetWithdrawAddress,
// MsgFundCommunityPool, MsgUpdateParams, MsgCommunityPoolSpend and MsgDepositValidatorRewardsPool as
// Msg; CommunityPoolSpendProposal as a proposal Content; then every request of the module's Msg service
// as a Msg and every response as a MsgResponse.
void RegisterInterfaces(codec::types::InterfaceRegistry& registry);

}  // namespace sdk::x::distribution::types
