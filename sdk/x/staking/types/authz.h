// sdk/x/staking/types/authz.h — the staking module's authorization: staking on the granter's behalf.
#pragma once
#include <string>

#include "cosmos/staking/v1beta1/authz.pb.h"
#include "platform/result.h"
#include "sdk/codec/types/proto_message.h"
#include "sdk/x/authz/authorization.h"

namespace sdk::x::staking::types {

// The type URL of the message kind of `type`: delegate, undelegate, begin-redelegate or cancel-unbonding
// for 1 to 4; any other value gives authz "unknown authorization type" wrapped with "cannot normalize
// authz type with types.AuthorizationType".
platform::Result<std::string> NormalizeAuthzType(cosmos::staking::v1beta1::AuthorizationType type);

class StakeAuthorization final : public codec::types::ProtoValue<cosmos::staking::v1beta1::StakeAuthorization>,
                                 public authz::Authorization {
 public:
  // Gas charged per list entry looked at.
  static constexpr sdk::types::Gas kGasCostPerIteration = 10;

  StakeAuthorization() = default;
  explicit StakeAuthorization(cosmos::staking::v1beta1::StakeAuthorization record) : ProtoValue(std::move(record)) {}

  // For a delegate, undelegate, begin-redelegate (judged by its destination) or cancel-unbonding
  // message, else "invalid request" wrapped with "unknown msg type"; the authorization's own type is not
  // compared with the message's kind. Each list entry costs 10 gas ("stake authorization") before it is
  // compared. The allow list matches exact texts; the deny list matches without regard to ASCII letter
  // case, since an address also reads in upper case. A denied validator, or none allowed, gives
  // "unauthorized" wrapped with "cannot delegate/undelegate to %s validator". Without max_tokens: accept
  // with a new authorization of the same list and type. With it: the coin difference (its error
  // unchanged); nothing left accepts and deletes, else a new authorization holds what is left.
  platform::Result<authz::AcceptResponse> Accept(const sdk::types::Context& ctx,
                                                 const codec::types::ProtoMessage& msg) const override;

  // NormalizeAuthzType of the type; the empty text for a type outside 1 to 4, which covers no message.
  std::string MsgTypeURL() const override;

  // A present max_tokens of negative amount gives authz "max tokens should be positive" wrapped with
  // "negative coin amount: %v" (the coin's text; an unset amount counts as not negative); then an
  // unspecified type gives authz "unknown authorization type".
  platform::Result<void> ValidateBasic() const override;
};

}  // namespace sdk::x::staking::types
