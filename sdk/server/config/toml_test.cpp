/*
 * Checks the built-in application configuration template against a recorded verdict of Go's
 * parser, against a written-out table of its keys, and through the start-up parse. Lines splits
 * the text for the tests that look at its layout, and ReadKeyLines turns it into records that can
 * be compared one by one. The tests near the end damage or extend a copy of the text and expect
 * ParseAppConfigTemplate to stop with the error that Parse returns for the same input. Nothing
 * here renders the template, so placeholders are compared as plain text.
 */
#include "sdk/server/config/toml.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <re2/re2.h>

#include "platform/hex.h"
#include "platform/sha256.h"
#include "platform/text_template.h"
#include "tests/support/program_stop.h"

namespace sdk::server::config {
namespace {

// Splits at '\n' and drops the breaks. A break at the very end adds no empty last line, while
// blank lines in the middle stay as empty strings, so an index plus one is the line's number in
// the text.
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  std::istringstream in{std::string(text)};
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Go's own parser saw exactly this text and accepted it (tools/text_template_verdicts).
TEST(AppConfigTemplate, GoAcceptsTheBuiltInText) {
  // The path is built from the source directory, so the test does not depend on where it is run.
  // If the file cannot be opened, the loop below runs zero times and the check of `found` fails
  // the test.
  std::ifstream verdicts(VYROP_SOURCE_DIR "/platform/testdata/text_template_verdicts.jsonl");
  std::string digest = platform::hex::EncodeUpper(platform::Sha256(platform::AsBytes(kAppConfigTemplate)));
  // EncodeUpper gives capital hex digits, and the comparison below is case-sensitive, so the
  // digest is lowered first. The cast to unsigned char keeps the argument of tolower in its valid
  // range.
  for (char& c : digest) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  bool found = false;
  for (std::string line; std::getline(verdicts, line);) {
    const auto verdict = nlohmann::json::parse(line);
    // The file may hold verdicts under other names, which are skipped. The loop goes on after a
    // match, so if the name is listed twice, both rows have to agree with the text.
    if (verdict["name"] != kAppConfigTemplateName) continue;
    found = true;
    EXPECT_EQ(verdict["sha256"], digest) << "template changed since Go saw it: rerun tools/text_template_verdicts";
    EXPECT_EQ(verdict["verdict"], "accepted") << verdict.value("error", "");
  }
  EXPECT_TRUE(found);
  // Go's verdict covers the text only, so the same text also goes through this program's own
  // parser, by way of the default argument.
  EXPECT_NO_THROW(ParseAppConfigTemplate());
}

// How a key line's value is written.
enum class Value { kQuoted, kBare, kTexts, kPairs, kObject };

// One key with everything that places it. The defaulted comparison covers all four fields, so a
// key moved under another table fails even when its name and path are unchanged.
struct KeyLine {
  std::string header;  // the table the key belongs to; empty at the top
  std::string key;
  Value value;
  std::string path;
  bool operator==(const KeyLine&) const = default;
};

// The key lines of `text`, in order, read back from the placeholders: a quoted or bare field, a list of
// texts, the list of label pairs, or the quoted object of block ranges.
std::vector<KeyLine> ReadKeyLines(std::string_view text, std::vector<std::string>& headers) {
  // Each pattern covers a whole line or a whole value, and spacing counts: `{{ .API.Address }}`
  // matches, while the same field without the inner blanks does not.
  static const RE2 kHeader(R"(^\[([a-z.-]+)\]$)");
  static const RE2 kKey(R"(^([a-z-]+) = (.*)$)");
  static const RE2 kQuoted(R"(^"\{\{ (\.[A-Za-z.]+) \}\}"$)");
  static const RE2 kBare(R"(^\{\{ (\.[A-Za-z.]+) \}\}$)");
  static const RE2 kTexts(R"(^\[\{\{ range (\.[A-Za-z.]+) \}\}\{\{ printf "%q, " \. \}\}\{\{end\}\}\]$)");
  // Matches just the first line of the value, which runs over several lines. The rest of it is
  // checked as exact text in LabelPairsOneALine.
  static const RE2 kPairs(R"(^\[\{\{ range \$k, \$v := (\.[A-Za-z.]+) \}\}$)");
  // The opening brace of the object is written as the action `{{ "{" }}`, because a plain brace
  // directly before `{{` would be read as part of the delimiter. The quotes around the address
  // carry a backslash, since the whole object sits inside a quoted TOML string.
  static const RE2 kObject(
      R"(^"\{\{ "\{" \}\}\{\{ range \$address, \$blocks := (\.[A-Za-z.]+) \}\}\\"\{\{ \$address \}\}\\": )"
      R"(\[\{\{ index \$blocks 0 \}\}, \{\{ index \$blocks 1 \}\}\]\{\{ end \}\}\}"$)");
  std::vector<KeyLine> keys;
  std::string header;
  for (const std::string& line : Lines(text)) {
    // A header stays in force for the key lines after it until the next header. Keys before the
    // first header keep the empty one.
    if (RE2::FullMatch(line, kHeader, &header)) {
      headers.push_back(header);
      continue;
    }
    std::string name, value;
    // Comment lines, blank lines and the later lines of the label pairs do not start with a
    // lower-case name and " = ", so they are passed over.
    if (!RE2::FullMatch(line, kKey, &name, &value)) continue;
    // kBare is only a starting value here; the branch that matches sets the final form and the
    // path.
    KeyLine key{header, name, Value::kBare, ""};
    if (RE2::FullMatch(value, kQuoted, &key.path)) {
      key.value = Value::kQuoted;
    } else if (RE2::FullMatch(value, kBare, &key.path)) {
      key.value = Value::kBare;
    } else if (RE2::FullMatch(value, kTexts, &key.path)) {
      key.value = Value::kTexts;
    } else if (RE2::FullMatch(value, kPairs, &key.path)) {
      key.value = Value::kPairs;
    } else if (RE2::FullMatch(value, kObject, &key.path)) {
      key.value = Value::kObject;
    } else {
      // ADD_FAILURE can be used in a function that returns a value, unlike the ASSERT macros. The
      // line is then left out of the result, so the count check in the caller fails as well.
      ADD_FAILURE() << "value of unknown form: " << line;
      continue;
    }
    keys.push_back(key);
  }
  return keys;
}

// The table spells out both key and path because neither can be derived from the other:
// enabled-unsafe-cors reads .API.EnableUnsafeCORS. Quoting has to be listed too, as grpc's
// max-recv-msg-size is quoted while api's max-open-connections is bare.
TEST(AppConfigTemplate, KeyLinesFollowTheTableInOrder) {
  using enum Value;
  const std::vector<KeyLine> expected = {
      {"", "minimum-gas-prices", kQuoted, ".BaseConfig.MinGasPrices"},
      {"", "query-gas-limit", kQuoted, ".BaseConfig.QueryGasLimit"},
      {"", "pruning", kQuoted, ".BaseConfig.Pruning"},
      {"", "pruning-keep-recent", kQuoted, ".BaseConfig.PruningKeepRecent"},
      {"", "pruning-interval", kQuoted, ".BaseConfig.PruningInterval"},
      {"", "halt-height", kBare, ".BaseConfig.HaltHeight"},
      {"", "halt-time", kBare, ".BaseConfig.HaltTime"},
      {"", "min-retain-blocks", kBare, ".BaseConfig.MinRetainBlocks"},
      {"", "inter-block-cache", kBare, ".BaseConfig.InterBlockCache"},
      {"", "index-events", kTexts, ".BaseConfig.IndexEvents"},
      {"", "iavl-cache-size", kBare, ".BaseConfig.IAVLCacheSize"},
      {"", "iavl-disable-fastnode", kBare, ".BaseConfig.IAVLDisableFastNode"},
      {"", "app-db-backend", kQuoted, ".BaseConfig.AppDBBackend"},
      {"telemetry", "service-name", kQuoted, ".Telemetry.ServiceName"},
      {"telemetry", "enabled", kBare, ".Telemetry.Enabled"},
      {"telemetry", "enable-hostname", kBare, ".Telemetry.EnableHostname"},
      {"telemetry", "enable-hostname-label", kBare, ".Telemetry.EnableHostnameLabel"},
      {"telemetry", "enable-service-label", kBare, ".Telemetry.EnableServiceLabel"},
      {"telemetry", "prometheus-retention-time", kBare, ".Telemetry.PrometheusRetentionTime"},
      {"telemetry", "global-labels", kPairs, ".Telemetry.GlobalLabels"},
      {"telemetry", "metrics-sink", kQuoted, ".Telemetry.MetricsSink"},
      {"telemetry", "statsd-addr", kQuoted, ".Telemetry.StatsdAddr"},
      {"telemetry", "datadog-hostname", kQuoted, ".Telemetry.DatadogHostname"},
      {"api", "enable", kBare, ".API.Enable"},
      {"api", "swagger", kBare, ".API.Swagger"},
      {"api", "address", kQuoted, ".API.Address"},
      {"api", "max-open-connections", kBare, ".API.MaxOpenConnections"},
      {"api", "rpc-read-timeout", kBare, ".API.RPCReadTimeout"},
      {"api", "rpc-write-timeout", kBare, ".API.RPCWriteTimeout"},
      {"api", "rpc-max-body-bytes", kBare, ".API.RPCMaxBodyBytes"},
      {"api", "enabled-unsafe-cors", kBare, ".API.EnableUnsafeCORS"},
      {"grpc", "enable", kBare, ".GRPC.Enable"},
      {"grpc", "address", kQuoted, ".GRPC.Address"},
      {"grpc", "max-recv-msg-size", kQuoted, ".GRPC.MaxRecvMsgSize"},
      {"grpc", "max-send-msg-size", kQuoted, ".GRPC.MaxSendMsgSize"},
      {"grpc", "historical-grpc-address-block-range", kObject, ".GRPC.HistoricalGRPCAddressBlockRange"},
      {"grpc-web", "enable", kBare, ".GRPCWeb.Enable"},
      {"state-sync", "snapshot-interval", kBare, ".StateSync.SnapshotInterval"},
      {"state-sync", "snapshot-keep-recent", kBare, ".StateSync.SnapshotKeepRecent"},
      {"streaming.abci", "keys", kTexts, ".Streaming.ABCI.Keys"},
      {"streaming.abci", "plugin", kQuoted, ".Streaming.ABCI.Plugin"},
      {"streaming.abci", "stop-node-on-err", kBare, ".Streaming.ABCI.StopNodeOnErr"},
      {"mempool", "max-txs", kBare, ".Mempool.MaxTxs"},
  };
  std::vector<std::string> headers;
  const std::vector<KeyLine> keys = ReadKeyLines(kAppConfigTemplate, headers);
  // A different count ends the test here, because the loop uses one index for both lists.
  ASSERT_EQ(keys.size(), expected.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(expected[i].key);
    EXPECT_EQ(keys[i], expected[i]);
  }
  // Headers are compared on their own because "streaming" has no keys directly under it, so no key
  // line would show that it is missing.
  const std::vector<std::string> expected_headers = {"telemetry", "api",       "grpc",           "grpc-web",
                                                     "state-sync", "streaming", "streaming.abci", "mempool"};
  EXPECT_EQ(headers, expected_headers);
}

// Each composite value renders as its table says: list items quoted and each followed by ", "; one label
// pair per line after two blanks, with the closing bracket on a line of its own.
TEST(AppConfigTemplate, LabelPairsOneALine) {
  // The break after the range action belongs to the loop body, and the last break comes after `{{
  // end }}`. Two pairs therefore give "[", two indented lines and "]", while no pairs give "[" and
  // "]" on two lines.
  const std::string text(kAppConfigTemplate);
  const std::string pairs =
      "global-labels = [{{ range $k, $v := .Telemetry.GlobalLabels }}\n"
      "  [{{ printf \"%q\" (index $v 0) }}, {{ printf \"%q\" (index $v 1) }}],{{ end }}\n"
      "]\n";
  EXPECT_NE(text.find(pairs), std::string::npos);
}

TEST(AppConfigTemplate, OpensWithTwoCommentLinesAndEightBanners) {
  const std::vector<std::string> lines = Lines(kAppConfigTemplate);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_TRUE(lines[0].starts_with("# ") && lines[0].find("TOML") != std::string::npos) << lines[0];
  EXPECT_TRUE(lines[1].starts_with("# ") && lines[1].find("https://") != std::string::npos) << lines[1];
  const std::string hashes(79, '#');
  std::vector<std::string> titles;
  // A banner takes three lines, so the bound keeps lines[i + 1] and lines[i + 2] inside the list.
  for (size_t i = 0; i + 2 < lines.size(); ++i) {
    if (lines[i] != hashes) continue;
    const std::string& middle = lines[i + 1];
    ASSERT_EQ(lines[i + 2], hashes) << "banner at line " << i + 1;
    ASSERT_EQ(middle.size(), 79u) << middle;
    ASSERT_TRUE(middle.starts_with("###") && middle.ends_with("###")) << middle;
    // Three hashes at each end of a 79-character line leave 73 characters for the padded title.
    const std::string inner = middle.substr(3, 73);
    // Trims the padding on both sides. A title whose first letter is at 27 and last at 44 has 44 -
    // 27 + 1 = 18 characters, the length of "Base Configuration".
    titles.push_back(inner.substr(inner.find_first_not_of(' '), inner.find_last_not_of(' ') - inner.find_first_not_of(' ') + 1));
    // Together with the loop's own step this moves on by three lines, so the closing row of hashes
    // is not taken for the start of another banner.
    i += 2;
  }
  const std::vector<std::string> expected = {
      "Base Configuration",     "Telemetry Configuration",  "API Configuration", "gRPC Configuration",
      "gRPC Web Configuration", "State Sync Configuration", "State Streaming",   "Mempool"};
  EXPECT_EQ(titles, expected);
}

// Changes the first occurrence only. If `from` is absent, the failure is recorded and the text
// comes back unchanged, so a row whose target has vanished from the template is reported by name.
std::string Replace(std::string_view text, std::string_view from, std::string_view to) {
  std::string out(text);
  const size_t at = out.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) out.replace(at, from.size(), to);
  return out;
}

TEST(AppConfigTemplate, BrokenCopyStopsTheProgram) {
  struct Row {
    std::string text;
    const char* why;
  };
  // Each row makes one small change to the full template, so the error comes from that change and
  // not from the rest of the text.
  const Row rows[] = {
      {Replace(kAppConfigTemplate, "{{end}}]", "]"), "a range without its end"},
      {Replace(kAppConfigTemplate, "{{ .Mempool.MaxTxs }}", "{{ .Mempool.MaxTxs }"), "an unclosed action"},
      {Replace(kAppConfigTemplate, "{{ .API.Address }}", "{{ `.API.Address }}"), "an unterminated raw string"},
      {Replace(kAppConfigTemplate, "(index $v 0)", "(index $w 0)"), "an undefined variable"},
      {std::string(kAppConfigTemplate) + "{{end}}\n", "a stray end"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    // The stop carries the parser's own error.
    const auto parsed = platform::text_template::Parse(kAppConfigTemplateName, row.text);
    // The error may be read only when parsing failed, so a row that parses has to end the test
    // here.
    ASSERT_FALSE(parsed);
    EXPECT_TRUE(parsed.error().text().starts_with("template: appConfigFileTemplate:")) << parsed.error().text();
    // The expected text is taken from Parse on the same input instead of being written out, so the
    // rows do not depend on the parser's wording.
    EXPECT_PROGRAM_STOP(ParseAppConfigTemplate(row.text), parsed.error().text());
  }
}

// The join function belongs to the node configuration template only.
TEST(AppConfigTemplate, StringsJoinIsUnknown) {
  // The added line is well formed apart from the function name, so the unknown function is the one
  // thing left to reject.
  const std::string text = std::string(kAppConfigTemplate) + "servers = \"{{ StringsJoin .Servers \",\" }}\"\n";
  const auto parsed = platform::text_template::Parse(kAppConfigTemplateName, text);
  ASSERT_FALSE(parsed);
  // Only the end of the message is compared, because its start holds a position that moves when
  // the template grows.
  EXPECT_TRUE(parsed.error().text().ends_with(": function \"StringsJoin\" not defined")) << parsed.error().text();
  EXPECT_PROGRAM_STOP(ParseAppConfigTemplate(text), parsed.error().text());
}

}  // namespace
}  // namespace sdk::server::config
