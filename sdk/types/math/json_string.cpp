/*
 * Converts between plain text and single JSON strings, giving no value for malformed JSON.
 */
#include "sdk/types/math/json_string.h"

#include <nlohmann/json.hpp>

namespace sdk::types::internal {

std::optional<std::string> ReadJSONString(std::string_view json) {
  const auto value = nlohmann::json::parse(json.begin(), json.end(), nullptr, /*allow_exceptions=*/false);
  if (value.is_null() && !value.is_discarded()) return std::string();
  // A failed parse yields a discarded value, which is no string and ends here.
  if (!value.is_string()) return std::nullopt;
  return value.get<std::string>();
}

std::string WriteJSONString(std::string_view text) {
  // Bytes that are not valid UTF-8 are replaced, where dump would otherwise throw.
  return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace sdk::types::internal
