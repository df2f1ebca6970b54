/*
 * Checks the built-in template without rendering it: against a recorded verdict of Go's parser,
 * tied to the text by its SHA-256; against a table of expected key lines; and by breaking copies
 * of it and watching the program stop. The table test picks key lines out of the text with regular
 * expressions, and on the way compares each placeholder with the field path built from its section
 * and key. Adding, moving or renaming a key therefore means changing the template, the table and
 * the recorded verdict together.
 */
#include "consensus/config/toml.h"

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

namespace consensus::config {
namespace {

// Go's own parser saw exactly this text, with "StringsJoin" known, and accepted it
// (tools/text_template_verdicts).
TEST(ConfigTemplate, GoAcceptsTheBuiltInText) {
  // A verdicts file that cannot be opened yields no lines, so `found` stays false and the test
  // fails instead of passing unchecked.
  std::ifstream verdicts(VYROP_SOURCE_DIR "/platform/testdata/text_template_verdicts.jsonl");
  std::string digest = platform::hex::EncodeUpper(platform::Sha256(platform::AsBytes(kConfigTemplate)));
  // EncodeUpper writes A to F, while the recorded digests are compared in lower case. The cast to
  // unsigned char keeps tolower within its defined range.
  for (char& c : digest) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  bool found = false;
  for (std::string line; std::getline(verdicts, line);) {
    const auto verdict = nlohmann::json::parse(line);
    if (verdict["name"] != kConfigTemplateName) continue;
    found = true;
    EXPECT_EQ(verdict["sha256"], digest) << "template changed since Go saw it: rerun tools/text_template_verdicts";
    EXPECT_EQ(verdict["verdict"], "accepted") << verdict.value("error", "");
  }
  EXPECT_TRUE(found);
  EXPECT_NO_THROW(ParseConfigTemplate());
  // The join function is needed: without it the text does not parse.
  EXPECT_FALSE(platform::text_template::Parse(kConfigTemplateName, kConfigTemplate));
}

// How a key line's value is written.
enum class Value {
  kQuoted,  // "{{ path }}"
  kBare,    // {{ path }}
  kPath,    // "{{ js path }}": a file or folder
  kTexts,   // [{{ range path }}{{ printf "%q, " . }}{{end}}]
  kJoined,  // "{{ StringsJoin path "," }}"
  kFixed,   // a constant of the text
};

// One key line as read or as expected. The defaulted equality compares section, key and form, so a
// key moved to another section counts as different.
struct KeyLine {
  std::string section;  // empty at the top
  std::string key;
  Value value;
  bool operator==(const KeyLine&) const = default;
};

// The record's name for a key: each word of the key capitalised, under its section's record.
std::string FieldPath(const std::string& section, const std::string& key) {
  // For example, max_open_connections in rpc becomes `.RPC.MaxOpenConnections`, and psql-conn in
  // tx_index becomes `.TxIndex.PsqlConn`. The records are listed because capitalising alone would
  // turn p2p into P2p. An unlisted section leaves the path without its leading dot, so it equals
  // no captured placeholder.
  static const std::pair<const char*, const char*> kRecords[] = {
      {"", "BaseConfig"},       {"rpc", "RPC"},         {"p2p", "P2P"},         {"mempool", "Mempool"},
      {"statesync", "StateSync"}, {"blocksync", "BlockSync"}, {"consensus", "Consensus"}, {"storage", "Storage"},
      {"tx_index", "TxIndex"},  {"instrumentation", "Instrumentation"},
  };
  std::string path;
  for (const auto& [name, record] : kRecords) {
    if (section == name) path = std::string(".") + record + ".";
  }
  bool start = true;
  for (char c : key) {
    if (c == '_' || c == '-') {
      start = true;
      continue;
    }
    path += start ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    start = false;
  }
  return path;
}

// The key lines of the template, in order, each checked to name the field of its key.
std::vector<KeyLine> ReadKeyLines(std::string_view text) {
  // Compiled once, and matched against a whole line or value, so an extra space inside a value
  // already makes its form unknown. No value fits two forms: the quotes and the word after the
  // opening braces tell them apart, so the order of the tests below does not matter.
  static const RE2 kSection(R"(^\[([a-z0-9_]+)\]$)");
  static const RE2 kKey(R"(^([a-z0-9_-]+) = (.*)$)");
  static const RE2 kQuoted(R"(^"\{\{ (\.[A-Za-z0-9.]+) \}\}"$)");
  static const RE2 kBare(R"(^\{\{ (\.[A-Za-z0-9.]+) \}\}$)");
  static const RE2 kPath(R"(^"\{\{ js (\.[A-Za-z0-9.]+) \}\}"$)");
  static const RE2 kTexts(R"(^\[\{\{ range (\.[A-Za-z0-9.]+) \}\}\{\{ printf "%q, " \. \}\}\{\{end\}\}\]$)");
  static const RE2 kJoined(R"(^"\{\{ StringsJoin (\.[A-Za-z0-9.]+) "," \}\}"$)");
  static const RE2 kFixed(R"(^"[a-z]+"$)");
  std::vector<KeyLine> keys;
  std::string section;
  std::istringstream in{std::string(text)};
  std::string path;
  for (std::string line; std::getline(in, line);) {
    // A header sets `section` for the key lines after it. Before the first header it is empty,
    // which stands for the top level.
    if (RE2::FullMatch(line, kSection, &section)) continue;
    std::string key, value;
    // Blank lines and comment lines end here, as the key pattern must match from the line's first
    // character.
    if (!RE2::FullMatch(line, kKey, &key, &value)) continue;
    KeyLine read{section, key, Value::kFixed};
    if (RE2::FullMatch(value, kQuoted, &path)) {
      read.value = Value::kQuoted;
    } else if (RE2::FullMatch(value, kBare, &path)) {
      read.value = Value::kBare;
    } else if (RE2::FullMatch(value, kPath, &path)) {
      read.value = Value::kPath;
    } else if (RE2::FullMatch(value, kTexts, &path)) {
      read.value = Value::kTexts;
    } else if (RE2::FullMatch(value, kJoined, &path)) {
      read.value = Value::kJoined;
    } else if (!RE2::FullMatch(value, kFixed)) {
      // This failure is not fatal: reading goes on, and the dropped line leaves the returned list
      // one short.
      ADD_FAILURE() << "value of unknown form: " << line;
      continue;
    }
    // A fixed value has no placeholder, and `path` would still hold the one from an earlier line.
    if (read.value != Value::kFixed) {
      EXPECT_EQ(path, FieldPath(section, key)) << line;
    }
    keys.push_back(read);
  }
  return keys;
}

TEST(ConfigTemplate, KeyLinesBySectionInOrder) {
  using enum Value;
  // Order matters, and so does the section: laddr, version and max_open_connections each occur in
  // two sections.
  const std::vector<KeyLine> expected = {
      {"", "version", kQuoted},
      {"", "proxy_app", kQuoted},
      {"", "moniker", kQuoted},
      {"", "db_backend", kQuoted},
      {"", "db_dir", kPath},
      {"", "log_level", kQuoted},
      {"", "log_format", kQuoted},
      {"", "genesis_file", kPath},
      {"", "priv_validator_key_file", kPath},
      {"", "priv_validator_state_file", kPath},
      {"", "priv_validator_laddr", kQuoted},
      {"", "node_key_file", kPath},
      {"", "abci", kQuoted},
      {"", "filter_peers", kBare},
      {"rpc", "laddr", kQuoted},
      {"rpc", "cors_allowed_origins", kTexts},
      {"rpc", "cors_allowed_methods", kTexts},
      {"rpc", "cors_allowed_headers", kTexts},
      {"rpc", "grpc_laddr", kQuoted},
      {"rpc", "grpc_max_open_connections", kBare},
      {"rpc", "unsafe", kBare},
      {"rpc", "max_open_connections", kBare},
      {"rpc", "max_subscription_clients", kBare},
      {"rpc", "max_subscriptions_per_client", kBare},
      {"rpc", "experimental_subscription_buffer_size", kBare},
      {"rpc", "experimental_websocket_write_buffer_size", kBare},
      {"rpc", "experimental_close_on_slow_client", kBare},
      {"rpc", "timeout_broadcast_tx_commit", kQuoted},
      {"rpc", "max_request_batch_size", kBare},
      {"rpc", "max_body_bytes", kBare},
      {"rpc", "max_header_bytes", kBare},
      {"rpc", "tls_cert_file", kPath},
      {"rpc", "tls_key_file", kPath},
      {"rpc", "pprof_laddr", kQuoted},
      {"p2p", "laddr", kQuoted},
      {"p2p", "external_address", kQuoted},
      {"p2p", "seeds", kQuoted},
      {"p2p", "persistent_peers", kQuoted},
      {"p2p", "addr_book_file", kPath},
      {"p2p", "addr_book_strict", kBare},
      {"p2p", "max_num_inbound_peers", kBare},
      {"p2p", "max_num_outbound_peers", kBare},
      {"p2p", "unconditional_peer_ids", kQuoted},
      {"p2p", "persistent_peers_max_dial_period", kQuoted},
      {"p2p", "flush_throttle_timeout", kQuoted},
      {"p2p", "max_packet_msg_payload_size", kBare},
      {"p2p", "send_rate", kBare},
      {"p2p", "recv_rate", kBare},
      {"p2p", "pex", kBare},
      {"p2p", "seed_mode", kBare},
      {"p2p", "private_peer_ids", kQuoted},
      {"p2p", "allow_duplicate_ip", kBare},
      {"p2p", "handshake_timeout", kQuoted},
      {"p2p", "dial_timeout", kQuoted},
      {"mempool", "type", kFixed},
      {"mempool", "recheck", kBare},
      {"mempool", "recheck_timeout", kQuoted},
      {"mempool", "broadcast", kBare},
      {"mempool", "wal_dir", kPath},
      {"mempool", "size", kBare},
      {"mempool", "max_txs_bytes", kBare},
      {"mempool", "cache_size", kBare},
      {"mempool", "keep-invalid-txs-in-cache", kBare},
      {"mempool", "max_tx_bytes", kBare},
      {"mempool", "max_batch_bytes", kBare},
      {"mempool", "experimental_max_gossip_connections_to_persistent_peers", kBare},
      {"mempool", "experimental_max_gossip_connections_to_non_persistent_peers", kBare},
      {"statesync", "enable", kBare},
      {"statesync", "rpc_servers", kJoined},
      {"statesync", "trust_height", kBare},
      {"statesync", "trust_hash", kQuoted},
      {"statesync", "trust_period", kQuoted},
      {"statesync", "discovery_time", kQuoted},
      {"statesync", "temp_dir", kPath},
      {"statesync", "chunk_request_timeout", kQuoted},
      {"statesync", "chunk_fetchers", kBare},
      {"statesync", "max_snapshot_chunks", kBare},
      {"blocksync", "version", kQuoted},
      {"consensus", "wal_file", kPath},
      {"consensus", "timeout_propose", kQuoted},
      {"consensus", "timeout_propose_delta", kQuoted},
      {"consensus", "timeout_prevote", kQuoted},
      {"consensus", "timeout_prevote_delta", kQuoted},
      {"consensus", "timeout_precommit", kQuoted},
      {"consensus", "timeout_precommit_delta", kQuoted},
      {"consensus", "timeout_commit", kQuoted},
      {"consensus", "double_sign_check_height", kBare},
      {"consensus", "skip_timeout_commit", kBare},
      {"consensus", "create_empty_blocks", kBare},
      {"consensus", "create_empty_blocks_interval", kQuoted},
      {"consensus", "peer_gossip_sleep_duration", kQuoted},
      {"consensus", "peer_query_maj23_sleep_duration", kQuoted},
      {"consensus", "block_time_tolerance", kQuoted},
      {"storage", "discard_abci_responses", kBare},
      {"tx_index", "indexer", kQuoted},
      {"tx_index", "psql-conn", kQuoted},
      {"instrumentation", "prometheus", kBare},
      {"instrumentation", "prometheus_listen_addr", kQuoted},
      {"instrumentation", "max_open_connections", kBare},
      {"instrumentation", "namespace", kQuoted},
  };
  // Guards the table itself, so a row lost from it together with its key in the template is still
  // noticed.
  ASSERT_EQ(expected.size(), 100u);
  const std::vector<KeyLine> keys = ReadKeyLines(kConfigTemplate);
  // Must be fatal, since the loop indexes `expected` by the positions in `keys`.
  ASSERT_EQ(keys.size(), expected.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(expected[i].key);
    EXPECT_EQ(keys[i], expected[i]);
  }
  // The form kFixed accepts any lower-case word, so the value itself is pinned here. The line
  // breaks on both sides make it a whole line.
  EXPECT_NE(std::string_view(kConfigTemplate).find("\ntype = \"flood\"\n"), std::string_view::npos);
}

TEST(ConfigTemplate, BrokenCopyStopsTheProgram) {
  // Edits the first occurrence only. Text no longer found in the template counts as a failure, so
  // a row cannot quietly test an unbroken copy. EXPECT is used because a fatal ASSERT returns
  // void, which a lambda returning a string does not allow.
  auto replace = [](std::string_view from, std::string_view to) {
    std::string out(kConfigTemplate);
    const size_t at = out.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) out.replace(at, from.size(), to);
    return out;
  };
  // The row owns its text, because the edited copies are temporaries that a view would outlive.
  struct Row {
    std::string text;
    const char* why;
  };
  // Each row breaks a different rule. Without the first {{end}}, the later ones close the ranges
  // nested inside, and one range is still open when the text stops. `\q` is no escape in a Go
  // string, and the appended {{else}} stands outside any block.
  const Row rows[] = {
      {replace("{{end}}]", "]"), "a range without its end"},
      {replace("{{ .Instrumentation.Namespace }}", "{{ .Instrumentation.Namespace"), "an unclosed action"},
      {replace("StringsJoin", "stringsJoin"), "an unknown function"},
      {replace("\",\" }}", "\",\\q\" }}"), "a bad escape"},
      {std::string(kConfigTemplate) + "{{else}}\n", "a stray else"},
  };
  // StringsJoin must be known here, or a row could fail for the missing function instead of for
  // its own break.
  const std::string_view functions[] = {kStringsJoin};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    // The stop carries the parser's own error.
    const auto parsed = platform::text_template::Parse(kConfigTemplateName, row.text, functions);
    ASSERT_FALSE(parsed);
    EXPECT_TRUE(parsed.error().text().starts_with("template: configFileTemplate:")) << parsed.error().text();
    EXPECT_PROGRAM_STOP(ParseConfigTemplate(row.text), parsed.error().text());
  }
}

}  // namespace
}  // namespace consensus::config
