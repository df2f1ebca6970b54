/*
 * Fills the caller's registry in three steps: the bank messages, its authorization type, and then
 * the whole Msg service, which is named by text and so must match the proto file's declarations.
 */
#include "sdk/x/bank/types/codec.h"

#include "cosmos/bank/v1beta1/tx.pb.h"
#include "sdk/types/msgservice/msg_service.h"
#include "sdk/x/bank/types/send_authorization.h"

namespace sdk::x::bank::types {

namespace pb = ::cosmos::bank::v1beta1;

void RegisterInterfaces(codec::types::InterfaceRegistry& registry) {
  registry.RegisterImplementations<codec::types::Msg, pb::MsgSend, pb::MsgMultiSend, pb::MsgUpdateParams>();
  registry.RegisterImplementations<authz::Authorization, SendAuthorization>();
  sdk::types::msgservice::RegisterMsgServiceDesc(registry, {"cosmos.bank.v1beta1.Msg", "cosmos/bank/v1beta1/tx.proto"});
}

}  // namespace sdk::x::bank::types
