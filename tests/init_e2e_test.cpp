// The init command end to end: the private directory, its two files and the answer.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "operator/vault.h"
#include "platform/base64.h"
#include "platform/bytes.h"
#include "platform/hex.h"
#include "platform/sha256.h"
#include "sdk/types/address.h"
#include "security/hybrid/keys.h"
#include "tests/tool_runner.h"

namespace vyrop::testing {
namespace {

namespace fs = std::filesystem;
using platform::Bytes;

constexpr const char* kPassphrase = "correct horse battery staple";

std::string Request(const std::string& dir, const std::string& passphrase) {
  return nlohmann::json{{"dir", dir}, {"passphrase", passphrase}}.dump();
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::set<std::string> Entries(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

unsigned Mode(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

Bytes Base64(const std::string& text) {
  auto bytes = platform::base64::Decode(text);
  EXPECT_TRUE(bytes.has_value()) << text.substr(0, 40);
  return bytes ? *bytes : Bytes{};
}

bool IsUpperHex(const std::string& text) {
  return text.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

// One successful init, shared by the tests that only look at what it made.
struct Made {
  std::unique_ptr<TempDir> parent;
  std::string dir;
  Outcome outcome;
  nlohmann::json answer;
};

const Made& OneInit() {
  static const Made made = [] {
    Made m;
    m.parent = std::make_unique<TempDir>();
    m.dir = m.parent->path() + "/operator";
    m.outcome = RunTool({"init"}, Request(m.dir, kPassphrase));
    if (m.outcome.status == 0) m.answer = nlohmann::json::parse(m.outcome.out);
    return m;
  }();
  return made;
}

TEST(Init, AnswersWithSevenTextKeysOnOneLine) {
  const Made& m = OneInit();
  ASSERT_EQ(m.outcome.status, 0) << m.outcome.err;
  EXPECT_EQ(m.outcome.err, "");
  ASSERT_FALSE(m.outcome.out.empty());
  EXPECT_EQ(m.outcome.out.find('\n'), m.outcome.out.size() - 1);

  std::set<std::string> keys;
  for (const auto& [key, value] : m.answer.items()) {
    keys.insert(key);
    EXPECT_TRUE(value.is_string()) << key;
  }
  EXPECT_EQ(keys, (std::set<std::string>{"account", "account_public_key", "chain_id", "consensus_address",
                                         "consensus_public_key", "operator", "scheme"}));
  EXPECT_EQ(m.answer["chain_id"], "vyr-lab-test-1");
  EXPECT_EQ(m.answer["scheme"], "ed25519-ml-dsa-65-and-v1");
}

TEST(Init, CreatesExactlyTheTwoPrivateFiles) {
  const Made& m = OneInit();
  ASSERT_EQ(m.outcome.status, 0) << m.outcome.err;
  EXPECT_EQ(Entries(m.dir), (std::set<std::string>{"consensus-key.new.json", "operator.vault.json"}));
  EXPECT_EQ(Mode(m.dir), 0700u);
  EXPECT_EQ(Mode(m.dir + "/operator.vault.json"), 0600u);
  EXPECT_EQ(Mode(m.dir + "/consensus-key.new.json"), 0600u);
  EXPECT_EQ(fs::file_size(m.dir + "/operator.vault.json"), 5615u);
  EXPECT_EQ(fs::file_size(m.dir + "/consensus-key.new.json"), 8325u);
}

TEST(Init, AccountAndOperatorCarryTheAddressOfTheAccountPublicKey) {
  const Made& m = OneInit();
  ASSERT_EQ(m.outcome.status, 0) << m.outcome.err;
  const std::string account = m.answer["account"], operator_address = m.answer["operator"];
  EXPECT_EQ(account.size(), 65u);
  EXPECT_EQ(operator_address.size(), 72u);
  auto account_bytes = sdk::types::GetFromBech32(account, "cosmos");
  auto operator_bytes = sdk::types::GetFromBech32(operator_address, "cosmosvaloper");
  ASSERT_TRUE(account_bytes.has_value() && operator_bytes.has_value());
  EXPECT_EQ(*account_bytes, *operator_bytes);

  const Bytes public_key = Base64(m.answer["account_public_key"]);
  ASSERT_EQ(public_key.size(), 1985u);
  auto parsed = security::hybrid::ParsePublicKey(public_key);
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(*account_bytes, *parsed->Address());
}

TEST(Init, ConsensusKeysMatchTheKeyFile) {
  const Made& m = OneInit();
  ASSERT_EQ(m.outcome.status, 0) << m.outcome.err;
  const std::string text = ReadFile(m.dir + "/consensus-key.new.json");
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '}');
  const auto file = nlohmann::json::parse(text);

  const std::string address = m.answer["consensus_address"];
  EXPECT_EQ(address.size(), 40u);
  EXPECT_TRUE(IsUpperHex(address)) << address;
  EXPECT_EQ(file["address"], address);

  const Bytes public_key = Base64(m.answer["consensus_public_key"]);
  ASSERT_EQ(public_key.size(), 1985u);
  EXPECT_EQ(public_key[0], 1);
  EXPECT_EQ(file["pub_key"]["type"], "vyr/PubKeyEd25519MLDSA65");
  EXPECT_EQ(file["pub_key"]["value"], m.answer["consensus_public_key"]);

  // The address is hashed over the label and the raw public key.
  Bytes hashed = platform::ToBytes(std::string_view("vyr/consensus-key/v1\0", 21));
  platform::Append(hashed, public_key);
  const auto digest = platform::Sha256(hashed);
  const std::string expected_address = platform::hex::EncodeUpper(platform::ByteView(digest.data(), 20));
  EXPECT_EQ(address, expected_address);

  // The private envelope parses and belongs to that public key.
  EXPECT_EQ(file["priv_key"]["type"], "vyr/PrivKeyEd25519MLDSA65");
  Bytes envelope = Base64(file["priv_key"]["value"]);
  ASSERT_EQ(envelope.size(), 4097u);
  auto private_key = security::hybrid::ParsePrivate(envelope);
  ASSERT_TRUE(private_key.has_value()) << private_key.error().text();
  EXPECT_EQ(*private_key->public_key.Bytes(), public_key);
  EXPECT_NE(m.answer["consensus_public_key"], m.answer["account_public_key"]);
}

TEST(Init, TheVaultOpensWithThePassphraseToTheAccountKey) {
  const Made& m = OneInit();
  ASSERT_EQ(m.outcome.status, 0) << m.outcome.err;
  const std::string vault = ReadFile(m.dir + "/operator.vault.json");
  auto envelope = decrypt(platform::AsBytes(vault), kPassphrase);
  ASSERT_TRUE(envelope.has_value()) << envelope.error().text();
  auto private_key = security::hybrid::ParsePrivate(*envelope);
  ASSERT_TRUE(private_key.has_value()) << private_key.error().text();
  EXPECT_EQ(platform::base64::Encode(*private_key->public_key.Bytes()), m.answer["account_public_key"]);
  EXPECT_FALSE(decrypt(platform::AsBytes(vault), "correct horse battery stapler").has_value());
}

TEST(Init, IgnoresTheKeysItDoesNotRead) {
  TempDir parent;
  const std::string dir = parent.path() + "/op";
  const std::string request = nlohmann::json{{"dir", dir},
                                             {"passphrase", kPassphrase},
                                             {"action", "send"},
                                             {"amount_uvyr", 5},
                                             {"sequence", 2},
                                             {"moniker", "x"}}
                                  .dump();
  const Outcome o = RunTool({"init"}, request);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(Entries(dir).size(), 2u);
}

TEST(Init, RefusesWithTheCommandsTexts) {
  TempDir parent;
  const std::string existing = parent.path() + "/existing";
  ASSERT_TRUE(fs::create_directory(existing));
  const std::string missing_parent = parent.path() + "/no/such";
  struct Case {
    const char* why;
    std::string dir;
    std::string passphrase;
    std::string err;
  };
  const Case cases[] = {
      {"empty dir", "", kPassphrase, "new private directory required\n"},
      {"existing directory", existing, kPassphrase, "mkdir " + existing + ": file exists\n"},
      {"missing parent", missing_parent, kPassphrase, "mkdir " + missing_parent + ": no such file or directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const Outcome o = RunTool({"init"}, Request(c.dir, c.passphrase));
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, c.err);
  }
  EXPECT_TRUE(Entries(existing).empty());
  EXPECT_FALSE(fs::exists(parent.path() + "/no"));
}

TEST(Init, ARefusedPassphraseLeavesTheEmptyDirectory) {
  TempDir parent;
  struct Case {
    const char* why;
    std::string passphrase;
  };
  const Case cases[] = {
      {"11 bytes", std::string(11, 'p')},
      {"1025 bytes", std::string(1025, 'p')},
      {"empty", ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string dir = parent.path() + "/op" + std::to_string(n++);
    const Outcome o = RunTool({"init"}, Request(dir, c.passphrase));
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "passphrase must contain 12\u20131024 bytes\n");
    ASSERT_TRUE(fs::is_directory(dir));
    EXPECT_EQ(Mode(dir), 0700u);
    EXPECT_TRUE(Entries(dir).empty());
    // The directory now exists, so a second init with it fails at once.
    const Outcome again = RunTool({"init"}, Request(dir, kPassphrase));
    EXPECT_EQ(again.err, "mkdir " + dir + ": file exists\n");
  }
}

TEST(Init, ARelativeDirectoryIsMadeInTheWorkingDirectory) {
  TempDir cwd;
  const Outcome o = RunTool({"init"}, Request("op/", kPassphrase), cwd.path());
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(Entries(cwd.path() + "/op"), (std::set<std::string>{"consensus-key.new.json", "operator.vault.json"}));
}

}  // namespace
}  // namespace vyrop::testing
