// sdk/codec/codec.h — the codec interface of the transaction layer.
//
// Binary is the system's one deterministic protobuf encoding; JSON is the protobuf JSON mapping with
// the declared field names, default values written and Any types resolved through the registry.
// Values that hold Any fields are passed as ProtoMessage wrappers so that decoding can unpack them.
#pragma once
#include <memory>
#include <vector>

#include <google/protobuf/message.h>

#include "platform/bytes.h"
#include "platform/result.h"
#include "sdk/codec/types/any.h"
#include "sdk/codec/types/interface.h"
#include "sdk/codec/types/interface_registry.h"
#include "sdk/codec/types/proto_message.h"

namespace sdk::codec {

using platform::Bytes;
using platform::ByteView;
using platform::Result;
using types::ProtoMessage;

// The signers of a message, with the message of the reflective runtime they were read from (for
// GetMsgV1Signers, the value's own record, valid while the value lives).
struct MsgSigners {
  std::vector<Bytes> signers;
  std::shared_ptr<const google::protobuf::Message> message;
};

// The JSON part of a codec.
class JSONCodec {
 public:
  virtual ~JSONCodec() = default;
  virtual Result<Bytes> MarshalInterfaceJSON(std::shared_ptr<ProtoMessage> value) const = 0;
  // "cannot protobuf JSON encode nil" for no message.
  virtual Result<Bytes> MarshalJSON(const google::protobuf::Message* message) const = 0;
  virtual Bytes MustMarshalJSON(const google::protobuf::Message* message) const = 0;
  virtual void MustUnmarshalJSON(ByteView bytes, ProtoMessage* value) const = 0;
  virtual Result<void> UnmarshalInterfaceJSON(ByteView bytes, const types::InterfaceSlot& target) const = 0;
  // "cannot protobuf JSON decode unsupported type: %T" for no value.
  virtual Result<void> UnmarshalJSON(ByteView bytes, ProtoMessage* value) const = 0;
};

class Codec : public JSONCodec {
 public:
  using JSONCodec::UnmarshalInterfaceJSON;

  virtual Result<MsgSigners> GetMsgAnySigners(const types::Any& any) const = 0;
  virtual Result<MsgSigners> GetMsgV1Signers(const ProtoMessage& value) const = 0;
  virtual Result<std::vector<Bytes>> GetMsgV2Signers(const google::protobuf::Message& message) const = 0;
  virtual types::InterfaceRegistry& InterfaceRegistry() const = 0;
  // An empty string, and no error, for no message.
  virtual Result<Bytes> Marshal(const google::protobuf::Message* message) const = 0;
  virtual Result<Bytes> MarshalInterface(std::shared_ptr<ProtoMessage> value) const = 0;
  virtual Result<Bytes> MarshalLengthPrefixed(const google::protobuf::Message* message) const = 0;
  virtual Bytes MustMarshal(const google::protobuf::Message* message) const = 0;
  virtual Bytes MustMarshalLengthPrefixed(const google::protobuf::Message* message) const = 0;
  virtual void MustUnmarshal(ByteView bytes, ProtoMessage& value) const = 0;
  virtual void MustUnmarshalLengthPrefixed(ByteView bytes, ProtoMessage& value) const = 0;
  // Decodes into the value's record, then unpacks its Any fields through the registry.
  virtual Result<void> Unmarshal(ByteView bytes, ProtoMessage& value) const = 0;
  virtual Result<void> UnmarshalInterface(ByteView bytes, const types::InterfaceSlot& target) const = 0;
  virtual Result<void> UnmarshalLengthPrefixed(ByteView bytes, ProtoMessage& value) const = 0;
  virtual Result<void> UnpackAny(types::Any* any, const types::InterfaceSlot& target) const = 0;

  // Plain records, which hold no Any values to unpack.
  Result<Bytes> Marshal(const google::protobuf::Message& message) const { return Marshal(&message); }
  Result<Bytes> Marshal(const ProtoMessage& value) const { return Marshal(&value.Proto()); }
  Result<void> Unmarshal(ByteView bytes, google::protobuf::Message& message) const;
  Result<void> UnmarshalLengthPrefixed(ByteView bytes, google::protobuf::Message& message) const;

  // Typed forms of the interface operations.
  template <class I>
  Result<void> UnmarshalInterface(ByteView bytes, std::shared_ptr<types::Pointee<I>>* out) const {
    return UnmarshalInterface(bytes, types::InterfaceSlot::For<I>(out));
  }
  template <class I>
  Result<void> UnmarshalInterfaceJSON(ByteView bytes, std::shared_ptr<types::Pointee<I>>* out) const {
    return UnmarshalInterfaceJSON(bytes, types::InterfaceSlot::For<I>(out));
  }
};

// The length-prefixed form: the varint of the encoding's length, then the encoding.
Bytes LengthPrefixed(ByteView encoding);
// Splits a length-prefixed form; "invalid number of bytes read from length-prefixed encoding: %d",
// "not enough bytes to read; want: %v, got: %v" or "too many bytes to read; want: %v, got: %v".
Result<ByteView> SplitLengthPrefixed(ByteView bytes);

// The codec's JSON of `message`, as YAML.
Result<std::string> MarshalYAML(const JSONCodec& cdc, const google::protobuf::Message& message);

}  // namespace sdk::codec
