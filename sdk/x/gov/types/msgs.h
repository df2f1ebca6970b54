// sdk/x/gov/types/msgs.h — the submit-proposal message, which carries a packed content.
//
// The vote, weighted-vote and deposit messages have no behaviour of their own and travel as their
// generated records.
#pragma once
#include <memory>
#include <optional>

#include "cosmos/gov/v1beta1/tx.pb.h"
#include "platform/result.h"
#include "sdk/codec/types/any.h"
#include "sdk/codec/types/interface.h"
#include "sdk/codec/types/proto_message.h"
#include "sdk/types/address.h"
#include "sdk/types/math/coin.h"
#include "sdk/x/gov/types/content.h"

namespace sdk::x::gov::types {

class MsgSubmitProposal final : public codec::types::ProtoValue<::cosmos::gov::v1beta1::MsgSubmitProposal>,
                                public codec::types::UnpackInterfacesMessage {
 public:
  MsgSubmitProposal() = default;
  // As decoded: the content carries no typed value until UnpackInterfaces.
  explicit MsgSubmitProposal(::cosmos::gov::v1beta1::MsgSubmitProposal record) : ProtoValue(std::move(record)) {}

  // The unpacked content; null when the content is absent or was not unpacked.
  std::shared_ptr<Content> GetContent() const;
  // Packs `content` and stores it. A content that is no protobuf message gives "can't proto marshal %T"
  // ("<nil>" for none); a packing error is returned as it is; on failure the message is unchanged.
  platform::Result<void> SetContent(std::shared_ptr<Content> content);

  // The coins as the record holds them, in its order; an amount that does not read is an error.
  platform::Result<sdk::types::Coins> GetInitialDeposit() const;
  void SetInitialDeposit(const sdk::types::Coins& coins);
  // Stores the address's bech32 text.
  void SetProposer(const sdk::types::AccAddress& address);

  // The content as a Content; the unpacker's error as it is.
  platform::Result<void> UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) override;

 private:
  std::optional<codec::types::Any> content_;
};

}  // namespace sdk::x::gov::types
