/*
 * Registers the module's messages by C++ type and then through the service descriptor; both steps
 * cover the same two requests, which relies on repeated registration changing nothing.
 */
#include "sdk/x/slashing/types/codec.h"

#include "cosmos/slashing/v1beta1/tx.pb.h"
#include "sdk/types/msgservice/msg_service.h"

namespace sdk::x::slashing::types {

namespace pb = ::cosmos::slashing::v1beta1;

void RegisterInterfaces(codec::types::InterfaceRegistry& registry) {
  registry.RegisterImplementations<codec::types::Msg, pb::MsgUnjail, pb::MsgUpdateParams>();
  sdk::types::msgservice::RegisterMsgServiceDesc(registry,
                                                 {"cosmos.slashing.v1beta1.Msg", "cosmos/slashing/v1beta1/tx.proto"});
}

}  // namespace sdk::x::slashing::types
