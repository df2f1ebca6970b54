#include "sdk/types/math/denom.h"

#include <gtest/gtest.h>
#include <re2/re2.h>

#include <random>
#include <string>

#include "platform/error.h"

namespace sdk::types {
namespace {

TEST(Denom, TheDefaultRule) {
  const std::string longest = "a" + std::string(127, 'b');
  const std::string valid[] = {"abc", "a/b", "x:y.z_w-v", "uvyr", "ibc/27394FB092D2ECCD56123C74F36E4C1F926001CE", "Ab9",
                               longest};
  for (const auto& denom : valid) {
    SCOPED_TRACE(denom);
    EXPECT_TRUE(ValidateDenom(denom).has_value());
  }
  const std::string invalid[] = {"", "ab", "1abc", "/ab", "abc ", " abc", "abc\n", "ab$", "äbc", longest + "c",
                                 std::string("ab\0c", 4)};
  for (const auto& denom : invalid) {
    SCOPED_TRACE(denom);
    auto result = ValidateDenom(denom);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().text(), "invalid denom: " + denom);
  }
}

// The default rule is matched without RE2: it must accept exactly what RE2 accepts for the pattern.
class DenomAgainstRe2 : public ::testing::Test {
 protected:
  const RE2 re2_{"^" + DefaultCoinDenomRegex() + "$"};

  void ExpectSameVerdict(const std::string& denom) const {
    SCOPED_TRACE(::testing::PrintToString(denom));
    ASSERT_TRUE(re2_.ok());
    const bool re2_accepts = RE2::FullMatch(denom, re2_);
    EXPECT_EQ(ValidateDenom(denom).has_value(), re2_accepts);
  }
};

TEST_F(DenomAgainstRe2, AtEveryBoundary) {
  // Every byte in the first place and in a later place, each length around both bounds.
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    ExpectSameVerdict(std::string(1, c) + "bc");
    ExpectSameVerdict(std::string("a") + c + "c");
    ExpectSameVerdict(std::string("ab") + c);
  }
  for (size_t n : {0, 1, 2, 3, 4, 127, 128, 129, 130, 256}) {
    ExpectSameVerdict(std::string(n, 'a'));
    ExpectSameVerdict(n == 0 ? "" : "a" + std::string(n - 1, '9'));
    ExpectSameVerdict(n == 0 ? "" : "Z" + std::string(n - 1, '-'));
  }
  // Characters beyond ASCII, well formed or not, and a line feed where a multi-line reading would differ.
  for (const char* text : {"a\xc3\xa4" "c", "ab\xc3\xa4", "\xc3\xa4" "bc", "ab\xff", "ab\x80" "c", "abc\n", "abc\nd",
                           "ab\xe2\x80\x8b", "ab\xf0\x9f\x98\x80"}) {
    ExpectSameVerdict(text);
  }
}

TEST_F(DenomAgainstRe2, OnRandomTexts) {
  // Letters, digits and the five marks, their ASCII neighbours, and bytes beyond ASCII.
  const std::string alphabet = std::string("azAZmM09/:._-@[`{'!;,+ \x7f\x80\xc3\xa4\xff\n") + '\0';
  std::mt19937 random(17);
  for (int i = 0; i < 20000; ++i) {
    const size_t length = random() % 2 ? random() % 8 : 120 + random() % 12;
    std::string denom;
    for (size_t j = 0; j < length; ++j) {
      // Mostly characters the rule admits, so that long texts are not all refused at their first byte.
      denom += random() % 4 ? alphabet[random() % 13] : alphabet[random() % alphabet.size()];
    }
    ExpectSameVerdict(denom);
    if (HasFailure()) return;
  }
}

std::string ThreeLetters() { return "[a-z]{3}"; }

TEST(Denom, AnotherPatternIsCompiled) {
  SetCoinDenomRegex(ThreeLetters);
  EXPECT_TRUE(ValidateDenom("abc").has_value());
  EXPECT_FALSE(ValidateDenom("abcd").has_value());
  EXPECT_FALSE(ValidateDenom("uvyr").has_value());
  SetCoinDenomRegex(DefaultCoinDenomRegex);
  EXPECT_TRUE(ValidateDenom("uvyr").has_value());
}

std::string BadPattern() { return "[a-z"; }

TEST(Denom, APatternThatDoesNotCompileStopsTheProgram) {
  EXPECT_THROW(SetCoinDenomRegex(BadPattern), platform::ProgramStop);
  // The rule in force is unchanged.
  EXPECT_TRUE(ValidateDenom("uvyr").has_value());
}

}  // namespace
}  // namespace sdk::types
