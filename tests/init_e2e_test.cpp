// The init command end to end: the private directory, its two files and the answer.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include <fmt/format.h>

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

// Its 28 bytes lie within the 12 to 1024 that init accepts, so a test that expects a refusal has
// to get it from the directory or bring a passphrase of its own.
constexpr const char* kPassphrase = "correct horse battery staple";

std::string Request(const std::string& dir, const std::string& passphrase) {
  return nlohmann::json{{"dir", dir}, {"passphrase", passphrase}}.dump();
}

// A file that cannot be opened reads as an empty string and records no failure here. Callers
// notice through their next step, an emptiness assertion or a decrypt.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Names come back sorted and without their path, so a comparison does not depend on the order the
// file system lists them in. Hidden names are included, so a temporary file left behind would
// break an exact comparison. A missing directory throws, which fails the test.
std::set<std::string> Entries(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

// The mask keeps the set-user-ID, set-group-ID and sticky bits beside the permissions, so an extra
// one of those fails a comparison with 0700 too. After a failed stat the zeroed struct gives mode
// 0.
unsigned Mode(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// A failed decode is recorded but does not stop the test; the empty result then fails the caller's
// size check. Only the first 40 characters are printed, because the keys run to thousands.
Bytes Base64(const std::string& text) {
  auto bytes = platform::base64::Decode(text);
  EXPECT_TRUE(bytes.has_value()) << text.substr(0, 40);
  return bytes ? *bytes : Bytes{};
}

// Empty text passes, so the caller has to check the length as well.
bool IsUpperHex(const std::string& text) {
  return text.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

// One successful init, shared by the tests that only look at what it made.
struct Made {
  // Owned here because dir lies below it: the temporary directory's object must live as long as
  // tests still read the files.
  std::unique_ptr<TempDir> parent;
  std::string dir;
  Outcome outcome;
  // Stays null when the run failed. Indexing a const JSON value needs an object that has the key,
  // so each test asserts the status before it reads from here.
  nlohmann::json answer;
};

// The static is built on the first call, by whichever test runs first, and the tool is not started
// again for the others. They share one directory, so they may read it but must not change it.
const Made& OneInit() {
  static const Made made = [] {
    Made m;
    m.parent = std::make_unique<TempDir>();
    m.dir = m.parent->path() + "/operator";
    m.outcome = RunTool({"init"}, Request(m.dir, kPassphrase));
    // A failed run leaves no JSON to parse, and parse would throw. An exception inside this
    // initialiser would leave the static unbuilt, and the next call would run the tool again
    // instead of reporting the first outcome.
    if (m.outcome.status == 0) m.answer = nlohmann::json::parse(m.outcome.out);
    return m;
  }();
  return made;
}

TEST(Init, AnswersWithSevenTextKeysOnOneLine) {
  const Made& m = OneInit();
  ASSERT_EQ(m.outcome.status, 0) << m.outcome.err;
  EXPECT_EQ(m.outcome.err, "");
  // Without this check an empty output would pass the next one: find gives npos, and size() - 1
  // wraps round to the same value.
  ASSERT_FALSE(m.outcome.out.empty());
  // The first newline is also the last character, which proves both that the line is ended and
  // that nothing follows it.
  EXPECT_EQ(m.outcome.out.find('\n'), m.outcome.out.size() - 1);

  std::set<std::string> keys;
  for (const auto& [key, value] : m.answer.items()) {
    keys.insert(key);
    EXPECT_TRUE(value.is_string()) << key;
  }
  // Compared as a whole set, so a key too many fails just as a missing one does. The order of the
  // keys in the output is not checked.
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
  // Both sizes are fixed whatever keys are drawn. AFullDiskLeavesNoPartialFile chooses its limits
  // around them, so a change of either format has to be carried over there.
  EXPECT_EQ(fs::file_size(m.dir + "/operator.vault.json"), 5615u);
  EXPECT_EQ(fs::file_size(m.dir + "/consensus-key.new.json"), 8325u);
}

TEST(Init, AccountAndOperatorCarryTheAddressOfTheAccountPublicKey) {
  const Made& m = OneInit();
  ASSERT_EQ(m.outcome.status, 0) << m.outcome.err;
  const std::string account = m.answer["account"], operator_address = m.answer["operator"];
  // Bech32 packs 5 bits into a character: a 32-byte address takes 52, and the separator and
  // checksum add 7. With the 6 letters of "cosmos" that makes 65, with the 13 of "cosmosvaloper"
  // 72.
  EXPECT_EQ(account.size(), 65u);
  EXPECT_EQ(operator_address.size(), 72u);
  auto account_bytes = sdk::types::GetFromBech32(account, "cosmos");
  auto operator_bytes = sdk::types::GetFromBech32(operator_address, "cosmosvaloper");
  ASSERT_TRUE(account_bytes.has_value() && operator_bytes.has_value());
  EXPECT_EQ(*account_bytes, *operator_bytes);

  const Bytes public_key = Base64(m.answer["account_public_key"]);
  // An Ed25519 public key has 32 bytes and an ML-DSA-65 one 1952; the leading version byte brings
  // the sum to 1985.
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
  // The key file ends at its closing brace, with no newline, unlike the answer on standard output.
  // The emptiness assertion must come first, since back() on an empty string is undefined.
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
  // The label is passed with its length, 21, so that its closing NUL is hashed too; built from the
  // bare literal, the view would stop at 20 characters and give another address.
  platform::Append(hashed, public_key);
  const auto digest = platform::Sha256(hashed);
  // The first 20 of the digest's 32 bytes make the address, hence the 40 hex digits expected
  // above.
  const std::string expected_address = platform::hex::EncodeUpper(platform::ByteView(digest.data(), 20));
  EXPECT_EQ(address, expected_address);

  // The private envelope parses and belongs to that public key.
  EXPECT_EQ(file["priv_key"]["type"], "vyr/PrivKeyEd25519MLDSA65");
  Bytes envelope = Base64(file["priv_key"]["value"]);
  ASSERT_EQ(envelope.size(), 4097u);
  auto private_key = security::hybrid::ParsePrivate(envelope);
  ASSERT_TRUE(private_key.has_value()) << private_key.error().text();
  // Compares the public half recovered from the private envelope with the published one, so a file
  // that pairs two unrelated keys fails here.
  EXPECT_EQ(*private_key->public_key.Bytes(), public_key);
  // The account and the consensus role must each get a key of their own.
  EXPECT_NE(m.answer["consensus_public_key"], m.answer["account_public_key"]);
}

// The file is opened by calling the tool's own decrypt in this process, not by a second run. The
// text inside must be a private envelope whose public key is the account key of the answer, and a
// passphrase one letter longer must not open it.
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

// The extra keys are ones the request reader knows, since an unknown key would be refused before
// the command runs. The action "send" must not turn init into anything else.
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
    // Held as std::string, not as a C string, so that the expected text for the name with a NUL
    // keeps the bytes after it.
    std::string err;
  };
  // The system would be given only the part before the NUL, and make "op".
  const std::string with_nul = parent.path() + std::string("/op\0x", 5);
  const Case cases[] = {
      {"empty dir", "", kPassphrase, "new private directory required\n"},
      {"existing directory", existing, kPassphrase, "mkdir " + existing + ": file exists\n"},
      {"missing parent", missing_parent, kPassphrase, "mkdir " + missing_parent + ": no such file or directory\n"},
      {"NUL in the name", with_nul, kPassphrase, "mkdir " + with_nul + ": invalid argument\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const Outcome o = RunTool({"init"}, Request(c.dir, c.passphrase));
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, c.err);
  }
  // After all the refusals nothing new may exist: the existing directory is still empty, the
  // missing parent was not created on the way, and no "op" was made from the name cut at its NUL.
  EXPECT_TRUE(Entries(existing).empty());
  EXPECT_FALSE(fs::exists(parent.path() + "/no"));
  EXPECT_EQ(Entries(parent.path()), std::set<std::string>{"existing"});
}

// The lengths 11 and 1025 lie one byte outside the accepted range on either side. The directory is
// made before the passphrase is checked, so a refusal leaves it behind, and each case needs a new
// name.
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

const std::set<std::string> kBothFiles = {"consensus-key.new.json", "operator.vault.json"};

TEST(Init, WritesIntoTheDirectoryItMadeWhateverThePathSays) {
  // a/link/../other: the system follows the link before "..", and so makes b/other, while the text,
  // cleaned, reads a/other, which exists too.
  TempDir parent;
  const std::string root = parent.path();
  ASSERT_TRUE(fs::create_directories(root + "/a/other"));
  // The directory b/other must not exist yet, or init would refuse it. The a/other made above is
  // the decoy that a tool working on the cleaned text would hit.
  ASSERT_TRUE(fs::create_directories(root + "/b/deep"));
  fs::create_directory_symlink(root + "/b/deep", root + "/a/link");
  const Outcome o = RunTool({"init"}, Request(root + "/a/link/../other", kPassphrase));
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(Entries(root + "/b/other"), kBothFiles);
  EXPECT_EQ(Mode(root + "/b/other"), 0700u);
  // Catches a tool that makes the directory by the path as given but then writes the files by a
  // cleaned form of it.
  EXPECT_TRUE(Entries(root + "/a/other").empty());
}

TEST(Init, MakesExactModesWhateverTheCallersMask) {
  // Root passes every permission check, so only another user shows an unusable directory.
  const auto user = UserOtherThanRoot();
  if (!user) GTEST_SKIP() << "runs as root, and no other user can run the tool here";
  TempDir parent;
  // The tool runs as the other user, who must be able to create entries in the parent.
  ASSERT_EQ(::chown(parent.path().c_str(), user->uid, user->gid), 0);
  // A mask can take away bits the owner needs: under 0477 a plain mkdir with 0700 gives 0300, and
  // under 0777 it gives 0. The modes can be exact under each mask only if the tool does not rely
  // on the creation mode alone.
  for (const mode_t mask : {0177, 0477, 0777, 0077, 0022, 0}) {
    SCOPED_TRACE(fmt::format("umask {:04o}", mask));
    const std::string dir = fmt::format("{}/op{:o}", parent.path(), mask);
    RunOptions options;
    options.uid = user->switch_to;
    options.umask = mask;
    const Outcome o = RunTool({"init"}, Request(dir, kPassphrase), options);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(Mode(dir), 0700u);
    EXPECT_EQ(Mode(dir + "/operator.vault.json"), 0600u);
    EXPECT_EQ(Mode(dir + "/consensus-key.new.json"), 0600u);
  }
}

TEST(Init, SyncsAParentItMayWriteButNotRead) {
  const auto user = UserOtherThanRoot();
  if (!user) GTEST_SKIP() << "runs as root, and no other user can run the tool here";
  TempDir top;
  const std::string parent = top.path() + "/drop";
  ASSERT_TRUE(fs::create_directory(parent));
  ASSERT_EQ(::chown(parent.c_str(), user->uid, user->gid), 0);
  // Write and search permission without read: entries can be made below the directory, but opening
  // it for reading fails for a user other than root. Init must succeed all the same and print no
  // complaint.
  ASSERT_EQ(::chmod(parent.c_str(), 0300), 0);
  ASSERT_EQ(::chown(top.path().c_str(), user->uid, user->gid), 0);
  RunOptions options;
  options.uid = user->switch_to;
  const Outcome o = RunTool({"init"}, Request(parent + "/op", kPassphrase), options);
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  // Gives read permission back, since whoever removes the tree later has to list this directory.
  ASSERT_EQ(::chmod(parent.c_str(), 0700), 0);
  EXPECT_EQ(Entries(parent + "/op"), kBothFiles);
}

TEST(Init, AFullDiskLeavesNoPartialFile) {
  // The vault is 5615 bytes and the key file 8325: a file-size limit between them fails the key file.
  struct Case {
    const char* why;
    // In bytes. 4096 is below the vault's 5615, so the first file fails; 6000 holds the vault but
    // not the 8325 of the key file, so the second one does.
    unsigned long limit;
    const char* failing;
    std::set<std::string> left;
  };
  const Case cases[] = {
      {"the vault does not fit", 4096, "operator.vault.json", {}},
      {"the key file does not fit", 6000, "consensus-key.new.json", {"operator.vault.json"}},
  };
  TempDir parent;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string dir = fmt::format("{}/op{}", parent.path(), c.limit);
    RunOptions options;
    options.file_size_limit = c.limit;
    const Outcome o = RunTool({"init"}, Request(dir, kPassphrase), options);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, fmt::format("write {}/{}: file too large\n", dir, c.failing));
    // What earlier steps made stays, whole.
    EXPECT_EQ(Entries(dir), c.left);
    EXPECT_EQ(Mode(dir), 0700u);
    // Presence alone would not show that the vault is complete; opening it does.
    if (c.left.count("operator.vault.json")) {
      EXPECT_TRUE(decrypt(platform::AsBytes(ReadFile(dir + "/operator.vault.json")), kPassphrase).has_value());
    }
  }
}

TEST(Init, RefusesAPassphraseThatIsNotFaithfulText) {
  // Each of these would unlock its vault with other input too: every invalid byte reads as U+FFFD,
  // and the key derivation cannot tell trailing NULs from none.
  struct Case {
    const char* why;
    // Put into the request unescaped, so it can hold raw bytes or JSON escapes. Four invalid bytes
    // read as four U+FFFD of 3 bytes each, 12 in all, which would satisfy the length rule; the
    // refusal must therefore come from the text check.
    std::string json;  // the passphrase as it stands in the request, quotes excluded
  };
  const Case cases[] = {
      {"four invalid bytes", "\xff\xff\xff\xff"},
      {"Latin-1 text", std::string(12, '\xe9')},
      {"overlong encoding", "\xc0\xaf" + std::string(12, 'a')},
      {"lone surrogate escape", "\\ud800aaaaaaaaaaaa"},
      {"twelve NULs", "\\u0000\\u0000\\u0000\\u0000\\u0000\\u0000\\u0000\\u0000\\u0000\\u0000\\u0000\\u0000"},
      {"a trailing NUL", "aaaaaaaaaaaa\\u0000"},
      {"a NUL inside", "correct horse\\u0000battery staple"},
  };
  TempDir parent;
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string dir = parent.path() + "/op" + std::to_string(n++);
    const Outcome o = RunTool({"init"}, R"({"dir":")" + dir + R"(","passphrase":")" + c.json + R"("})");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "passphrase must be UTF-8 text without U+0000\n");
    // Checked where the length is: the new directory stays, empty.
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_TRUE(Entries(dir).empty());
  }
  // Text beyond ASCII is text: accepted.
  const Outcome accepted = RunTool({"init"}, Request(parent.path() + "/text", "\u00e9t\u00e9 \u2013 \U0001F511 ok"));
  // The text has 10 characters but 17 bytes in UTF-8, so it is long enough only because the limit
  // counts bytes.
  EXPECT_EQ(accepted.status, 0) << accepted.err;
}

// By the time the answer is written the keys are already on disk, so the error has to say where
// they are. A reader that has gone must give the same kind of error, with status 1, and not end
// the tool by SIGPIPE.
TEST(Init, AnAnswerThatCannotBeWrittenNamesTheDirectoryOfTheKeys) {
  struct Case {
    const char* why;
    bool closed;  // else the reader of the pipe has gone
    const char* reason;
  };
  const Case cases[] = {
      {"standard output closed", true, "bad file descriptor"},
      {"reader of the output gone", false, "broken pipe"},
  };
  TempDir parent;
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string dir = parent.path() + "/op" + std::to_string(n++);
    RunOptions options;
    options.close_stdout = c.closed;
    options.stdout_reader_gone = !c.closed;
    const Outcome o = RunTool({"init"}, Request(dir, kPassphrase), options);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, fmt::format("the new keys are in {}, but the answer could not be written: write standard "
                                 "output: {}\n",
                                 dir, c.reason));
    // The message points to these files, so both must still be there.
    EXPECT_EQ(Entries(dir), kBothFiles);
  }
}

}  // namespace
}  // namespace vyrop::testing
