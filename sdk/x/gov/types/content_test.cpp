/*
 * Runs one table of titles and descriptions through ValidateAbstract and through TextProposal's
 * own ValidateBasic, and expects both to agree on the outcome and the error text. The table sits
 * on the edges of the rules: blank texts, lengths at and one past each limit, multi-byte letters,
 * and two faults at once to pin the order of the checks. A second test reads a TextProposal
 * through the Content interface.
 */
#include "sdk/x/gov/types/content.h"

#include <gtest/gtest.h>

#include <string>

#include "sdk/x/gov/types/errors.h"
#include "sdk/x/gov/types/text_proposal.h"

namespace sdk::x::gov::types {
namespace {

namespace pb = ::cosmos::gov::v1beta1;

// Needed because the fill constructor of std::string repeats a single char, while the two-byte
// letters in the table are strings: 70 of them give 140 bytes.
std::string Repeat(const std::string& unit, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += unit;
  return out;
}

TextProposal Text(std::string title, std::string description) {
  pb::TextProposal record;
  record.set_title(std::move(title));
  record.set_description(std::move(description));
  return TextProposal(std::move(record));
}

TEST(ValidateAbstract, FirstFailureWrapsInvalidProposalContent) {
  struct Case {
    const char* why;
    std::string title;
    std::string description;
    const char* context;  // nullptr: passes
  };
  const Case cases[] = {
      {"plain", "t", "d", nullptr},
      {"empty title and description: the title first", "", "", "proposal title cannot be blank"},
      {"title of blanks", "   \t\n", "d", "proposal title cannot be blank"},
      {"title of Unicode white space", "\u3000\u2028\u00a0", "d", "proposal title cannot be blank"},
      {"title of 140 bytes", std::string(140, 'a'), "d", nullptr},
      {"title of 141 bytes", std::string(141, 'a'), "d", "proposal title is longer than max length of 140"},
      {"title of 70 two-byte letters", Repeat("\u00e9", 70), "d", nullptr},
      {"title of 71 two-byte letters", Repeat("\u00e9", 71), "d", "proposal title is longer than max length of 140"},
      {"140 bytes of text and one blank, untrimmed", std::string(140, 'a') + " ", "d",
       "proposal title is longer than max length of 140"},
      {"empty description", "t", "", "proposal description cannot be blank"},
      {"description of one blank", "t", " ", nullptr},
      {"description of 10000 bytes", "t", std::string(10000, 'd'), nullptr},
      {"description of 10001 bytes", "t", std::string(10001, 'd'),
       "proposal description is longer than max length of 10000"},
      {"title too long and description empty: the title first", std::string(141, 'a'), "",
       "proposal title is longer than max length of 140"},
  };
  // The trace adds the row's description to a failure, since the rows share the same expectations.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const TextProposal proposal = Text(c.title, c.description);
    const auto result = ValidateAbstract(proposal);
    const auto basic = proposal.ValidateBasic();
    if (c.context == nullptr) {
      // gtest evaluates the streamed text only when the expectation fails, so error() is not
      // called on a successful result.
      EXPECT_TRUE(result.has_value()) << result.error().text();
      EXPECT_TRUE(basic.has_value());
      continue;
    }
    // ASSERT rather than EXPECT: the lines below read error(), which needs a failed result.
    ASSERT_FALSE(result.has_value());
    // Wrapping puts the context first and the registered text last, joined by a colon and a blank.
    EXPECT_EQ(result.error().text(), std::string(c.context) + ": invalid proposal content");
    EXPECT_TRUE(sdk::types::errors::Is(result.error(), ErrInvalidProposalContent));
    ASSERT_FALSE(basic.has_value());
    EXPECT_EQ(basic.error().text(), result.error().text());
  }
}

TEST(TextProposal, AnswersAsAGovernanceContent) {
  const TextProposal proposal = Text("a title", "a description");
  // The calls go through the base reference, so they test the virtual overrides.
  const Content& content = proposal;
  EXPECT_EQ(content.GetTitle(), "a title");
  EXPECT_EQ(content.GetDescription(), "a description");
  EXPECT_EQ(content.ProposalRoute(), "gov");
  EXPECT_EQ(content.ProposalType(), "Text");
  EXPECT_EQ(content.String(), "title: \"a title\" description: \"a description\"");
}

}  // namespace
}  // namespace sdk::x::gov::types
