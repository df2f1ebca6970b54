/*
 * Gives the submit-proposal message typed access to its content, deposit and proposer. The content
 * lives twice, packed in the record and as an Any with its typed value in content_, so the setter
 * and the unpacking hand both to the shared detail helpers to keep them in step.
 */
#include "sdk/x/gov/types/msgs.h"

#include <fmt/format.h>

#include "sdk/types/math/coin_proto.h"
#include "sdk/x/gov/types/packed_content.h"

namespace sdk::x::gov::types {

using codec::types::Any;

std::shared_ptr<Content> MsgSubmitProposal::GetContent() const { return detail::UnpackedContent(record(), content_); }

platform::Result<void> MsgSubmitProposal::SetContent(std::shared_ptr<Content> content) {
  // Casts across from Content to ProtoMessage and shares ownership. The result is null both for a
  // null content and for one that is no protobuf message; the error text tells them apart.
  auto message = std::dynamic_pointer_cast<codec::types::ProtoMessage>(content);
  if (!message) {
    // A content that is no protobuf message has no fixed type name to show.
    return platform::Error(fmt::format("can't proto marshal {}", content ? "unnamed type" : "<nil>"));
  }
  // Packing comes before any change to the message, so a failure leaves record and content_ as
  // they were.
  auto any = Any::New(std::move(message));
  if (!any) return any.error();
  detail::SetPackedContent(mutable_record(), content_, std::move(*any));
  return platform::Ok();
}

platform::Result<sdk::types::Coins> MsgSubmitProposal::GetInitialDeposit() const {
  return sdk::types::CoinsFromProto(record().initial_deposit());
}

void MsgSubmitProposal::SetInitialDeposit(const sdk::types::Coins& coins) {
  sdk::types::CoinsToProto(coins, mutable_record().mutable_initial_deposit());
}

void MsgSubmitProposal::SetProposer(const sdk::types::AccAddress& address) {
  mutable_record().set_proposer(address.String());
}

platform::Result<void> MsgSubmitProposal::UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) {
  return detail::UnpackContent(mutable_record(), content_, unpacker);
}

}  // namespace sdk::x::gov::types
