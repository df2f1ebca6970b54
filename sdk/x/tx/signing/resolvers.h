// sdk/x/tx/signing/resolvers.h — where descriptors and message types are looked up.
#pragma once
#include <functional>
#include <memory>
#include <string_view>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include "platform/result.h"

namespace sdk::x::tx::signing {

// The protobuf file lookup. Lookup by name covers message types, the only descriptors found by name here.
class ProtoFileResolver {
 public:
  virtual ~ProtoFileResolver() = default;
  // The message type of that full name; "proto: not found" otherwise.
  virtual platform::Result<const google::protobuf::Descriptor*> FindDescriptorByName(std::string_view full_name) const = 0;
  // The file of that path (as imported, "cosmos/bank/v1beta1/tx.proto"); "proto: not found" otherwise.
  virtual platform::Result<const google::protobuf::FileDescriptor*> FindFileByPath(std::string_view path) const = 0;
  // Calls `visit` for every file until it answers false.
  virtual void RangeFiles(const std::function<bool(const google::protobuf::FileDescriptor&)>& visit) const = 0;
};

// The protobuf type lookup: extensions, and message types as prototypes (New() makes an empty one).
class TypeResolver {
 public:
  virtual ~TypeResolver() = default;
  virtual platform::Result<const google::protobuf::FieldDescriptor*> FindExtensionByName(std::string_view full_name) const = 0;
  virtual platform::Result<const google::protobuf::FieldDescriptor*> FindExtensionByNumber(
      const google::protobuf::Descriptor& extendee, int number) const = 0;
  virtual platform::Result<const google::protobuf::Message*> FindMessageByName(std::string_view full_name) const = 0;
  // The part of `url` after its last "/" is the full name.
  virtual platform::Result<const google::protobuf::Message*> FindMessageByURL(std::string_view url) const = 0;
};

// The process-wide file registry: every compiled schema file and the files they import.
std::shared_ptr<const ProtoFileResolver> GlobalFiles();
// The process-wide message-type registry: the compiled message types and extensions.
std::shared_ptr<const TypeResolver> GlobalTypes();

}  // namespace sdk::x::tx::signing
