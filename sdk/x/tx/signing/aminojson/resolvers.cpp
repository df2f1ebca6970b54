/*
 * Finds protobuf message types compiled into the program, by type URL for a prototype or by full
 * name for a descriptor. Both lookups go through the generated pool, so a type whose generated
 * code is not linked in is not found.
 */
#include "sdk/x/tx/signing/aminojson/resolvers.h"

namespace sdk::x::tx::signing::aminojson {
namespace {

using google::protobuf::DescriptorPool;
using google::protobuf::MessageFactory;

class GeneratedTypes : public TypeResolver {
 public:
  const google::protobuf::Message* FindMessageByURL(std::string_view url) const override {
    // A URL names its type by what follows the last "/"; a bare name works too.
    const size_t slash = url.rfind('/');
    const std::string name(slash == std::string_view::npos ? url : url.substr(slash + 1));
    const auto* desc = DescriptorPool::generated_pool()->FindMessageTypeByName(name);
    // The factory owns the prototype, which is shared and immutable; a caller that needs a message
    // to fill calls New() on it.
    return desc ? MessageFactory::generated_factory()->GetPrototype(desc) : nullptr;
  }
};

class GeneratedFiles : public FileResolver {
 public:
  platform::Result<const google::protobuf::Descriptor*> FindMessageByName(std::string_view name) const override {
    const auto* desc = DescriptorPool::generated_pool()->FindMessageTypeByName(std::string(name));
    if (desc == nullptr) return platform::Error("proto: not found");
    return desc;
  }
};

}  // namespace

std::shared_ptr<const TypeResolver> DefaultTypeResolver() {
  // Built on the first call, which C++ makes thread-safe; later calls share the same stateless
  // object.
  static const auto resolver = std::make_shared<const GeneratedTypes>();
  return resolver;
}

std::shared_ptr<const FileResolver> DefaultFileResolver() {
  static const auto resolver = std::make_shared<const GeneratedFiles>();
  return resolver;
}

}  // namespace sdk::x::tx::signing::aminojson
