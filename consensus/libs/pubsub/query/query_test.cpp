/*
 * Checks compiled event queries from text or hand-built parse trees through to the yes or no they
 * give on flattened events. Most cases are tables: a query is compiled, run against a small map of
 * keys to values, and compared with the expected answer or error text. Trees built by hand reach
 * states that query text cannot express. The last test reads rows of precomputed roundings from a
 * data file and holds both the argument side and the attribute side of a comparison to them.
 */
#include "consensus/libs/pubsub/query/query.h"
#include "tests/support/program_stop.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace consensus::libs::pubsub::query {
namespace {

using syntax::Token;

// Matches returns a Result; an error is recorded as a test failure and reads as no match, so
// callers can compare plain booleans.
bool MatchesOrFail(const Query& query, const Events& events) {
  auto matched = query.Matches(events);
  EXPECT_TRUE(matched.has_value());
  return matched.has_value() && *matched;
}

// A key matches a condition in two ways. When it equals the tag, its values are tested, and one
// accepted value is enough. When its part before the last "." equals the tag, the empty text is
// tested instead. So tm.event EXISTS accepts the key tm.event.x even without values, but not
// tm.event.x.y, whose type is tm.event.x.
TEST(Query, MatchesFlattenedEvents) {
  struct Case {
    const char* query;
    Events events;
    bool matches;
  };
  // Numbers come from the start of the value, so "6stake" is 6 and "1e5" is 1, while a sign, space
  // or "." in front leaves no number and no match. Times and dates must parse in the argument's
  // own form: "2020-01-02" is no TIME. Near 0.1 neighbouring 125-bit values lie 2^-128 apart,
  // about 3e-39, which is why the first of the two long fractions below equals 0.1 and the second
  // does not.
  const Case cases[] = {
      {"tm.event='NewBlock'", {{"tm.event", {"NewBlock"}}}, true},
      {"tm.event='NewBlock'", {{"tm.event", {"Tx"}}}, false},
      {"tm.event='NewBlock'", {{"tm.event", {"Tx", "NewBlock"}}}, true},
      {"tm.event='NewBlock'", {{"tm.events", {"NewBlock"}}, {"tm.even", {"NewBlock"}}}, false},
      {"tx.height > 5", {{"tx.height", {"6"}}}, true},
      {"tx.height > 5", {{"tx.height", {"5"}}}, false},
      {"tx.height > 5", {{"tx.height", {"6stake"}}}, true},
      {"tx.amount >= 10.5", {{"tx.amount", {"10.5stake"}}}, true},
      {"tx.amount >= 10.5", {{"tx.amount", {"10.4999"}}}, false},
      {"tm.event EXISTS", {{"tm.event", {"anything"}}}, true},
      // An entry without values still expands to an event whose type is the tag.
      {"tm.event EXISTS", {{"tm.event.x", {}}}, true},
      {"tm.event EXISTS", {{"tm.event", {}}}, false},
      {"tm.event EXISTS", {{"tm.event.x.y", {}}}, false},
      {"tm.event EXISTS", {}, false},
      {"tx.time < TIME 2020-01-02T00:00:00Z", {{"tx.time", {"2020-01-01T23:59:59.9Z"}}}, true},
      {"tx.time < TIME 2020-01-02T00:00:00Z", {{"tx.time", {"2020-01-02"}}}, false},
      {"tx.time = TIME 2020-01-01T00:00:00Z", {{"tx.time", {"2020-01-01T05:30:00+05:30"}}}, true},
      {"tx.time >= TIME 2020-01-01T00:00:00Z", {{"tx.time", {"2019-12-31T23:59:59.999999999Z"}}}, false},
      {"tx.time <= TIME 2020-01-01T00:00:00Z", {{"tx.time", {"2020-01-01T00:00:00Z"}}}, true},
      {"tx.time > TIME 2020-01-01T00:00:00Z", {{"tx.time", {"2020-01-01T00:00:00.000000001Z"}}}, true},
      {"tx.date = DATE 2020-01-01", {{"tx.date", {"2020-01-01T00:00:00Z"}}}, false},
      {"tx.date = DATE 2020-01-01", {{"tx.date", {"2020-01-01"}}}, true},
      {"tx.date < DATE 2020-01-01", {{"tx.date", {"2019-12-31"}}}, true},
      {"tx.date > DATE 2020-01-01", {{"tx.date", {"2020-01-01"}}}, false},
      {"tx.date >= DATE 2020-01-01", {{"tx.date", {"2020-01-01"}}}, true},
      {"tx.date <= DATE 2020-01-01", {{"tx.date", {"2020-01-02"}}}, false},
      // Values read as the number at their start.
      {"x.n = 1", {{"x.n", {"1e5"}}}, true},
      {"x.n > 1", {{"x.n", {"1e5"}}}, false},
      {"x.n = 6", {{"x.n", {"6.stake"}}}, true},
      {"x.n = 6.5", {{"x.n", {"6.5.7"}}}, true},
      {"x.n < 0", {{"x.n", {"-5"}}}, false},
      {"x.n > 0", {{"x.n", {"+5"}}}, false},
      {"x.n = 5", {{"x.n", {" 5"}}}, false},
      {"x.n = 5", {{"x.n", {""}}}, false},
      {"x.n = 0.5", {{"x.n", {".5"}}}, false},
      {"x.n = 5", {{"x.n", {"5.0"}}}, true},
      {"x.n = 7", {{"x.n", {"007"}}}, true},
      {"x.n = 0", {{"x.n", {"00"}}}, true},
      {"x.n <= 0", {{"x.n", {"0"}}}, true},
      {"x.n < 0.1", {{"x.n", {"0.0999999"}}}, true},
      // Integers compare exactly, whatever their size.
      {"x.n = 18446744073709551617", {{"x.n", {"18446744073709551617"}}}, true},
      {"x.n = 18446744073709551617", {{"x.n", {"18446744073709551616"}}}, false},
      {"x.n > 18446744073709551616", {{"x.n", {"18446744073709551617"}}}, true},
      {"x.n < 100000000000000000000000000000000000000001",
       {{"x.n", {"100000000000000000000000000000000000000000"}}}, true},
      // A fraction rounds to 125 bits: a difference far below that is lost, one above it is kept.
      {"x.n = 0.1", {{"x.n", {"0.10000000000000000000000000000000000000001"}}}, true},
      {"x.n = 0.1", {{"x.n", {"0.1000000000000000000000000000000000001"}}}, false},
      {"x.s CONTAINS 'b'", {{"x.s", {"abc"}}}, true},
      {"x.s CONTAINS 'd'", {{"x.s", {"abc"}}}, false},
      {"x.s CONTAINS ''", {{"x.s", {"abc"}}}, true},
      {"x.s CONTAINS ''", {{"x.s", {}}}, false},
      {"x.s = ''", {{"x.s", {""}}}, true},
      {"x.s = 'abc'", {{"x.s", {"abcd"}}}, false},
      // A tag equal to an event type applies the match to the empty text.
      {"tm.event = ''", {{"tm.event.x", {"NewBlock"}}}, true},
      {"tm.event = 'NewBlock'", {{"tm.event.x", {"NewBlock"}}}, false},
      {"tm.event CONTAINS ''", {{"tm.event.x", {}}}, true},
      {"tm.event < 1", {{"tm.event.x", {"0"}}}, false},
      {"tm EXISTS", {{"tm.event", {"x"}}}, true},
      {"tm = 'x'", {{"tm.event", {"x"}}}, false},
      {"event EXISTS", {{"tm.event", {"x"}}}, false},
      {"tm.event='Tx' AND tx.height > 5", {{"tm.event", {"Tx"}}, {"tx.height", {"7"}}}, true},
      {"tm.event='Tx' AND tx.height > 5", {{"tm.event", {"Tx"}}, {"tx.height", {"3"}}}, false},
      {"tm.event='Tx' AND tx.height > 5", {{"tm.event", {"NewBlock"}}, {"tx.height", {"7"}}}, false},
      {"a.b EXISTS AND a.b = 'x'", {{"a.b", {"y", "x"}}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    auto query = New(c.query);
    // ASSERT leaves the whole test here, since there is no query to run; a wrong answer below only
    // records a failure and the loop goes on.
    ASSERT_TRUE(query.has_value()) << query.error().text();
    EXPECT_EQ(MatchesOrFail(*query, c.events), c.matches) << testing::PrintToString(c.events);
  }
}

TEST(Query, AbsentMatchesEverything) {
  // Default construction holds no compiled state, and that alone makes a query absent.
  const Query absent;
  EXPECT_TRUE(absent.IsAbsent());
  EXPECT_TRUE(MatchesOrFail(absent, {}));
  EXPECT_TRUE(MatchesOrFail(absent, {{"a.b", {"c"}}}));
  EXPECT_EQ(absent.String(), "<empty>");
  EXPECT_TRUE(absent.Syntax().conditions.empty());
  // A query without conditions is not absent: it still needs an event.
  auto none = Compile(syntax::Query{});
  ASSERT_TRUE(none.has_value());
  EXPECT_FALSE(none->IsAbsent());
  EXPECT_FALSE(MatchesOrFail(*none, {}));
  // The entry has no values, yet it counts: with no conditions to fail, a non-empty map is all
  // that is needed.
  EXPECT_TRUE(MatchesOrFail(*none, {{"a.b", {}}}));
}

TEST(Query, KeepsItsTextAndTree) {
  // The odd spacing is deliberate: String prints from the parse tree, with single spaces around
  // operators, and not from the text given.
  auto query = New("tm.event='Tx'AND tx.height>5");
  ASSERT_TRUE(query.has_value());
  EXPECT_EQ(query->String(), "tm.event = 'Tx' AND tx.height > 5");
  ASSERT_EQ(query->Syntax().conditions.size(), 2u);
  EXPECT_EQ(query->Syntax().conditions[1].tag, "tx.height");
  const Query copy = *query;
  EXPECT_EQ(copy.String(), query->String());
  // Goes through the base class, the view the event bus has of a query, to check that the
  // overrides are reached.
  const pubsub::Query& bus = copy;
  EXPECT_EQ(bus.String(), query->String());
  EXPECT_TRUE(*bus.Matches({{"tm.event", {"Tx"}}, {"tx.height", {"6"}}}));
}

TEST(Query, ParseErrorsPassUnchanged) {
  auto query = New("a =");
  ASSERT_FALSE(query.has_value());
  // The offset is where the parser stood when input ran out, here 3, the length of the text.
  EXPECT_EQ(query.error().text(), "offset 3: EOF");
  // In "a = 1 b" the stray b sits at offset 6, after a complete condition, where only AND could
  // follow.
  EXPECT_PROGRAM_STOP(MustCompile("a = 1 b"), "offset 6: got tag, want AND operator");
  EXPECT_EQ(MustCompile("tm.event='NewBlock'").String(), "tm.event = 'NewBlock'");
}

TEST(QueryCompile, RefusesTreesTheParserCannotBuild) {
  using syntax::Arg;
  using syntax::Condition;
  struct Case {
    Condition condition;
    const char* error;
  };
  // The order of checks decides which error shows: a missing argument first, then the argument's
  // type or number text, and the operator/argument pair last. So AND without an argument reports
  // the missing argument, and only AND with a string gets as far as the pair.
  const Case cases[] = {
      {{"a", Token::kEq, std::nullopt, "="}, "compile a =: missing argument for = operator"},
      {{"a", Token::kAnd, std::nullopt, "AND"}, "compile a AND: missing argument for AND operator"},
      {{"a", Token::kEq, Arg{Token::kTag, "b"}, "="}, "compile a = b: unknown argument type tag"},
      {{"a", Token::kContains, Arg{Token::kNumber, "1"}, "CONTAINS"},
       "compile a CONTAINS 1: invalid op/arg combination (CONTAINS operator, number)"},
      {{"a", Token::kLt, Arg{Token::kString, "x"}, "<"},
       "compile a < 'x': invalid op/arg combination (< operator, string)"},
      {{"a", Token::kAnd, Arg{Token::kString, "x"}, "AND"},
       "compile a AND 'x': invalid op/arg combination (AND operator, string)"},
      {{"a", Token::kEq, Arg{Token::kNumber, "x1"}, "="}, "compile a = x1: invalid number x1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    // A valid condition first: the failing one is named, not the first.
    syntax::Query ast{{Condition{"ok", Token::kExists, std::nullopt, "EXISTS"}, c.condition}};
    auto query = Compile(ast);
    ASSERT_FALSE(query.has_value());
    EXPECT_EQ(query.error().text(), c.error);
  }
}

// These tags start or end with ".", double it, or are empty. The tag .foo also finds the key foo,
// because an empty event type joined to foo by "." spells .foo. The empty tag stands for the empty
// event type, so it accepts the key foo but not a.foo. The tag a. is the type of a..b, which
// splits at its last ".".
TEST(QueryCompile, TagsThatTheParserCannotWrite) {
  using syntax::Arg;
  using syntax::Condition;
  struct Case {
    const char* tag;
    bool exists;  // EXISTS, else = 'x'
    Events events;
    bool matches;
  };
  // A key without "." has the empty event type, so its type "." key is "." followed by the key.
  const Case cases[] = {
      {".foo", false, {{"foo", {"x"}}}, true},
      {".foo", false, {{".foo", {"x"}}}, true},
      {".foo", false, {{"foo", {"y"}}}, false},
      {".foo", true, {{".foo.bar", {}}}, true},
      {".foo", false, {{".foo.bar", {"x"}}}, false},
      {"", true, {{"foo", {}}}, true},
      {"", true, {{"a.foo", {"y"}}}, false},
      {"a..b", false, {{"a..b", {"x"}}}, true},
      {"a.", true, {{"a..b", {}}}, true},
      {"a.", false, {{"a.", {"x"}}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    const Condition condition = c.exists ? Condition{c.tag, Token::kExists, std::nullopt, "EXISTS"}
                                         : Condition{c.tag, Token::kEq, Arg{Token::kString, "x"}, "="};
    auto query = Compile(syntax::Query{{condition}});
    ASSERT_TRUE(query.has_value()) << query.error().text();
    EXPECT_EQ(MatchesOrFail(*query, c.events), c.matches) << testing::PrintToString(c.events);
  }
}

TEST(QueryExpandEvents, SplitsAtTheLastDot) {
  // The key "x." ends in its separator and has no values, so it must become an event of type x
  // with no attributes.
  const Events events{{"tm.event", {"NewBlock"}}, {"a.b.c", {"1", "2"}}, {"plain", {"v"}}, {"x.", {}}};
  const auto expanded = ExpandEvents(events);
  ASSERT_EQ(expanded.size(), 4u);
  // Grouped by type so the checks do not depend on the order of the expanded events.
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> seen;
  for (const auto& event : expanded) {
    auto& attributes = seen[event.type];
    for (const auto& a : event.attributes) attributes.emplace_back(a.key, a.value);
  }
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(seen["tm"], (Pairs{{"event", "NewBlock"}}));
  EXPECT_EQ(seen["a.b"], (Pairs{{"c", "1"}, {"c", "2"}}));
  EXPECT_EQ(seen[""], (Pairs{{"plain", "v"}}));
  // Indexing seen creates an empty entry for an absent type, so it is the size check above that
  // shows the entry without values was kept.
  EXPECT_EQ(seen["x"], Pairs{});
}

// Decimal fractions rounded to 125 bits, to nearest with ties to even, computed exactly with Python's
// fractions (testdata/gen_round125.py): each row holds the text, the significand, its exponent and
// the rounded value as an exact decimal.
TEST(QueryNumbers, FractionsRoundTo125BitsLikeExactArithmetic) {
  std::ifstream in(VYROP_SOURCE_DIR "/consensus/libs/pubsub/query/testdata/round125.txt");
  ASSERT_TRUE(in.good());
  std::string line;
  size_t rows = 0;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string text, significand, rounded;
    long exponent = 0;
    // A row with fewer than four readable fields stops the test instead of being skipped.
    ASSERT_TRUE(fields >> text >> significand >> exponent >> rounded) << line;
    SCOPED_TRACE(text);
    const auto number = syntax::Arg{Token::kNumber, text}.Number();
    ASSERT_TRUE(number.has_value());
    ASSERT_EQ(number->Precision(), 125);
    syntax::Number want(125);
    // The significand is hexadecimal and is scaled by a power of two below, which changes only the
    // exponent, so building the expected value adds no rounding of its own. A result of 0 means
    // the whole string was a valid number.
    ASSERT_EQ(mpfr_set_str(want.get(), significand.c_str(), 16, MPFR_RNDN), 0);
    mpfr_mul_2si(want.get(), want.get(), exponent, MPFR_RNDN);
    EXPECT_EQ(*number, want);
    // Attribute values round the same way: the text and the exact decimal of its rounded value meet,
    // whichever of them is the query's argument.
    auto by_text = New("x.n = " + text);
    ASSERT_TRUE(by_text.has_value()) << by_text.error().text();
    // Rounding a value that already fits in 125 bits leaves it unchanged, so both sides meet
    // exactly.
    EXPECT_TRUE(MatchesOrFail(*by_text, {{"x.n", {rounded}}}));
    auto by_rounded = New("x.n = " + rounded);
    ASSERT_TRUE(by_rounded.has_value()) << by_rounded.error().text();
    EXPECT_TRUE(MatchesOrFail(*by_rounded, {{"x.n", {text}}}));
    ++rows;
  }
  // Guards against a data file that opens but is empty or cut short, where the loop would pass
  // having checked little or nothing.
  EXPECT_GT(rows, 200u);
}

}  // namespace
}  // namespace consensus::libs::pubsub::query
