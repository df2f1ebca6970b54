#include "sdk/codec/unknownproto/unknownproto.h"

#include <cctype>
#include <climits>
#include <map>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

#include <google/protobuf/any.pb.h>

#include <fmt/format.h>

#include "platform/quote.h"
#include "platform/wire.h"

namespace sdk::codec::unknownproto {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using platform::ByteView;
using platform::Error;
using platform::Result;
namespace wire = platform::wire;

constexpr std::string_view kAnyFullName = "google.protobuf.Any";

bool IsNonCritical(uint32_t number) { return (number & kNonCriticalBit) != 0; }

// The field types a wire type can carry; length-delimited also covers packed numeric lists.
bool Accepts(uint32_t wire_type, FieldDescriptor::Type type) {
  switch (wire_type) {
    case 0:
      switch (type) {
        case FieldDescriptor::TYPE_INT32: case FieldDescriptor::TYPE_INT64: case FieldDescriptor::TYPE_UINT32:
        case FieldDescriptor::TYPE_UINT64: case FieldDescriptor::TYPE_SINT32: case FieldDescriptor::TYPE_SINT64:
        case FieldDescriptor::TYPE_BOOL: case FieldDescriptor::TYPE_ENUM:
          return true;
        default:
          return false;
      }
    case 1:
      return type == FieldDescriptor::TYPE_FIXED64 || type == FieldDescriptor::TYPE_SFIXED64 ||
             type == FieldDescriptor::TYPE_DOUBLE;
    case 2:
      return type != FieldDescriptor::TYPE_GROUP;
    case 3:
    case 4:
      return type == FieldDescriptor::TYPE_GROUP;
    case 5:
      return type == FieldDescriptor::TYPE_FIXED32 || type == FieldDescriptor::TYPE_SFIXED32 ||
             type == FieldDescriptor::TYPE_FLOAT;
    default:
      return false;
  }
}

// The wire type a field of `type` is written with (named in the mismatch text).
uint32_t ExpectedWireType(FieldDescriptor::Type type) {
  switch (type) {
    case FieldDescriptor::TYPE_DOUBLE: case FieldDescriptor::TYPE_FIXED64: case FieldDescriptor::TYPE_SFIXED64:
      return 1;
    case FieldDescriptor::TYPE_FLOAT: case FieldDescriptor::TYPE_FIXED32: case FieldDescriptor::TYPE_SFIXED32:
      return 5;
    case FieldDescriptor::TYPE_STRING: case FieldDescriptor::TYPE_GROUP: case FieldDescriptor::TYPE_MESSAGE:
    case FieldDescriptor::TYPE_BYTES:
      return 2;
    default:
      return 0;
  }
}

bool IsLengthDelimitedKind(FieldDescriptor::Type type) {
  return type == FieldDescriptor::TYPE_STRING || type == FieldDescriptor::TYPE_GROUP ||
         type == FieldDescriptor::TYPE_MESSAGE || type == FieldDescriptor::TYPE_BYTES;
}

std::string TypeEnumName(FieldDescriptor::Type type) {
  std::string name = "TYPE_";
  for (const char c : std::string_view(FieldDescriptor::TypeName(type))) name += static_cast<char>(std::toupper(c));
  return name;
}

Error InvalidAny() { return Error("proto: cannot parse invalid wire-format data"); }

// An Any's type URL as parsing it gives, and its packed value as a view into `bytes`. Only the value fields
// are kept out of the parse: copying the value at every level would make an Any nested many levels deep
// cost time and memory quadratic in its size.
struct AnyView {
  std::string type_url;
  ByteView value;
};

Result<AnyView> ViewAny(ByteView bytes) {
  if (bytes.size() > INT_MAX) return InvalidAny();
  platform::Bytes rest;  // every field but the values
  ByteView value;        // the last value, as the parser keeps it
  wire::Reader reader(bytes);
  while (!reader.done()) {
    const size_t at = reader.offset();
    auto tag = reader.ReadTag();
    if (!tag) return InvalidAny();
    auto skipped = reader.SkipValue(*tag);
    if (!skipped) return InvalidAny();
    if (tag->number == 2 && tag->type == static_cast<uint8_t>(wire::WireType::kBytes)) {
      auto prefix = wire::ParseVarint(*skipped);
      if (!prefix) return InvalidAny();
      value = skipped->subspan(prefix->size);
      continue;
    }
    platform::Append(rest, bytes.subspan(at, reader.offset() - at));
  }
  google::protobuf::Any any;
  if (!any.ParseFromArray(rest.data(), static_cast<int>(rest.size()))) return InvalidAny();
  return AnyView{std::move(*any.mutable_type_url()), value};
}

// The content of a group whose start tag was just read: `value` up to its end marker.
ByteView GroupContent(ByteView value, uint32_t number) {
  wire::Reader reader(value);
  while (!reader.done()) {
    const size_t at = reader.offset();
    auto tag = reader.ReadTag();
    if (!tag) break;
    if (tag->type == static_cast<uint8_t>(wire::WireType::kEndGroup) && tag->number == number) {
      return value.first(at);
    }
    if (!reader.SkipValue(*tag)) break;
  }
  return value;  // not reached for a value the reader skipped as a group
}

// Prototypes of the compiled message types by full name, shared by every schema check.
class PrototypeCache {
 public:
  Result<const google::protobuf::Message*> Get(const std::string& name) {
    {
      std::shared_lock lock(mu_);
      if (const auto it = prototypes_.find(name); it != prototypes_.end()) return it->second;
    }
    const Descriptor* desc = google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName(name);
    if (desc == nullptr) return Error(fmt::format("failed to retrieve the message of type {}", platform::quote(name)));
    const google::protobuf::Message* prototype = google::protobuf::MessageFactory::generated_factory()->GetPrototype(desc);
    if (prototype == nullptr) return Error(fmt::format("{} does not implement proto.Message", platform::quote(name)));
    std::unique_lock lock(mu_);
    prototypes_[name] = prototype;
    return prototype;
  }

 private:
  std::shared_mutex mu_;
  std::map<std::string, const google::protobuf::Message*, std::less<>> prototypes_;
};

PrototypeCache& Prototypes() {
  static PrototypeCache cache;
  return cache;
}

// One message being walked.
struct Frame {
  wire::Reader reader;
  const Descriptor* desc;
  int budget;
  // An Any whose packed value is checked once the Any itself has passed.
  bool any_envelope = false;
  ByteView whole;
};

// A message to descend into: its bytes and its type, or an Any to check before its packed value.
struct Nested {
  const Descriptor* desc;
  ByteView bytes;
  bool any;
};

// The packed value of an Any (a view into the checked bytes) and the type its URL names.
struct Packed {
  const Descriptor* desc;
  ByteView value;
};

// The loop both checks share. The policy says how a field is judged, where a known field's nested
// message starts and which type an Any's URL names:
//   Result<void> Judge(const Descriptor&, const wire::Tag&, const FieldDescriptor*, bool allow) const;
//   Result<std::optional<Nested>> NestedOf(const FieldDescriptor&, const wire::Tag&, ByteView value) const;
//   Result<Packed> Unpack(ByteView any) const;
template <class Policy>
Result<bool> Walk(ByteView bytes, const Descriptor& top, int budget, bool allow, const Policy& policy) {
  bool seen = false;
  std::vector<Frame> stack;
  auto enter = [&](ByteView data, const Descriptor* desc, int level, bool any_envelope) -> Result<void> {
    // An empty Any still names a type, which must resolve.
    if (data.empty() && !any_envelope) return platform::Ok();
    if (!data.empty() && level <= 0) return Error("recursion limit reached");
    stack.push_back(Frame{wire::Reader(data), desc, level, any_envelope, data});
    return platform::Ok();
  };
  VYROP_TRY(enter(bytes, &top, budget, false));

  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.reader.done()) {
      Frame finished = std::move(frame);
      stack.pop_back();
      if (!finished.any_envelope) continue;
      auto packed = policy.Unpack(finished.whole);
      if (!packed) return packed.error();
      VYROP_TRY(enter(packed->value, packed->desc, finished.budget, false));
      continue;
    }

    auto tag = frame.reader.ReadTag();
    if (!tag) return Error("invalid length");
    const FieldDescriptor* field = frame.desc->FindFieldByNumber(static_cast<int>(tag->number));
    if (field == nullptr && IsNonCritical(tag->number)) seen = true;
    VYROP_TRY(policy.Judge(*frame.desc, *tag, field, allow));

    auto value = frame.reader.SkipValue(*tag);
    if (!value) {
      return Error(fmt::format("could not consume field value for tagNum: {}, wireType: {}; {}", tag->number,
                               platform::quote(WireTypeName(tag->type)), value.error().text()));
    }
    if (field == nullptr) continue;

    auto nested = policy.NestedOf(*field, *tag, *value);
    if (!nested) return nested.error();
    if (!*nested) continue;
    const int level = frame.budget - 1;  // `frame` is not used past the push below
    VYROP_TRY(enter((*nested)->bytes, (*nested)->desc, level, (*nested)->any));
  }
  return seen;
}

class SchemaPolicy {
 public:
  explicit SchemaPolicy(const Resolver& resolver) : resolver_(resolver) {}

  Result<void> Judge(const Descriptor& desc, const wire::Tag& tag, const FieldDescriptor* field, bool allow) const {
    if (field != nullptr) {
      if (Accepts(tag.type, field->type())) return platform::Ok();
      return Error(fmt::format("Mismatched {}: {{TagNum: {}, GotWireType: {} != WantWireType: {}}}",
                               platform::quote(desc.full_name()), tag.number, platform::quote(WireTypeName(tag.type)),
                               platform::quote(WireTypeName(ExpectedWireType(field->type())))));
    }
    if (IsNonCritical(tag.number) && allow) return platform::Ok();
    return Error(fmt::format("errUnknownField {}: {{TagNum: {}, WireType:{}}}", platform::quote(desc.full_name()),
                             tag.number, platform::quote(WireTypeName(tag.type))));
  }

  Result<std::optional<Nested>> NestedOf(const FieldDescriptor& field, const wire::Tag& tag, ByteView value) const {
    if (!IsLengthDelimitedKind(field.type())) return std::optional<Nested>();
    const Descriptor* type = field.message_type();
    if (type == nullptr) {
      if (field.type() == FieldDescriptor::TYPE_STRING || field.type() == FieldDescriptor::TYPE_BYTES) {
        return std::optional<Nested>();
      }
      return Error(fmt::format("failed to get typename for message of type {}, can only be TYPE_STRING or TYPE_BYTES",
                               TypeEnumName(field.type())));
    }
    const ByteView content = NestedBytes(tag, value);
    if (type->full_name() == kAnyFullName) {
      return std::optional<Nested>(Nested{google::protobuf::Any::descriptor(), content, true});
    }
    auto prototype = Prototypes().Get(type->full_name());
    if (!prototype) return prototype.error();
    return std::optional<Nested>(Nested{(*prototype)->GetDescriptor(), content, false});
  }

  Result<Packed> Unpack(ByteView bytes) const {
    auto any = ViewAny(bytes);
    if (!any) return any.error();
    auto message = resolver_.Resolve(any->type_url);
    if (!message) return message.error();
    if (!*message) return Error(fmt::format("unable to resolve type URL {}", any->type_url));
    return Packed{(*message)->Proto().GetDescriptor(), any->value};
  }

 private:
  // A length-delimited value without its prefix; a group without its end marker.
  static ByteView NestedBytes(const wire::Tag& tag, ByteView value) {
    if (tag.type == static_cast<uint8_t>(wire::WireType::kStartGroup)) return GroupContent(value, tag.number);
    auto prefix = wire::ParseVarint(value);
    return value.subspan(prefix ? prefix->size : value.size());
  }

  const Resolver& resolver_;
};

class DescriptorPolicy {
 public:
  explicit DescriptorPolicy(const x::tx::signing::ProtoFileResolver& files) : files_(files) {}

  Result<void> Judge(const Descriptor& desc, const wire::Tag& tag, const FieldDescriptor* field, bool allow) const {
    if (field != nullptr || (IsNonCritical(tag.number) && allow)) return platform::Ok();
    return ::sdk::types::errors::Wrapf(ErrUnknownField, "{}: {{TagNum: {}, WireType:{}}}", desc.full_name(), tag.number,
                                platform::quote(WireTypeName(tag.type)));
  }

  Result<std::optional<Nested>> NestedOf(const FieldDescriptor& field, const wire::Tag& tag, ByteView value) const {
    const Descriptor* type = field.message_type();
    if (type == nullptr) return std::optional<Nested>();
    // A message written as anything but a length-delimited value has no nested bytes to check, and the
    // decoder would drop it unseen.
    if (field.type() == FieldDescriptor::TYPE_MESSAGE && tag.type != static_cast<uint8_t>(wire::WireType::kBytes)) {
      return Error(fmt::format("length prefix > len(fieldBytes) for nested message: {}", field.full_name()));
    }
    if (type->is_placeholder()) {
      auto resolved = files_.FindDescriptorByName(type->full_name());
      if (!resolved) {
        return Error(fmt::format("could not resolve placeholder descriptor: {}: {}", type->full_name(),
                                 resolved.error().text()));
      }
      type = *resolved;
    }
    // The value as it follows the tag; its leading varint is the nested message's length prefix.
    auto prefix = wire::ParseVarint(value);
    if (!prefix) {
      return Error(fmt::format("could not consume length prefix fieldBytes for nested message: {}: {}",
                               field.full_name(), prefix.error().text()));
    }
    const ByteView content = value.subspan(prefix->size);
    if (type->full_name() == kAnyFullName) {
      return std::optional<Nested>(Nested{google::protobuf::Any::descriptor(), content, true});
    }
    return std::optional<Nested>(Nested{type, content, false});
  }

  Result<Packed> Unpack(ByteView bytes) const {
    auto any = ViewAny(bytes);
    if (!any) return any.error();
    std::string_view name = any->type_url;
    if (name.starts_with('/')) name.remove_prefix(1);
    auto desc = files_.FindDescriptorByName(name);
    if (!desc) return desc.error();
    return Packed{*desc, any->value};
  }

 private:
  const x::tx::signing::ProtoFileResolver& files_;
};

}  // namespace

void RegisterErrors() {
  ::sdk::types::errors::Register(ErrTxDecode);
  ::sdk::types::errors::Register(ErrUnknownField);
}

std::string WireTypeName(uint32_t wire_type) {
  switch (wire_type) {
    case 0: return "varint";
    case 1: return "fixed64";
    case 2: return "bytes";
    case 3: return "start_group";
    case 4: return "end_group";
    case 5: return "fixed32";
    default: return fmt::format("unknown type: {}", wire_type);
  }
}

Result<void> RejectUnknownFieldsStrict(ByteView bytes, const google::protobuf::Message& message,
                                       const Resolver& resolver) {
  auto seen = RejectUnknownFields(bytes, message, false, resolver);
  if (!seen) return seen.error();
  return platform::Ok();
}

Result<bool> RejectUnknownFields(ByteView bytes, const google::protobuf::Message& message,
                                 bool allow_unknown_non_criticals, const Resolver& resolver) {
  return Walk(bytes, *message.GetDescriptor(), kRecursionLimit, allow_unknown_non_criticals, SchemaPolicy(resolver));
}

Result<bool> RejectUnknownFieldsByDescriptor(ByteView bytes, const Descriptor& desc, bool allow_unknown_non_criticals,
                                             const x::tx::signing::ProtoFileResolver& files, int budget) {
  return Walk(bytes, desc, budget, allow_unknown_non_criticals, DescriptorPolicy(files));
}

}  // namespace sdk::codec::unknownproto
