/*
 * Writes a protobuf message as amino JSON by walking its descriptor with Reflection, so compiled
 * and dynamic messages take the same path. Marshal calls WriteWrapped for the type and value
 * wrapper, then WriteMessage either hands over to a registered encoder or writes the fields in key
 * order through WriteValue, WriteList and writeMap. They append to one string, which Marshal drops
 * on an error. NewEncoder fills the encoder tables and later Define calls may replace entries;
 * none of this takes a lock, so defining must be finished before several threads marshal.
 */
#include "sdk/x/tx/signing/aminojson/encoder.h"

#include <algorithm>
#include <set>
#include <vector>

#include <fmt/format.h>

#include "gogoproto/gogo.pb.h"
#include "platform/base64.h"
#include "platform/json.h"
#include "sdk/codec/types/options.h"
#include "sdk/x/tx/signing/aminojson/amino_options.h"
#include "sdk/x/tx/signing/aminojson/builtin.h"
#include "sdk/x/tx/signing/aminojson/numbers.h"

namespace sdk::x::tx::signing::aminojson {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::OneofDescriptor;
using google::protobuf::Reflection;
using platform::Error;

void AppendJSONString(std::string& out, std::string_view text) {
  platform::json::AppendString(out, text, platform::json::ControlEscapes::kShort);
}

// Text that needs no escaping (base64, enumeration names) between quotes.
void AppendRaw(std::string& out, std::string_view name) {
  out += '"';
  out += name;
  out += '"';
}

// One field of a message as it is written: its key and, for a oneof member, the wrapper around it.
struct nameAndIndex {
  // Position in the descriptor, kept because sorting moves the entries away from declaration
  // order.
  int i = 0;
  std::string name;
  const OneofDescriptor* oneof = nullptr;
  std::string oneofFieldName;
  std::string oneofTypeName;

  // The name to sort by. A oneof member is placed by its wrapper's key: a member "text" of oneof
  // "sum" sorts as "Sum", ahead of lower-case keys, since the comparison is by bytes.
  const std::string& key() const { return oneof ? oneofFieldName : name; }
};

// HasField may not be called on a repeated field, hence the size test. For a proto3 scalar without
// presence HasField is false at the default value, so a 0, false or "" counts as unset and is
// normally left out.
bool IsSet(const Message& message, const FieldDescriptor& field) {
  const Reflection& refl = *message.GetReflection();
  return field.is_repeated() ? refl.FieldSize(message, &field) > 0 : refl.HasField(message, &field);
}

// The field must be a 64-bit integer: whatever is not signed is read with the unsigned getter, and
// Reflection aborts on a mismatch.
std::string Int64Text(const FieldValue& v) {
  const Reflection& refl = *v.message->GetReflection();
  if (v.field->cpp_type() == FieldDescriptor::CPPTYPE_INT64) {
    return std::to_string(v.index < 0 ? refl.GetInt64(*v.message, v.field)
                                      : refl.GetRepeatedInt64(*v.message, v.field, v.index));
  }
  return std::to_string(v.index < 0 ? refl.GetUInt64(*v.message, v.field)
                                    : refl.GetRepeatedUInt64(*v.message, v.field, v.index));
}

}  // namespace

// The order of tests matters. A map is also a repeated field and must be caught before lists, and
// a bytes field has the C++ type string, so it would otherwise be reported as one.
std::string TypeName(const FieldValue& value) {
  if (value.field->is_map() && value.index < 0) return "map";
  if (value.IsList()) return "list";
  if (value.field->type() == FieldDescriptor::TYPE_BYTES) return "bytes";
  if (value.field->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) return value.field->message_type()->full_name();
  return value.field->cpp_type_name();
}

// Letters after a separator or digit are raised, and a run of capitals is folded after its first
// letter: "my_oneof2x" gives "MyOneof2X" and "HTTPServer" gives "Httpserver".
std::string UpperCamelCase(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  std::string out;
  bool capNext = true;
  bool prevIsCap = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    const bool isCap = c >= 'A' && c <= 'Z';
    const bool isLow = c >= 'a' && c <= 'z';
    if (capNext) {
      if (isLow) c = static_cast<char>(c - 'a' + 'A');
    } else if (prevIsCap && isCap) {
      c = static_cast<char>(c - 'A' + 'a');
    }
    // Remembers the input letter, not the one written. Were the folded letter used, every second
    // capital of a run would stay upper case.
    prevIsCap = isCap;
    if (isCap || isLow) {
      out += c;
      capNext = false;
    } else if (c >= '0' && c <= '9') {
      out += c;
      // A digit is kept and the letter after it is raised, as with a separator.
      capNext = true;
    } else {
      // Other characters are dropped, and only these four raise the next letter: "a.b" gives "AB"
      // but "a+b" gives "Ab".
      capNext = c == '_' || c == ' ' || c == '-' || c == '.';
    }
  }
  return out;
}

// Registers an encoder for the value of the amino.message_encoding option. A second call with the
// same name replaces the first, and an entry under "" is not used, because WriteMessage ignores
// empty encodings.
Encoder& Encoder::DefineMessageEncoding(const std::string& name, MessageEncoder encoder) {
  if (!aminoMessageEncoders_) aminoMessageEncoders_ = std::make_shared<std::map<std::string, MessageEncoder, std::less<>>>();
  (*aminoMessageEncoders_)[name] = std::move(encoder);
  return *this;
}

// The name is matched against amino.encoding. In getFieldEncoder such an entry wins over a scalar
// encoding on the same field.
Encoder& Encoder::DefineFieldEncoding(const std::string& name, FieldEncoder encoder) {
  if (!aminoFieldEncoders_) aminoFieldEncoders_ = std::make_shared<std::map<std::string, FieldEncoder, std::less<>>>();
  (*aminoFieldEncoders_)[name] = std::move(encoder);
  return *this;
}

// The name is matched against the field's cosmos_proto scalar, after the field encodings have been
// tried.
Encoder& Encoder::DefineScalarEncoding(const std::string& name, FieldEncoder encoder) {
  if (!cosmosProtoScalarEncoders_) {
    cosmosProtoScalarEncoders_ = std::make_shared<std::map<std::string, FieldEncoder, std::less<>>>();
  }
  (*cosmosProtoScalarEncoders_)[name] = std::move(encoder);
  return *this;
}

// The key is the message's full name without a leading slash, such as google.protobuf.Any. This
// table is asked before the message encodings and needs no option on the message.
Encoder& Encoder::DefineTypeEncoding(const std::string& fullName, MessageEncoder encoder) {
  if (!protoTypeEncoders_) protoTypeEncoders_ = std::make_shared<std::map<std::string, MessageEncoder, std::less<>>>();
  (*protoTypeEncoders_)[fullName] = std::move(encoder);
  return *this;
}

Result<platform::Bytes> Encoder::Marshal(const Message* message) const {
  if (message == nullptr) return Error("nil message");
  std::string out;
  // With inAny false, a top-level message without an amino name is written bare, with no type
  // wrapper.
  VYROP_TRY(WriteWrapped(*message, false, out));
  // Indentation is applied to the finished text, so encoders just write compact JSON and need not
  // know their depth.
  if (!indent_.empty()) {
    auto indented = platform::json::Indent(out, "", indent_);
    if (!indented) return indented.error();
    out = std::move(*indented);
  }
  return platform::ToBytes(out);
}

// Inside an Any the wrapper is always written, as a reader could not tell the type otherwise; a
// message a.B without an amino name is then labelled "/a.B". Outside, only a message with an amino
// name is wrapped.
Result<void> Encoder::WriteWrapped(const Message& message, bool inAny, std::string& out) const {
  const Descriptor& desc = *message.GetDescriptor();
  const std::string aminoName = AminoName(desc);
  const std::string typeURL = "/" + desc.full_name();
  std::string name;
  bool wrap = true;
  if (inAny) {
    name = aminoNameAsTypeURL_ || aminoName.empty() ? typeURL : aminoName;
  } else {
    // The amino name decides on the wrapper even when aminoNameAsTypeURL_ makes the type URL the
    // text that is shown.
    wrap = !aminoName.empty();
    name = aminoNameAsTypeURL_ ? typeURL : aminoName;
  }
  if (wrap) {
    // Escaped although descriptor names never need it, so no resolver can inject JSON.
    out += "{\"type\":";
    AppendJSONString(out, name);
    out += ",\"value\":";
  }
  VYROP_TRY(WriteMessage(message, out));
  if (wrap) out += '}';
  return platform::Ok();
}

// Looks for an encoder by full name, then by the message's encoding option, and otherwise writes
// an object field by field. An encoding name missing from the table is no error and falls through
// to the fields. Nested messages enter here directly, so they get no type wrapper.
Result<void> Encoder::WriteMessage(const Message& message, std::string& out) const {
  const Descriptor& desc = *message.GetDescriptor();
  if (protoTypeEncoders_) {
    if (const auto it = protoTypeEncoders_->find(desc.full_name()); it != protoTypeEncoders_->end()) {
      return it->second(*this, message, out);
    }
  }
  if (aminoMessageEncoders_) {
    const std::string encoding = MessageEncoding(desc);
    if (const auto it = aminoMessageEncoders_->find(encoding); !encoding.empty() && it != aminoMessageEncoders_->end()) {
      return it->second(*this, message, out);
    }
  }

  std::vector<nameAndIndex> fields;
  fields.reserve(desc.field_count());
  for (int i = 0; i < desc.field_count(); ++i) {
    const FieldDescriptor& field = *desc.field(i);
    nameAndIndex entry;
    entry.i = i;
    entry.name = FieldName(field);
    if (entry.name.empty()) entry.name = field.name();
    // The option is demanded for each oneof member, set or not, so a missing one fails whatever
    // the message holds. Protobuf also reports a synthetic oneof for a proto3 optional field,
    // which puts such a field under the same rule.
    if (const OneofDescriptor* oneof = field.containing_oneof()) {
      entry.oneof = oneof;
      entry.oneofFieldName = UpperCamelCase(oneof->name());
      entry.oneofTypeName = OneofName(field);
      if (entry.oneofTypeName.empty()) {
        return Error(fmt::format("field {} within a oneof must have the amino.oneof_type_name option set", field.name()));
      }
    }
    fields.push_back(std::move(entry));
  }
  // Stable, so that the members of one oneof keep their declaration order.
  if (!doNotSortFields_) {
    std::stable_sort(fields.begin(), fields.end(),
                     [](const nameAndIndex& a, const nameAndIndex& b) { return a.key() < b.key(); });
  }

  const Reflection& refl = *message.GetReflection();
  // Holds the unset oneofs already written as null, so a oneof with three members gives one null
  // and not three.
  std::set<const OneofDescriptor*> nullWritten;
  bool first = true;
  out += '{';
  for (const nameAndIndex& entry : fields) {
    const FieldDescriptor& field = *desc.field(entry.i);
    const FieldValue value{&message, &field, -1};
    bool writeNull = false;
    std::string key = entry.name;
    if (!IsSet(message, field)) {
      // The first member met stands for the whole unset oneof and writes its key, for example
      // "Sum":null. When another member is set, this one falls through to the usual rule for unset
      // fields.
      if (entry.oneof && !refl.HasOneof(message, entry.oneof) && !nullWritten.contains(entry.oneof)) {
        key = entry.oneofFieldName;
        writeNull = true;
        nullWritten.insert(entry.oneof);
      } else if (!DontOmitEmpty(field)) {
        // Skipped before the comma is written, so leaving out the first field does not produce a
        // stray one.
        continue;
      } else if (field.cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE && !field.is_repeated()) {
        return Error("not supported: dont_omit_empty=true on invalid (nil?) message field: " + entry.name);
      }
    }
    if (!first) out += ',';
    first = false;
    // A set member is nested twice. In oneof "sum", a string member "text" with the oneof name
    // "x/Text" and the value "hi" gives "Sum":{"type":"x/Text","value":{"text":"hi"}}.
    const bool wrapped = entry.oneof && !writeNull;
    if (wrapped) {
      AppendJSONString(out, entry.oneofFieldName);
      out += ":{\"type\":";
      AppendJSONString(out, entry.oneofTypeName);
      out += ",\"value\":{";
    }
    AppendJSONString(out, key);
    out += ':';
    // A field's own encoder comes before the default writing, also for an unset oneof; the plain
    // null is used only when the field has no encoder.
    if (const FieldEncoder encoder = getFieldEncoder(field)) {
      VYROP_TRY(encoder(*this, value, out));
    } else if (writeNull) {
      out += "null";
    } else {
      VYROP_TRY(WriteValue(value, out));
    }
    // Closes the value object and the type wrapper opened above.
    if (wrapped) out += "}}";
  }
  out += '}';
  return platform::Ok();
}

// Returns an empty function when the field has no special encoding, and WriteMessage then writes
// it in the default way. An encoding name not in the table is ignored, and the scalar is tried
// next.
FieldEncoder Encoder::getFieldEncoder(const FieldDescriptor& field) const {
  if (aminoFieldEncoders_) {
    const std::string encoding = FieldEncoding(field);
    if (const auto it = aminoFieldEncoders_->find(encoding); !encoding.empty() && it != aminoFieldEncoders_->end()) {
      return it->second;
    }
  }
  if (!HasScalar(field)) return nullptr;
  const std::string scalar = codec::types::Scalar(field);
  // A decimal field without the decimal custom type already holds its text form.
  if (scalar == codec::types::kScalarDec && codec::types::CustomType(field) != codec::types::kDecCustomType) {
    return nullptr;
  }
  if (!cosmosProtoScalarEncoders_) return nullptr;
  const auto it = cosmosProtoScalarEncoders_->find(scalar);
  return it == cosmosProtoScalarEncoders_->end() ? nullptr : it->second;
}

// Writes a whole field when the index is negative and one element otherwise. WriteList uses the
// second form to come back here for its elements.
Result<void> Encoder::WriteValue(const FieldValue& v, std::string& out, bool withField) const {
  // Must come before the list test, because protobuf models a map as a repeated field of entry
  // messages.
  if (v.field->is_map() && v.index < 0) {
    if (!marshalMappings_) return Error("maps are not supported");
    return writeMap(v, out);
  }
  if (v.IsList()) {
    if (v.message->GetReflection()->FieldSize(*v.message, v.field) == 0) {
      // Default for an empty list; the legacy_coins encoding exists beside it to give [].
      out += "null";
      return platform::Ok();
    }
    return WriteList(v, out, withField);
  }
  const Message& msg = *v.message;
  const Reflection& refl = *msg.GetReflection();
  const FieldDescriptor* f = v.field;
  const bool one = v.index < 0;
  switch (f->cpp_type()) {
    case FieldDescriptor::CPPTYPE_BOOL:
      out += (one ? refl.GetBool(msg, f) : refl.GetRepeatedBool(msg, f, v.index)) ? "true" : "false";
      return platform::Ok();
    case FieldDescriptor::CPPTYPE_INT32:
      out += std::to_string(one ? refl.GetInt32(msg, f) : refl.GetRepeatedInt32(msg, f, v.index));
      return platform::Ok();
    case FieldDescriptor::CPPTYPE_UINT32:
      out += std::to_string(one ? refl.GetUInt32(msg, f) : refl.GetRepeatedUInt32(msg, f, v.index));
      return platform::Ok();
    case FieldDescriptor::CPPTYPE_INT64:
    case FieldDescriptor::CPPTYPE_UINT64:
      // Quoted because a reader that takes JSON numbers as doubles would lose digits above
      // 9007199254740992.
      out += '"';
      out += Int64Text(v);
      out += '"';
      return platform::Ok();
    case FieldDescriptor::CPPTYPE_STRING: {
      // Reflection fills this only when the text is not stored as a std::string, and text may then
      // refer to it, so it has to live as long as text does.
      std::string scratch;
      const std::string& text = one ? refl.GetStringReference(msg, f, &scratch)
                                    : refl.GetRepeatedStringReference(msg, f, v.index, &scratch);
      if (f->type() == FieldDescriptor::TYPE_BYTES) {
        AppendRaw(out, platform::base64::Encode(platform::AsBytes(text)));
      } else {
        AppendJSONString(out, text);
      }
      return platform::Ok();
    }
    case FieldDescriptor::CPPTYPE_ENUM: {
      const int number = one ? refl.GetEnumValue(msg, f) : refl.GetRepeatedEnumValue(msg, f, v.index);
      if (enumsAsString_ && withField) {
        // Proto3 enums may hold numbers the schema does not name; those fall through and are
        // written as numbers.
        if (const auto* value = f->enum_type()->FindValueByNumber(number)) {
          AppendRaw(out, value->name());
          return platform::Ok();
        }
      }
      out += std::to_string(number);
      return platform::Ok();
    }
    case FieldDescriptor::CPPTYPE_MESSAGE:
      return WriteMessage(one ? refl.GetMessage(msg, f) : refl.GetRepeatedMessage(msg, f, v.index), out);
    case FieldDescriptor::CPPTYPE_FLOAT:
    case FieldDescriptor::CPPTYPE_DOUBLE:
      // Floating-point fields are refused by the error below, although writeMap accepts them as
      // map values.
      break;
  }
  return Error("unknown type " + TypeName(v));
}

// An empty list gives [] here; the null for an empty field is WriteValue's choice. withField is
// handed on to the elements, where it decides whether enum names may be used.
Result<void> Encoder::WriteList(const FieldValue& list, std::string& out, bool withField) const {
  const int size = list.message->GetReflection()->FieldSize(*list.message, list.field);
  out += '[';
  for (int i = 0; i < size; ++i) {
    if (i > 0) out += ',';
    VYROP_TRY(WriteValue(FieldValue{list.message, list.field, i}, out, withField));
  }
  out += ']';
  return platform::Ok();
}

// Renders each entry to text first and then sorts, since protobuf gives map entries in no fixed
// order and the output must not vary. Keys compare as text, so 10 comes before 9.
Result<void> Encoder::writeMap(const FieldValue& map, std::string& out) const {
  const Reflection& refl = *map.message->GetReflection();
  const int size = refl.FieldSize(*map.message, map.field);
  // Tested before the value type, so an empty map with message values still gives null and not an
  // error.
  if (size == 0) {
    out += "null";
    return platform::Ok();
  }
  const Descriptor& entryType = *map.field->message_type();
  const FieldDescriptor* keyField = entryType.map_key();
  const FieldDescriptor* valueField = entryType.map_value();
  std::vector<std::pair<std::string, std::string>> members;
  members.reserve(size);
  for (int i = 0; i < size; ++i) {
    const Message& entry = refl.GetRepeatedMessage(*map.message, map.field, i);
    const Reflection& er = *entry.GetReflection();
    std::string key;
    switch (keyField->cpp_type()) {
      case FieldDescriptor::CPPTYPE_BOOL: key = er.GetBool(entry, keyField) ? "true" : "false"; break;
      case FieldDescriptor::CPPTYPE_INT32: key = std::to_string(er.GetInt32(entry, keyField)); break;
      case FieldDescriptor::CPPTYPE_UINT32: key = std::to_string(er.GetUInt32(entry, keyField)); break;
      case FieldDescriptor::CPPTYPE_INT64: key = std::to_string(er.GetInt64(entry, keyField)); break;
      case FieldDescriptor::CPPTYPE_UINT64: key = std::to_string(er.GetUInt64(entry, keyField)); break;
      // Only string keys are left here: protobuf allows no float, bytes, enum or message as a map
      // key.
      default: key = er.GetString(entry, keyField); break;
    }
    std::string value;
    switch (valueField->cpp_type()) {
      case FieldDescriptor::CPPTYPE_BOOL: value = er.GetBool(entry, valueField) ? "true" : "false"; break;
      case FieldDescriptor::CPPTYPE_INT32: value = std::to_string(er.GetInt32(entry, valueField)); break;
      case FieldDescriptor::CPPTYPE_UINT32: value = std::to_string(er.GetUInt32(entry, valueField)); break;
      // 64-bit map values are written bare, unlike the quoted ones in WriteValue.
      case FieldDescriptor::CPPTYPE_INT64: value = std::to_string(er.GetInt64(entry, valueField)); break;
      case FieldDescriptor::CPPTYPE_UINT64: value = std::to_string(er.GetUInt64(entry, valueField)); break;
      // Enum values in maps are numbers, whatever enumsAsString_ says.
      case FieldDescriptor::CPPTYPE_ENUM: value = std::to_string(er.GetEnumValue(entry, valueField)); break;
      case FieldDescriptor::CPPTYPE_FLOAT: VYROP_TRY(AppendFloat(value, er.GetFloat(entry, valueField))); break;
      case FieldDescriptor::CPPTYPE_DOUBLE: VYROP_TRY(AppendDouble(value, er.GetDouble(entry, valueField))); break;
      case FieldDescriptor::CPPTYPE_STRING:
        if (valueField->type() == FieldDescriptor::TYPE_BYTES) {
          AppendRaw(value, platform::base64::Encode(platform::AsBytes(er.GetString(entry, valueField))));
        } else {
          AppendJSONString(value, er.GetString(entry, valueField));
        }
        break;
      case FieldDescriptor::CPPTYPE_MESSAGE: return Error("maps with message values are not supported");
    }
    members.emplace_back(std::move(key), std::move(value));
  }
  std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  out += '{';
  for (size_t i = 0; i < members.size(); ++i) {
    if (i > 0) out += ',';
    // Numeric and bool keys are quoted too, because a JSON object key must be a string.
    AppendJSONString(out, members[i].first);
    out += ':';
    out += members[i].second;
  }
  out += '}';
  return platform::Ok();
}

// Copies the switches, uses the global resolvers where none is given, and registers the built-in
// encoders. The names below must match the option values in the schemas. A later Define call with
// the same name on the returned encoder replaces a built-in. marshalDynamic has no entry, as
// marshalAny calls it when needed.
Encoder NewEncoder(const EncoderOptions& options) {
  Encoder enc;
  enc.indent_ = options.Indent;
  enc.doNotSortFields_ = options.DoNotSortFields;
  enc.enumsAsString_ = options.EnumsAsString;
  enc.aminoNameAsTypeURL_ = options.AminoNameAsTypeURL;
  enc.marshalMappings_ = options.MarshalMappings;
  enc.typeResolver_ = options.TypeResolver ? options.TypeResolver : signing::GlobalTypes();
  enc.fileResolver_ = options.FileResolver ? options.FileResolver : signing::GlobalFiles();
  enc.DefineScalarEncoding(std::string(codec::types::kScalarDec), cosmosDecEncoder)
      .DefineScalarEncoding(std::string(codec::types::kScalarInt), cosmosIntEncoder)
      .DefineMessageEncoding("key_field", keyFieldEncoder)
      .DefineMessageEncoding("module_account", moduleAccountEncoder)
      .DefineMessageEncoding("threshold_string", thresholdStringEncoder)
      .DefineFieldEncoding("legacy_coins", nullSliceAsEmptyEncoder)
      .DefineFieldEncoding("inline_json", cosmosInlineJSON)
      .DefineTypeEncoding("google.protobuf.Timestamp", marshalTimestamp)
      .DefineTypeEncoding("google.protobuf.Duration", marshalDuration)
      .DefineTypeEncoding("google.protobuf.Any", marshalAny);
  return enc;
}

}  // namespace sdk::x::tx::signing::aminojson

namespace sdk::x::tx::signing::aminojson {

// Has no effect beyond the reference itself. The static is initialized once, so repeated calls do
// no further work.
void RegisterCustomTypeOption() {
  // The generated option code enters the extension into the process-wide registry when it is linked;
  // naming it here keeps it linked into every program that uses the encoder.
  static const int number = gogoproto::customtype.number();
  (void)number;
}

}  // namespace sdk::x::tx::signing::aminojson
