// sdk/types/param_set_pair.h — the legacy parameter pair: one parameter of a module's parameter record,
// as an older parameter store reads, checks and sets it.
//
// A pair has a key, read and write access to one field of one record, and the rule for that field. The
// rule takes the value in type-erased form (ParamValue) and first checks that it holds the type it
// expects. A pair borrows its record: setting through it changes that record, so it must not outlive
// the record (nor the record move while a pair refers to it).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <google/protobuf/duration.pb.h>

#include "platform/error.h"
#include "platform/result.h"
#include "sdk/types/math/dec.h"

namespace sdk::types {

// A span of time as signed nanoseconds.
struct Duration {
  int64_t nanoseconds = 0;

  bool operator==(const Duration&) const = default;
};

// One denomination's send-enabled entry, as the bank's legacy list parameter holds it.
struct SendEnabledParam {
  std::string denom;
  bool enabled = false;

  bool operator==(const SendEnabledParam&) const = default;
};
using SendEnabledList = std::vector<SendEnabledParam>;

// What a parameter rule takes. The fixed type names that "invalid parameter type: %T" prints:
//   Duration "time.Duration", uint32_t "uint32", uint64_t "uint64", int64_t "int64", bool "bool",
//   std::string "string", Dec "math.LegacyDec", SendEnabledList "[]*types.SendEnabled".
using ParamValue = std::variant<Duration, uint32_t, uint64_t, int64_t, bool, std::string, Dec, SendEnabledList>;

// The fixed name of the alternative `value` holds (the list above).
std::string_view ParamTypeName(const ParamValue& value);

// "invalid parameter type: %T" for `value`.
platform::Error InvalidParamType(const ParamValue& value);

// The T that `value` holds, or InvalidParamType. The pointer is into `value`.
template <typename T>
platform::Result<const T*> ParamAs(const ParamValue& value) {
  if (const T* held = std::get_if<T>(&value)) return held;
  return InvalidParamType(value);
}

// A protobuf duration as nanoseconds, saturating at the int64 limits (seconds beyond about 9.2 · 10^9
// cannot overflow).
Duration DurationFromProto(const google::protobuf::Duration& duration);
// Nanoseconds as a protobuf duration (nanos carry the sign of seconds).
google::protobuf::Duration DurationToProto(Duration duration);

using ParamValidatorFn = std::function<platform::Result<void>(const ParamValue&)>;

class ParamSetPair {
 public:
  // Reads the field; fails only when the record holds text the field's type cannot read.
  using Getter = std::function<platform::Result<ParamValue>()>;
  // Writes a value already checked to hold the field's type.
  using Setter = std::function<void(const ParamValue&)>;

  // A pair for a field of type T, read by `get` and written by `set`; both refer to one record.
  template <typename T>
  static ParamSetPair Bind(std::string key, std::function<platform::Result<T>()> get, std::function<void(const T&)> set,
                           ParamValidatorFn validator) {
    return ParamSetPair(
        std::move(key),
        [get = std::move(get)]() -> platform::Result<ParamValue> {
          auto value = get();
          if (!value) return value.error();
          // The value goes straight into the result's own storage: no intermediate ParamValue to move.
          return platform::Result<ParamValue>(std::move(*value));
        },
        [set = std::move(set)](const ParamValue& value) { set(std::get<T>(value)); }, ParamValue(T{}).index(),
        std::move(validator));
  }

  const std::string& Key() const { return key_; }
  // The field's current value.
  platform::Result<ParamValue> Value() const { return get_(); }
  // Sets the field (and so changes the record); a value of another type gives InvalidParamType and
  // leaves the field as it was. The rule is not applied: the store applies it before setting.
  platform::Result<void> SetValue(const ParamValue& value) const;
  // The field's rule.
  const ParamValidatorFn& ValidatorFn() const { return validator_; }
  platform::Result<void> Validate(const ParamValue& value) const { return validator_(value); }

 private:
  ParamSetPair(std::string key, Getter get, Setter set, size_t type_index, ParamValidatorFn validator)
      : key_(std::move(key)),
        get_(std::move(get)),
        set_(std::move(set)),
        type_index_(type_index),
        validator_(std::move(validator)) {}

  std::string key_;
  Getter get_;
  Setter set_;
  // The ParamValue alternative of the field's type, to check what SetValue is given.
  size_t type_index_;
  ParamValidatorFn validator_;
};

}  // namespace sdk::types
