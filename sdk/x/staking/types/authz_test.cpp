#include "sdk/x/staking/types/authz.h"

#include <gtest/gtest.h>

namespace sdk::x::staking::types {
namespace {

namespace pb = ::cosmos::staking::v1beta1;

TEST(StakeAuthorization, CoversTheMessageKindOfItsType) {
  struct Case {
    int type;
    const char* url;
  };
  const Case cases[] = {
      {pb::AUTHORIZATION_TYPE_DELEGATE, "/cosmos.staking.v1beta1.MsgDelegate"},
      {pb::AUTHORIZATION_TYPE_UNDELEGATE, "/cosmos.staking.v1beta1.MsgUndelegate"},
      {pb::AUTHORIZATION_TYPE_REDELEGATE, "/cosmos.staking.v1beta1.MsgBeginRedelegate"},
      {pb::AUTHORIZATION_TYPE_CANCEL_UNBONDING_DELEGATION, "/cosmos.staking.v1beta1.MsgCancelUnbondingDelegation"},
      // Unspecified, and a value from a newer peer: no message kind, and no stop.
      {pb::AUTHORIZATION_TYPE_UNSPECIFIED, ""},
      {9, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    pb::StakeAuthorization record;
    record.set_authorization_type(static_cast<pb::AuthorizationType>(c.type));
    EXPECT_EQ(StakeAuthorization(record).MsgTypeURL(), c.url);
  }
}

}  // namespace
}  // namespace sdk::x::staking::types
