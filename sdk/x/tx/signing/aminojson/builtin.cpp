/*
 * Writes the amino JSON of particular scalars, fields and messages by appending to the caller's
 * string. NewEncoder puts most of these functions into its tables; Encoder calls them during its
 * walk, and those for lists, multisig keys and Any values call back into WriteList or
 * WriteWrapped. Bad input comes back as an error, while a known message whose schema has the wrong
 * field types ends in platform::fatal. An error can leave half a value in the output, so a caller
 * must drop the string when a call fails.
 */
#include "sdk/x/tx/signing/aminojson/builtin.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include <fmt/format.h>
#include <google/protobuf/any.pb.h>
#include <google/protobuf/dynamic_message.h>

#include "platform/base64.h"
#include "platform/json.h"
#include "platform/quote.h"
#include "platform/rfc3339.h"
#include "sdk/types/math/dec.h"
#include "sdk/types/math/int.h"
#include "sdk/x/tx/signing/aminojson/numbers.h"

namespace sdk::x::tx::signing::aminojson {
namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;
using platform::Error;
using platform::Ok;

void AppendJSONString(std::string& out, std::string_view text) {
  platform::json::AppendString(out, text, platform::json::ControlEscapes::kShort);
}

// Does no escaping, so it may only take text without quotes, backslashes or control characters:
// here base64, numbers and formatted times.
void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  out += text;
  out += '"';
}

// Protobuf gives string and bytes fields the same C++ type, so both pass; callers that must tell
// them apart also look at type().
bool IsText(const FieldValue& v) {
  return !v.IsList() && v.field->cpp_type() == FieldDescriptor::CPPTYPE_STRING;
}

// A negative index means the singular field, otherwise it picks an element of the repeated one.
// The field must have passed IsText, since Reflection aborts on a getter of the wrong type.
std::string TextOf(const FieldValue& v) {
  const Reflection& refl = *v.message->GetReflection();
  return v.index < 0 ? refl.GetString(*v.message, v.field) : refl.GetRepeatedString(*v.message, v.field, v.index);
}

// A field the schema must declare with a given kind; anything else is a broken schema.
const FieldDescriptor& RequireField(const Message& message, std::string_view name, FieldDescriptor::CppType type) {
  const FieldDescriptor* field = message.GetDescriptor()->FindFieldByName(std::string(name));
  // Checked ahead of the typed Reflection getters, so a mismatch is reported with the field's
  // name. The dereference below relies on platform::fatal not returning.
  if (field == nullptr || field->cpp_type() != type || field->is_repeated()) {
    platform::fatal(fmt::format("proto: field {}.{} has the wrong type", message.GetDescriptor()->full_name(), name));
  }
  return *field;
}

// Recurses over the parsed tree and appends compact text. A failure deep inside returns at once
// and leaves brackets open in out.
Result<void> WriteSortedValue(const platform::json::Value& value, std::string& out) {
  using Kind = platform::json::Value::Kind;
  switch (value.kind) {
    case Kind::kNull: out += "null"; return Ok();
    case Kind::kBool: out += value.boolean ? "true" : "false"; return Ok();
    case Kind::kString: AppendJSONString(out, value.text); return Ok();
    case Kind::kNumber: {
      errno = 0;
      const double number = std::strtod(value.text.c_str(), nullptr);
      // strtod turns 1e400 into infinity, which JSON cannot express. A tiny number such as 1e-400
      // becomes zero and passes, and 9007199254740993 is read as 9007199254740992, the nearest
      // double.
      if (std::isinf(number)) return Error("invalid JSON bytes");
      return AppendDouble(out, number);
    }
    case Kind::kArray:
      out += '[';
      for (size_t i = 0; i < value.elements.size(); ++i) {
        if (i > 0) out += ',';
        VYROP_TRY(WriteSortedValue(value.elements[i], out));
      }
      out += ']';
      return Ok();
    case Kind::kObject: {
      // Sorting pointers leaves the parsed members where they are and copies no subtree.
      std::vector<const platform::json::Member*> members;
      members.reserve(value.members.size());
      for (const auto& member : value.members) members.push_back(&member);
      // The sort must be stable: equal keys then stay in document order, which is what lets the
      // loop below find the last one. From {"b":1,"a":2,"a":3} the order is a:2, a:3, b:1; a:2 is
      // skipped and {"a":3,"b":1} is written.
      std::stable_sort(members.begin(), members.end(), [](const auto* a, const auto* b) { return a->key < b->key; });
      out += '{';
      bool first = true;
      for (size_t i = 0; i < members.size(); ++i) {
        // Of equal keys the last one in the document counts.
        if (i + 1 < members.size() && members[i + 1]->key == members[i]->key) continue;
        // The flag, not the index, decides on the comma, because the member at index 0 may have
        // been skipped as a duplicate.
        if (!first) out += ',';
        first = false;
        AppendJSONString(out, members[i]->key);
        out += ':';
        VYROP_TRY(WriteSortedValue(members[i]->value, out));
      }
      out += '}';
      return Ok();
    }
    // A raw value has no normalized form here, so it ends in the error below.
    case Kind::kRaw: break;
  }
  return Error("invalid JSON bytes");
}

// ParseFromString clears the message first. It also fails when a proto2 required field is missing,
// which is then reported with the same wire-format text.
Result<void> DecodeInto(const std::string& bytes, Message& message) {
  if (!message.ParseFromString(bytes)) return Error("proto: cannot parse invalid wire-format data");
  return Ok();
}

// The message behind an Any's type URL, found through the file resolver, as a dynamic message.
Result<void> WriteDynamicContent(const Encoder& enc, std::string_view shownURL, std::string_view name,
                                 const std::string& bytes, std::string& out) {
  // Only name is used for the lookup; shownURL goes into the error text. marshalAny shows the
  // whole URL, marshalDynamic the one without its first character.
  auto desc = enc.fileResolver()->FindDescriptorByName(name);
  if (!desc) return Error(fmt::format("can't resolve type URL {}: {}", shownURL, desc.error().text()));
  // A dynamic message must not outlive its factory. Declared in this order, inner is destroyed
  // first, after WriteWrapped has finished with it.
  google::protobuf::DynamicMessageFactory factory;
  std::unique_ptr<Message> inner(factory.GetPrototype(*desc)->New());
  VYROP_TRY(DecodeInto(bytes, *inner));
  return enc.WriteWrapped(*inner, true, out);
}

}  // namespace

// Writes an integer as a quoted string. A string field's text is copied with escaping but not
// parsed, while a bytes field goes through types::Int and is printed from the parsed value.
Result<void> cosmosIntEncoder(const Encoder&, const FieldValue& v, std::string& out) {
  if (!IsText(v)) return Error("unsupported type " + TypeName(v));
  const std::string text = TextOf(v);
  // Comes before the split by type, so an empty string field gives "0" as well and not "".
  if (text.empty()) {
    out += "\"0\"";
    return Ok();
  }
  if (v.field->type() == FieldDescriptor::TYPE_STRING) {
    AppendJSONString(out, text);
    return Ok();
  }
  auto value = types::Int::Unmarshal(text);
  if (!value) return value.error();
  AppendQuoted(out, value->String());
  return Ok();
}

// Unlike cosmosIntEncoder, this parses string fields too and prints the parsed value.
// getFieldEncoder sends a decimal scalar here only when the field also has the decimal custom
// type.
Result<void> cosmosDecEncoder(const Encoder&, const FieldValue& v, std::string& out) {
  if (!IsText(v)) return Error("unsupported type " + TypeName(v));
  const std::string text = TextOf(v);
  if (text.empty()) {
    out += "\"0\"";
    return Ok();
  }
  auto value = types::Dec::Unmarshal(text);
  if (!value) {
    // Only a string field's content is quoted in the error; for bytes the parser's own error is
    // passed on unchanged.
    if (v.field->type() == FieldDescriptor::TYPE_BYTES) return value.error();
    return Error(fmt::format("failed to unmarshal for Amino JSON encoding; string {} into Dec: {}", platform::quote(text),
                             value.error().text()));
  }
  AppendQuoted(out, value->String());
  return Ok();
}

// Differs from WriteValue only for an empty list, which gives [] here and null there. That case is
// reached when the field sets dont_omitempty, because WriteMessage otherwise skips an empty list
// before asking for its encoder.
Result<void> nullSliceAsEmptyEncoder(const Encoder& enc, const FieldValue& v, std::string& out) {
  if (!v.IsList() || v.field->is_map()) return Error("unsupported type " + TypeName(v));
  if (v.message->GetReflection()->FieldSize(*v.message, v.field) == 0) {
    out += "[]";
    return Ok();
  }
  // With withField false, enum elements are written as numbers even when the encoder is set to
  // print enum names.
  return enc.WriteList(v, out, false);
}

// Puts the JSON held in a bytes field straight into the output as a nested value, not as a string
// or base64. It is normalized first, so spacing and key order in the stored bytes do not show in
// the result.
Result<void> cosmosInlineJSON(const Encoder&, const FieldValue& v, std::string& out) {
  if (!IsText(v) || v.field->type() != FieldDescriptor::TYPE_BYTES) return Error("unsupported type " + TypeName(v));
  // The string from TextOf lives until the end of this statement, which is long enough because
  // SortedJSON returns a string of its own.
  auto sorted = SortedJSON(platform::AsBytes(TextOf(v)));
  if (!sorted) return Error::Wrap(sorted.error(), "could not normalize JSON");
  out += *sorted;
  return Ok();
}

Result<std::string> SortedJSON(platform::ByteView json) {
  auto value = platform::json::Parse(platform::AsText(json));
  if (!value) return Error("invalid JSON bytes");
  // Built in a local string, so a value that fails halfway leaves nothing behind with the caller.
  std::string out;
  VYROP_TRY(WriteSortedValue(*value, out));
  return out;
}

// Replaces the whole message by the base64 of its "key" field, with no object around it; other
// fields are not looked at. Key bytes 01 02 03 give "AQID" and an empty key gives null. A message
// without such a field is an ordinary error, but one that declares it with another type is fatal.
Result<void> keyFieldEncoder(const Encoder&, const Message& message, std::string& out) {
  const FieldDescriptor* field = message.GetDescriptor()->FindFieldByName("key");
  if (field == nullptr) return Error("message encoder for key_field: no field named \"key\" found");
  if (field->type() != FieldDescriptor::TYPE_BYTES || field->is_repeated()) {
    platform::fatal(fmt::format("proto: field {} is not bytes", field->full_name()));
  }
  const std::string key = message.GetReflection()->GetString(message, field);
  if (key.empty()) {
    out += "null";
  } else {
    AppendQuoted(out, platform::base64::Encode(platform::AsBytes(key)));
  }
  return Ok();
}

// Flattens the nested base_account into one object with the account's own fields. The keys are
// written in alphabetical order by hand, so the encoder's sorting switch has no effect here, and a
// new key must be put in its place.
Result<void> moduleAccountEncoder(const Encoder&, const Message& message, std::string& out) {
  if (message.GetDescriptor()->full_name() != "cosmos.auth.v1beta1.ModuleAccount") {
    return Error("moduleAccountEncoder: msg not a auth.ModuleAccount");
  }
  const Reflection& refl = *message.GetReflection();
  const FieldDescriptor& name = RequireField(message, "name", FieldDescriptor::CPPTYPE_STRING);
  const FieldDescriptor* permissions = message.GetDescriptor()->FindFieldByName("permissions");
  if (permissions == nullptr || !permissions->is_repeated() || permissions->cpp_type() != FieldDescriptor::CPPTYPE_STRING) {
    platform::fatal("proto: field cosmos.auth.v1beta1.ModuleAccount.permissions has the wrong type");
  }
  const FieldDescriptor& base = RequireField(message, "base_account", FieldDescriptor::CPPTYPE_MESSAGE);

  std::string address;
  uint64_t accountNumber = 0;
  uint64_t sequence = 0;
  // Without a base_account the object keeps its shape: the address is "" and both numbers are 0.
  if (refl.HasField(message, &base)) {
    const Message& account = refl.GetMessage(message, &base);
    const Reflection& ar = *account.GetReflection();
    // The nested fields are looked up on the account's own descriptor, as the message may be a
    // dynamic one with no compiled class.
    address = ar.GetString(account, &RequireField(account, "address", FieldDescriptor::CPPTYPE_STRING));
    accountNumber = ar.GetUInt64(account, &RequireField(account, "account_number", FieldDescriptor::CPPTYPE_UINT64));
    sequence = ar.GetUInt64(account, &RequireField(account, "sequence", FieldDescriptor::CPPTYPE_UINT64));
  }
  // Both uint64 values are written bare, unlike in WriteValue, which puts 64-bit integers in
  // quotes.
  out += "{\"account_number\":" + std::to_string(accountNumber) + ",\"address\":";
  AppendJSONString(out, address);
  out += ",\"name\":";
  AppendJSONString(out, refl.GetString(message, &name));
  out += ",\"permissions\":";
  const int count = refl.FieldSize(message, permissions);
  if (count == 0) {
    out += "null";
  } else {
    out += '[';
    for (int i = 0; i < count; ++i) {
      if (i > 0) out += ',';
      AppendJSONString(out, refl.GetRepeatedString(message, permissions, i));
    }
    out += ']';
  }
  // The public key is a fixed empty string; the base account's own key field is not read.
  out += ",\"public_key\":\"\",\"sequence\":" + std::to_string(sequence) + "}";
  return Ok();
}

// Writes a multisig key with its member keys in their stored order. The threshold is quoted
// although it is a uint32, which WriteValue would print bare.
Result<void> thresholdStringEncoder(const Encoder& enc, const Message& message, std::string& out) {
  if (message.GetDescriptor()->full_name() != "cosmos.crypto.multisig.LegacyAminoPubKey") {
    return Error("thresholdStringEncoder: msg not a multisig.LegacyAminoPubKey");
  }
  const FieldDescriptor& threshold = RequireField(message, "threshold", FieldDescriptor::CPPTYPE_UINT32);
  const FieldDescriptor* keys = message.GetDescriptor()->FindFieldByName("public_keys");
  if (keys == nullptr || !keys->is_repeated() || keys->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE) {
    platform::fatal("proto: field cosmos.crypto.multisig.LegacyAminoPubKey.public_keys has the wrong type");
  }
  out += "{\"pubkeys\":";
  if (message.GetReflection()->FieldSize(message, keys) == 0) {
    out += "[]";
  } else {
    // Index -1 stands for the whole field. WriteList then passes each key through WriteMessage,
    // where the encoder registered for the key's message type takes over.
    VYROP_TRY(enc.WriteList(FieldValue{&message, keys, -1}, out));
  }
  out += ",\"threshold\":\"" + std::to_string(message.GetReflection()->GetUInt32(message, &threshold)) + "\"}";
  return Ok();
}

namespace {

// The int64 seconds and int32 nanos of a Timestamp or Duration, each read by name.
Result<int64_t> Seconds(const Message& message) {
  // Looking the field up by name, with no cast to a compiled class, lets dynamic Timestamp and
  // Duration messages work too.
  const FieldDescriptor* f = message.GetDescriptor()->FindFieldByName("seconds");
  if (f == nullptr || f->cpp_type() != FieldDescriptor::CPPTYPE_INT64 || f->is_repeated()) {
    return Error("expected seconds field");
  }
  return message.GetReflection()->GetInt64(message, f);
}

Result<int32_t> Nanos(const Message& message) {
  const FieldDescriptor* f = message.GetDescriptor()->FindFieldByName("nanos");
  if (f == nullptr || f->cpp_type() != FieldDescriptor::CPPTYPE_INT32 || f->is_repeated()) {
    return Error("expected nanos field");
  }
  return message.GetReflection()->GetInt32(message, f);
}

}  // namespace

// Nanos of a second or more are carried into the seconds: 10 seconds and 1500000000 nanos are
// formatted as 11 seconds and 500000000 nanos. Negative nanos are refused, so the remainder handed
// to the formatter lies between 0 and 999999999.
Result<void> marshalTimestamp(const Encoder&, const Message& message, std::string& out) {
  auto seconds = Seconds(message);
  if (!seconds) return seconds.error();
  auto nanos = Nanos(message);
  if (!nanos) return nanos.error();
  if (*nanos < 0) return Error("nanos must be non-negative on timestamp " + message.ShortDebugString());
  int64_t whole = *seconds;
  // An int32 carries at most 2 seconds, so this overflows only when seconds is within 2 of the
  // int64 maximum.
  if (__builtin_add_overflow(whole, *nanos / 1000000000, &whole)) {
    return Error(fmt::format("timestamp of {} seconds and {} nanoseconds is out of range", *seconds, *nanos));
  }
  AppendQuoted(out, platform::FormatRFC3339(whole, *nanos % 1000000000));
  return Ok();
}

// Writes the duration as one quoted count of nanoseconds: 1 second and 500000000 nanos give
// "1500000000", and -1 second with -500000000 nanos gives "-1500000000".
Result<void> marshalDuration(const Encoder&, const Message& message, std::string& out) {
  auto seconds = Seconds(message);
  if (!seconds) return seconds.error();
  const auto overflow = [&] {
    return Error(fmt::format("{} seconds would overflow an int64 when represented as nanoseconds", *seconds));
  };
  // An int64 of nanoseconds ends at about 9223372036.85 seconds; this bound stops below that and
  // is tested before nanos is read.
  if (*seconds > 9223372035) return overflow();
  auto nanos = Nanos(message);
  if (!nanos) return nanos.error();
  int64_t total;
  // Still needed after the bound above: 9223372035 seconds plus 2147483647 nanos exceeds an int64.
  // It is also the only range check for negative seconds, where -9223372037 already fails in the
  // multiplication.
  if (__builtin_mul_overflow(*seconds, int64_t{1000000000}, &total) || __builtin_add_overflow(total, *nanos, &total)) {
    return overflow();
  }
  AppendQuoted(out, std::to_string(total));
  return Ok();
}

// Unpacks an Any and writes its content with a type wrapper. Compiled types are tried first
// through the type resolver; if that finds nothing, its error is dropped and the file resolver is
// asked, so an unknown type is reported with the latter's error.
Result<void> marshalAny(const Encoder& enc, const Message& message, std::string& out) {
  const auto* any = dynamic_cast<const google::protobuf::Any*>(&message);
  if (any == nullptr) {
    // An Any built by a DynamicMessageFactory has the right name but not the compiled class, so
    // the cast fails and its fields must be read by reflection.
    if (message.GetDescriptor()->full_name() == "google.protobuf.Any") return marshalDynamic(enc, message, out);
    return Error("expected google.protobuf.Any, got " + message.GetDescriptor()->full_name());
  }
  const std::string& url = any->type_url();
  if (auto prototype = enc.typeResolver()->FindMessageByURL(url)) {
    std::unique_ptr<Message> inner((*prototype)->New());
    VYROP_TRY(DecodeInto(any->value(), *inner));
    return enc.WriteWrapped(*inner, true, out);
  }
  // Drops the leading slash, so "/a.B" is looked up as "a.B". The test for empty is needed because
  // substr(1) throws on an empty view.
  const std::string_view name = url.empty() ? std::string_view() : std::string_view(url).substr(1);
  return WriteDynamicContent(enc, url, name, any->value(), out);
}

// Handles an Any without the compiled class. It goes straight to the file resolver and does not
// ask the type resolver, so the content is unpacked as a dynamic message even if a compiled type
// exists.
Result<void> marshalDynamic(const Encoder& enc, const Message& message, std::string& out) {
  const auto* desc = message.GetDescriptor();
  const FieldDescriptor* typeURL = desc->FindFieldByName("type_url");
  const FieldDescriptor* value = desc->FindFieldByName("value");
  // The C++ string type also covers the bytes field "value", so one test serves both fields.
  if (typeURL == nullptr || value == nullptr || typeURL->cpp_type() != FieldDescriptor::CPPTYPE_STRING ||
      value->cpp_type() != FieldDescriptor::CPPTYPE_STRING) {
    return Error("expected google.protobuf.Any, got " + desc->full_name());
  }
  const std::string url = message.GetReflection()->GetString(message, typeURL);
  const std::string name = url.empty() ? std::string() : url.substr(1);
  return WriteDynamicContent(enc, name, name, message.GetReflection()->GetString(message, value), out);
}

}  // namespace sdk::x::tx::signing::aminojson
