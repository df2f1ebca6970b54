// sdk/x/staking/types/authz.h — the staking module's authorization: staking on the granter's behalf.
#pragma once
#include <string>

#include "cosmos/staking/v1beta1/authz.pb.h"
#include "sdk/codec/types/proto_message.h"
#include "sdk/x/authz/authorization.h"

namespace sdk::x::staking::types {

class StakeAuthorization final : public codec::types::ProtoValue<cosmos::staking::v1beta1::StakeAuthorization>,
                                 public authz::Authorization {
 public:
  StakeAuthorization() = default;
  explicit StakeAuthorization(cosmos::staking::v1beta1::StakeAuthorization record) : ProtoValue(std::move(record)) {}

  // The type URL of the delegate, undelegate, begin-redelegate or cancel-unbonding message, by the
  // authorization type; the empty text for an unspecified or unknown type, which covers no message.
  std::string MsgTypeURL() const override;
};

}  // namespace sdk::x::staking::types
