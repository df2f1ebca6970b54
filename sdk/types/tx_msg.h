// sdk/types/tx_msg.h — the chain's general transaction, and the functions that encode and decode one.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <google/protobuf/message.h>

#include "platform/bytes.h"
#include "platform/result.h"
#include "sdk/codec/types/proto_message.h"

namespace sdk::types {

// What the transaction encoders and decoders pass around.
class Tx {
 public:
  virtual ~Tx() = default;
  // The `%T` of error texts.
  virtual std::string TypeName() const = 0;
  // The messages in order; an error when one of them was never unpacked.
  virtual platform::Result<std::vector<std::shared_ptr<codec::types::ProtoMessage>>> GetMsgs() const = 0;
  // The messages in the runtime's reflective form, as their signers are read from them.
  virtual platform::Result<std::vector<std::shared_ptr<const google::protobuf::Message>>> GetMsgsV2() const = 0;
};

using TxEncoder = std::function<platform::Result<platform::Bytes>(const Tx&)>;
using TxDecoder = std::function<platform::Result<std::shared_ptr<Tx>>(platform::ByteView)>;

}  // namespace sdk::types
