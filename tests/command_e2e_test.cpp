// The command frame: argument check, request reading, dispatch, exit statuses.
#include <gtest/gtest.h>

#include <string>

#include "tests/tool_runner.h"

namespace vyrop::testing {
namespace {

struct Case {
  const char* why;
  std::vector<std::string> args;
  std::string input;
  std::string err;  // expected standard error; empty means "any non-empty text"
};

TEST(CommandFrame, RefusesWithTheRightTextAndStatus) {
  const std::string pad_past_limit = "{}" + std::string(24100, ' ') + "x";
  const std::string brace_past_limit = "{\"dir\":\"" + std::string(24000, 'a') + "\"}";
  const Case cases[] = {
      {"no argument", {}, "{}", "choose init or prepare\n"},
      {"two arguments", {"init", "prepare"}, "{}", "choose init or prepare\n"},
      {"upper-case word after a valid request", {"INIT"}, "{}", "unknown command\n"},
      {"mixed-case word", {"Prepare"}, "{}", "unknown command\n"},
      {"other word", {"sign"}, "null", "unknown command\n"},
      {"reader error wins over the word", {"INIT"}, "{\"nope\":1}", ""},
      {"two objects", {"bogus"}, "{}{}", "trailing input\n"},
      {"stray letter", {"bogus"}, "{} x", "trailing input\n"},
      {"white space past the limit, then text", {"bogus"}, pad_past_limit, "unknown command\n"},
      {"closing brace past the limit", {"bogus"}, brace_past_limit, "unexpected EOF\n"},
      {"empty input", {"bogus"}, "", "EOF\n"},
      {"fraction in an integer", {"bogus"}, R"({"amount_uvyr":1.5})", ""},
      {"string for an integer", {"bogus"}, R"({"amount_uvyr":"5"})", ""},
      {"negative unsigned", {"bogus"}, R"({"sequence":-1})", ""},
      {"unknown key", {"bogus"}, R"({"directory":"x"})", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Outcome o = RunTool(c.args, c.input);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    if (c.err.empty()) {
      EXPECT_FALSE(o.err.empty());
      EXPECT_EQ(o.err.find("unknown command"), std::string::npos) << o.err;
      EXPECT_EQ(o.err.back(), '\n');
      EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << "one line: " << o.err;
    } else {
      EXPECT_EQ(o.err, c.err);
    }
  }
}

TEST(CommandFrame, AcceptsWhatTheReaderAllows) {
  // Every one of these is a valid request; the unknown word is what stops it.
  const char* requests[] = {
      "{} \n\t ",
      "null",
      R"({"DIR":"x","Dir":"y"})",
      R"({"dir":null,"sequence":null})",
      R"({"sequence":18446744073709551615,"amount_uvyr":-9223372036854775808})",
  };
  for (const char* request : requests) {
    SCOPED_TRACE(request);
    Outcome o = RunTool({"bogus"}, request);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "unknown command\n");
  }
}

}  // namespace
}  // namespace vyrop::testing
