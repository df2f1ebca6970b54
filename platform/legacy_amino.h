// platform/legacy_amino.h — the legacy amino binary and JSON codec.
//
// Concrete types are registered under names; a value of a registered type is written with its name
// (JSON: {"type":name,"value":...}) or with the 4 prefix bytes derived from the name (binary). Types
// describe themselves to the codec as a Value tree: a key gives its bytes, a record its fields.
//
// Binary, field by field (numbers from 1 in declaration order unless given): booleans and integers as
// varints (signed ones as their two's complement), text and bytes length-delimited, nested records
// and values of registered types length-delimited (the latter with their prefix), lists as one field
// per element (numbers packed into one field), and zero values left out. JSON: integers wider than 32
// bits as decimal strings, bytes as base64, instants as RFC 3339 text, records as objects in field
// order with omit-empty fields left out when zero.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/bytes.h"
#include "platform/result.h"

namespace platform::amino {

struct Field;

class Value {
 public:
  enum class Kind : uint8_t { kNil, kBool, kInt, kUint, kString, kBytes, kTime, kList, kStruct, kConcrete, kEncoded };

  // An absent pointer or interface value: null in JSON, nothing in binary.
  static Value Nil();
  static Value Bool(bool b);
  // `bits` is the width of the integer type: up to 32 bits JSON writes a number, above it a string.
  static Value Int(int64_t v, int bits = 64);
  static Value Uint(uint64_t v, int bits = 64);
  static Value String(std::string text);
  static Value Bytes(platform::Bytes bytes);
  // An instant: seconds since 1970-01-01T00:00:00Z and nanoseconds (0 to 999999999).
  static Value Time(int64_t seconds, int32_t nanos);
  // A list; a nil list is null in JSON, an empty one [].
  static Value List(std::vector<Value> elements);
  static Value NilList();
  static Value Struct(std::vector<Field> fields);
  // A value of a concrete type, written with the name its type is registered under. `type_name` is the
  // type's fixed name for error texts.
  static Value Concrete(std::type_index type, std::string type_name, Value repr);
  // Forms written beforehand (the packed value of an Any): its binary with prefix, and its JSON.
  static Value Encoded(std::optional<platform::Bytes> binary, std::optional<std::string> json);

  Kind kind() const { return kind_; }
  // True for the values an omit-empty field leaves out: nil, false, zero, empty text, bytes or list.
  bool IsZero() const;

 private:
  friend class Codec;
  Kind kind_ = Kind::kNil;
  int bits_ = 64;
  bool boolean_ = false;
  int64_t int_ = 0;
  uint64_t uint_ = 0;
  int32_t nanos_ = 0;
  bool nil_list_ = false;
  std::string text_;  // kString; kConcrete: the type name
  platform::Bytes bytes_;
  std::vector<Value> elements_;  // kList; kConcrete: the one repr
  std::vector<Field> fields_;
  std::optional<std::type_index> type_;
  std::optional<platform::Bytes> encoded_binary_;
  std::optional<std::string> encoded_json_;
};

struct Field {
  std::string json_name;
  Value value;
  bool omit_empty = false;
  uint32_t number = 0;  // 0: position in the record + 1
};

// The bytes a registered name gives: SHA-256 of the name, leading zero bytes dropped, the next 3 bytes
// (the disambiguation), leading zero bytes dropped again, then the next 4 (the prefix).
struct NameBytes {
  std::array<uint8_t, 3> disamb{};
  std::array<uint8_t, 4> prefix{};
};
NameBytes NameToDisfix(std::string_view name);

class Codec {
 public:
  // Interfaces may go without a name. A type registered twice, or a name given twice, stops the program.
  void RegisterInterface(std::type_index type, std::string_view type_name, std::string_view name = "");
  void RegisterConcrete(std::type_index type, std::string_view type_name, std::string_view name);

  // The name a concrete type is registered under, if any.
  std::optional<std::string> NameOf(std::type_index type) const;

  // The binary form without a length prefix; a value of a registered type starts with its prefix.
  Result<platform::Bytes> MarshalBinaryBare(const Value& value) const;
  // The binary form after the varint of its length.
  Result<platform::Bytes> MarshalBinaryLengthPrefixed(const Value& value) const;
  // The compact JSON form.
  Result<std::string> MarshalJSON(const Value& value) const;

 private:
  struct Concrete {
    std::string name;
    NameBytes bytes;
  };
  Result<void> appendBare(platform::Bytes& out, const Value& value) const;
  Result<void> appendField(platform::Bytes& out, uint32_t number, const Value& value, bool inList) const;
  Result<void> appendJSON(std::string& out, const Value& value) const;
  Result<const Concrete*> concreteOf(const Value& value) const;

  std::map<std::type_index, Concrete> concretes_;
  std::map<std::type_index, std::string> interfaces_;
  std::map<std::string, std::type_index, std::less<>> names_;
};

}  // namespace platform::amino
