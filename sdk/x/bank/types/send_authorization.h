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
  // Gas charged per allow-list entry looked at.
  static constexpr sdk::types::Gas kGasCostPerIteration = 10;

  SendAuthorization() = default;
  explicit SendAuthorization(cosmos::bank::v1beta1::SendAuthorization record) : ProtoValue(std::move(record)) {}

  // A MsgSend only ("invalid type" wrapped with "type mismatch"). Its amount must read as a valid coin
  // list once zero coins are dropped and it is sorted, and the spend limit must be in denomination order
  // ("invalid coins" wrapped with the offending list's text). Then the amount must fit the limit
  // ("insufficient funds" wrapped with "requested amount is more than spend limit"), then the allow list
  // is walked, 10 gas ("send authorization") per entry before it is compared with `to_address`; a list
  // without a match gives "unauthorized" wrapped with "cannot send to %s address". Nothing left of the
  // limit: accept and delete; otherwise accept with a new authorization holding what is left.
  platform::Result<authz::AcceptResponse> Accept(const sdk::types::Context& ctx,
                                                 const codec::types::ProtoMessage& msg) const override;

  // "/cosmos.bank.v1beta1.MsgSend".
  std::string MsgTypeURL() const override;

  // A non-empty spend limit ("invalid coins" wrapped with "spend limit cannot be nil") of strictly
  // positive amounts ("... spend limit must be positive"), and no allow-list address twice (bank
  // "duplicate entry"). Denominations and addresses are not otherwise looked at.
  platform::Result<void> ValidateBasic() const override;
};

}  // namespace sdk::x::bank::types
