// consensus/types/checked.h — a value read from its protobuf form together with its structural check.
#pragma once
#include <optional>

#include "platform/result.h"

namespace consensus::types {

// `value` is absent only when the conversion itself failed, and `check` then holds that failure.
// Otherwise `check` is the value's own check, which may fail while the value is still there.
template <typename T>
struct Checked {
  std::optional<T> value;
  platform::Result<void> check;
};

}  // namespace consensus::types
