// sdk/x/authz/generic_authorization.h — the authorization for any message of one kind, without limits.
#pragma once
#include <string>

#include "cosmos/authz/v1beta1/authz.pb.h"
#include "sdk/codec/types/proto_message.h"
#include "sdk/x/authz/authorization.h"

namespace sdk::x::authz {

class GenericAuthorization final : public codec::types::ProtoValue<cosmos::authz::v1beta1::GenericAuthorization>,
                                   public Authorization {
 public:
  GenericAuthorization() = default;
  explicit GenericAuthorization(cosmos::authz::v1beta1::GenericAuthorization record)
      : ProtoValue(std::move(record)) {}

  // Always accepts, never deletes, no update, whatever the message: choosing the authorization by the
  // message's kind is the caller's business. No gas is charged.
  platform::Result<AcceptResponse> Accept(const sdk::types::Context& ctx,
                                          const codec::types::ProtoMessage& msg) const override;
  // `msg` as it is.
  std::string MsgTypeURL() const override { return record().msg(); }
  // "msg type cannot be empty" for an empty `msg`; any other text passes.
  platform::Result<void> ValidateBasic() const override;
};

}  // namespace sdk::x::authz
