// sdk/x/tx/signing/aminojson/encoder.h — protobuf messages in the legacy amino JSON form.
//
// The encoder walks a message through reflection, steered by the amino, cosmos_proto and gogoproto
// options of its descriptor: compact JSON, keys in byte order, 64-bit integers as decimal strings,
// bytes as base64, and a {"type","value"} wrapper around the top-level message (when it has an amino
// name) and around every packed Any.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <google/protobuf/message.h>

#include "platform/bytes.h"
#include "platform/result.h"
#include "sdk/x/tx/signing/resolvers.h"

namespace sdk::x::tx::signing::aminojson {

using platform::Result;
using signing::ProtoFileResolver;

// One protobuf value: a field of `message`, or one element of it when the field is repeated.
struct FieldValue {
  const google::protobuf::Message* message = nullptr;
  const google::protobuf::FieldDescriptor* field = nullptr;
  int index = -1;  // -1: the field's whole value (the list itself when the field is repeated)

  bool IsList() const { return field->is_repeated() && index < 0; }
};

// The name of a value's type, as error texts show it ("string", "bytes", "list", ...).
std::string TypeName(const FieldValue& value);

class Encoder;
// Writes one field value.
using FieldEncoder = std::function<Result<void>(const Encoder&, const FieldValue&, std::string& out)>;
// Writes one whole message.
using MessageEncoder =
    std::function<Result<void>(const Encoder&, const google::protobuf::Message&, std::string& out)>;

struct EncoderOptions {
  std::string Indent;  // when not empty, the output is re-indented with it
  bool DoNotSortFields = false;
  bool EnumsAsString = false;
  bool AminoNameAsTypeURL = false;
  bool MarshalMappings = false;
  std::shared_ptr<const signing::TypeResolver> TypeResolver;  // absent: the compiled message types
  std::shared_ptr<const ProtoFileResolver> FileResolver;       // absent: the compiled schema files
};

class Encoder {
 public:
  // An encoder without tables or resolvers; NewEncoder gives a usable one.
  Encoder() = default;

  // Adds or replaces an entry of a table; every copy of this encoder sees it. Not to be called while
  // any copy is in use.
  Encoder& DefineMessageEncoding(const std::string& name, MessageEncoder encoder);
  Encoder& DefineFieldEncoding(const std::string& name, FieldEncoder encoder);
  Encoder& DefineScalarEncoding(const std::string& name, FieldEncoder encoder);
  Encoder& DefineTypeEncoding(const std::string& fullName, MessageEncoder encoder);

  // The amino JSON of `message`; on failure no bytes and the error.
  Result<platform::Bytes> Marshal(const google::protobuf::Message* message) const;
  Result<platform::Bytes> Marshal(const google::protobuf::Message& message) const { return Marshal(&message); }

  // Building blocks for encoders.
  // A message with its wrapper: always inside an Any, at top level only when it has an amino name.
  Result<void> WriteWrapped(const google::protobuf::Message& message, bool inAny, std::string& out) const;
  // A message as a value: its own encoder when it has one, else an object of its fields.
  Result<void> WriteMessage(const google::protobuf::Message& message, std::string& out) const;
  // A value by its kind; `withField` false hides the field (so enumerations stay numbers).
  Result<void> WriteValue(const FieldValue& value, std::string& out, bool withField = true) const;
  // The elements of a list between brackets.
  Result<void> WriteList(const FieldValue& list, std::string& out, bool withField = true) const;

  const std::shared_ptr<const signing::TypeResolver>& typeResolver() const { return typeResolver_; }
  const std::shared_ptr<const ProtoFileResolver>& fileResolver() const { return fileResolver_; }

 private:
  friend Encoder NewEncoder(const EncoderOptions& options);

  template <typename Fn>
  using Table = std::shared_ptr<std::map<std::string, Fn, std::less<>>>;

  FieldEncoder getFieldEncoder(const google::protobuf::FieldDescriptor& field) const;
  Result<void> writeMap(const FieldValue& map, std::string& out) const;

  Table<FieldEncoder> cosmosProtoScalarEncoders_;
  Table<MessageEncoder> aminoMessageEncoders_;
  Table<FieldEncoder> aminoFieldEncoders_;
  Table<MessageEncoder> protoTypeEncoders_;
  std::shared_ptr<const ProtoFileResolver> fileResolver_;
  std::shared_ptr<const signing::TypeResolver> typeResolver_;
  bool doNotSortFields_ = false;
  std::string indent_;
  bool enumsAsString_ = false;
  bool aminoNameAsTypeURL_ = false;
  bool marshalMappings_ = false;
};

// An encoder with the built-in tables: the scalars "cosmos.Dec" and "cosmos.Int"; the message
// encodings "key_field", "module_account" and "threshold_string"; the field encodings "legacy_coins"
// and "inline_json"; and the types Timestamp, Duration and Any of google.protobuf.
Encoder NewEncoder(const EncoderOptions& options = {});

// Makes the gogoproto.customtype field option readable from descriptors; harmless when repeated.
void RegisterCustomTypeOption();

}  // namespace sdk::x::tx::signing::aminojson
