/*
 * Encodes and decodes protobuf messages while honouring the non-nullable and custom-type options
 * of their fields. Encoding first fills in absent non-nullable sub-messages and writes "0" into
 * empty non-nullable numeric strings, on a copy if anything has to change, and then serializes
 * deterministically. Decoding parses, drops unknown fields and runs the check registered for each
 * custom type. The checks live in one process-wide table, which must be filled before decoding,
 * since a custom type without an entry is accepted unchecked.
 */
#include "sdk/codec/types/marshal.h"

#include <climits>
#include <map>
#include <string>

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include "platform/error.h"
#include "sdk/codec/types/options.h"
#include "sdk/types/math/dec.h"
#include "sdk/types/math/int.h"

namespace sdk::codec::types {
namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;
using platform::Bytes;
using platform::ByteView;
using platform::Error;
using platform::Result;

constexpr std::string_view kZero = "0";

// Parses only to learn whether the text is valid; the value is dropped and the message keeps its
// text.
Result<void> CheckInt(std::string_view text) {
  auto value = ::sdk::types::Int::Unmarshal(text);
  if (!value) return value.error();
  return platform::Ok();
}

Result<void> CheckDec(std::string_view text) {
  auto value = ::sdk::types::Dec::Unmarshal(text);
  if (!value) return value.error();
  return platform::Ok();
}

// Built on first use, so registering from another file's static initializer works too. The map has
// no lock: registration must not overlap with decoding on another thread.
std::map<std::string, CustomTypeCheck, std::less<>>& Checks() {
  static std::map<std::string, CustomTypeCheck, std::less<>> checks;
  return checks;
}

bool IsMessage(const FieldDescriptor& field) { return field.cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE; }

bool IsNumericNonNullable(const FieldDescriptor& field) {
  return IsNumericCustomType(field) && IsNonNullable(field);
}

// Normalize and IsNormalized share one walk: with `edit` absent it only looks, and stops at the first
// field it would change.
bool Walk(const Message& view, Message* edit) {
  // When given, edit must be the same message as view, as in Normalize, because later reads
  // through view have to see what was written through edit.
  const auto* desc = view.GetDescriptor();
  const Reflection* refl = view.GetReflection();
  bool changed = false;
  for (int i = 0; i < desc->field_count(); ++i) {
    const FieldDescriptor& field = *desc->field(i);
    if (field.is_repeated()) {
      const int n = refl->FieldSize(view, &field);
      for (int k = 0; k < n; ++k) {
        if (IsMessage(field)) {
          // Map entries are messages too; their values are walked like any element.
          Message* element = edit ? refl->MutableRepeatedMessage(edit, &field, k) : nullptr;
          // Walk stands to the right of |=, which does not short-circuit, so later elements are
          // still edited once changed is true.
          changed |= Walk(refl->GetRepeatedMessage(view, &field, k), element);
        } else if (IsNumericNonNullable(field) && refl->GetRepeatedString(view, &field, k).empty()) {
          changed = true;
          if (edit) refl->SetRepeatedString(edit, &field, k, std::string(kZero));
        }
        if (changed && !edit) return true;
      }
      continue;
    }
    // An unset oneof member stays unset: forcing it would choose the oneof's case.
    if (field.containing_oneof() && !refl->HasField(view, &field)) continue;
    // A oneof member that gets here is set. Proto3 optional fields also report a containing oneof,
    // so an unset one was skipped above too.
    if (IsMessage(field)) {
      const bool present = refl->HasField(view, &field);
      if (!present && !IsNonNullable(field)) continue;
      if (!present) {
        changed = true;
        if (!edit) return true;
      }
      // A non-nullable sub-message is created here even when it stays empty, so it is written.
      Message* sub = edit ? refl->MutableMessage(edit, &field) : nullptr;
      // When editing, the walk reads the sub-message just created. GetMessage on an absent field
      // would give the shared default instance instead.
      changed |= Walk(edit ? *sub : refl->GetMessage(view, &field), sub);
    } else if (IsNumericNonNullable(field) && refl->GetString(view, &field).empty()) {
      changed = true;
      if (edit) refl->SetString(edit, &field, std::string(kZero));
    }
    if (changed && !edit) return true;
  }
  return changed;
}

}  // namespace

void Normalize(Message& message) { Walk(message, &message); }

bool IsNormalized(const Message& message) { return !Walk(message, nullptr); }

// Goes through present sub-messages depth first and returns the first error, in descriptor order.
Result<void> CheckCustomTypes(const Message& message) {
  const auto* desc = message.GetDescriptor();
  const Reflection* refl = message.GetReflection();
  const auto& checks = Checks();
  for (int i = 0; i < desc->field_count(); ++i) {
    const FieldDescriptor& field = *desc->field(i);
    if (IsMessage(field)) {
      if (field.is_repeated()) {
        for (int k = 0; k < refl->FieldSize(message, &field); ++k) {
          VYROP_TRY(CheckCustomTypes(refl->GetRepeatedMessage(message, &field, k)));
        }
      } else if (refl->HasField(message, &field)) {
        VYROP_TRY(CheckCustomTypes(refl->GetMessage(message, &field)));
      }
      continue;
    }
    if (field.type() != FieldDescriptor::TYPE_STRING && field.type() != FieldDescriptor::TYPE_BYTES) continue;
    const auto check = checks.find(CustomType(field));
    // No check is registered for this field's custom type, so its text is accepted as it is.
    if (check == checks.end()) continue;
    if (field.is_repeated()) {
      for (int k = 0; k < refl->FieldSize(message, &field); ++k) {
        const std::string text = refl->GetRepeatedString(message, &field, k);
        // Empty text passes unchecked; Marshal later writes "0" for it where the field is numeric
        // and non-nullable.
        if (!text.empty()) VYROP_TRY(check->second(text));
      }
    } else if (const std::string text = refl->GetString(message, &field); !text.empty()) {
      VYROP_TRY(check->second(text));
    }
  }
  return platform::Ok();
}

Result<Bytes> Marshal(const Message& message) {
  const Message* source = &message;
  std::unique_ptr<Message> copy;
  // The caller's message is const and stays as it was; the copy is paid for only when normalizing
  // would change something.
  if (!IsNormalized(message)) {
    copy.reset(message.New());
    copy->CopyFrom(message);
    Normalize(*copy);
    source = copy.get();
  }
  // Also caches the sizes that SerializeWithCachedSizes relies on, so source must not change
  // between the two calls.
  const size_t size = source->ByteSizeLong();
  if (size > INT_MAX) return Error("proto: message too large to encode");
  Bytes out(size);
  {
    // The stream takes its size as an int, hence the INT_MAX check. Both streams end with this
    // block, before out is returned, so no write into it is left pending.
    google::protobuf::io::ArrayOutputStream array(out.data(), static_cast<int>(size));
    google::protobuf::io::CodedOutputStream stream(&array);
    // Writes map entries in sorted key order; otherwise equal messages could encode to different
    // bytes.
    stream.SetSerializationDeterministic(true);
    source->SerializeWithCachedSizes(&stream);
    if (stream.HadError()) return Error("proto: message could not be encoded");
  }
  return out;
}

// Replaces the previous content of message. On an error it may hold partly decoded or unchecked
// data, so callers must not use it then.
Result<void> Unmarshal(ByteView bytes, Message& message) {
  if (bytes.size() > INT_MAX) return Error("proto: input too large to decode");
  if (!message.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
    return Error("proto: cannot parse invalid wire-format data");
  }
  // Drops them in sub-messages as well, so encoding the message again may give fewer bytes than
  // were read.
  message.DiscardUnknownFields();
  return CheckCustomTypes(message);
}

void RegisterCustomTypeCheck(std::string_view custom_type, CustomTypeCheck check) {
  // emplace keeps an existing entry, so a second registration stops the program rather than
  // replacing the check in use.
  if (!Checks().emplace(std::string(custom_type), check).second) {
    platform::fatal("a check for custom type " + std::string(custom_type) + " is already registered");
  }
}

// Call it once per process: a second call stops the program at the first registration.
void RegisterNumericChecks() {
  RegisterCustomTypeCheck(kIntCustomType, &CheckInt);
  RegisterCustomTypeCheck(kDecCustomType, &CheckDec);
}

}  // namespace sdk::codec::types
