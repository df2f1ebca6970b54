/*
 * Works out who must sign a message from the fields named in its cosmos.msg.v1.signer option, and
 * returns their addresses as bytes. SignersFunc supplies a function for the type, either custom,
 * cached or built by Compile, and GetSigners runs it on the message. String fields are decoded
 * directly; message fields are followed by Nested until it reaches strings. Compiled functions
 * keep pointers to the context, its codecs and the descriptors, so these must outlive them.
 */
#include "sdk/x/tx/signing/context.h"

#include <mutex>

#include <fmt/format.h>

#include "cosmos/msg/v1/msg.pb.h"
#include "cosmos_proto/cosmos.pb.h"

namespace sdk::x::tx::signing {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;
using platform::Bytes;
using platform::Error;
using platform::Result;

constexpr std::string_view kValidatorAddressScalar = "cosmos.ValidatorAddressString";

std::vector<std::string> SignerNames(const Descriptor& type) {
  const auto& names = type.options().GetRepeatedExtension(cosmos::msg::v1::signer);
  return {names.begin(), names.end()};
}

Result<std::vector<std::string>> RequiredSignerNames(const Descriptor& type) {
  auto names = SignerNames(type);
  if (names.empty()) {
    return Error(fmt::format(
        "no cosmos.msg.v1.signer option found for message {}; use DefineCustomGetSigners to specify a custom getter",
        type.full_name()));
  }
  return names;
}

Error MapOrOptional(const FieldDescriptor& field, const Descriptor& type) {
  return Error(fmt::format("cosmos.msg.v1.signer field {} in message {} must not be a map or optional", field.name(),
                           type.full_name()));
}

Error FieldNotFound(std::string_view name, const Descriptor& type) {
  return Error(fmt::format("field {} not found in message {}", name, type.full_name()));
}

// The field as `message` knows it: a message of another pool than the compiled function's type is
// read through its own descriptor.
const FieldDescriptor* FieldOf(const Message& message, const FieldDescriptor& field) {
  // Descriptors are compared by address, and reflection must not be given a field of another
  // descriptor. The match goes by number. Type and repetition must agree too, because the callers
  // choose their reflection getters by them; null makes the caller report the field as not found.
  if (message.GetDescriptor() == field.containing_type()) return &field;
  const FieldDescriptor* same = message.GetDescriptor()->FindFieldByNumber(field.number());
  if (!same || same->type() != field.type() || same->is_repeated() != field.is_repeated()) return nullptr;
  return same;
}

// Every text of a string field, in list order, through `codec`; a singular field gives its one text,
// also when empty.
Result<void> DecodeTexts(const Message& message, const FieldDescriptor& field, const AddressCodec& codec,
                         std::vector<Bytes>& out) {
  // A failing text stops the decoding but leaves the earlier addresses in `out`. The compiled
  // function returns the error and drops that list, so its callers see no partial result.
  const Reflection* refl = message.GetReflection();
  const auto decode = [&](const std::string& text) -> Result<void> {
    auto bytes = codec.StringToBytes(text);
    if (!bytes) return bytes.error();
    out.push_back(std::move(*bytes));
    return platform::Ok();
  };
  if (!field.is_repeated()) return decode(refl->GetString(message, &field));
  for (int i = 0; i < refl->FieldSize(message, &field); ++i) VYROP_TRY(decode(refl->GetRepeatedString(message, &field, i)));
  return platform::Ok();
}

}  // namespace

// A recursion depth of zero or less selects the default, so zero cannot be used to forbid nesting.
Context::Context(Options options)
    : file_resolver_(std::move(options.file_resolver)),
      type_resolver_(std::move(options.type_resolver)),
      address_codec_(std::move(options.address_codec)),
      validator_address_codec_(std::move(options.validator_address_codec)),
      custom_get_signers_(std::move(options.custom_get_signers)),
      max_recursion_depth_(options.max_recursion_depth > 0 ? options.max_recursion_depth : kDefaultMaxRecursionDepth) {}

// Fills in the resolvers and insists on both codecs before construction, because Validate and
// CodecFor later dereference them without a check.
Result<std::unique_ptr<Context>> Context::New(Options options) {
  if (!options.file_resolver) options.file_resolver = GlobalFiles();
  if (!options.type_resolver) options.type_resolver = GlobalTypes();
  if (!options.address_codec) return Error("address codec is required");
  if (!options.validator_address_codec) return Error("validator address codec is required");
  return std::unique_ptr<Context>(new Context(std::move(options)));
}

// Only the exact validator scalar selects the validator codec; a field with another scalar or none
// is read as an account address.
const signing::AddressCodec& Context::CodecFor(const FieldDescriptor& field) const {
  const bool validator = field.options().GetExtension(cosmos_proto::scalar) == kValidatorAddressScalar;
  return validator ? *validator_address_codec_ : *address_codec_;
}

Result<std::vector<Bytes>> Context::GetSigners(const Message& message) const {
  auto fn = SignersFunc(*message.GetDescriptor());
  if (!fn) return fn.error();
  return (*fn)(message);
}

Result<GetSignersFunc> Context::SignersFunc(const Descriptor& type) const {
  // A custom function wins; the option is not read.
  if (const auto it = custom_get_signers_.find(type.full_name()); it != custom_get_signers_.end()) return it->second;
  // The cache.
  {
    std::shared_lock lock(cache_mu_);
    // The key is the full name, not the descriptor. A type of the same name from another pool
    // therefore gets the function compiled for the first one, and FieldOf maps the fields when it
    // runs.
    if (const auto it = cache_.find(type.full_name()); it != cache_.end()) return it->second;
  }
  // Compile; only a success is kept.
  auto fn = Compile(type);
  if (!fn) return fn.error();
  // No lock is held while compiling, so two threads may compile the same type at once; the later
  // one overwrites the entry.
  std::unique_lock lock(cache_mu_);
  cache_[type.full_name()] = *fn;
  return fn;
}

// Checks the names and field kinds once, so a schema error shows up before a message is read. Each
// name becomes one extractor, and they run in the order of the option. A string field followed by
// a repeated one with two entries gives three signers in that order, and equal addresses are not
// merged.
Result<GetSignersFunc> Context::Compile(const Descriptor& type) const {
  auto names = RequiredSignerNames(type);
  if (!names) return names.error();
  using Extractor = std::function<Result<void>(const Message&, std::vector<Bytes>&)>;
  std::vector<Extractor> extractors;
  for (const std::string& name : *names) {
    const FieldDescriptor* field = type.FindFieldByName(name);
    if (!field) return FieldNotFound(name, type);
    // A map field counts as a repeated message field in protobuf, so without this test it would
    // enter the message branch below.
    if (field->is_map() || field->has_optional_keyword()) return MapOrOptional(*field, type);
    const std::string type_name = type.full_name();
    if (field->type() == FieldDescriptor::TYPE_STRING) {
      const signing::AddressCodec* codec = &CodecFor(*field);
      extractors.push_back([field, codec, type_name](const Message& message, std::vector<Bytes>& out) -> Result<void> {
        const FieldDescriptor* own = FieldOf(message, *field);
        if (!own) return FieldNotFound(field->name(), *message.GetDescriptor());
        return DecodeTexts(message, *own, *codec, out);
      });
    } else if (field->type() == FieldDescriptor::TYPE_MESSAGE) {
      extractors.push_back([this, field](const Message& message, std::vector<Bytes>& out) -> Result<void> {
        const FieldDescriptor* own = FieldOf(message, *field);
        if (!own) return FieldNotFound(field->name(), *message.GetDescriptor());
        const Reflection* refl = message.GetReflection();
        if (!own->is_repeated()) return Nested(refl->GetMessage(message, own), 0, out);
        for (int i = 0; i < refl->FieldSize(message, own); ++i) {
          VYROP_TRY(Nested(refl->GetRepeatedMessage(message, own, i), 0, out));
        }
        return platform::Ok();
      });
    } else {
      return Error(fmt::format("unexpected field type {} for field {} in message {}", field->type_name(), name, type_name));
    }
  }
  return GetSignersFunc([extractors = std::move(extractors)](const Message& message) -> Result<std::vector<Bytes>> {
    std::vector<Bytes> signers;
    for (const auto& extract : extractors) VYROP_TRY(extract(message, signers));
    return signers;
  });
}

Result<void> Context::Nested(const Message& value, int depth, std::vector<Bytes>& out) const {
  // The message held directly by the signer field has depth 0, so a maximum of 2 allows depths 0,
  // 1 and 2 and fails at 3. The limit also ends the walk for a type that contains itself: reading
  // an unset message field gives its default instance, whose own field gives it again, without
  // end.
  if (depth > max_recursion_depth_) return Error("maximum recursion depth exceeded");
  const Descriptor& type = *value.GetDescriptor();
  auto names = RequiredSignerNames(type);
  if (!names) return names.error();
  // Below the top message the path must not branch by name, though a repeated field may still give
  // several signers.
  if (names->size() != 1) {
    return Error(fmt::format("nested cosmos.msg.v1.signer option in message {} must contain only one value",
                             type.full_name()));
  }
  const FieldDescriptor* field = type.FindFieldByName(names->front());
  if (!field) return FieldNotFound(names->front(), type);
  const Reflection* refl = value.GetReflection();
  // A map is refused before anything else: a map of messages has no single message to follow.
  if (field->is_map()) return MapOrOptional(*field, type);
  if (field->type() == FieldDescriptor::TYPE_MESSAGE) {
    if (!field->is_repeated()) return Nested(refl->GetMessage(value, field), depth + 1, out);
    for (int i = 0; i < refl->FieldSize(value, field); ++i) {
      VYROP_TRY(Nested(refl->GetRepeatedMessage(value, field, i), depth + 1, out));
    }
    return platform::Ok();
  }
  // This comes after the message branch, so an optional message is followed here while an optional
  // string is refused. Compile is stricter and refuses both for the top message.
  if (field->has_optional_keyword()) return MapOrOptional(*field, type);
  if (field->type() == FieldDescriptor::TYPE_STRING) return DecodeTexts(value, *field, CodecFor(*field), out);
  return Error(fmt::format("unexpected field type {} for field {} in message {}, only string and message type are supported",
                           field->type_name(), field->name(), type.full_name()));
}

// Checks the request types of services marked with cosmos.msg.v1.service and collects the errors,
// so one call reports all the types that fail. Types that compile are left in the cache. A failing
// type used by two methods is reported twice, as failures are not cached.
Result<void> Context::Validate() const {
  std::vector<Error> errors;
  file_resolver_->RangeFiles([&](const google::protobuf::FileDescriptor& file) {
    for (int s = 0; s < file.service_count(); ++s) {
      const auto& service = *file.service(s);
      if (!service.options().GetExtension(cosmos::msg::v1::service)) continue;
      for (int m = 0; m < service.method_count(); ++m) {
        const Descriptor& input = *service.method(m)->input_type();
        // SignersFunc would take the custom function and ignore the option without a word, so a
        // type that has both is reported here.
        if (!SignerNames(input).empty() && custom_get_signers_.contains(input.full_name())) {
          errors.emplace_back(fmt::format(
              "a custom signer function as been defined for message {} which already has a signer field defined with "
              "(cosmos.msg.v1.signer)",
              input.full_name()));
          continue;
        }
        if (auto fn = SignersFunc(input); !fn) errors.push_back(fn.error());
      }
    }
    return true;
  });
  if (errors.empty()) return platform::Ok();
  return Error::Join(std::move(errors));
}

}  // namespace sdk::x::tx::signing
