#include "sdk/x/staking/types/authz.h"

#include "cosmos/staking/v1beta1/tx.pb.h"
#include "sdk/codec/types/any.h"

namespace sdk::x::staking::types {

namespace pb = ::cosmos::staking::v1beta1;

std::string StakeAuthorization::MsgTypeURL() const {
  switch (record().authorization_type()) {
    case pb::AUTHORIZATION_TYPE_DELEGATE:
      return codec::types::MsgTypeURL(pb::MsgDelegate::default_instance());
    case pb::AUTHORIZATION_TYPE_UNDELEGATE:
      return codec::types::MsgTypeURL(pb::MsgUndelegate::default_instance());
    case pb::AUTHORIZATION_TYPE_REDELEGATE:
      return codec::types::MsgTypeURL(pb::MsgBeginRedelegate::default_instance());
    case pb::AUTHORIZATION_TYPE_CANCEL_UNBONDING_DELEGATION:
      return codec::types::MsgTypeURL(pb::MsgCancelUnbondingDelegation::default_instance());
    default:
      return "";
  }
}

}  // namespace sdk::x::staking::types
