/*
 * Packs typed messages into Any values and converts those to and from the generated protobuf Any,
 * which carries only the URL and the bytes.
 */
#include "sdk/codec/types/any.h"

#include "sdk/codec/types/marshal.h"

namespace sdk::codec::types {

std::string MsgTypeURL(const google::protobuf::Message& message) { return "/" + message.GetDescriptor()->full_name(); }

std::string MsgTypeURL(const ProtoMessage& message) { return MsgTypeURL(message.Proto()); }

platform::Result<Any> Any::New(std::shared_ptr<ProtoMessage> value) {
  if (!value) {
    return platform::Error(
        "expecting non nil value to create a new Any, failed packing protobuf message to Any");
  }
  auto bytes = Marshal(value->Proto());
  if (!bytes) return bytes.error();
  Any any(MsgTypeURL(*value), std::move(*bytes));
  // Moved last, since the encoding and the type URL are both read through value before this.
  any.cached_ = std::move(value);
  return any;
}

Any Any::FromProto(const google::protobuf::Any& proto) {
  // The typed value starts out null; unpacking through a registry fills it.
  return Any(proto.type_url(), platform::ToBytes(proto.value()));
}

google::protobuf::Any Any::ToProto() const {
  google::protobuf::Any proto;
  proto.set_type_url(type_url_);
  proto.set_value(platform::ToString(value_));
  return proto;
}

}  // namespace sdk::codec::types
