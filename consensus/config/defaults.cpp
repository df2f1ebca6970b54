#include "consensus/config/defaults.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>

#include "platform/error.h"
#include "platform/files.h"

namespace consensus::config {
namespace {

constexpr std::string_view kConfigDir = "config";
constexpr std::string_view kDataDir = "data";
constexpr std::string_view kDefaultMoniker = "anonymous";

// Semantic Versioning 2.0.0. The five groups are numbered, not named (their names are kSemverGroups):
// the first named group in a process makes RE2 build a Unicode table for checking group names, which
// costs more than the rest of start-up's patterns together, and this pattern is compiled on every run.
constexpr std::string_view kSemverPattern =
    R"(^(0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*))"
    R"((?:-((?:0|[1-9]\d*|\d*[a-zA-Z-][0-9a-zA-Z-]*)(?:\.(?:0|[1-9]\d*|\d*[a-zA-Z-][0-9a-zA-Z-]*))*))?)"
    R"((?:\+([0-9a-zA-Z-]+(?:\.[0-9a-zA-Z-]+)*))?$)";

struct Tables {
  Defaults defaults;
  std::unique_ptr<const RE2> semver;
};

Tables& State() {
  static Tables tables;
  return tables;
}

}  // namespace

platform::Result<std::string> ReadHostName() {
  char name[HOST_NAME_MAX + 1] = {};
  if (::gethostname(name, sizeof name) != 0) {
    return platform::Error(std::string("gethostname: ") + std::strerror(errno));
  }
  name[HOST_NAME_MAX] = '\0';  // a cut-off name need not be terminated
  return std::string(name);
}

std::string DefaultMoniker(HostNameSource source) {
  auto host = source();
  if (!host) return std::string(kDefaultMoniker);
  return std::move(*host);
}

void InitDefaults() {
  RE2::Options options;
  options.set_log_errors(false);  // a failure is reported once, by the stop below
  auto semver = std::make_unique<const RE2>(kSemverPattern, options);
  if (!semver->ok()) platform::fatal("invalid version pattern: " + semver->error());
  Tables& tables = State();
  tables.semver = std::move(semver);
  tables.defaults = Defaults{
      .ConfigFilePath = platform::JoinPath({kConfigDir, "config.toml"}),
      .GenesisJSONPath = platform::JoinPath({kConfigDir, "genesis.json"}),
      .PrivValKeyPath = platform::JoinPath({kConfigDir, "priv_validator_key.json"}),
      .NodeKeyPath = platform::JoinPath({kConfigDir, "node_key.json"}),
      .AddrBookPath = platform::JoinPath({kConfigDir, "addrbook.json"}),
      .PrivValStatePath = platform::JoinPath({kDataDir, "priv_validator_state.json"}),
      .Moniker = DefaultMoniker(),
  };
}

const Defaults& GetDefaults() { return State().defaults; }

const RE2& SemverPattern() {
  const auto& semver = State().semver;
  if (!semver) platform::fatal("version pattern used before start-up");
  return *semver;
}

}  // namespace consensus::config
