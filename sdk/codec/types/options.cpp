#include "sdk/codec/types/options.h"

#include <google/protobuf/descriptor.pb.h>

#include "amino/amino.pb.h"
#include "cosmos/msg/v1/msg.pb.h"
#include "cosmos_proto/cosmos.pb.h"
#include "gogoproto/gogo.pb.h"
#include "platform/error.h"
#include "proto_files.h"

namespace sdk::codec::types {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;

// Every extension number of the project's option files.
bool IsOptionNumber(int number) {
  return number == 11110000 || (number >= 11110001 && number <= 11110006) || number == 93002 ||
         number == 65001 || number == 65003;
}

// An option parsed while its extension was not registered stays behind as an unknown field.
bool HasUnknownOption(const Message& options) {
  const auto& unknown = options.GetReflection()->GetUnknownFields(options);
  for (int i = 0; i < unknown.field_count(); ++i) {
    if (IsOptionNumber(unknown.field(i).number())) return true;
  }
  return false;
}

bool HasUnknownOption(const Descriptor& message) {
  if (HasUnknownOption(message.options())) return true;
  for (int i = 0; i < message.field_count(); ++i) {
    if (HasUnknownOption(message.field(i)->options())) return true;
  }
  for (int i = 0; i < message.nested_type_count(); ++i) {
    if (HasUnknownOption(*message.nested_type(i))) return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> SignerFields(const Descriptor& message) {
  const auto& list = message.options().GetRepeatedExtension(cosmos::msg::v1::signer);
  return {list.begin(), list.end()};
}

bool IsMsgService(const google::protobuf::ServiceDescriptor& service) {
  return service.options().GetExtension(cosmos::msg::v1::service);
}

bool IsNonNullable(const FieldDescriptor& field) {
  return field.options().HasExtension(gogoproto::nullable) && !field.options().GetExtension(gogoproto::nullable);
}

std::string CustomType(const FieldDescriptor& field) { return field.options().GetExtension(gogoproto::customtype); }

bool IsNumericCustomType(const FieldDescriptor& field) {
  if (field.type() != FieldDescriptor::TYPE_STRING && field.type() != FieldDescriptor::TYPE_BYTES) return false;
  const std::string custom = CustomType(field);
  return custom == kIntCustomType || custom == kDecCustomType;
}

std::string Scalar(const FieldDescriptor& field) { return field.options().GetExtension(cosmos_proto::scalar); }

void CheckGeneratedOptions() {
  const auto* pool = google::protobuf::DescriptorPool::generated_pool();
  for (const std::string_view path : proto::CompiledFiles()) {
    const auto* file = pool->FindFileByName(std::string(path));
    if (!file) platform::fatal("generated protobuf code is missing for " + std::string(path));
    for (int i = 0; i < file->message_type_count(); ++i) {
      if (HasUnknownOption(*file->message_type(i))) {
        platform::fatal("protobuf options of " + file->message_type(i)->full_name() + " were not understood");
      }
    }
    for (int i = 0; i < file->service_count(); ++i) {
      if (HasUnknownOption(file->service(i)->options())) {
        platform::fatal("protobuf options of " + file->service(i)->full_name() + " were not understood");
      }
    }
  }
  if (const auto* send = pool->FindMessageTypeByName("cosmos.bank.v1beta1.MsgSend")) {
    if (SignerFields(*send) != std::vector<std::string>{"from_address"}) {
      platform::fatal("the signer option of cosmos.bank.v1beta1.MsgSend does not read back");
    }
  }
}

}  // namespace sdk::codec::types
