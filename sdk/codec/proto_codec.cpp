/*
 * Implements the binary and JSON encodings of the transaction layer on top of an interface
 * registry. Decoding runs in two steps: the input fills the value's record, then UnpackInterfaces
 * handles its Any fields through the registry. The interface forms wrap a value in an Any on the
 * way out and leave it to the registry to fill the target on the way in. Failures come back as a
 * Result, and the Must variants stop the program with the same text. The gRPC codec at the end
 * sends compiled messages through this codec and the rest through plain protobuf.
 */
#include "sdk/codec/proto_codec.h"

#include <google/protobuf/any.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include <fmt/format.h>

#include "platform/json.h"
#include "platform/proto_json.h"
#include "sdk/codec/types/marshal.h"
#include "sdk/x/tx/signing/aminojson/encoder.h"
#include "sdk/x/tx/signing/resolvers.h"

namespace sdk::codec {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::Message;
using platform::Error;
namespace signing = x::tx::signing;

// The lambda keeps the raw registry pointer, so the registry must outlive the resolver. Both uses
// below pass the resolver straight into a single call.
platform::protojson::AnyResolver ResolverOf(const types::InterfaceRegistry* registry) {
  if (registry == nullptr) return nullptr;
  return [registry](std::string_view url) -> Result<const Descriptor*> {
    auto value = registry->Resolve(url);
    if (!value) return value.error();
    // The descriptor belongs to its descriptor pool, not to the resolved value, so it outlives
    // that value.
    return (*value)->Proto().GetDescriptor();
  };
}

// A message of the type behind a type URL: the compiled type when there is one, else a dynamic
// message of the descriptor `files` finds for the name. The message keeps its factory alive.
Result<std::shared_ptr<Message>> NewMessageForURL(std::string_view url, const signing::ProtoFileResolver& files) {
  if (auto prototype = signing::GlobalTypes()->FindMessageByURL(url)) {
    return std::shared_ptr<Message>((*prototype)->New());
  }
  // Drops the leading slash, so "/a.b.C" is looked up as "a.b.C". An empty URL is passed as it is,
  // because substr(1) on it would throw.
  auto desc = files.FindDescriptorByName(url.empty() ? url : url.substr(1));
  if (!desc) return desc.error();
  auto factory = std::make_shared<google::protobuf::DynamicMessageFactory>();
  // A dynamic message relies on type data its factory owns, so it must be deleted first; the
  // deleter's hold on the factory ends only after the delete.
  return std::shared_ptr<Message>(factory->GetPrototype(*desc)->New(), [factory](Message* m) { delete m; });
}

Result<void> Decode(const std::string& bytes, Message& message) {
  // ParseFromString clears the message first, so earlier contents are replaced rather than merged.
  if (!message.ParseFromString(bytes)) return Error("proto: cannot parse invalid wire-format data");
  return platform::Ok();
}

// Callers dereference their result right after the check that calls this, so it must not return.
[[noreturn]] void Stop(const Error& err) { platform::fatal(err.text()); }

// `message` itself when it is normalised, else a normalised copy kept in `copy`.
const Message* Normalized(const Message& message, std::unique_ptr<Message>& copy) {
  if (types::IsNormalized(message)) return &message;
  // The caller's message is const and stays as it was; only the copy is normalised.
  copy.reset(message.New());
  copy->CopyFrom(message);
  types::Normalize(*copy);
  return copy.get();
}

// True when the message's C++ class is the one compiled for its descriptor. A descriptor from
// outside the generated pool has no prototype here, and a dynamic message of a compiled type fails
// the typeid comparison.
bool IsGenerated(const Message& message) {
  const Message* prototype = google::protobuf::MessageFactory::generated_factory()->GetPrototype(message.GetDescriptor());
  return prototype != nullptr && typeid(*prototype) == typeid(message);
}

Result<Bytes> Deterministic(const Message& message) {
  std::string out;
  {
    // The inner scope is needed: the coded stream hands its last buffered bytes to `out` when it
    // is destroyed, so `out` may be read only after the block.
    google::protobuf::io::StringOutputStream stream(&out);
    google::protobuf::io::CodedOutputStream coded(&stream);
    // Without this, map entries could come out in varying order and equal messages could give
    // different bytes.
    coded.SetSerializationDeterministic(true);
    if (!message.SerializeToCodedStream(&coded)) return Error("proto: cannot marshal " + message.GetTypeName());
  }
  return platform::ToBytes(out);
}

Error UnknownProtoType(std::string_view verb, const std::any& value) {
  // A std::string given to Marshal reads "codec: unknown proto type: cannot marshal type string";
  // anything else, a null message pointer included, reads "unknown".
  const bool text = value.type() == typeid(std::string) || value.type() == typeid(const char*);
  return Error(fmt::format("codec: unknown proto type: cannot {} type {}", verb, text ? "string" : "unknown"));
}

// The types whose JSON form is not an object of their fields; inside an Any it goes under "value".
bool IsWellKnownType(const Descriptor& desc) {
  static const char* const kNames[] = {
      "google.protobuf.Any",        "google.protobuf.Duration",    "google.protobuf.Timestamp",
      "google.protobuf.FieldMask",  "google.protobuf.Struct",      "google.protobuf.Value",
      "google.protobuf.ListValue",  "google.protobuf.DoubleValue", "google.protobuf.FloatValue",
      "google.protobuf.Int64Value", "google.protobuf.UInt64Value", "google.protobuf.Int32Value",
      "google.protobuf.UInt32Value", "google.protobuf.BoolValue",  "google.protobuf.StringValue",
      "google.protobuf.BytesValue"};
  for (const char* name : kNames) {
    if (desc.full_name() == name) return true;
  }
  return false;
}

// The JSON of an Any around the JSON of its packed message.
Bytes AnyJSON(const std::string& typeURL, std::string_view inner, bool wellKnown) {
  std::string out = "{\"@type\":";
  platform::json::AppendString(out, typeURL);
  if (wellKnown) {
    out += ",\"value\":";
    out += inner;
    out += '}';
  } else if (inner.size() > 2) {
    // The comma takes the place of the inner opening brace, so {"a":1} goes on as ,"a":1} and
    // brings its own closing brace.
    out += ',';
    out += inner.substr(1);
  } else {
    // The inner object is "{}": with no fields to add, a comma would make the JSON invalid.
    out += '}';
  }
  return platform::ToBytes(out);
}

}  // namespace

Result<Bytes> ProtoMarshalJSON(const Message& message, const types::InterfaceRegistry* registry) {
  // Written in the form the binary encoder gives, so a record reads the same built or decoded.
  std::unique_ptr<Message> copy;
  // Normalized may return a pointer to what `copy` holds, so `copy` has to live until the JSON is
  // written.
  auto json = platform::protojson::Marshal(*Normalized(message, copy), ResolverOf(registry));
  if (!json) return json.error();
  return platform::ToBytes(*json);
}

Result<Bytes> ProtoCodec::Marshal(const Message* message) const {
  if (message == nullptr) return Bytes();
  return types::Marshal(*message);
}

Result<Bytes> ProtoCodec::MarshalLengthPrefixed(const Message* message) const {
  // A null message gives an empty encoding here, so the result is just the length 0, a single 0x00
  // byte.
  auto bytes = Marshal(message);
  if (!bytes) return bytes.error();
  return LengthPrefixed(*bytes);
}

Bytes ProtoCodec::MustMarshal(const Message* message) const {
  auto bytes = Marshal(message);
  if (!bytes) Stop(bytes.error());
  return std::move(*bytes);
}

Bytes ProtoCodec::MustMarshalLengthPrefixed(const Message* message) const {
  auto bytes = MarshalLengthPrefixed(message);
  if (!bytes) Stop(bytes.error());
  return std::move(*bytes);
}

Result<void> ProtoCodec::Unmarshal(ByteView bytes, ProtoMessage& value) const {
  // The record must be filled first, since unpacking works on the Any fields it holds. Nothing is
  // rolled back: if unpacking fails, the record has already been overwritten.
  VYROP_TRY(types::Unmarshal(bytes, value.MutableProto()));
  return types::UnpackInterfaces(value, *interfaceRegistry_);
}

Result<void> ProtoCodec::UnmarshalLengthPrefixed(ByteView bytes, ProtoMessage& value) const {
  auto encoding = SplitLengthPrefixed(bytes);
  if (!encoding) return encoding.error();
  return Unmarshal(*encoding, value);
}

void ProtoCodec::MustUnmarshal(ByteView bytes, ProtoMessage& value) const {
  if (auto done = Unmarshal(bytes, value); !done) Stop(done.error());
}

void ProtoCodec::MustUnmarshalLengthPrefixed(ByteView bytes, ProtoMessage& value) const {
  if (auto done = UnmarshalLengthPrefixed(bytes, value); !done) Stop(done.error());
}

Result<Bytes> ProtoCodec::MarshalJSON(const Message* message) const {
  if (message == nullptr) return Error("cannot protobuf JSON encode nil");
  return ProtoMarshalJSON(*message, interfaceRegistry_.get());
}

Bytes ProtoCodec::MustMarshalJSON(const Message* message) const {
  auto bytes = MarshalJSON(message);
  if (!bytes) Stop(bytes.error());
  return std::move(*bytes);
}

Result<void> ProtoCodec::UnmarshalJSON(ByteView bytes, ProtoMessage* value) const {
  if (value == nullptr) return Error("cannot protobuf JSON decode unsupported type: <nil>");
  VYROP_TRY(platform::protojson::Unmarshal(platform::AsText(bytes), value->MutableProto(), ResolverOf(interfaceRegistry_.get())));
  // Checked before unpacking, so a record with a bad custom value is refused before its Any fields
  // are touched.
  VYROP_TRY(types::CheckCustomTypes(value->Proto()));
  return types::UnpackInterfaces(*value, *interfaceRegistry_);
}

void ProtoCodec::MustUnmarshalJSON(ByteView bytes, ProtoMessage* value) const {
  if (auto done = UnmarshalJSON(bytes, value); !done) Stop(done.error());
}

Result<Bytes> ProtoCodec::MarshalInterface(std::shared_ptr<ProtoMessage> value) const {
  if (!value) return Error("can't marshal <nil> value");
  auto any = types::Any::New(value);
  if (!any) return any.error();
  // UnmarshalInterface finds types through this same registry, so an unregistered type is refused
  // now instead of being written in a form that could not be read back.
  VYROP_TRY(interfaceRegistry_->EnsureRegistered(value.get()));
  return Marshal(any->ToProto());
}

Result<void> ProtoCodec::UnmarshalInterface(ByteView bytes, const types::InterfaceSlot& target) const {
  google::protobuf::Any proto;
  // Only the outer Any is decoded here, as a plain record; the packed value is dealt with by
  // UnpackAny, which fills the target.
  VYROP_TRY(Unmarshal(bytes, proto));
  types::Any any = types::Any::FromProto(proto);
  return interfaceRegistry_->UnpackAny(&any, target);
}

Result<Bytes> ProtoCodec::MarshalInterfaceJSON(std::shared_ptr<ProtoMessage> value) const {
  auto any = types::Any::New(value);
  if (!any) return any.error();
  // The packed value is at hand, so it is written from itself: its type needs no registration.
  auto inner = ProtoMarshalJSON(value->Proto(), interfaceRegistry_.get());
  if (!inner) return inner.error();
  // A Duration therefore goes under "value", while the fields of an ordinary record stand beside
  // "@type".
  return AnyJSON(any->type_url(), platform::AsText(*inner), IsWellKnownType(*value->Proto().GetDescriptor()));
}

Result<void> ProtoCodec::UnmarshalInterfaceJSON(ByteView bytes, const types::InterfaceSlot& target) const {
  // UnmarshalJSON takes a ProtoMessage, so the bare Any record needs this wrapper. Unlike writing,
  // reading depends on the registry for the packed type.
  types::ProtoValue<google::protobuf::Any> proto;
  VYROP_TRY(UnmarshalJSON(bytes, &proto));
  types::Any any = types::Any::FromProto(proto.record());
  return interfaceRegistry_->UnpackAny(&any, target);
}

Result<void> ProtoCodec::UnpackAny(types::Any* any, const types::InterfaceSlot& target) const {
  return interfaceRegistry_->UnpackAny(any, target);
}

Result<std::vector<Bytes>> ProtoCodec::GetMsgV2Signers(const Message& message) const {
  return interfaceRegistry_->SigningContext().GetSigners(message);
}

Result<MsgSigners> ProtoCodec::GetMsgAnySigners(const types::Any& any) const {
  // Works from the type URL and raw bytes, not from the cached value. The signers are read from a
  // freshly decoded message, which the result then owns.
  auto message = NewMessageForURL(any.type_url(), *interfaceRegistry_->FileResolver());
  if (!message) return message.error();
  VYROP_TRY(Decode(platform::ToString(any.value()), **message));
  auto signers = GetMsgV2Signers(**message);
  if (!signers) return signers.error();
  return MsgSigners{std::move(*signers), std::move(*message)};
}

Result<MsgSigners> ProtoCodec::GetMsgV1Signers(const ProtoMessage& value) const {
  // Every record here is a message of the reflective runtime.
  auto signers = GetMsgV2Signers(value.Proto());
  if (!signers) return signers.error();
  // The deleter does nothing because the record belongs to `value`; a default one would free
  // memory this pointer does not own.
  return MsgSigners{std::move(*signers), std::shared_ptr<const Message>(&value.Proto(), [](const Message*) {})};
}

Result<Bytes> ProtoCodec::MarshalAminoJSON(const Message& message) const {
  // The binary encoder's form: non-nullable fields present, unset integers and decimals "0".
  auto bytes = types::Marshal(message);
  if (!bytes) return bytes.error();
  // NewMessageForURL expects a URL, hence the added slash. It prefers the compiled type, so a
  // dynamic message may be copied into its compiled class.
  auto copy = NewMessageForURL("/" + message.GetDescriptor()->full_name(), *interfaceRegistry_->FileResolver());
  if (!copy) return copy.error();
  VYROP_TRY(Decode(platform::ToString(*bytes), **copy));
  x::tx::signing::aminojson::EncoderOptions options;
  options.FileResolver = interfaceRegistry_->FileResolver();
  return x::tx::signing::aminojson::NewEncoder(options).Marshal(**copy);
}

Result<Bytes> grpcProtoCodec::Marshal(const std::any& value) const {
  const Message* message = nullptr;
  // any_cast matches the exact stored type, so a pointer held as a derived message class fits none
  // of these three forms and ends in the error below, as a null pointer does.
  if (const auto* p = std::any_cast<const Message*>(&value)) message = *p;
  if (const auto* p = std::any_cast<Message*>(&value)) message = *p;
  if (const auto* p = std::any_cast<std::shared_ptr<ProtoMessage>>(&value); p && *p) message = &(*p)->Proto();
  if (message == nullptr) return UnknownProtoType("marshal", value);
  // A message without its compiled class skips the codec and is written by protobuf itself, in
  // deterministic mode.
  if (!IsGenerated(*message)) return Deterministic(*message);
  return cdc_.Marshal(message);
}

Result<void> grpcProtoCodec::Unmarshal(ByteView bytes, const std::any& value) const {
  // The wrapper form is tried first, as it alone lets the codec unpack Any fields; a bare Message
  // takes the plain-record overload at the end.
  if (const auto* p = std::any_cast<std::shared_ptr<ProtoMessage>>(&value); p && *p) return cdc_.Unmarshal(bytes, **p);
  Message* message = nullptr;
  // A const Message*, which Marshal accepts, is refused here because decoding has to write into
  // the message.
  if (const auto* p = std::any_cast<Message*>(&value)) message = *p;
  if (message == nullptr) return UnknownProtoType("unmarshal", value);
  if (!IsGenerated(*message)) return Decode(platform::ToString(bytes), *message);
  return cdc_.Unmarshal(bytes, *message);
}

}  // namespace sdk::codec
