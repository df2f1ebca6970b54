/*
 * Checks the text, wire and unpacking behaviour of the transaction-response records. Two threads
 * run through the cases: absent logs must stay distinct from an empty list in memory, and a packed
 * transaction becomes usable only after UnpackInterfaces has run with a registry. The table-driven
 * tests trace a label for each row, so a failure names the case that broke. Expected texts are
 * written out literally, which pins key order and quoting as well as values.
 */
#include "sdk/types/abci/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/rfc3339.h"
#include "sdk/codec/types/interface_registry.h"
#include "sdk/std/std.h"
#include "sdk/types/tx/records/tx.h"

namespace sdk::types::abci {
namespace {

// Absent logs print as an empty text and a present empty list as "[]", so String() keeps a
// difference that the wire form loses. In the last row an event with an empty type loses its
// "type" key, and an attribute with empty key and value shrinks to {}.
TEST(ABCIMessageLogs, LegacyJSON) {
  const ABCIMessageLog transfer(0, "", StringEvents{{{"transfer", {{"sender", "abc"}}}}});
  const ABCIMessageLog logged(3, "ok", StringEvents{});
  struct Case {
    const char* why;
    ABCIMessageLogs logs;
    const char* json;
  };
  const Case cases[] = {
      {"absent", {}, ""},
      {"present and empty", {std::vector<ABCIMessageLog>{}}, "[]"},
      // msg_index, events and attributes are always written; log and the texts only when set.
      {"one log",
       {std::vector<ABCIMessageLog>{transfer}},
       R"([{"msg_index":0,"events":[{"type":"transfer","attributes":[{"key":"sender","value":"abc"}]}]}])"},
      {"two logs",
       {std::vector<ABCIMessageLog>{logged, ABCIMessageLog(1, "", StringEvents{{{"", {{"", ""}}}}})}},
       R"([{"msg_index":3,"log":"ok","events":[]},{"msg_index":1,"events":[{"attributes":[{}]}]}])"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(c.logs.String(), c.json);
  }
}

// Empty() has to look at whether the optional is set, not at the list's size; a size check would
// wrongly make the second row empty.
TEST(TxResponse, EmptyTellsAbsentLogsFromEmptyOnes) {
  struct Case {
    const char* why;
    std::string hash;
    std::optional<std::vector<ABCIMessageLog>> logs;
    bool empty;
  };
  const Case cases[] = {
      {"nothing", "", std::nullopt, true},
      {"present empty logs", "", std::vector<ABCIMessageLog>{}, false},
      {"a hash", "AB", std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TxResponse response;
    response.txhash = c.hash;
    response.logs.logs = c.logs;
    EXPECT_EQ(response.Empty(), c.empty);
  }
}

// A repeated field has no presence on the wire, so zero entries must decode to absent logs, not to
// an empty list.
TEST(TxResponse, DecodingWithoutLogsLeavesThemAbsent) {
  pb::TxResponse record;
  record.set_txhash("");
  EXPECT_TRUE(TxResponse::FromProto(record).Empty());
  EXPECT_EQ(TxResponse::FromProto(record).logs.String(), "");

  // One entry is enough to make the list present, and converting back must keep that entry.
  record.add_logs()->set_msg_index(2);
  const auto decoded = TxResponse::FromProto(record);
  ASSERT_TRUE(decoded.logs.logs.has_value());
  EXPECT_EQ(decoded.logs.logs->at(0).msg_index, 2u);
  EXPECT_EQ(decoded.ToProto().logs_size(), 1);
}

// Keys come out in alphabetical order. The 64-bit figures are quoted while the 32-bit code is not,
// absent logs print as [], and an absent transaction has no key.
TEST(TxResponse, YAMLOfAnEmptyResponse) {
  EXPECT_EQ(TxResponse{}.String(),
            "code: 0\n"
            "codespace: \"\"\n"
            "data: \"\"\n"
            "events: []\n"
            "gas_used: \"0\"\n"
            "gas_wanted: \"0\"\n"
            "height: \"0\"\n"
            "info: \"\"\n"
            "logs: []\n"
            "raw_log: \"\"\n"
            "timestamp: \"\"\n"
            "txhash: \"\"\n");
}

// String() has no error channel, so a failed resolution has to show up in the text itself, naming
// the type.
TEST(TxResponse, YAMLOfAnUnknownTransactionTypeIsTheError) {
  TxResponse response;
  response.tx = codec::types::Any("/no.such.Tx", {});
  EXPECT_NE(response.String().find("no.such.Tx"), std::string::npos) << response.String();
}

TEST(GasInfoAndResult, YAML) {
  // The initializer gives gas_wanted 5 and then gas_used 3, but the YAML lists gas_used first.
  EXPECT_EQ((GasInfo{5, 3}.String()), "gas_used: \"3\"\ngas_wanted: \"5\"\n");
  Result result;
  result.log = "done";
  tendermint::abci::Event event;
  event.set_type("transfer");
  result.events.push_back(event);
  const std::string text = result.String();
  EXPECT_NE(text.find("log: done"), std::string::npos) << text;
  EXPECT_NE(text.find("type: transfer"), std::string::npos) << text;
  ASSERT_EQ(result.GetEvents().events.size(), 1u);
  EXPECT_EQ(result.GetEvents().events[0].type, "transfer");
}

TEST(TxResponse, UnpacksTheTransaction) {
  std::shared_ptr<codec::types::InterfaceRegistry> registry = codec::types::NewInterfaceRegistry();
  standard::RegisterInterfaces(*registry);

  // An absent transaction is a success with nothing to do, not an error.
  TxResponse without;
  EXPECT_TRUE(without.UnpackInterfaces(*registry).has_value());
  EXPECT_EQ(without.GetTx(), nullptr);

  // As decoded: the packed transaction is there, its value not yet.
  auto packed = codec::types::Any::New(std::make_shared<tx::records::Tx>());
  ASSERT_TRUE(packed.has_value());
  pb::TxResponse record;
  *record.mutable_tx() = packed->ToProto();
  SearchTxsResult search;
  search.txs.push_back(TxResponse::FromProto(record));
  // The response without a transaction sits in the same list to show that it does not make the
  // whole unpacking fail.
  search.txs.push_back(without);
  EXPECT_EQ(search.txs[0].GetTx(), nullptr);
  ASSERT_TRUE(search.UnpackInterfaces(*registry).has_value());
  EXPECT_NE(search.txs[0].GetTx(), nullptr);

  // A message of another kind is refused by the registry.
  TxResponse other;
  other.tx = codec::types::Any("/cosmos.base.abci.v1beta1.GasInfo", {});
  // The error of this one response becomes the result of the call for the whole list.
  search.txs.push_back(other);
  EXPECT_FALSE(search.UnpackInterfaces(*registry).has_value());
  EXPECT_EQ(other.GetTx(), nullptr);
}

// The second row moves 09:38:09 at +02:30 back to 07:08:09 UTC. Fixed width is what makes the
// texts sortable: with shortened fractions "00:01:40.5Z" would sort before "00:01:40Z", because
// '.' is below 'Z', though it is the later instant.
TEST(FormatTimeString, NineDigitsNoZone) {
  struct Case {
    const char* rfc3339;
    const char* text;
  };
  const Case cases[] = {
      {"2024-05-06T07:08:09.000000001Z", "2024-05-06T07:08:09.000000001"},
      {"2024-05-06T09:38:09.000000001+02:30", "2024-05-06T07:08:09.000000001"},
      {"2024-05-06T07:08:09Z", "2024-05-06T07:08:09.000000000"},
      {"1970-01-01T00:00:00.5Z", "1970-01-01T00:00:00.500000000"},
      {"0999-12-31T23:59:59.999999999Z", "0999-12-31T23:59:59.999999999"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rfc3339);
    auto instant = platform::ParseRFC3339(c.rfc3339);
    ASSERT_TRUE(instant.has_value());
    EXPECT_EQ(FormatTimeString(*instant), c.text);
  }
  // The texts sort in time order, which the RFC 3339 forms with their shortened fractions do not.
  EXPECT_LT(FormatTimeString({100, 0}), FormatTimeString({100, 500000000}));
  // These are 00:01:40.500000000 and 00:01:41.000000000, so the seconds decide before the fraction
  // is reached.
  EXPECT_LT(FormatTimeString({100, 500000000}), FormatTimeString({101, 0}));
}

}  // namespace
}  // namespace sdk::types::abci
