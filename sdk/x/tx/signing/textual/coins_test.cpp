/*
 * Checks coin text in both directions, first through the free functions and then through the
 * renderer. Most tests run tables of inputs against exact texts, so the wording of errors is
 * pinned as well as the numbers. A table-backed metadata query stands in for the caller's and
 * records each denomination asked about, which lets tests check the order and number of queries.
 */
#include "sdk/x/tx/signing/textual/coins.h"

#include <map>

#include <gtest/gtest.h>

#include "sdk/x/tx/signing/textual/renderer_test.h"

namespace sdk::x::tx::signing::textual {
namespace {

using namespace textual::testing;

CoinProto Coin(std::string amount, std::string denom) {
  CoinProto coin;
  coin.set_amount(std::move(amount));
  coin.set_denom(std::move(denom));
  return coin;
}

// Units are added in the order given, duplicates included, which the case with two xyz entries
// relies on.
Metadata Meta(std::string base, std::string display, std::vector<std::pair<std::string, uint32_t>> units) {
  Metadata metadata;
  metadata.set_base(std::move(base));
  metadata.set_display(std::move(display));
  for (auto& [denom, exponent] : units) {
    auto* unit = metadata.add_denom_units();
    unit->set_denom(denom);
    unit->set_exponent(exponent);
  }
  return metadata;
}

// uxyz is the base unit and xyz, a million of them, the display unit.
Metadata Xyz() { return Meta("uxyz", "xyz", {{"uxyz", 0}, {"xyz", 6}}); }

// Answers from a table for every denomination it knows, and records what it was asked.
struct Query {
  // The transparent comparator lets a string_view be looked up without building a string.
  std::map<std::string, Metadata, std::less<>> known;
  // Shared, so copies of the returned function, such as the one a renderer stores, write to the
  // vector the test reads.
  std::shared_ptr<std::vector<std::string>> asked = std::make_shared<std::vector<std::string>>();

  CoinMetadataQueryFn Fn() const {
    // The table is copied when Fn is called, so entries added afterwards do not reach a function
    // already handed out.
    return [known = known, asked = asked](const CallContext&, std::string_view denom)
               -> Result<std::optional<Metadata>> {
      asked->emplace_back(denom);
      // This name produces a query failure, while an unknown one produces an empty answer, which
      // is no error.
      if (denom == "broken") return platform::Error("metadata store unavailable");
      auto it = known.find(denom);
      if (it == known.end()) return std::optional<Metadata>();
      return std::optional<Metadata>(it->second);
    };
  }
};

// Both names lead to the same metadata, since formatting asks by the coin's denomination and
// parsing by the one shown.
Query XyzQuery() { return Query{{{"uxyz", Xyz()}, {"xyz", Xyz()}}}; }

// Records a non-fatal failure and returns an empty text, so the remaining rows of a table still
// run.
std::string Display(const CoinProto& coin, const std::optional<Metadata>& metadata) {
  auto text = CoinDisplayText(coin, metadata);
  if (!text) {
    ADD_FAILURE() << text.error().text();
    return "";
  }
  return *text;
}

// The rows cover coins left in their own unit, scaling down and up, ties, and extreme exponents.
// With 123456789 and exponent 20 the scaled quotient is 1234567.89, which rounds to 1234568 in the
// last places. For 1 and exponent 4294967295 the result is zero without the power being built.
TEST(CoinDisplayText, ShowsTheDisplayUnitWhenBothUnitsAreKnown) {
  struct Case { CoinProto coin; std::optional<Metadata> metadata; const char* shown; const char* why; };
  const Case cases[] = {
      {Coin("1000000", "uxyz"), std::nullopt, "1'000'000 uxyz", "no metadata"},
      {Coin("1000000", "uxyz"), Meta("uxyz", "uxyz", {{"uxyz", 0}}), "1'000'000 uxyz", "display is the coin's own"},
      {Coin("1000000", "uxyz"), Meta("uxyz", "", {{"uxyz", 0}}), "1'000'000 uxyz", "no display"},
      {Coin("1", "uxyz"), Xyz(), "0.000001 xyz", "a millionth"},
      {Coin("1500000", "uxyz"), Xyz(), "1.5 xyz", "one and a half"},
      {Coin("0", "uxyz"), Xyz(), "0 xyz", "zero"},
      {Coin("1234567000000", "uxyz"), Xyz(), "1'234'567 xyz", "whole display units"},
      {Coin("1000", "uxyz"), Meta("uxyz", "xyz", {{"uxyz", 0}}), "1'000 uxyz", "display unit not listed"},
      {Coin("1000", "uxyz"), Meta("uxyz", "xyz", {{"xyz", 6}}), "1'000 uxyz", "coin unit not listed"},
      {Coin("1500000", "uxyz"), Meta("uxyz", "xyz", {{"uxyz", 0}, {"xyz", 3}, {"xyz", 6}}), "1.5 xyz",
       "the later of two entries counts"},
      {Coin("2", "xyz"), Meta("uxyz", "uxyz", {}), "2 xyz", "display equal to the base but not the coin: no units"},
      {Coin("2", "xyz"), Meta("xyz", "uxyz", {{"uxyz", 0}, {"xyz", 6}}), "2'000'000 uxyz",
       "a display unit below the coin's multiplies"},
      // Rounded to 18 places with ties to even, as exact decimal arithmetic gives.
      {Coin("15", "a"), Meta("a", "b", {{"a", 0}, {"b", 19}}), "0.000000000000000002 b", "1.5e-18 up to even"},
      {Coin("25", "a"), Meta("a", "b", {{"a", 0}, {"b", 19}}), "0.000000000000000002 b", "2.5e-18 down to even"},
      {Coin("26", "a"), Meta("a", "b", {{"a", 0}, {"b", 19}}), "0.000000000000000003 b", "above the tie"},
      {Coin("5", "a"), Meta("a", "b", {{"a", 0}, {"b", 19}}), "0 b", "half of the last place"},
      {Coin("-15", "a"), Meta("a", "b", {{"a", 0}, {"b", 19}}), "-0.000000000000000002 b", "negative, symmetric"},
      {Coin("123456789", "a"), Meta("a", "b", {{"a", 0}, {"b", 20}}), "0.000000000001234568 b", "rounded up"},
      {Coin("1", "a"), Meta("a", "b", {{"a", 0}, {"b", 4294967295}}), "0 b", "the largest exponent divides to zero"},
      {Coin("0", "b"), Meta("a", "a", {{"a", 0}, {"b", 4294967295}}), "0 a", "zero times any power"},
      {Coin("1", "b"), Meta("a", "a", {{"a", 0}, {"b", 77}}), "1" "00'000'000'000'000'000'000'000'000'000'000'000'000'"
       "000'000'000'000'000'000'000'000'000'000'000'000'000 a", "10^77 still within the range"},
  };
  for (const auto& c : cases) EXPECT_EQ(Display(c.coin, c.metadata), c.shown) << c.why;
}

// The two range errors share a text but arise at different points: 10^4294967295 is refused by the
// digit bound before multiplying, 10^78 when the product is read. The "00" row lists no units and
// so fails in FormatInteger, while "1x" has both units and fails as a decimal.
TEST(CoinDisplayText, Failures) {
  struct Case { CoinProto coin; std::optional<Metadata> metadata; const char* text; };
  const Case cases[] = {
      {Coin("1", "b"), Meta("a", "a", {{"a", 0}, {"b", 4294967295}}),
       "coin 1b scaled by 10^4294967295 is beyond the decimal range"},
      {Coin("1", "b"), Meta("a", "a", {{"a", 0}, {"b", 78}}), "coin 1b scaled by 10^78 is beyond the decimal range"},
      {Coin("", "uxyz"), std::nullopt, "cannot format empty string"},
      {Coin("00", "uxyz"), Meta("uxyz", "xyz", {}), "expecting only digits 0-9, but got non-digits in \"\""},
      {Coin("1x", "uxyz"), Xyz(), "invalid decimal string: 1x"},
  };
  for (const auto& c : cases) {
    auto text = CoinDisplayText(c.coin, c.metadata);
    // Fatal, because the next line reads the error, which a successful result does not have.
    ASSERT_FALSE(text.has_value()) << c.text;
    EXPECT_EQ(text.error().text(), c.text);
  }
}

TEST(FormatCoins, SortsByTheShownDenomination) {
  const std::vector<CoinProto> coins = {Coin("5", "zcoin"), Coin("3", "acoin")};
  // Two empty entries, meaning no metadata for either coin, because the counts have to match.
  const std::vector<std::optional<Metadata>> none(2);
  EXPECT_EQ(*FormatCoins(coins, none), "3 acoin, 5 zcoin");
  EXPECT_EQ(*FormatCoins({}, {}), "zero");
  // By the denomination shown, not the coin's own, and stably for equal ones.
  const std::vector<CoinProto> shown = {Coin("2000000", "uxyz"), Coin("1", "xyz"), Coin("1", "b")};
  const std::vector<std::optional<Metadata>> metadata = {Xyz(), Xyz(), std::nullopt};
  // The first coin becomes "2 xyz" and ties with "1 xyz", staying ahead because it came first;
  // sorting whole texts would swap them.
  EXPECT_EQ(*FormatCoins(shown, metadata), "1 b, 2 xyz, 1 xyz");

  auto mismatch = FormatCoins(coins, std::vector<std::optional<Metadata>>(1));
  ASSERT_FALSE(mismatch.has_value());
  EXPECT_EQ(mismatch.error().text(), "formatCoins expect one metadata for each coin; expected 2, got 1");
  // One coin with one metadata entry gets past the count check, so the comma check is what refuses
  // it.
  const std::vector<CoinProto> comma = {Coin("1", "a,b")};
  auto refused = FormatCoins(comma, std::vector<std::optional<Metadata>>(1));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().text(), "coin 1 a,b contains a comma");
}

TEST(ParseCoins, ReadsBackIntoTheBaseDenomination) {
  struct Case { const char* content; std::vector<std::pair<std::string, std::string>> coins; const char* why; };
  const Case cases[] = {
      {"0.000001 xyz", {{"1", "uxyz"}}, "a millionth"},
      {"1.5 xyz", {{"1500000", "uxyz"}}, "fraction of the display unit"},
      {"1'000'000 uxyz", {{"1000000", "uxyz"}}, "the base unit itself"},
      {"3 acoin, 5 zcoin", {{"3", "acoin"}, {"5", "zcoin"}}, "no metadata"},
      {"2'000 kxyz", {{"2", "mxyz"}}, "a base unit above the item's divides"},
      {"1.5 pxyz", {{"1.5", "uxyz"}}, "units unknown: the decimal text under the base"},
      {"7 hugexyz", {{"0", "base"}}, "the largest exponent divides to zero"},
  };
  Query query = XyzQuery();
  // The extra entries must be in place before Fn copies the table in the loop below.
  query.known["kxyz"] = Meta("mxyz", "mxyz", {{"kxyz", 3}, {"mxyz", 6}});
  query.known["pxyz"] = Meta("uxyz", "xyz", {});
  query.known["hugexyz"] = Meta("base", "base", {{"hugexyz", 0}, {"base", 4294967295}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto coins = ParseCoins(Context(), query.Fn(), c.content);
    ASSERT_TRUE(coins.has_value()) << coins.error().text();
    // Fatal, so that the indexing below stays within both lists.
    ASSERT_EQ(coins->size(), c.coins.size());
    for (size_t i = 0; i < coins->size(); ++i) {
      EXPECT_EQ((*coins)[i].amount(), c.coins[i].first);
      EXPECT_EQ((*coins)[i].denom(), c.coins[i].second);
    }
  }
}

// Several rows turn on how the text splits. A comma without a blank does not separate items, so "1
// uxyz,2 uxyz" is one item of three words. " uxyz" has two words, the first empty, so it passes
// the shape check and fails as an amount. Empty content is one item with a single empty word.
TEST(ParseCoins, Failures) {
  Query query = XyzQuery();
  // The larger exponent is on the item's side here, so the amount is multiplied and leaves the
  // range instead of shrinking to zero.
  query.known["big"] = Meta("base", "base", {{"big", 4294967295}, {"base", 0}});
  struct Case { const char* content; const char* text; };
  const Case cases[] = {
      {"0.0000001 xyz", "got non-integer coin amount 0.100000000000000000"},
      {"1xyz", "invalid coin 1xyz"},
      {"1 x y", "invalid coin 1 x y"},
      {"", "invalid coin "},
      {"1 uxyz,2 uxyz", "invalid coin 1 uxyz,2 uxyz"},
      {"1 uxyz, 2 broken", "metadata store unavailable"},
      {"x uxyz", "invalid decimal string: x"},
      {" uxyz", "expecting a non-empty string"},
      {"1.2.3 uxyz", "invalid decimal: too many points in 1.2.3"},
      {"1 big", "coin 1big scaled by 10^4294967295 is beyond the decimal range"},
  };
  for (const auto& c : cases) {
    auto coins = ParseCoins(Context(), query.Fn(), c.content);
    ASSERT_FALSE(coins.has_value()) << c.content;
    EXPECT_EQ(coins.error().text(), c.text);
  }
  // Every item's denomination is asked about before any amount is read.
  Query order = XyzQuery();
  // The first amount is unreadable, yet all three denominations are recorded, which shows that the
  // queries finish first.
  ASSERT_FALSE(ParseCoins(Context(), order.Fn(), "x xyz, 1 uxyz, 2 acoin"));
  EXPECT_EQ(*order.asked, (std::vector<std::string>{"xyz", "uxyz", "acoin"}));
}

Value CoinValue(std::string amount, std::string denom) {
  return Value::Message(std::make_shared<CoinProto>(Coin(std::move(amount), std::move(denom))));
}

TEST(CoinsValueRenderer, OneCoinOrAListInOneScreen) {
  const Query query = XyzQuery();
  const coinsValueRenderer renderer(query.Fn());
  EXPECT_EQ(Shown(renderer, CoinValue("1", "uxyz")), "0.000001 xyz");
  const Value back = Read(renderer, "0.000001 xyz");
  // The cast also checks that the parsed value is of the generated coin class.
  const auto* coin = dynamic_cast<const CoinProto*>(back.message());
  ASSERT_NE(coin, nullptr);
  EXPECT_EQ(coin->amount(), "1");
  EXPECT_EQ(coin->denom(), "uxyz");
  const Value zero = Read(renderer, "zero");
  const auto* empty = dynamic_cast<const CoinProto*>(zero.message());
  ASSERT_NE(empty, nullptr);
  // A size of zero shows that neither amount nor denomination was set.
  EXPECT_EQ(empty->ByteSizeLong(), 0u);

  // The renderer's function shares this vector and has already recorded the calls above, so it is
  // emptied before counting.
  query.asked->clear();
  const Value list = Value::ListOf({CoinValue("5", "zcoin"), CoinValue("3", "acoin"), CoinValue("1500000", "uxyz")});
  auto screens = renderer.FormatRepeated(Context(), list);
  ASSERT_TRUE(screens.has_value()) << screens.error().text();
  EXPECT_EQ(*screens, One("3 acoin, 1.5 xyz, 5 zcoin"));
  EXPECT_EQ(*query.asked, (std::vector<std::string>{"zcoin", "acoin", "uxyz"})) << "once per coin, in order";
  EXPECT_EQ(*renderer.FormatRepeated(Context(), Value::ListOf({})), One("zero"));

  // Starts with one coin in the list to show that parsing appends: three more make 4, and index 2
  // is the 1.5 xyz item read as 1500000 uxyz.
  Value::List read = {CoinValue("9", "first")};
  ASSERT_TRUE(renderer.ParseRepeated(Context(), One("3 acoin, 1.5 xyz, 5 zcoin"), read));
  ASSERT_EQ(read.size(), 4u);
  EXPECT_EQ(dynamic_cast<const CoinProto*>(read[2].message())->amount(), "1500000");
  ASSERT_TRUE(renderer.ParseRepeated(Context(), One("zero"), read));
  EXPECT_EQ(read.size(), 4u) << "zero adds nothing";
}

TEST(CoinsValueRenderer, Failures) {
  const Query query = XyzQuery();
  const coinsValueRenderer renderer(query.Fn());
  // A null pointer makes an empty function, which the renderer tests for before use.
  const coinsValueRenderer without(nullptr);
  EXPECT_EQ(FormatError(without, CoinValue("1", "uxyz")), "expected non-nil coin metadata querier");
  // Even an empty list is refused, because the querier is checked before the list is looked at.
  EXPECT_FALSE(without.FormatRepeated(Context(), Value::ListOf({})).has_value());
  EXPECT_EQ(ParseError(without, One("1 uxyz")), "expected non-nil coin metadata querier");
  EXPECT_EQ(FormatError(renderer, CoinValue("1", "broken")), "metadata store unavailable");
  EXPECT_EQ(FormatError(renderer, Value::String("1uxyz")), "expected cosmos.base.v1beta1.Coin value, got string");
  // A single coin passed where a list is expected; the error names the type it got.
  EXPECT_EQ(renderer.FormatRepeated(Context(), CoinValue("1", "uxyz")).error().text(),
            "expected list value, got cosmos.base.v1beta1.Coin");
  // With no screens at all the failure comes from the single-screen check, before any content is
  // read.
  EXPECT_EQ(ParseError(renderer, {}), "expected single screen: []");
  Value::List list;
  EXPECT_EQ(renderer.ParseRepeated(Context(), One("1 x y"), list).error().text(), "invalid coin 1 x y");
}

}  // namespace
}  // namespace sdk::x::tx::signing::textual
