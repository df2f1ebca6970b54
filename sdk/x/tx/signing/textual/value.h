// sdk/x/tx/signing/textual/value.h — one protobuf value apart from its message: what the renderers format and
// what their Parse gives back.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include "platform/bytes.h"
#include "platform/result.h"

namespace sdk::x::tx::signing::textual {

using platform::Result;

// The number of an enumeration value.
struct EnumNumber {
  int32_t number = 0;
  friend bool operator==(const EnumNumber&, const EnumNumber&) = default;
};

// A scalar, an enumeration number, a message or a list of these; or nothing (the default).
class Value {
 public:
  using MessagePtr = std::shared_ptr<const google::protobuf::Message>;
  using List = std::vector<Value>;

  Value() = default;
  static Value Bool(bool v) { return Value(v); }
  static Value Int32(int32_t v) { return Value(v); }
  static Value Int64(int64_t v) { return Value(v); }
  static Value Uint32(uint32_t v) { return Value(v); }
  static Value Uint64(uint64_t v) { return Value(v); }
  static Value Float(float v) { return Value(v); }
  static Value Double(double v) { return Value(v); }
  static Value String(std::string v) { return Value(std::move(v)); }
  static Value Bytes(platform::Bytes v) { return Value(std::move(v)); }
  static Value Enum(int32_t number) { return Value(EnumNumber{number}); }
  // An absent message gives the empty value.
  static Value Message(MessagePtr v) { return v ? Value(std::move(v)) : Value(); }
  // A view of `message` that does not own it: valid only while `message` lives.
  static Value Borrow(const google::protobuf::Message& message) { return Value(MessagePtr(MessagePtr(), &message)); }
  static Value ListOf(List v) { return Value(std::move(v)); }

  bool empty() const { return std::holds_alternative<std::monostate>(value_); }
  // The held alternative, or null when the value holds another (bool, int32_t, int64_t, uint32_t, uint64_t,
  // float, double, std::string, platform::Bytes, EnumNumber, MessagePtr, List).
  template <typename T>
  const T* get() const { return std::get_if<T>(&value_); }
  // The held message, or null.
  const google::protobuf::Message* message() const {
    const MessagePtr* m = get<MessagePtr>();
    return m == nullptr ? nullptr : m->get();
  }

  // The name of the held type, as %T shows it: "bool", "int32", ..., "double", "string", "bytes", "enum", "list", a
  // message's full name, or "<nil>" when empty.
  std::string TypeName() const;

 private:
  using Variant = std::variant<std::monostate, bool, int32_t, int64_t, uint32_t, uint64_t, float, double, std::string,
                               platform::Bytes, EnumNumber, MessagePtr, List>;
  template <typename T>
  explicit Value(T v) : value_(std::in_place_type<T>, std::move(v)) {}

  Variant value_;
};

// The value of `field` in `message`: a list of its elements when the field is repeated (map fields as lists of
// their entry messages). Messages in the result are views into `message`.
Value FieldValue(const google::protobuf::Message& message, const google::protobuf::FieldDescriptor* field);

// Sets `field` of `message` to `value` (appends every element of a list to a repeated field); a value that the
// field cannot hold gives "cannot set %s field %s to a %s value" (the kind, the field's full name, TypeName).
Result<void> SetFieldValue(google::protobuf::Message& message, const google::protobuf::FieldDescriptor* field,
                           const Value& value);

}  // namespace sdk::x::tx::signing::textual
