/*
 * Keeps a proposal's protobuf record together with the typed form of its packed content. The
 * shared content helpers check the two against each other on reading, so title, type and route are
 * empty until UnpackInterfaces has run, and again after the record's content is changed directly.
 * Lists unpack their proposals in order and print one line for each.
 */
#include "sdk/x/gov/types/proposal.h"

#include <google/protobuf/util/message_differencer.h>

#include <fmt/format.h>

#include "sdk/x/gov/types/enums.h"
#include "sdk/x/gov/types/packed_content.h"
#include "sdk/x/gov/types/text.h"

namespace sdk::x::gov::types {

using codec::types::Any;

// The two are not compared here; a content that does not match the record is passed over on
// reading.
Proposal::Proposal(::cosmos::gov::v1beta1::Proposal record, std::optional<Any> content)
    : ProtoValue(std::move(record)), content_(std::move(content)) {}

std::optional<Any> Proposal::ContentAny() const { return detail::PackedContent(record(), content_); }

void Proposal::SetContentAny(std::optional<Any> content) {
  detail::SetPackedContent(mutable_record(), content_, std::move(content));
}

std::shared_ptr<Content> Proposal::GetContent() const { return detail::UnpackedContent(record(), content_); }

std::string Proposal::ProposalType() const {
  const auto content = GetContent();
  return content ? content->ProposalType() : std::string();
}

std::string Proposal::ProposalRoute() const {
  const auto content = GetContent();
  return content ? content->ProposalRoute() : std::string();
}

std::string Proposal::GetTitle() const {
  const auto content = GetContent();
  return content ? content->GetTitle() : std::string();
}

platform::Result<void> Proposal::UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) {
  return detail::UnpackContent(mutable_record(), content_, unpacker);
}

bool Proposals::Equal(const Proposals& other) const {
  if (proposals_.size() != other.proposals_.size()) return false;
  for (size_t i = 0; i < proposals_.size(); ++i) {
    // Only the records count, so an unpacked list equals the same list not yet unpacked.
    if (!google::protobuf::util::MessageDifferencer::Equals(proposals_[i].record(), other.proposals_[i].record())) {
      return false;
    }
  }
  return true;
}

platform::Result<void> Proposals::UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) {
  // A failure leaves the earlier proposals unpacked and the later ones untouched.
  for (auto& proposal : proposals_) VYROP_TRY(proposal.UnpackInterfaces(unpacker));
  return platform::Ok();
}

std::string Proposals::String() const {
  std::string out = "ID - (Status) [Type] Title\n";
  for (const auto& proposal : proposals_) {
    out += fmt::format("{} - ({}) [{}] {}\n", proposal.record().proposal_id(),
                       ProposalStatusText(proposal.record().status()), proposal.ProposalType(), proposal.GetTitle());
  }
  // Trims the whole text, not each line: the last newline goes, and with it any white space ending
  // the last title.
  return std::string(detail::TrimSpace(out));
}

}  // namespace sdk::x::gov::types
