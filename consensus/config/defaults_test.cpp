#include "consensus/config/defaults.h"

#include <gtest/gtest.h>

#include <string>

namespace consensus::config {
namespace {

TEST(ConfigDefaults, FileLocations) {
  const Defaults& d = GetDefaults();
  EXPECT_EQ(d.ConfigFilePath, "config/config.toml");
  EXPECT_EQ(d.GenesisJSONPath, "config/genesis.json");
  EXPECT_EQ(d.PrivValKeyPath, "config/priv_validator_key.json");
  EXPECT_EQ(d.NodeKeyPath, "config/node_key.json");
  EXPECT_EQ(d.AddrBookPath, "config/addrbook.json");
  EXPECT_EQ(d.PrivValStatePath, "data/priv_validator_state.json");
}

TEST(ConfigDefaults, MonikerIsTheHostName) {
  auto host = ReadHostName();
  ASSERT_TRUE(host.has_value());
  EXPECT_EQ(GetDefaults().Moniker, *host);
  EXPECT_EQ(DefaultMoniker([]() -> platform::Result<std::string> { return std::string("validator-7"); }),
            "validator-7");
  EXPECT_EQ(DefaultMoniker([]() -> platform::Result<std::string> { return platform::Error("no name"); }),
            "anonymous");
}

// The examples of the Semantic Versioning 2.0.0 text and of its published pattern tests.
TEST(VersionPattern, SemverExamples) {
  const char* valid[] = {
      "0.0.4", "1.2.3", "10.20.30", "1.1.2-prerelease+meta", "1.1.2+meta", "1.1.2+meta-valid", "1.0.0-alpha",
      "1.0.0-beta", "1.0.0-alpha.beta", "1.0.0-alpha.beta.1", "1.0.0-alpha.1", "1.0.0-alpha0.valid",
      "1.0.0-alpha.0valid", "1.0.0-alpha-a.b-c-somethinglong+build.1-aef.1-its-okay", "1.0.0-rc.1+build.1",
      "2.0.0-rc.1+build.123", "1.2.3-beta", "10.2.3-DEV-SNAPSHOT", "1.2.3-SNAPSHOT-123", "1.0.0", "2.0.0",
      "1.1.7", "2.0.0+build.1848", "2.0.1-alpha.1227", "1.0.0-alpha+beta", "1.2.3----RC-SNAPSHOT.12.9.1--.12+788",
      "1.2.3----R-S.12.9.1--.12+meta", "1.2.3----RC-SNAPSHOT.12.9.1--.12", "1.0.0+0.build.1-rc.10000aaa-kk-0.1",
      "99999999999999999999999.999999999999999999.99999999999999999", "1.0.0-0A.is.legal", "1.0.0-0.3.7",
      "1.0.0-x.7.z.92", "1.0.0-x-y-z.--", "1.0.0-alpha+001", "1.0.0+20130313144700", "1.0.0-beta+exp.sha.5114f85",
      "1.0.0+21AF26D3----117B344092BD", "1.0.0-beta.11", "1.0.0-rc.1", "2.1.1",
  };
  const char* invalid[] = {
      "1", "1.2", "1.2.3-0123", "1.2.3-0123.0123", "1.1.2+.123", "+invalid", "-invalid", "-invalid+invalid",
      "-invalid.01", "alpha", "alpha.beta", "alpha.beta.1", "alpha.1", "alpha+beta", "alpha_beta", "alpha.",
      "alpha..", "beta", "1.0.0-alpha_beta", "-alpha.", "1.0.0-alpha..", "1.0.0-alpha..1", "1.0.0-alpha...1",
      "01.1.1", "1.01.1", "1.1.01", "1.2.3.DEV", "1.2-SNAPSHOT", "1.2.31.2.3----RC-SNAPSHOT.12.09.1--..12+788",
      "1.2-RC-SNAPSHOT", "-1.0.3-gamma+b7718", "+justmeta", "9.8.7+meta+meta", "9.8.7-whatever+meta+meta",
      "99999999999999999999999.999999999999999999.99999999999999999----RC-SNAPSHOT.12.09.1--------------------------------..12",
      "1.0.0-", "1.0.0+", " 1.0.0", "1.0.0\n",
  };
  const RE2& semver = SemverPattern();
  for (const char* text : valid) EXPECT_TRUE(RE2::PartialMatch(text, semver)) << text;
  for (const char* text : invalid) EXPECT_FALSE(RE2::PartialMatch(text, semver)) << text;
}

TEST(VersionPattern, NamedGroups) {
  const RE2& semver = SemverPattern();
  ASSERT_EQ(semver.NumberOfCapturingGroups(), 5);
  std::string parts[5];
  RE2::Arg args[5];
  const RE2::Arg* argv[5];
  for (int i = 0; i < 5; ++i) {
    args[i] = RE2::Arg(&parts[i]);
    argv[i] = &args[i];
  }
  ASSERT_TRUE(RE2::FullMatchN("1.20.3-rc.1+build.7", semver, argv, 5));
  const char* names[] = {"major", "minor", "patch", "prerelease", "buildmetadata"};
  const char* values[] = {"1", "20", "3", "rc.1", "build.7"};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(kSemverGroups[i], names[i]);
    EXPECT_EQ(parts[i], values[i]);
  }
}

}  // namespace
}  // namespace consensus::config
