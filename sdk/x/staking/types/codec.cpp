/*
 * Fills the caller's interface registry with the module's concrete types: its transaction messages
 * under Msg, its grant type under Authorization, and then whatever the message-service helper
 * derives from the service named below.
 */
#include "sdk/x/staking/types/codec.h"

#include "sdk/types/msgservice/msg_service.h"
#include "sdk/x/staking/types/authz.h"
#include "sdk/x/staking/types/msg.h"

namespace sdk::x::staking::types {

void RegisterInterfaces(codec::types::InterfaceRegistry& registry) {
  registry.RegisterImplementations<codec::types::Msg, MsgCreateValidator, pb::MsgEditValidator, pb::MsgDelegate,
                                   pb::MsgUndelegate, pb::MsgBeginRedelegate, pb::MsgCancelUnbondingDelegation,
                                   pb::MsgUpdateParams>();
  registry.RegisterImplementations<authz::Authorization, StakeAuthorization>();
  sdk::types::msgservice::RegisterMsgServiceDesc(registry,
                                                 {"cosmos.staking.v1beta1.Msg", "cosmos/staking/v1beta1/tx.proto"});
}

}  // namespace sdk::x::staking::types
