// sdk/x/gov/types/text_proposal.h — the plain text proposal: a content with only a title and a description.
#pragma once
#include <string>

#include "cosmos/gov/v1beta1/gov.pb.h"
#include "platform/result.h"
#include "sdk/codec/types/proto_message.h"
#include "sdk/x/gov/types/content.h"

namespace sdk::x::gov::types {

inline constexpr char kRouterKey[] = "gov";
inline constexpr char kProposalTypeText[] = "Text";

class TextProposal final : public codec::types::ProtoValue<::cosmos::gov::v1beta1::TextProposal>, public Content {
 public:
  TextProposal() = default;
  explicit TextProposal(::cosmos::gov::v1beta1::TextProposal record) : ProtoValue(std::move(record)) {}

  std::string GetDescription() const override { return record().description(); }
  std::string GetTitle() const override { return record().title(); }
  // "gov".
  std::string ProposalRoute() const override { return kRouterKey; }
  // "Text".
  std::string ProposalType() const override { return kProposalTypeText; }
  // The record's compact protobuf text form.
  std::string String() const override { return record().ShortDebugString(); }
  // ValidateAbstract of itself.
  platform::Result<void> ValidateBasic() const override { return ValidateAbstract(*this); }
};

}  // namespace sdk::x::gov::types
