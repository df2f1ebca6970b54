/*
 * Fills the caller's interface registry for the distribution module: the transaction messages go
 * in under Msg, the proposal under Content, and the Msg service descriptor last.
 */
#include "sdk/x/distribution/types/codec.h"

#include "cosmos/distribution/v1beta1/tx.pb.h"
#include "sdk/types/msgservice/msg_service.h"
#include "sdk/x/distribution/types/proposal.h"

namespace sdk::x::distribution::types {

namespace pb = ::cosmos::distribution::v1beta1;

void RegisterInterfaces(codec::types::InterfaceRegistry& registry) {
  registry.RegisterImplementations<
      codec::types::Msg, pb::MsgWithdrawDelegatorReward, pb::MsgWithdrawValidatorCommission, pb::MsgSetWithdrawAddress,
      pb::MsgFundCommunityPool, pb::MsgUpdateParams, pb::MsgCommunityPoolSpend, pb::MsgDepositValidatorRewardsPool>();
  // The wrapper class is registered here, not the generated record, because it is the wrapper that
  // implements Content's virtual methods.
  registry.RegisterImplementations<gov::types::Content, CommunityPoolSpendProposal>();
  sdk::types::msgservice::RegisterMsgServiceDesc(
      registry, {"cosmos.distribution.v1beta1.Msg", "cosmos/distribution/v1beta1/tx.proto"});
}

}  // namespace sdk::x::distribution::types
