// consensus/config/defaults.h — the node configuration's defaults, computed once at start-up: the file
// locations, the version-text pattern and the node name.
#pragma once
#include <string>
#include <string_view>

#include <re2/re2.h>

#include "platform/result.h"

namespace consensus::config {

struct Defaults {
  std::string ConfigFilePath;    // config/config.toml
  std::string GenesisJSONPath;   // config/genesis.json
  std::string PrivValKeyPath;    // config/priv_validator_key.json
  std::string NodeKeyPath;       // config/node_key.json
  std::string AddrBookPath;      // config/addrbook.json
  std::string PrivValStatePath;  // data/priv_validator_state.json
  std::string Moniker;           // the host name, or "anonymous"
};

// Where the machine's host name comes from; replaceable in tests.
using HostNameSource = platform::Result<std::string> (*)();

// The host name from gethostname(2).
platform::Result<std::string> ReadHostName();

// The host name, or "anonymous" when it cannot be read.
std::string DefaultMoniker(HostNameSource source = ReadHostName);

// Computes the defaults and compiles the version pattern; a pattern that does not compile stops the
// program. Run once at start-up.
void InitDefaults();

const Defaults& GetDefaults();

// Semantic Versioning 2.0.0; its capturing groups 1 to 5 are, in order, kSemverGroups.
const RE2& SemverPattern();
inline constexpr std::string_view kSemverGroups[] = {"major", "minor", "patch", "prerelease", "buildmetadata"};

}  // namespace consensus::config
