#include "sdk/types/msgservice/msg_service.h"

#include <fmt/format.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include "sdk/codec/types/interface.h"
#include "sdk/types/tx/records/interfaces.h"

namespace sdk::types::msgservice {
namespace {

using google::protobuf::DescriptorPool;
using google::protobuf::FileDescriptor;
using google::protobuf::Message;

// A compiled message type by full name, as an empty prototype.
const Message& CompiledType(const std::string& full_name, const std::string& service) {
  const auto* desc = DescriptorPool::generated_pool()->FindMessageTypeByName(full_name);
  const Message* prototype = desc ? google::protobuf::MessageFactory::generated_factory()->GetPrototype(desc) : nullptr;
  if (prototype == nullptr) {
    platform::fatal(fmt::format("no message type {} is registered for MsgService {}", full_name, service));
  }
  return *prototype;
}

void Register(codec::types::InterfaceRegistry& registry, const codec::types::InterfaceType& interface,
              const Message& prototype) {
  const Message* const prototypes[] = {&prototype};
  registry.RegisterImplementations(interface, prototypes);
}

}  // namespace

void RegisterMsgServiceDesc(codec::types::InterfaceRegistry& registry, const ServiceDesc& sd) {
  // The metadata names the schema file.
  if (!sd.Metadata) platform::fatal(fmt::format("metadata of MsgService {} is not a proto file path", sd.ServiceName));

  // The file the generated code registered for that path. Taken from the generated pool, which has
  // usually built it already for the messages' own descriptors; a private pool would decode and build it
  // again on every registration.
  const FileDescriptor* file = DescriptorPool::generated_pool()->FindFileByName(*sd.Metadata);
  if (file == nullptr) {
    platform::fatal(fmt::format("error unzipping file description for MsgService {}", sd.ServiceName));
  }

  // The service by its short name.
  const size_t dot = sd.ServiceName.rfind('.');
  const std::string shortName = dot == std::string::npos ? sd.ServiceName : sd.ServiceName.substr(dot + 1);
  const auto* service = file->FindServiceByName(shortName);
  if (service == nullptr) {
    platform::fatal(fmt::format("service {} not found in file {}", sd.ServiceName, *sd.Metadata));
  }

  // Each method's request as a Msg and its response as a MsgResponse, in declaration order.
  const auto& msg = codec::types::InterfaceType::Of<codec::types::Msg>();
  const auto& response = codec::types::InterfaceType::Of<tx::records::MsgResponse>();
  for (int i = 0; i < service->method_count(); ++i) {
    const auto* method = service->method(i);
    Register(registry, msg, CompiledType(method->input_type()->full_name(), sd.ServiceName));
    Register(registry, response, CompiledType(method->output_type()->full_name(), sd.ServiceName));
  }
}

}  // namespace sdk::types::msgservice
