/*
 * Pins down the query language from its outside: what parses, how it prints, which message and
 * offset each failure gives, and how arguments convert to numbers and instants. The parse tests go
 * through Parse and so cover scanner and parser together, while the scanner test steps through
 * tokens by hand. Error texts are compared in full, so a changed label, list order or offset shows
 * up here. The argument tests build Arg values directly and thus reach kinds and texts that the
 * scanner would not produce.
 */
#include "consensus/libs/pubsub/query/syntax/syntax.h"

#include <gtest/gtest.h>

namespace consensus::libs::pubsub::query::syntax {
namespace {

TEST(QueryParse, ReadsQueriesAndPrintsThemBack) {
  struct Case {
    const char* text;
    const char* printed;
  };
  // Printing puts one space around operators but leaves tags and arguments as written, so "007"
  // keeps its zeros and "1." its point. "a=1AND b=2" needs no space before AND because a number
  // stops at the first character that cannot belong to it. Lower-case "and" is an ordinary tag,
  // and white space beyond ASCII, such as U+3000 and U+2028, is skipped like a plain space.
  const Case cases[] = {
      {"tm.event='NewBlock'", "tm.event = 'NewBlock'"},
      {"a EXISTS AND b CONTAINS 'x y'", "a EXISTS AND b CONTAINS 'x y'"},
      {"a = 1.", "a = 1."},
      {"a > TIME 2020-01-01T00:00:00Z", "a > TIME 2020-01-01T00:00:00Z"},
      {"a<=DATE 2020-01-01", "a <= DATE 2020-01-01"},
      {"a >= 5 AND b < 1.5 AND c = 'x' AND d>0", "a >= 5 AND b < 1.5 AND c = 'x' AND d > 0"},
      {"and = 1", "and = 1"},
      {"a=1AND b=2", "a = 1 AND b = 2"},
      {"a CONTAINS ''", "a CONTAINS ''"},
      {"_x-y.z_9 = 007", "_x-y.z_9 = 007"},
      {"h\u00e9llo.w\u00f6rld = '\u00fc'", "h\u00e9llo.w\u00f6rld = '\u00fc'"},
      {"\u0663a.\u0968 EXISTS", "\u0663a.\u0968 EXISTS"},
      {"\u3000a\u00a0=\t\n1\u2028", "a = 1"},
      {"a = TIME 2020-01-01T00:00:00+05:30", "a = TIME 2020-01-01T00:00:00+05:30"},
      // The year is the one written, before the zone moves it into 3000.
      {"a < TIME 2999-12-31T23:00:00-05:00", "a < TIME 2999-12-31T23:00:00-05:00"},
      {"a = DATE 1900-01-01", "a = DATE 1900-01-01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto query = Parse(c.text);
    ASSERT_TRUE(query.has_value()) << query.error().text();
    EXPECT_EQ(query->String(), c.printed);
    // The printed form must itself parse and print unchanged, so printing settles after one round.
    auto again = Parse(query->String());
    ASSERT_TRUE(again.has_value()) << again.error().text();
    EXPECT_EQ(again->String(), c.printed);
  }
  // A tag TIME or DATE prints with the space that makes it a stamp.
  auto time_tag = Parse("TIME='x'");
  ASSERT_TRUE(time_tag.has_value());
  EXPECT_EQ(time_tag->String(), "TIME = 'x'");
  // The round trip breaks for this tag: the printed text has a space after TIME, so the scanner
  // starts a stamp, meets "=" at once and tries to parse an empty time.
  EXPECT_EQ(Parse(time_tag->String()).error().text(),
            "offset 0: invalid TIME value: parsing time \"\": not in the form 2006-01-02T15:04:05Z07:00");
}

TEST(QueryParse, BuildsTheTree) {
  auto one = Parse("tm.event='NewBlock'");
  ASSERT_TRUE(one.has_value());
  ASSERT_EQ(one->conditions.size(), 1u);
  const Condition& c = one->conditions[0];
  EXPECT_EQ(c.tag, "tm.event");
  EXPECT_EQ(c.op, Token::kEq);
  EXPECT_EQ(c.op_text, "=");
  ASSERT_TRUE(c.arg.has_value());
  EXPECT_EQ(c.arg->type, Token::kString);
  EXPECT_EQ(c.arg->Value(), "NewBlock");

  auto two = Parse("a EXISTS AND b CONTAINS 'x y'");
  ASSERT_TRUE(two.has_value());
  ASSERT_EQ(two->conditions.size(), 2u);
  EXPECT_EQ(two->conditions[0].op, Token::kExists);
  // EXISTS takes no argument, so arg is empty here and must be tested before it is dereferenced.
  EXPECT_FALSE(two->conditions[0].arg.has_value());
  EXPECT_EQ(two->conditions[1].op, Token::kContains);
  EXPECT_EQ(two->conditions[1].arg->Value(), "x y");

  auto stamp = Parse("a > TIME 2020-01-01T00:00:00Z AND b <= DATE 2020-01-02 AND c = 1.");
  ASSERT_TRUE(stamp.has_value());
  EXPECT_EQ(stamp->conditions[0].arg->type, Token::kTime);
  // The value is the bare stamp; the keyword survives only in the argument's type, from which
  // String() prints it again.
  EXPECT_EQ(stamp->conditions[0].arg->Value(), "2020-01-01T00:00:00Z");
  EXPECT_EQ(stamp->conditions[0].op, Token::kGt);
  EXPECT_EQ(stamp->conditions[1].arg->type, Token::kDate);
  EXPECT_EQ(stamp->conditions[1].arg->Value(), "2020-01-02");
  EXPECT_EQ(stamp->conditions[1].op, Token::kLeq);
  EXPECT_EQ(stamp->conditions[2].arg->type, Token::kNumber);
  EXPECT_EQ(stamp->conditions[2].arg->Value(), "1.");

  // A byte that begins no UTF-8 sequence is kept as U+FFFD inside a string.
  auto replaced = Parse("a = 'x\xff\xc3y'");
  ASSERT_TRUE(replaced.has_value());
  // 0xC3 opens a two-byte sequence that "y" cannot complete. It is replaced as a single byte, so
  // "y" survives, and each of the two bad bytes turns into the three bytes of U+FFFD.
  EXPECT_EQ(replaced->conditions[0].arg->Value(), "x\xef\xbf\xbd\xef\xbf\xbdy");
}

TEST(QueryParse, ReportsEachFailureWithItsOffset) {
  struct Case {
    const char* text;
    const char* error;
  };
  // The leading offset is where the offending token starts, in bytes. "wanted" comes from Require
  // inside a condition, "want" from the check for AND between conditions. An "invalid input"
  // message carries a second offset just behind the character: the three-byte sign in "a =
  // \xe2\x82\xac" starts at 4 and ends before 7. Once a condition is complete, a scanner failure
  // shows only as "got invalid token", as in "a = 1 TIME 2020".
  const Case cases[] = {
      {"a = 1.2.3", "offset 7: got invalid token, want AND operator"},
      {"a = -5", "offset 4: invalid input - at offset 5"},
      {"a > TIME\t2020-01-01T00:00:00Z", "offset 4: got tag, wanted number, timestamp or datestamp"},
      {"a > TIME  2020-01-01T00:00:00Z",
       "offset 4: invalid TIME value: parsing time \"\": not in the form 2006-01-02T15:04:05Z07:00"},
      {"a > DATE 1899-12-31", "offset 4: datestamp year 1899 out of range"},
      {"a > TIME 3000-01-01T00:00:00Z", "offset 4: timestamp year 3000 out of range"},
      {"a > TIME 1899-12-31T23:59:59+01:00", "offset 4: timestamp year 1899 out of range"},
      {"a = 'unterminated", "offset 4: EOF"},
      {"a =", "offset 3: EOF"},
      {"a = 1 b = 2", "offset 6: got tag, want AND operator"},
      {"", "offset 0: EOF"},
      {" \t ", "offset 3: EOF"},
      {"= 1", "offset 0: got = operator, wanted tag"},
      {"'a' = 1", "offset 0: got string, wanted tag"},
      {"a 1", "offset 2: got number, wanted <= operator, >= operator, < operator, > operator, = operator, "
              "CONTAINS operator or EXISTS operator"},
      {"a AND", "offset 2: got AND operator, wanted <= operator, >= operator, < operator, > operator, "
                "= operator, CONTAINS operator or EXISTS operator"},
      {"a CONTAINS 1", "offset 11: got number, wanted string"},
      {"a = b", "offset 4: got tag, wanted number, timestamp, datestamp or string"},
      {"a = DATE", "offset 4: got tag, wanted number, timestamp, datestamp or string"},
      {"a < 'x'", "offset 4: got string, wanted number, timestamp or datestamp"},
      {"a EXISTS AND", "offset 12: EOF"},
      {"a EXISTS b", "offset 9: got tag, want AND operator"},
      {"a = 1 AND", "offset 9: EOF"},
      {"a = 1 AND AND", "offset 10: got AND operator, wanted tag"},
      {"a = 1 @", "offset 6: got invalid token, want AND operator"},
      {"a = 1 TIME 2020", "offset 6: got invalid token, want AND operator"},
      // An unterminated string after a condition is no end of the input.
      {"a = 1 'x", "offset 6: got invalid token, want AND operator"},
      {"a @ 1", "offset 2: invalid input @ at offset 3"},
      {"a = \xff", "offset 4: invalid input \xef\xbf\xbd at offset 5"},
      {"a = \xe2\x82\xac", "offset 4: invalid input \xe2\x82\xac at offset 7"},
      {"a == 1", "offset 3: got = operator, wanted number, timestamp, datestamp or string"},
      {"a =< 1", "offset 3: got < operator, wanted number, timestamp, datestamp or string"},
      {"a = .5", "offset 4: invalid input . at offset 5"},
      {"a = DATE 2020-02-30", "offset 4: invalid DATE value: parsing time \"2020-02-30\": day out of range"},
      // A datestamp ends at the first character outside digits and "-".
      {"a = DATE 2020-01-01T00:00:00Z", "offset 19: got tag, want AND operator"},
      // Without escapes a quote ends the string.
      {"a = 'it''s'", "offset 8: got string, want AND operator"},
      {"a = TIME 2020-01-01",
       "offset 4: invalid TIME value: parsing time \"2020-01-01\": not in the form 2006-01-02T15:04:05Z07:00"},
      // The scanner takes no "." into a timestamp, so a fraction cannot be written.
      {"a = TIME 2020-01-01T00:00:00.5Z",
       "offset 4: invalid TIME value: parsing time \"2020-01-01T00:00:00\": not in the form "
       "2006-01-02T15:04:05Z07:00"},
      {"a = TIME 2020-01-01T00:00:00z",
       "offset 4: invalid TIME value: parsing time \"2020-01-01T00:00:00\": not in the form "
       "2006-01-02T15:04:05Z07:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto query = Parse(c.text);
    // On an unexpected success the printed query shows what was understood from the text.
    ASSERT_FALSE(query.has_value()) << query->String();
    EXPECT_EQ(query.error().text(), c.error);
  }
}

TEST(QueryScanner, TokensTextsAndOffsets) {
  struct Want {
    Token token;
    const char* text;
    size_t pos;
  };
  // Tokens that touch, as in "c<d>e", show that the character ending one token is given back to
  // start the next.
  Scanner scanner("a<=1 b>= 'x\xff' c<d>e \u00e9 TIME 2020-01-01T00:00:00Z DATE 2020-01-01");
  const Want wants[] = {
      {Token::kTag, "a", 0},      {Token::kLeq, "<=", 1},   {Token::kNumber, "1", 3},
      {Token::kTag, "b", 5},      {Token::kGeq, ">=", 6},   {Token::kString, "x\xef\xbf\xbd", 9},
      {Token::kTag, "c", 14},     {Token::kLt, "<", 15},    {Token::kTag, "d", 16},
      {Token::kGt, ">", 17},      {Token::kTag, "e", 18},   {Token::kTag, "\u00e9", 20},
      {Token::kTime, "2020-01-01T00:00:00Z", 23},           {Token::kDate, "2020-01-01", 49},
  };
  for (const auto& want : wants) {
    SCOPED_TRACE(want.text);
    ASSERT_TRUE(scanner.Next().has_value());
    EXPECT_EQ(scanner.Token(), want.token);
    EXPECT_EQ(scanner.Text(), want.text);
    EXPECT_EQ(scanner.Pos(), want.pos);
  }
  auto end = scanner.Next();
  ASSERT_FALSE(end.has_value());
  EXPECT_EQ(end.error().text(), "EOF");
  EXPECT_TRUE(scanner.AtEnd());
  // Reaching the end also clears the token, so the last datestamp is not left behind as the
  // current one.
  EXPECT_EQ(scanner.Token(), Token::kInvalid);
}

TEST(QueryToken, Labels) {
  // The index is the token's code, so the labels must stay in the order of the enum. Code 14 is
  // the first one past kGeq.
  const char* labels[] = {"invalid token", "tag",          "string",           "number",
                          "timestamp",     "datestamp",    "AND operator",     "CONTAINS operator",
                          "EXISTS operator", "= operator", "< operator",       "<= operator",
                          "> operator",    ">= operator"};
  for (uint8_t code = 0; code < 14; ++code) EXPECT_EQ(Label(static_cast<Token>(code)), labels[code]);
  EXPECT_EQ(Label(static_cast<Token>(14)), "unknown token type");
  EXPECT_EQ(Label(static_cast<Token>(255)), "unknown token type");
}

TEST(QueryArg, TextForms) {
  struct Case {
    Arg arg;
    const char* text;
  };
  // The last case takes the default branch, where a kind without a form of its own prints its bare
  // text.
  const Case cases[] = {
      {{Token::kString, "a b"}, "'a b'"},
      {{Token::kNumber, "1.5"}, "1.5"},
      {{Token::kTime, "2020-01-01T00:00:00Z"}, "TIME 2020-01-01T00:00:00Z"},
      {{Token::kDate, "2020-01-01"}, "DATE 2020-01-01"},
      {{Token::kTag, "x"}, "x"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.arg.String(), c.text);
  // Without an argument nothing follows the operator, not even a space.
  Condition exists{"a.b", Token::kExists, std::nullopt, "EXISTS"};
  EXPECT_EQ(exists.String(), "a.b EXISTS");
  EXPECT_EQ(Query{}.String(), "");
}

TEST(QueryArg, NumbersTakeThePrecisionTheyNeed) {
  struct Case {
    const char* text;
    mpfr_prec_t precision;
    const char* exact;  // the value, written so that 1000 bits hold it exactly
  };
  // The integers sit on both sides of the 64-bit minimum: 2^64 - 1 still fits, 2^64 takes 65 bits
  // and 2^65 + 1 takes 66. "1." equals an integer but is not written as one, so it gets the 125
  // bits of a fraction.
  const Case cases[] = {
      {"0", 64, "0"},
      {"5", 64, "5"},
      {"007", 64, "7"},
      {"18446744073709551615", 64, "18446744073709551615"},
      {"18446744073709551616", 65, "18446744073709551616"},
      {"36893488147419103233", 66, "36893488147419103233"},
      {"-5", 64, "-5"},
      {"1.", 125, "1"},
      {"1.5", 125, "1.5"},
      {"0.5", 125, "0.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto number = Arg{Token::kNumber, c.text}.Number();
    ASSERT_TRUE(number.has_value());
    EXPECT_EQ(number->Precision(), c.precision);
    // The wide reference value proves that nothing was lost; equal precision alone would not show
    // that.
    EXPECT_EQ(*number, *ParseDecimal(c.exact, 1000));
  }
  // Integers keep every bit; a fraction is rounded.
  const auto big = Arg{Token::kNumber, "18446744073709551617"}.Number();
  // This is 2^64 + 1, which needs 65 bits; at 64 bits its last bit would be lost.
  EXPECT_FALSE(*big == *ParseDecimal("18446744073709551616", 1000));
  const auto tenth = Arg{Token::kNumber, "0.1"}.Number();
  // 0.1 has no finite binary form, so rounding it to 125 bits and to 1000 bits gives different
  // values.
  EXPECT_FALSE(*tenth == *ParseDecimal("0.1", 1000));
  // Some of these, such as "inf", "nan" and "0x10", are numbers to strtod, but they are none in a
  // query argument.
  for (const char* text : {"", "abc", "1.2.3", "inf", "nan", "0x10", "1e", "."}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE((Arg{Token::kNumber, text}.Number().has_value()));
  }
}

TEST(QueryArg, TimesOfStampsOnly) {
  EXPECT_EQ((Arg{Token::kTime, "2020-01-01T00:00:00Z"}.Time()), (platform::Instant{1577836800, 0}));
  // One hour past midnight at +01:00 is midnight UTC, so the zone is applied and the instant
  // equals the one above.
  EXPECT_EQ((Arg{Token::kTime, "2020-01-01T01:00:00+01:00"}.Time()), (platform::Instant{1577836800, 0}));
  EXPECT_EQ((Arg{Token::kDate, "2020-01-01"}.Time()), (platform::Instant{1577836800, 0}));
  // The kind chooses the parser, with no fallback to the other: a full timestamp is no date, and a
  // bare date is no timestamp. A string stays without a time even if its text would parse as a
  // date.
  EXPECT_EQ((Arg{Token::kDate, "2020-01-01T00:00:00Z"}.Time()), kZeroTime);
  EXPECT_EQ((Arg{Token::kTime, "2020-01-01"}.Time()), kZeroTime);
  EXPECT_EQ((Arg{Token::kString, "2020-01-01"}.Time()), kZeroTime);
  EXPECT_EQ((Arg{Token::kNumber, "5"}.Time()), kZeroTime);
}

}  // namespace
}  // namespace consensus::libs::pubsub::query::syntax
