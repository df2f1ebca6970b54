// sdk/x/gov/types/proposal.h — a proposal with its packed content, and lists of proposals.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cosmos/gov/v1beta1/gov.pb.h"
#include "platform/result.h"
#include "sdk/codec/types/any.h"
#include "sdk/codec/types/interface.h"
#include "sdk/codec/types/proto_message.h"
#include "sdk/x/gov/types/content.h"

namespace sdk::x::gov::types {

class Proposal final : public codec::types::ProtoValue<::cosmos::gov::v1beta1::Proposal>,
                       public codec::types::UnpackInterfacesMessage {
 public:
  Proposal() = default;
  // As decoded: the content carries no typed value until UnpackInterfaces.
  explicit Proposal(::cosmos::gov::v1beta1::Proposal record) : ProtoValue(std::move(record)) {}
  Proposal(::cosmos::gov::v1beta1::Proposal record, std::optional<codec::types::Any> content);

  // The packed content; none when the record has none.
  std::optional<codec::types::Any> ContentAny() const;
  // Sets the packed content (none: the field is left out).
  void SetContentAny(std::optional<codec::types::Any> content);

  // The unpacked content; null when the content is absent or was not unpacked.
  std::shared_ptr<Content> GetContent() const;
  // The content's answers; the empty text without an unpacked content.
  std::string ProposalType() const;
  std::string ProposalRoute() const;
  std::string GetTitle() const;

  // The content as a Content; the unpacker's error as it is.
  platform::Result<void> UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) override;

 private:
  std::optional<codec::types::Any> content_;
};

class Proposals {
 public:
  Proposals() = default;
  explicit Proposals(std::vector<Proposal> proposals) : proposals_(std::move(proposals)) {}

  const std::vector<Proposal>& proposals() const { return proposals_; }
  std::vector<Proposal>& mutable_proposals() { return proposals_; }

  // The same length and each pair of records equal field by field.
  bool Equal(const Proposals& other) const;
  // Each proposal's content in order; the first error.
  platform::Result<void> UnpackInterfaces(const codec::types::AnyUnpacker& unpacker);
  // "ID - (Status) [Type] Title" and one "<id> - (<status>) [<type>] <title>" line per proposal, trimmed
  // of white space at both ends.
  std::string String() const;

 private:
  std::vector<Proposal> proposals_;
};

}  // namespace sdk::x::gov::types
