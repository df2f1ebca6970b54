/*
 * Carries protobuf field values between messages and the variant in Value, by reflection. Reading
 * and writing both split a repeated field into elements and leave each one to a helper that
 * switches on the field's C++ type. Writing wants the exact held type and converts no numbers, so
 * whatever was read from a field can be written to the same field again. Messages are read as
 * views but written through coerceToMessage into a message that the target owns.
 */
#include "sdk/x/tx/signing/textual/value.h"

#include <fmt/format.h>

#include "sdk/x/tx/signing/textual/coerce.h"

namespace sdk::x::tx::signing::textual {

namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;
using platform::Error;
using platform::Ok;

// One element (index >= 0) or the single value (index < 0) of `field`.
Value OneValue(const Message& message, const FieldDescriptor* field, int index) {
  // Reflection has separate getters for single and repeated fields and treats the wrong one as a
  // fatal usage error, so the sign of the index must agree with the field.
  const Reflection* r = message.GetReflection();
  const bool list = index >= 0;
  switch (field->cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32:
      return Value::Int32(list ? r->GetRepeatedInt32(message, field, index) : r->GetInt32(message, field));
    case FieldDescriptor::CPPTYPE_INT64:
      return Value::Int64(list ? r->GetRepeatedInt64(message, field, index) : r->GetInt64(message, field));
    case FieldDescriptor::CPPTYPE_UINT32:
      return Value::Uint32(list ? r->GetRepeatedUInt32(message, field, index) : r->GetUInt32(message, field));
    case FieldDescriptor::CPPTYPE_UINT64:
      return Value::Uint64(list ? r->GetRepeatedUInt64(message, field, index) : r->GetUInt64(message, field));
    case FieldDescriptor::CPPTYPE_FLOAT:
      return Value::Float(list ? r->GetRepeatedFloat(message, field, index) : r->GetFloat(message, field));
    case FieldDescriptor::CPPTYPE_DOUBLE:
      return Value::Double(list ? r->GetRepeatedDouble(message, field, index) : r->GetDouble(message, field));
    case FieldDescriptor::CPPTYPE_BOOL:
      return Value::Bool(list ? r->GetRepeatedBool(message, field, index) : r->GetBool(message, field));
    case FieldDescriptor::CPPTYPE_ENUM:
      // Read as a plain number, so a number without a name in the enumeration is kept.
      return Value::Enum(list ? r->GetRepeatedEnumValue(message, field, index) : r->GetEnumValue(message, field));
    case FieldDescriptor::CPPTYPE_STRING: {
      std::string text = list ? r->GetRepeatedString(message, field, index) : r->GetString(message, field);
      // Protobuf gives string and bytes fields the same C++ type; only the declared type tells
      // them apart.
      if (field->type() == FieldDescriptor::TYPE_BYTES) return Value::Bytes(platform::ToBytes(text));
      return Value::String(std::move(text));
    }
    case FieldDescriptor::CPPTYPE_MESSAGE:
      // An unset message field reads as a view of its default instance, not as an empty value;
      // presence is not recorded.
      return Value::Borrow(list ? r->GetRepeatedMessage(message, field, index) : r->GetMessage(message, field));
  }
  // Each C++ type of protobuf returns above; this only gives the function an end.
  return Value();
}

// Uses the declared type, not the C++ type, so a bytes field is reported as "bytes" although it is
// stored as a string.
Error CannotSet(const FieldDescriptor* field, const Value& value) {
  return Error(fmt::format("cannot set {} field {} to a {} value", field->type_name(), field->full_name(),
                           value.TypeName()));
}

// Sets the single value of `field`, or appends one element when `append`.
Result<void> SetOne(Message& message, const FieldDescriptor* field, const Value& value, bool append) {
  // In the switch below, a value of the wrong kind breaks out and reaches the one error at the
  // end; a successful set returns at once.
  const Reflection* r = message.GetReflection();
  switch (field->cpp_type()) {
// Expands to one case per scalar type. The pointer is null unless the variant holds exactly TYPE,
// so an int64 value of 1 is refused by a uint64 field although the number would fit.
#define VYROP_SET(CPPTYPE, TYPE, NAME)                             \
  case FieldDescriptor::CPPTYPE:                                   \
    if (const TYPE* v = value.get<TYPE>()) {                       \
      append ? r->Add##NAME(&message, field, *v) : r->Set##NAME(&message, field, *v); \
      return Ok();                                                 \
    }                                                              \
    break;
    VYROP_SET(CPPTYPE_INT32, int32_t, Int32)
    VYROP_SET(CPPTYPE_INT64, int64_t, Int64)
    VYROP_SET(CPPTYPE_UINT32, uint32_t, UInt32)
    VYROP_SET(CPPTYPE_UINT64, uint64_t, UInt64)
    VYROP_SET(CPPTYPE_FLOAT, float, Float)
    VYROP_SET(CPPTYPE_DOUBLE, double, Double)
    VYROP_SET(CPPTYPE_BOOL, bool, Bool)
#undef VYROP_SET
    case FieldDescriptor::CPPTYPE_ENUM:
      // A plain int32 does not count as an enumeration number.
      if (const EnumNumber* v = value.get<EnumNumber>()) {
        append ? r->AddEnumValue(&message, field, v->number) : r->SetEnumValue(&message, field, v->number);
        return Ok();
      }
      break;
    case FieldDescriptor::CPPTYPE_STRING: {
      // Filled with a copy, since the value is const and stays usable after the set.
      std::string text;
      if (field->type() == FieldDescriptor::TYPE_BYTES) {
        const platform::Bytes* v = value.get<platform::Bytes>();
        if (v == nullptr) break;
        text = platform::ToString(*v);
      } else {
        const std::string* v = value.get<std::string>();
        if (v == nullptr) break;
        text = *v;
      }
      append ? r->AddString(&message, field, std::move(text)) : r->SetString(&message, field, std::move(text));
      return Ok();
    }
    case FieldDescriptor::CPPTYPE_MESSAGE: {
      // Null for an empty value as well, so an absent message cannot be written and ends in the
      // error.
      const Message* v = value.message();
      if (v == nullptr) break;
      // The target is created inside the parent first and then filled in place, so no message has
      // to be handed over.
      Message* target = append ? r->AddMessage(&message, field) : r->MutableMessage(&message, field);
      return coerceToMessage(*v, *target);
    }
  }
  return CannotSet(field, value);
}

}  // namespace

std::string Value::TypeName() const {
  // One overload for each alternative of the variant; a new alternative needs its own here. These
  // names appear in error texts that the tests compare.
  struct Visitor {
    std::string operator()(std::monostate) const { return "<nil>"; }
    std::string operator()(bool) const { return "bool"; }
    std::string operator()(int32_t) const { return "int32"; }
    std::string operator()(int64_t) const { return "int64"; }
    std::string operator()(uint32_t) const { return "uint32"; }
    std::string operator()(uint64_t) const { return "uint64"; }
    std::string operator()(float) const { return "float"; }
    std::string operator()(double) const { return "double"; }
    std::string operator()(const std::string&) const { return "string"; }
    std::string operator()(const platform::Bytes&) const { return "bytes"; }
    std::string operator()(EnumNumber) const { return "enum"; }
    // Message() turns a null pointer into the empty value and Borrow takes a reference, so neither
    // puts a null pointer here.
    std::string operator()(const MessagePtr& m) const { return m->GetDescriptor()->full_name(); }
    std::string operator()(const List&) const { return "list"; }
  };
  return std::visit(Visitor{}, value_);
}

Value FieldValue(const Message& message, const FieldDescriptor* field) {
  if (!field->is_repeated()) return OneValue(message, field, -1);
  // A repeated field without elements gives an empty list, which is not the empty value: its type
  // name is "list", not "<nil>".
  const int count = message.GetReflection()->FieldSize(message, field);
  Value::List list;
  list.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) list.push_back(OneValue(message, field, i));
  return Value::ListOf(std::move(list));
}

// Elements are added after those already in a repeated field; to replace them, the caller clears
// the field first. An empty list changes nothing.
Result<void> SetFieldValue(Message& message, const FieldDescriptor* field, const Value& value) {
  if (!field->is_repeated()) return SetOne(message, field, value, false);
  const Value::List* list = value.get<Value::List>();
  // A single value is not taken as a list of one, even when its type suits the elements.
  if (list == nullptr) return CannotSet(field, value);
  // Elements are written in order, and those before a failing one stay in the field. A list inside
  // the list fails, as no element can hold one.
  for (const Value& element : *list) VYROP_TRY(SetOne(message, field, element, true));
  return Ok();
}

}  // namespace sdk::x::tx::signing::textual
