// sdk/x/bank/types/send_authorization.h — the bank module's authorization: sending on the granter's behalf.
#pragma once
#include <string>

#include "cosmos/bank/v1beta1/authz.pb.h"
#include "sdk/codec/types/proto_message.h"
#include "sdk/x/authz/authorization.h"

namespace sdk::x::bank::types {

class SendAuthorization final : public codec::types::ProtoValue<cosmos::bank::v1beta1::SendAuthorization>,
                                public authz::Authorization {
 public:
  SendAuthorization() = default;
  explicit SendAuthorization(cosmos::bank::v1beta1::SendAuthorization record) : ProtoValue(std::move(record)) {}

  // "/cosmos.bank.v1beta1.MsgSend".
  std::string MsgTypeURL() const override;
};

}  // namespace sdk::x::bank::types
