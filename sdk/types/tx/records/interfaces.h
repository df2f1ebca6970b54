// sdk/types/tx/records/interfaces.h — the interfaces a transaction's packed values are registered under.
#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include "platform/result.h"
#include "sdk/codec/types/interface.h"
#include "sdk/codec/types/proto_message.h"

namespace sdk::types::tx::records {

// The responses of transaction messages; the message services register the implementations.
struct MsgResponse {
  static constexpr std::string_view kInterfaceName = "cosmos.tx.v1beta1.MsgResponse";
  using Marker = void;
};

// The extension options of a transaction body; nothing here implements it.
struct TxExtensionOptionI {
  static constexpr std::string_view kInterfaceName = "cosmos.tx.v1beta1.TxExtensionOptionI";
  using Marker = void;
};

// A value that carries transaction messages.
class HasMsgs {
 public:
  static constexpr std::string_view kInterfaceName = "cosmos.tx.v1beta1.Tx";

  virtual ~HasMsgs() = default;
  // The messages in order; an error when one of them was never unpacked.
  virtual platform::Result<std::vector<std::shared_ptr<codec::types::ProtoMessage>>> GetMsgs() const = 0;
};

}  // namespace sdk::types::tx::records
