// consensus/config/toml.h — the template of the consensus node's configuration file, in TOML.
#pragma once
#include <string_view>

namespace consensus::config {

// The name the template is parsed under, and its one extra template function, which joins a list of
// texts with a separator.
inline constexpr std::string_view kConfigTemplateName = "configFileTemplate";
inline constexpr std::string_view kStringsJoin = "StringsJoin";

// The template text. Its placeholders are field paths of the node's configuration record, named after
// the keys (`.RPC.Laddr` for laddr of [rpc], `.BaseConfig.DbDir` for db_dir at the top level); the record
// is not part of this system, which never renders the template.
extern const std::string_view kConfigTemplate;

// The start-up step: parses `text` as the node configuration template, with "StringsJoin" known. A text
// that does not parse stops the program with the parser's error.
void ParseConfigTemplate(std::string_view text = kConfigTemplate);

}  // namespace consensus::config
