/*
 * Checks the template parser through Parse alone, by whether a text is accepted and, for some
 * refusals, by the message. The first test replays recorded cases: ReadCases splits the case file,
 * ParseCase hands each case to Parse, and the outcome is held against the verdict on the same
 * position in a JSON-lines file. Names and hashes are compared before the outcome, so a stale
 * verdict file shows up as such and not as a parser error. The remaining tests build their texts
 * in place and cover messages, extra functions, variable scope, nesting and large inputs.
 */
#include "platform/text_template.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/hex.h"
#include "platform/sha256.h"

namespace platform::text_template {
namespace {

// One case of platform/testdata/text_template_cases.txt (the format tools/text_template_oracle.go reads).
struct Case {
  std::string why;
  std::string name = "case";
  std::vector<std::string> functions;
  bool from_source = false;  // a built-in template, checked by the tests of its own layer
  std::string text;
};

// A file that cannot be opened reads as an empty string, which leaves ReadCases without cases; the
// test that uses them then fails on its counts.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream data;
  data << in.rdbuf();
  return data.str();
}

std::vector<Case> ReadCases() {
  std::string data = ReadFile(VYROP_SOURCE_DIR "/platform/testdata/text_template_cases.txt");
  if (data.ends_with('\n')) data.pop_back();
  std::vector<Case> cases;
  std::vector<std::string> lines;
  bool header = false;
  // Joins the collected lines with line feeds between them, so the lines "a" and "" give "a\n",
  // and a case without body lines keeps an empty text.
  auto flush = [&] {
    if (cases.empty()) return;
    for (size_t i = 0; i < lines.size(); ++i) cases.back().text += (i ? "\n" : "") + lines[i];
    lines.clear();
  };
  std::istringstream in(data);
  for (std::string line; std::getline(in, line);) {
    // This marker is recognised in the body too, so no case text can hold a line starting with it.
    // The flush must come before emplace_back, because it writes to the last case.
    if (line.starts_with("=== ")) {
      flush();
      cases.emplace_back().why = line.substr(4);
      header = true;
    } else if (header && line.starts_with("--- name ")) {
      cases.back().name = line.substr(9);
    } else if (header && line.starts_with("--- funcs ")) {
      std::istringstream words(line.substr(10));
      for (std::string word; words >> word;) cases.back().functions.push_back(word);
    } else if (header && line.starts_with("--- text-from ")) {
      cases.back().from_source = true;
    } else {
      // The first line that is no option ends the header, even a blank one; from there on a line
      // such as "--- name x" is template text.
      header = false;
      lines.push_back(line);
    }
  }
  flush();
  return cases;
}

std::string LowerHexSha256(std::string_view text) {
  std::string digits = hex::EncodeUpper(Sha256(AsBytes(text)));
  // The recorded hashes are compared as lowercase strings. The cast to unsigned char is needed
  // because std::tolower is undefined for negative values other than EOF.
  for (char& c : digits) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return digits;
}

Result<void> ParseCase(const Case& c) {
  // The views point into c.functions, which outlives the call to Parse.
  const std::vector<std::string_view> functions(c.functions.begin(), c.functions.end());
  return Parse(c.name, c.text, functions);
}

TEST(TextTemplate, VerdictsEqualGoOnEveryCase) {
  const std::vector<Case> cases = ReadCases();
  std::ifstream verdicts(VYROP_SOURCE_DIR "/platform/testdata/text_template_verdicts.jsonl");
  size_t index = 0, compared = 0;
  // The index advances in the loop header, so the continue for built-in templates keeps verdicts
  // and cases paired.
  for (std::string line; std::getline(verdicts, line); ++index) {
    const auto verdict = nlohmann::json::parse(line);
    ASSERT_LT(index, cases.size()) << "more verdicts than cases: rerun tools/text_template_verdicts";
    const Case& c = cases[index];
    SCOPED_TRACE(c.why);
    ASSERT_EQ(verdict["why"], c.why) << "verdicts out of date: rerun tools/text_template_verdicts";
    if (c.from_source) continue;
    ASSERT_EQ(verdict["sha256"], LowerHexSha256(c.text))
        << "case text changed since Go saw it: rerun tools/text_template_verdicts";
    const auto result = ParseCase(c);
    // Only acceptance has to agree; both messages are printed on a mismatch but not compared.
    EXPECT_EQ(result.has_value(), verdict["verdict"] == "accepted")
        << (result ? std::string("accepted") : result.error().text()) << "; Go: " << verdict.value("error", "");
    ++compared;
  }
  EXPECT_EQ(index, cases.size()) << "fewer verdicts than cases: rerun tools/text_template_verdicts";
  // With both files missing, the check above would pass as 0 == 0; this one still fails.
  EXPECT_GT(compared, 150u);
}

TEST(TextTemplate, RefusalsNameTheTemplateAndLine) {
  struct Row {
    const char* text;
    const char* prefix;
  };
  const Row rows[] = {
      {"{{nosuch}}", "template: cfg:1: "},
      {"a\nb\n{{ .A | nosuch }}", "template: cfg:3: "},
      {"a\n{{ .A\n\n", "template: cfg:4: unclosed action started at cfg:2"},
      {"{{\"\nx\"}}", "template: cfg:1: "},               // unterminated string
      {"{{if .A}}\n\n\n", "template: cfg:4: "},           // missing end: at the end of the text
      {"{{/* one\ntwo\nthree", "template: cfg:1: "},      // unclosed comment
      {"x\r\ny\n{{break}}", "template: cfg:3: "},         // line feeds count, carriage returns do not
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    const auto result = Parse("cfg", row.text);
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().text().starts_with(row.prefix)) << result.error().text();
  }
}

TEST(TextTemplate, ExtraFunctionsAreKnownOnlyWhereGiven) {
  constexpr std::string_view kText = R"({{ StringsJoin .List "," | printf "%q" }})";
  const std::string_view join[] = {"StringsJoin"};
  const std::string_view other[] = {"Other"};
  EXPECT_TRUE(Parse("t", kText, join));
  EXPECT_FALSE(Parse("t", kText, other));
  EXPECT_FALSE(Parse("t", kText));
  EXPECT_EQ(Parse("t", kText).error().text(), R"(template: t:1: function "StringsJoin" not defined)");
}

// Scopes end at their {{end}}: an inner declaration of the same name must not remove the outer one,
// and a definition's own variables must not leak out.
TEST(TextTemplate, VariablesComeBackIntoScope) {
  struct Row {
    const char* text;
    bool accepted;
  };
  // The sixth row declares $x twice inside one if, so its end has to drop both for the last use to
  // be refused.
  const Row rows[] = {
      {"{{$x := 1}}{{if .}}{{$x := 2}}{{$x}}{{end}}{{$x}}", true},
      {"{{$x := 1}}{{range $x := .}}{{end}}{{with $x := .}}{{end}}{{$x}}", true},
      {"{{$x := 1}}{{define \"a\"}}{{$x := 2}}{{end}}{{$x}}", true},
      {"{{$x := 1}}{{block \"b\" .}}{{$x := 2}}{{$x}}{{end}}{{$x}}", true},
      {"{{define \"a\"}}{{$x := 1}}{{end}}{{$x}}", false},
      {"{{if .}}{{$x := 1}}{{$x := 2}}{{end}}{{$x}}", false},
      {"{{if .}}{{else}}{{$y := 1}}{{end}}{{$y}}", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(Parse("t", row.text).has_value(), row.accepted);
  }
}

std::string Repeat(std::string_view piece, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}

// Go itself would go on; the bound keeps deep input from exhausting the stack.
TEST(TextTemplate, NestingIsBounded) {
  const std::string parens = "{{" + Repeat("(", kMaxNesting) + "1" + Repeat(")", kMaxNesting) + "}}";
  EXPECT_TRUE(Parse("t", parens));
  const std::string deeper = "{{" + Repeat("(", kMaxNesting + 1) + "1" + Repeat(")", kMaxNesting + 1) + "}}";
  EXPECT_FALSE(Parse("t", deeper));
  const std::string ifs = Repeat("{{if .}}", kMaxNesting) + Repeat("{{end}}", kMaxNesting);
  EXPECT_TRUE(Parse("t", ifs));
  // One more if around the 1000 accepted ones makes 1001.
  EXPECT_FALSE(Parse("t", "{{if .}}" + ifs + "{{end}}"));
  // These ifs are never closed, so a refusal is due in any case; what counts is that Parse returns
  // at this depth.
  const std::string far = Repeat("{{if .}}", 100000) + "x";
  EXPECT_FALSE(Parse("t", far));
}

// Many names in scope, and many templates: each look-up costs the same however many there are, so
// this finishes at once (a look-up that walks the scope would take minutes).
TEST(TextTemplate, ManyVariablesAndTemplates) {
  std::string text;
  constexpr int kCount = 50000;
  for (int i = 0; i < kCount; ++i) text += "{{$v" + std::to_string(i) + " := .}}";
  for (int i = 0; i < kCount; ++i) text += "{{$v" + std::to_string(i) + "}}";
  for (int i = 0; i < kCount; ++i) text += "{{define \"t" + std::to_string(i) + "\"}}{{$}}{{end}}";
  EXPECT_TRUE(Parse("t", text));
  // The loop has already defined "t7" with a body that is not empty, so this second body conflicts
  // with it.
  EXPECT_FALSE(Parse("t", text + "{{define \"t7\"}}again{{end}}"));
}

}  // namespace
}  // namespace platform::text_template
