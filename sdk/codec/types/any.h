// sdk/codec/types/any.h — a packed message: type URL, encoded value, and the typed value in memory.
//
// google.protobuf.Any has no room for the typed value, so records keep their generated Any fields for
// the wire and their wrappers hold these Any values beside them, converting with FromProto/ToProto.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <google/protobuf/any.pb.h>

#include "platform/bytes.h"
#include "platform/result.h"
#include "sdk/codec/types/proto_message.h"

namespace sdk::codec::types {

// "/" followed by the full protobuf name of the message, e.g. "/cosmos.bank.v1beta1.MsgSend".
std::string MsgTypeURL(const google::protobuf::Message& message);
std::string MsgTypeURL(const ProtoMessage& message);

class Any {
 public:
  Any() = default;
  // As decoded: no cached value.
  Any(std::string type_url, platform::Bytes value) : type_url_(std::move(type_url)), value_(std::move(value)) {}

  // Packs `value`: its type URL, its deterministic encoding, and `value` itself as the cached value.
  // Fails for a null value with "expecting non nil value to create a new Any, failed packing protobuf
  // message to Any"; an encoding failure is returned as it is.
  static platform::Result<Any> New(std::shared_ptr<ProtoMessage> value);

  static Any FromProto(const google::protobuf::Any& proto);
  google::protobuf::Any ToProto() const;

  const std::string& type_url() const { return type_url_; }
  const platform::Bytes& value() const { return value_; }

  // The typed value this Any was packed from or unpacked into; null after plain decoding.
  const std::shared_ptr<ProtoMessage>& cached_value() const { return cached_; }

  // The legacy codec's renderings of the packed value; filled only by that codec, never encoded.
  struct LegacyForms {
    std::optional<platform::Bytes> binary;
    std::optional<platform::Bytes> json;
  };
  const LegacyForms& legacy() const { return legacy_; }
  LegacyForms& mutable_legacy() { return legacy_; }

 private:
  std::string type_url_;
  platform::Bytes value_;
  std::shared_ptr<ProtoMessage> cached_;
  LegacyForms legacy_;
};

}  // namespace sdk::codec::types
