// sdk/x/distribution/types/proposal.h — the (deprecated) governance proposal that spends from the
// community pool.
#pragma once
#include <string>

#include "cosmos/distribution/v1beta1/distribution.pb.h"
#include "platform/result.h"
#include "sdk/codec/types/proto_message.h"
#include "sdk/x/gov/types/content.h"

namespace sdk::x::distribution::types {

class CommunityPoolSpendProposal final
    : public codec::types::ProtoValue<cosmos::distribution::v1beta1::CommunityPoolSpendProposal>,
      public gov::types::Content {
 public:
  static constexpr const char* kRouterKey = "distribution";
  static constexpr const char* kProposalTypeCommunityPoolSpend = "CommunityPoolSpend";

  CommunityPoolSpendProposal() = default;
  explicit CommunityPoolSpendProposal(cosmos::distribution::v1beta1::CommunityPoolSpendProposal record)
      : ProtoValue(std::move(record)) {}

  std::string GetDescription() const override { return record().description(); }
  std::string GetTitle() const override { return record().title(); }
  // "distribution".
  std::string ProposalRoute() const override { return kRouterKey; }
  // "CommunityPoolSpend".
  std::string ProposalType() const override { return kProposalTypeCommunityPoolSpend; }
  // The record's compact protobuf text form.
  std::string String() const override { return record().ShortDebugString(); }
  // First failure wins: ValidateAbstract (its error unchanged); the amount passes the coins rule, an
  // empty amount included (ErrInvalidProposalAmount, unwrapped); the recipient is not empty
  // (ErrEmptyProposalRecipient; its address form is not examined).
  platform::Result<void> ValidateBasic() const override;
};

}  // namespace sdk::x::distribution::types
