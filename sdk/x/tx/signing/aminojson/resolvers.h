// sdk/x/tx/signing/aminojson/resolvers.h — how the encoder finds the message type behind a type URL.
#pragma once
#include <memory>
#include <string_view>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include "platform/result.h"

namespace sdk::x::tx::signing::aminojson {

// Descriptor lookup by full name.
class FileResolver {
 public:
  virtual ~FileResolver() = default;
  virtual platform::Result<const google::protobuf::Descriptor*> FindMessageByName(std::string_view name) const = 0;
};

// Message-type lookup by type URL: the prototype of a compiled message type, or null when unknown.
class TypeResolver {
 public:
  virtual ~TypeResolver() = default;
  virtual const google::protobuf::Message* FindMessageByURL(std::string_view url) const = 0;
};

}  // namespace sdk::x::tx::signing::aminojson

namespace sdk::x::tx::signing::aminojson {

// The compiled message types (the generated pool and factory); unknown URLs give null.
std::shared_ptr<const TypeResolver> DefaultTypeResolver();
// The generated descriptor pool; an unknown name fails with "proto: not found".
std::shared_ptr<const FileResolver> DefaultFileResolver();

}  // namespace sdk::x::tx::signing::aminojson
