#include "consensus/abci/types/types.h"

#include <gtest/gtest.h>

#include <string>

namespace consensus::abci::types {
namespace {

TEST(AbciResults, CodeZeroIsSuccess) {
  struct Case {
    uint32_t code;
    bool ok;
  };
  for (const Case c : {Case{0, true}, Case{5, false}, Case{1, false}, Case{UINT32_MAX, false}}) {
    SCOPED_TRACE(c.code);
    ResponseCheckTx check;
    check.set_code(c.code);
    ExecTxResult exec;
    exec.set_code(c.code);
    ResponseQuery query;
    query.set_code(c.code);
    EXPECT_EQ(IsOK(check), c.ok);
    EXPECT_EQ(IsErr(check), !c.ok);
    EXPECT_EQ(IsOK(exec), c.ok);
    EXPECT_EQ(IsErr(exec), !c.ok);
    EXPECT_EQ(IsOK(query), c.ok);
    EXPECT_EQ(IsErr(query), !c.ok);
  }
}

TEST(AbciResults, StatusTests) {
  struct Case {
    int status;
    bool accepted;
    bool unknown;
  };
  const Case cases[] = {{0, false, true}, {1, true, false}, {2, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    ResponseProcessProposal proposal;
    proposal.set_status(static_cast<ResponseProcessProposal::ProposalStatus>(c.status));
    ResponseVerifyVoteExtension extension;
    extension.set_status(static_cast<ResponseVerifyVoteExtension::VerifyStatus>(c.status));
    EXPECT_EQ(IsAccepted(proposal), c.accepted);
    EXPECT_EQ(IsStatusUnknown(proposal), c.unknown);
    EXPECT_EQ(IsAccepted(extension), c.accepted);
    EXPECT_EQ(IsStatusUnknown(extension), c.unknown);
  }
}

TEST(AbciJson, EmptyMessagesWriteEveryField) {
  auto check = MarshalJSON(ResponseCheckTx());
  ASSERT_TRUE(check.has_value()) << check.error().text();
  EXPECT_EQ(*check,
            R"({"code":0,"data":"","log":"","info":"","gasWanted":"0","gasUsed":"0","events":[],"codespace":""})");

  auto exec = MarshalJSON(ExecTxResult());
  ASSERT_TRUE(exec.has_value());
  EXPECT_EQ(*exec,
            R"({"code":0,"data":"","log":"","info":"","gasWanted":"0","gasUsed":"0","events":[],"codespace":""})");

  auto commit = MarshalJSON(ResponseCommit());
  ASSERT_TRUE(commit.has_value());
  EXPECT_EQ(*commit, R"({"retainHeight":"0"})");

  auto attribute = MarshalJSON(EventAttribute());
  ASSERT_TRUE(attribute.has_value());
  EXPECT_EQ(*attribute, R"({"key":"","value":"","index":false})");

  // An unset proof is the one field left out.
  auto query = MarshalJSON(ResponseQuery());
  ASSERT_TRUE(query.has_value());
  EXPECT_EQ(*query,
            R"({"code":0,"log":"","info":"","index":"0","key":"","value":"","height":"0","codespace":""})");
}

TEST(AbciJson, FilledResultRoundTrips) {
  ExecTxResult result;
  result.set_code(7);
  result.set_data(std::string("\x00\xff", 2));
  result.set_log("out of gas");
  result.set_gas_wanted(-1);
  result.set_gas_used(INT64_MAX);
  auto* event = result.add_events();
  event->set_type("transfer");
  auto* attribute = event->add_attributes();
  attribute->set_key("amount");
  attribute->set_value("5uvyr");
  attribute->set_index(true);
  result.set_codespace("sdk");

  auto json = MarshalJSON(result);
  ASSERT_TRUE(json.has_value());
  EXPECT_EQ(*json,
            R"({"code":7,"data":"AP8=","log":"out of gas","info":"","gasWanted":"-1",)"
            R"("gasUsed":"9223372036854775807","events":[{"type":"transfer","attributes":)"
            R"([{"key":"amount","value":"5uvyr","index":true}]}],"codespace":"sdk"})");

  ExecTxResult back;
  ASSERT_TRUE(UnmarshalJSON(*json, back).has_value());
  EXPECT_EQ(back.SerializeAsString(), result.SerializeAsString());
}

TEST(AbciJson, QueryProofReadsAbsentNullOrSet) {
  ResponseQuery query;
  query.set_code(1);
  query.set_key("k");
  auto* op = query.mutable_proof_ops()->add_ops();
  op->set_type("ics23:iavl");
  op->set_key("k");
  op->set_data("d");
  auto json = MarshalJSON(query);
  ASSERT_TRUE(json.has_value());
  EXPECT_NE(json->find(R"("proofOps":{"ops":[{"type":"ics23:iavl","key":"aw==","data":"ZA=="}]})"), std::string::npos)
      << *json;
  ResponseQuery back;
  ASSERT_TRUE(UnmarshalJSON(*json, back).has_value());
  EXPECT_EQ(back.SerializeAsString(), query.SerializeAsString());

  for (const char* text : {R"({"code":1})", R"({"code":1,"proofOps":null})"}) {
    SCOPED_TRACE(text);
    ResponseQuery read = query;
    ASSERT_TRUE(UnmarshalJSON(text, read).has_value());
    EXPECT_FALSE(read.has_proof_ops());
    EXPECT_EQ(read.code(), 1u);
    EXPECT_EQ(read.key(), "");  // reading starts from an empty message
  }
}

TEST(AbciJson, ReadsTheFirstValueOnly) {
  struct Case {
    const char* json;
    bool ok;
    const char* why;
  };
  const Case cases[] = {
      {R"({"key":"a","value":"b","index":true})", true, "every field"},
      {R"({"key":"a"} trailing text {)", true, "what follows the first value is ignored"},
      {R"({"key":"a"}{"key":"b"})", true, "a second value is ignored"},
      {R"({"key":"a","extra":1})", false, "a field the message does not have"},
      {R"({"key":1})", false, "a number for a text"},
      {R"({"index":1})", false, "a number for a flag"},
      {"{\"key\":\"\xff\"}", false, "a text that is not UTF-8"},
      {R"({"key":"a")", false, "an unclosed object"},
      {"", false, "no value at all"},
      {"[]", false, "a list for a message"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EventAttribute attribute;
    auto read = UnmarshalJSON(c.json, attribute);
    EXPECT_EQ(read.has_value(), c.ok);
    if (!read) {
      EXPECT_FALSE(read.error().text().empty());
    }
  }
  EventAttribute attribute;
  ASSERT_TRUE(UnmarshalJSON(R"({"key":"a"} {"key":"b"})", attribute).has_value());
  EXPECT_EQ(attribute.key(), "a");
}

TEST(AbciJson, ReadsBothFieldNameForms) {
  for (const char* text : {R"({"gasWanted":"12"})", R"({"gas_wanted":"12"})", R"({"gasWanted":12})"}) {
    SCOPED_TRACE(text);
    ResponseCheckTx check;
    ASSERT_TRUE(UnmarshalJSON(text, check).has_value());
    EXPECT_EQ(check.gas_wanted(), 12);
  }
  // Another response's field is not one of a check result's.
  ResponseCheckTx check;
  EXPECT_FALSE(UnmarshalJSON(R"({"retainHeight":"3"})", check).has_value());
}

}  // namespace
}  // namespace consensus::abci::types
