#include "sdk/codec/types/options.h"

#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/descriptor_database.h>
#include <google/protobuf/message.h>

#include <algorithm>
#include <memory>
#include <string>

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

void CheckFileOptions(const google::protobuf::FileDescriptor& file) {
  for (int i = 0; i < file.message_type_count(); ++i) {
    if (HasUnknownOption(*file.message_type(i))) {
      platform::fatal("protobuf options of " + file.message_type(i)->full_name() + " were not understood");
    }
  }
  for (int i = 0; i < file.service_count(); ++i) {
    if (HasUnknownOption(file.service(i)->options())) {
      platform::fatal("protobuf options of " + file.service(i)->full_name() + " were not understood");
    }
  }
}

// The files that declare the options, and every option number they declare.
constexpr std::string_view kOptionFiles[] = {"cosmos/msg/v1/msg.proto", "amino/amino.proto",
                                             "cosmos_proto/cosmos.proto", "gogoproto/gogo.proto"};
constexpr int kOptionNumbers[] = {11110000, 11110001, 11110002, 11110003, 11110004, 11110005,
                                  11110006, 93002,    65001,    65003};

// Parses one occurrence of `extension` into an empty options message of its kind, as the descriptor
// pool parses a file's options when it builds the file: true when it lands as the extension, not as
// an unknown field.
bool OptionUnderstood(const FieldDescriptor& extension) {
  const Message* prototype =
      google::protobuf::MessageFactory::generated_factory()->GetPrototype(extension.containing_type());
  if (!prototype) return false;
  const std::unique_ptr<Message> options(prototype->New());
  const bool length_delimited = extension.type() == FieldDescriptor::TYPE_STRING ||
                                extension.type() == FieldDescriptor::TYPE_BYTES ||
                                extension.type() == FieldDescriptor::TYPE_MESSAGE;
  std::string wire;
  for (uint64_t tag = (static_cast<uint64_t>(extension.number()) << 3) | (length_delimited ? 2 : 0); ;
       tag >>= 7) {
    if (tag < 0x80) {
      wire.push_back(static_cast<char>(tag));
      break;
    }
    wire.push_back(static_cast<char>((tag & 0x7f) | 0x80));
  }
  wire.push_back('\0');  // false, zero, or an empty text
  if (!options->ParseFromString(wire) || HasUnknownOption(*options)) return false;
  const auto* reflection = options->GetReflection();
  return extension.is_repeated() ? reflection->FieldSize(*options, &extension) == 1
                                 : reflection->HasField(*options, &extension);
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
  // Building every descriptor here would cost more than the rest of start-up together, and a run needs
  // only some. So the check has three parts that together say the same: every file is registered; every
  // file already built has understood its options; and the parser understands each option, so every file
  // built from now on (options are read when a file is first built) will too.
  const auto* pool = google::protobuf::DescriptorPool::generated_pool();
  std::vector<std::string> registered;
  google::protobuf::DescriptorPool::internal_generated_database()->FindAllFileNames(&registered);
  std::sort(registered.begin(), registered.end());
  for (const std::string_view path : proto::CompiledFiles()) {
    const std::string name(path);
    if (!std::binary_search(registered.begin(), registered.end(), name)) {
      platform::fatal("generated protobuf code is missing for " + name);
    }
    if (!pool->InternalIsFileLoaded(name)) continue;
    const auto* file = pool->FindFileByName(name);
    if (!file) platform::fatal("generated protobuf code is missing for " + name);
    CheckFileOptions(*file);
  }
  for (const int number : kOptionNumbers) {
    bool found = false;
    for (const std::string_view path : kOptionFiles) {
      const auto* file = pool->FindFileByName(std::string(path));
      if (!file) platform::fatal("generated protobuf code is missing for " + std::string(path));
      for (int i = 0; i < file->extension_count(); ++i) {
        const FieldDescriptor& extension = *file->extension(i);
        if (extension.number() != number) continue;
        found = true;
        if (!OptionUnderstood(extension)) {
          platform::fatal("protobuf option " + extension.full_name() + " was not understood");
        }
      }
    }
    if (!found) platform::fatal("protobuf option " + std::to_string(number) + " is not compiled in");
  }
  if (const auto* send = pool->FindMessageTypeByName("cosmos.bank.v1beta1.MsgSend")) {
    if (SignerFields(*send) != std::vector<std::string>{"from_address"}) {
      platform::fatal("the signer option of cosmos.bank.v1beta1.MsgSend does not read back");
    }
  }
}

}  // namespace sdk::codec::types
