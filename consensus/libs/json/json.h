// consensus/libs/json/json.h — the consensus layer's amino-style JSON: values behind an interface
// carry the name their type is registered under, 64-bit integers are decimal strings, byte strings are
// base64.
//
// C++ has no reflection, so each kind of value is recognised by its C++ type:
//   std::optional<T>, raw and smart pointers       null, or the value pointed to
//   pointer (shared_ptr, unique_ptr, raw) to an    the interface rule: {"type":<registered name>,"value":...}
//     abstract class
//   consensus::proto::Timestamp (a point in time)  RFC 3339 in UTC: "2023-11-14T22:13:20.5Z", up to nine
//                                                  fractional digits, trailing zeros and a zero fraction
//                                                  dropped; years 0 to 9999 only. Its zero value (for
//                                                  kOmitEmpty) is the zero time, 0001-01-01T00:00:00Z
//   a type with MarshalJSON() (or a Marshaler      its own JSON text, validated and compacted with HTML-safe
//     specialisation)                              escapes
//   a type with JsonValue()                        written as the value JsonValue() returns (a byte-string key
//                                                  type returns its bytes)
//   bool; integers of 32 bits or fewer; enums      JSON literals and numbers (an enum as its underlying integer)
//   integers of 64 bits                            the decimal number as a JSON string: "-5"
//   std::string                                    a JSON string with HTML-safe escapes
//   std::vector<uint8_t>, std::array<uint8_t, N>   standard base64 with padding
//   other std::vector, std::array                  [elements]
//   maps                                           {members} in ascending key order; keys must be std::string
//   a record with a static JsonFields()            {fields} in the order JsonFields() lists them
// Floating-point values have no form here. A list that can be null is a std::optional of the list. A record
// describes its fields with Field (JSON name, optional kOmitEmpty) and Hidden (never written):
//
//   struct Example {
//     int64_t height = 0;
//     platform::Bytes signature;
//     std::string path;
//     static auto JsonFields() {
//       return std::tuple{json::Field("height", &Example::height),
//                         json::Field("signature", &Example::signature, json::kOmitEmpty),
//                         json::Hidden("path", &Example::path)};
//     }
//   };
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "consensus/proto/canonical.h"
#include "platform/bytes.h"
#include "platform/result.h"

namespace consensus::libs::json {

// ---------------------------------------------------------------------------------------------------
// Type registry: the process-wide names under which values behind an interface are written (filled at
// start-up, read afterwards; guarded by a reader-writer lock)

// Writes the value at `object` (the most-derived object of the registered type) by the value rules.
using EncodeFn = platform::Result<void> (*)(const void* object, std::string& out);

struct TypeInfo {
  std::string name;        // the registered name
  std::type_index type;    // the type, pointers removed
  bool return_ptr;         // whether the type was registered as a pointer
  EncodeFn encode;
};

// The name a type shows in messages: its `kTypeName` if it declares one.
template <typename T>
constexpr std::string_view TypeNameOf() {
  if constexpr (requires { T::kTypeName; }) {
    return T::kTypeName;
  } else {
    return "unnamed type";
  }
}

namespace detail {
void Register(std::type_index type, std::string_view type_name, bool return_ptr, EncodeFn encode,
              std::string_view name);
template <typename T>
struct StripPointers {
  using type = T;
  static constexpr bool pointer = false;
};
template <typename T>
struct StripPointers<T*> {
  using type = typename StripPointers<std::remove_cv_t<T>>::type;
  static constexpr bool pointer = true;
};
template <typename T>
platform::Result<void> EncodeRegistered(const void* object, std::string& out);
}  // namespace detail

// Registers `T` (pointer levels removed) under `name`. Only start-up calls it. An empty name, a name
// already taken or a type already registered stops the program.
template <typename T>
void RegisterType(std::string_view name) {
  using Strip = detail::StripPointers<std::remove_cv_t<T>>;
  using Base = typename Strip::type;
  detail::Register(std::type_index(typeid(Base)), TypeNameOf<Base>(), Strip::pointer, &detail::EncodeRegistered<Base>,
                   name);
}

// The registration of `type`, or null when it has none. Entries are never removed, so the pointer stays valid.
const TypeInfo* LookupType(std::type_index type);

// ---------------------------------------------------------------------------------------------------
// Record descriptions

enum FieldFlags : uint8_t { kNoFlags = 0, kOmitEmpty = 1 };

template <typename R, typename M>
struct FieldInfo {
  std::string_view json_name;
  M R::*member;
  bool omit_empty;
  bool hidden;
};

// A written field; with kOmitEmpty it is left out while it holds its zero value.
template <typename R, typename M>
constexpr FieldInfo<R, M> Field(std::string_view json_name, M R::*member, FieldFlags flags = kNoFlags) {
  return {json_name, member, (flags & kOmitEmpty) != 0, false};
}

// A field that is never written (the counterpart of an unexported field or a "-" tag).
template <typename R, typename M>
constexpr FieldInfo<R, M> Hidden(std::string_view name, M R::*member) {
  return {name, member, false, true};
}

// Specialise for a type that cannot carry a MarshalJSON member:
//   static platform::Result<std::string> MarshalJSON(const T&);
template <typename T>
struct Marshaler;

// ---------------------------------------------------------------------------------------------------
// Encoding

// The compact encoding. A registered value at the top level is wrapped in {"type","value"} like one
// behind an interface. Errors: "map key must be string", "cannot encode unregistered type T",
// "Time.MarshalJSON: year outside of range [0,9999]", "Time.MarshalJSON: nanoseconds outside of range
// [0,999999999]", or the error of a type's own JSON form; there is no output then.
template <typename T>
platform::Result<std::string> Marshal(const T& value);

// Marshal, then re-indented: one member or element per line, each line after the first starting with
// `prefix`, one `indent` per level, ": " after keys, {} and [] for empty ones, no final line feed.
template <typename T>
platform::Result<std::string> MarshalIndent(const T& value, std::string_view prefix, std::string_view indent);

// ---------------------------------------------------------------------------------------------------
// Implementation

namespace detail {

void AppendString(std::string& out, std::string_view text);
void AppendBase64(std::string& out, platform::ByteView bytes);
// Validates `json` (one value) and appends it compacted, with <, >, &, U+2028 and U+2029 escaped in strings.
platform::Result<void> AppendOwnJson(std::string& out, std::string_view json);
// The RFC 3339 text of `time` as a JSON string.
platform::Result<void> AppendTime(std::string& out, const proto::Timestamp& time);
platform::Error Unregistered(std::string_view type_name);
platform::Error MapKeyNotString();
platform::Result<std::string> Reindent(std::string& compact, std::string_view prefix, std::string_view indent);

template <typename T> struct IsOptional : std::false_type {};
template <typename T> struct IsOptional<std::optional<T>> : std::true_type {};
template <typename T> struct IsSmartPointer : std::false_type {};
template <typename T> struct IsSmartPointer<std::shared_ptr<T>> : std::true_type {};
template <typename T, typename D> struct IsSmartPointer<std::unique_ptr<T, D>> : std::true_type {};
template <typename T> struct IsVector : std::false_type {};
template <typename T, typename A> struct IsVector<std::vector<T, A>> : std::true_type {};
template <typename T> struct IsArray : std::false_type {};
template <typename T, size_t N> struct IsArray<std::array<T, N>> : std::true_type {};

template <typename T>
constexpr bool kPointerLike = std::is_pointer_v<T> || IsSmartPointer<T>::value;

template <typename T>
constexpr bool kTimePoint = std::is_same_v<T, proto::Timestamp>;

template <typename T>
using Pointee = std::remove_cv_t<std::remove_reference_t<decltype(*std::declval<const T&>())>>;

template <typename T>
concept HasMarshalJSON = requires(const T& v) { v.MarshalJSON(); };
template <typename T>
concept HasMarshaler = requires(const T& v) { Marshaler<T>::MarshalJSON(v); };
template <typename T>
concept HasJsonValue = requires(const T& v) { v.JsonValue(); };
template <typename T>
concept Described = requires { T::JsonFields(); };
template <typename T>
concept MapLike = requires {
  typename T::key_type;
  typename T::mapped_type;
} && requires(const T& m) { m.begin(); m.end(); };

template <typename T> struct IsByteList : std::false_type {};
template <typename A> struct IsByteList<std::vector<uint8_t, A>> : std::true_type {};
template <size_t N> struct IsByteList<std::array<uint8_t, N>> : std::true_type {};

template <typename T>
inline constexpr bool kUnsupported = false;

template <typename T>
std::string_view DynamicTypeName(const T& value) {
  if constexpr (requires { value.TypeName(); }) {
    return value.TypeName();
  } else {
    return TypeNameOf<T>();
  }
}

template <typename T>
platform::Result<void> EncodeValue(const T& value, std::string& out);

// {"type":name,"value":...} for the registered dynamic type of `value`.
template <typename I>
platform::Result<void> EncodeInterface(const I& value, std::string& out) {
  const TypeInfo* info = LookupType(std::type_index(typeid(value)));
  if (info == nullptr) return Unregistered(DynamicTypeName(value));
  out += "{\"type\":";
  AppendString(out, info->name);
  out += ",\"value\":";
  const void* object;
  if constexpr (std::is_polymorphic_v<I>) {
    object = dynamic_cast<const void*>(&value);  // the most-derived object, the registered type's own
  } else {
    object = &value;
  }
  VYROP_TRY(info->encode(object, out));
  out += '}';
  return platform::Ok();
}

template <typename T>
platform::Result<void> EncodeOwn(const T& value, std::string& out) {
  auto json = [&] {
    if constexpr (HasMarshalJSON<T>) {
      return value.MarshalJSON();
    } else {
      return Marshaler<T>::MarshalJSON(value);
    }
  }();
  if constexpr (std::is_same_v<decltype(json), std::string>) {
    return AppendOwnJson(out, json);
  } else {
    if (!json) return json.error();
    return AppendOwnJson(out, *json);
  }
}

template <typename T>
bool IsZero(const T& value);

template <typename R>
bool RecordIsZero(const R& record) {
  return std::apply([&](const auto&... field) { return (IsZero(record.*(field.member)) && ...); }, R::JsonFields());
}

template <typename T>
bool IsZero(const T& value) {
  if constexpr (IsOptional<T>::value || kPointerLike<T>) {
    return !value;
  } else if constexpr (kTimePoint<T>) {
    return value.seconds == proto::kMinTimestampSeconds && value.nanos == 0;
  } else if constexpr (HasJsonValue<T>) {
    return IsZero(value.JsonValue());
  } else if constexpr (Described<T>) {
    return RecordIsZero(value);
  } else if constexpr (IsArray<T>::value) {
    return std::all_of(value.begin(), value.end(), [](const auto& e) { return IsZero(e); });
  } else if constexpr (requires { value.empty(); }) {
    return value.empty();
  } else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
    return value == T{};
  } else {
    static_assert(kUnsupported<T>, "no zero value is defined for this type");
  }
}

template <typename R>
platform::Result<void> EncodeRecord(const R& record, std::string& out) {
  out += '{';
  bool first = true;
  platform::Result<void> result;
  auto one = [&](const auto& field) {
    if (!result || field.hidden) return;
    const auto& member = record.*(field.member);
    if (field.omit_empty && IsZero(member)) return;
    if (!first) out += ',';
    first = false;
    AppendString(out, field.json_name);
    out += ':';
    result = EncodeValue(member, out);
  };
  std::apply([&](const auto&... field) { (one(field), ...); }, R::JsonFields());
  if (!result) return result;
  out += '}';
  return platform::Ok();
}

template <typename M>
platform::Result<void> EncodeMap(const M& map, std::string& out) {
  if constexpr (!std::is_same_v<typename M::key_type, std::string>) {
    return MapKeyNotString();
  } else {
    std::vector<const typename M::value_type*> entries;
    for (const auto& entry : map) entries.push_back(&entry);
    // Sorted so that the output does not depend on the container's iteration order.
    std::sort(entries.begin(), entries.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    out += '{';
    for (size_t i = 0; i < entries.size(); ++i) {
      if (i > 0) out += ',';
      AppendString(out, entries[i]->first);
      out += ':';
      VYROP_TRY(EncodeValue(entries[i]->second, out));
    }
    out += '}';
    return platform::Ok();
  }
}

template <typename T>
platform::Result<void> EncodeValue(const T& value, std::string& out) {
  if constexpr (IsOptional<T>::value) {
    if (!value) {
      out += "null";
      return platform::Ok();
    }
    return EncodeValue(*value, out);
  } else if constexpr (kPointerLike<T>) {
    if (!value) {
      out += "null";
      return platform::Ok();
    }
    if constexpr (std::is_abstract_v<Pointee<T>>) {
      return EncodeInterface(*value, out);
    } else {
      return EncodeValue(*value, out);
    }
  } else if constexpr (kTimePoint<T>) {
    return AppendTime(out, value);
  } else if constexpr (HasMarshalJSON<T> || HasMarshaler<T>) {
    return EncodeOwn(value, out);
  } else if constexpr (HasJsonValue<T>) {
    return EncodeValue(value.JsonValue(), out);
  } else if constexpr (std::is_same_v<T, bool>) {
    out += value ? "true" : "false";
    return platform::Ok();
  } else if constexpr (std::is_enum_v<T>) {
    return EncodeValue(static_cast<std::underlying_type_t<T>>(value), out);
  } else if constexpr (std::is_integral_v<T>) {
    static_assert(!std::is_same_v<T, char>, "char is not an integer here; use int8_t or uint8_t");
    if constexpr (sizeof(T) == 8) {
      out += '"';
      out += std::to_string(value);
      out += '"';
    } else {
      out += std::to_string(value);
    }
    return platform::Ok();
  } else if constexpr (std::is_same_v<T, std::string>) {
    AppendString(out, value);
    return platform::Ok();
  } else if constexpr (IsByteList<T>::value) {
    AppendBase64(out, platform::ByteView(value.data(), value.size()));
    return platform::Ok();
  } else if constexpr (IsVector<T>::value || IsArray<T>::value) {
    out += '[';
    bool first = true;
    for (const auto& element : value) {
      if (!first) out += ',';
      first = false;
      VYROP_TRY(EncodeValue(element, out));
    }
    out += ']';
    return platform::Ok();
  } else if constexpr (MapLike<T>) {
    return EncodeMap(value, out);
  } else if constexpr (Described<T>) {
    return EncodeRecord(value, out);
  } else {
    static_assert(kUnsupported<T>, "this type has no amino-style JSON form");
  }
}

template <typename T>
platform::Result<void> EncodeRegistered(const void* object, std::string& out) {
  return EncodeValue(*static_cast<const T*>(object), out);
}

// The top level: pointers followed, a registered value wrapped like one behind an interface.
template <typename T>
platform::Result<void> EncodeTop(const T& value, std::string& out) {
  if constexpr (IsOptional<T>::value || kPointerLike<T>) {
    if (!value) {
      out += "null";
      return platform::Ok();
    }
    return EncodeTop(*value, out);
  } else if constexpr (std::is_abstract_v<T>) {
    return EncodeInterface(value, out);
  } else {
    const std::type_index type = std::is_polymorphic_v<T> ? std::type_index(typeid(value)) : std::type_index(typeid(T));
    if (LookupType(type) != nullptr) return EncodeInterface(value, out);
    return EncodeValue(value, out);
  }
}

}  // namespace detail

template <typename T>
platform::Result<std::string> Marshal(const T& value) {
  std::string out;
  auto result = detail::EncodeTop(value, out);
  if (!result) {
    platform::Wipe(out);  // it may hold part of a private key
    return result.error();
  }
  return out;
}

template <typename T>
platform::Result<std::string> MarshalIndent(const T& value, std::string_view prefix, std::string_view indent) {
  auto compact = Marshal(value);
  if (!compact) return compact.error();
  return detail::Reindent(*compact, prefix, indent);
}

}  // namespace consensus::libs::json
