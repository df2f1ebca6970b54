// sdk/server/config/toml.h — the template of a node's application configuration file, in TOML.
#pragma once
#include <string_view>

namespace sdk::server::config {

// The name the template is parsed under.
inline constexpr std::string_view kAppConfigTemplateName = "appConfigFileTemplate";

// The template text. Its placeholders are field paths of the node's configuration record
// (`.BaseConfig.MinGasPrices`, ...), a record this system does not have: it never renders the template.
extern const std::string_view kAppConfigTemplate;

// The start-up step: parses `text` as the application configuration template, with no extra template
// functions. A text that does not parse stops the program with the parser's error.
void ParseAppConfigTemplate(std::string_view text = kAppConfigTemplate);

}  // namespace sdk::server::config
