/*
 * Runs each pattern over sample texts with PartialMatch, which searches anywhere in the text, so
 * the anchors decide the result; CompilePatterns must have run first, or the accessors stop the
 * program.
 */
#include "consensus/rpc/patterns.h"

#include <gtest/gtest.h>

namespace consensus::rpc {
namespace {

TEST(RpcPatterns, ClientPort) {
  struct Case {
    const char* text;
    bool match;
  };
  const Case cases[] = {
      {"tcp://127.0.0.1:26657", true}, {"localhost:1", true}, {":0", true},
      {"tcp://127.0.0.1", false},      {"host:", false},      {"host:26657/", false},
      {"host:26a57", false},
  };
  for (const Case& c : cases) EXPECT_EQ(RE2::PartialMatch(c.text, ClientPortPattern()), c.match) << c.text;
}

TEST(RpcPatterns, ServerInteger) {
  struct Case {
    const char* text;
    bool match;
  };
  // 9223372036854775808 is one above the largest int64_t and still matches: the pattern checks
  // form, not range.
  const Case cases[] = {
      {"0", true},   {"-12", true}, {"9223372036854775808", true}, {"", false},
      {"-", false},  {"+1", false}, {"1.0", false},                {" 1", false},
      {"1e3", false},
  };
  for (const Case& c : cases) EXPECT_EQ(RE2::PartialMatch(c.text, ServerIntegerPattern()), c.match) << c.text;
}

}  // namespace
}  // namespace consensus::rpc
