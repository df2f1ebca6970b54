/*
 * Converts protobuf messages to and from JSON through their binary form, using the protobuf
 * library's converter. That converter asks for types by URL, so each call builds a short-lived
 * resolver over the message's own descriptor pool. It answers for field types itself and sends the
 * types of Any values to the caller's resolver or, without one, to a lookup by name. Reading first
 * finds where the first JSON value ends, then converts only that part and parses the binary into
 * the message.
 */
#include "platform/proto_json.h"

#include <memory>

#include <google/protobuf/util/json_util.h>
#include <google/protobuf/util/type_resolver.h>
#include <google/protobuf/util/type_resolver_util.h>

#include "platform/json.h"

namespace platform::protojson {
namespace {

namespace util = google::protobuf::util;
using google::protobuf::Descriptor;
using google::protobuf::DescriptorPool;

// The runtime's converter names every type by URL. Field types get this private prefix, so that the
// only other URLs it asks about are the type URLs of Any values, which go to the caller's resolver.
constexpr std::string_view kFieldTypePrefix = "type.vyrop.internal";

std::string FieldTypeURL(const Descriptor& desc) { return std::string(kFieldTypePrefix) + "/" + desc.full_name(); }

// Keeps references to the pool and to the caller's resolver, so it must not outlive either.
// Marshal and Unmarshal hold it as a local for one conversion.
class Resolver final : public util::TypeResolver {
 public:
  Resolver(const DescriptorPool& pool, const AnyResolver& resolver)
      : pool_(pool), resolver_(resolver), inner_(util::NewTypeResolverForDescriptorPool(std::string(kFieldTypePrefix), &pool)) {}

  util::Status ResolveMessageType(const std::string& type_url, google::protobuf::Type* type) override {
    // The slash belongs to the test: a URL whose host merely begins with the same letters is not a
    // field type.
    if (std::string_view(type_url).starts_with(std::string(kFieldTypePrefix) + "/")) {
      return inner_->ResolveMessageType(type_url, type);
    }
    auto desc = Find(type_url);
    if (!desc) return util::InvalidArgumentError(desc.error().text());
    // The lookup below goes by name in pool_. A descriptor from elsewhere could there turn into a
    // different type of the same name, so it is refused.
    if ((*desc)->file()->pool() != &pool_) {
      return util::InvalidArgumentError("type URL " + type_url + " names a type of another descriptor pool");
    }
    // The inner resolver accepts only URLs with the private prefix, so the Any's URL is replaced:
    // "/a.B" is looked up as the prefix followed by "/a.B".
    return inner_->ResolveMessageType(FieldTypeURL(**desc), type);
  }

  util::Status ResolveEnumType(const std::string& type_url, google::protobuf::Enum* type) override {
    return inner_->ResolveEnumType(type_url, type);
  }

 private:
  Result<const Descriptor*> Find(std::string_view type_url) const {
    // A caller's resolver has the final say: if it fails, the pool is not tried.
    if (resolver_) return resolver_(type_url);
    // Both "/a.B" and "host/x/a.B" give "a.B", and a URL without a slash is taken whole as the
    // name.
    const size_t slash = type_url.rfind('/');
    const std::string name(slash == std::string_view::npos ? type_url : type_url.substr(slash + 1));
    if (const Descriptor* desc = pool_.FindMessageTypeByName(name)) return desc;
    return Error("unable to resolve type URL " + std::string(type_url));
  }

  const DescriptorPool& pool_;
  const AnyResolver& resolver_;
  std::unique_ptr<util::TypeResolver> inner_;
};

Error FromStatus(const util::Status& status) { return Error(std::string(status.message())); }

}  // namespace

Result<std::string> Marshal(const google::protobuf::Message& message, const AnyResolver& resolver,
                            const PrintOptions& options) {
  const Descriptor& desc = *message.GetDescriptor();
  Resolver types(*desc.file()->pool(), resolver);
  util::JsonPrintOptions print;
  print.add_whitespace = false;
  print.always_print_primitive_fields = options.emit_defaults;
  print.always_print_enums_as_ints = options.enums_as_ints;
  print.preserve_proto_field_names = options.orig_names;
  std::string json;
  const util::Status status = util::BinaryToJsonString(&types, FieldTypeURL(desc), message.SerializeAsString(), &json, print);
  if (!status.ok()) return FromStatus(status);
  return json;
}

Result<void> Unmarshal(std::string_view json, google::protobuf::Message& message, const AnyResolver& resolver) {
  // Done before anything can fail, so JSON that is refused leaves an empty message and not the old
  // contents.
  message.Clear();
  // Only the first value counts; the runtime's parser would refuse what follows it.
  platform::json::Value ignored;
  // Run only for the offset at which the first value ends: for {"a":1} followed by other text it
  // is 7, and the converter below sees just those bytes.
  auto end = platform::json::Decode(json, &ignored);
  if (!end) return end.error();
  const Descriptor& desc = *message.GetDescriptor();
  Resolver types(*desc.file()->pool(), resolver);
  util::JsonParseOptions parse;
  parse.ignore_unknown_fields = false;
  std::string binary;
  const util::Status status =
      util::JsonToBinaryString(&types, FieldTypeURL(desc), json.substr(0, *end), &binary, parse);
  if (!status.ok()) return FromStatus(status);
  if (!message.ParseFromString(binary)) return Error("proto: cannot parse invalid wire-format data");
  return Ok();
}

}  // namespace platform::protojson
