// sdk/types/math/json_string.h — the JSON string forms of amounts (internal to this folder).
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace sdk::types::internal {

// The content of `json` when it is one JSON string (white space around it allowed); JSON null gives
// the empty text; anything else gives no value.
std::optional<std::string> ReadJSONString(std::string_view json);

// `text` as a JSON string.
std::string WriteJSONString(std::string_view text);

}  // namespace sdk::types::internal
