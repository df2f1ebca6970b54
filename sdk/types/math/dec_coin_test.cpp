/*
 * Exercises decimal coins singly and as lists, mostly by comparing printed text, which checks the
 * amount, its 18 decimal places and the denomination at once. The lists come from a small reader
 * that neither sorts nor validates, so unsorted, repeated, zero and negative entries can be handed
 * over as easily as ordinary ones. Misuse is expected to stop the program, and the stop's message
 * is usually matched too. Several tests tell an absent list from an empty one, since the two
 * differ in IsNil and in JSON.
 */
#include "sdk/types/math/dec_coin.h"

#include <gtest/gtest.h>

#include "platform/error.h"
#include "tests/support/program_stop.h"

namespace sdk::types {
namespace {

using platform::ProgramStop;

// A text that does not parse fails the test but does not end it: the caller goes on with a default
// Dec.
Dec D(const char* text) {
  auto v = Dec::FromString(text);
  EXPECT_TRUE(v.has_value()) << text;
  return v ? *v : Dec();
}

// "1.5abc,-2uvyr" as a list in the order given, unchecked.
DecCoins List(std::string_view text) {
  std::vector<DecCoin> coins;
  while (!text.empty()) {
    // Without a further comma find gives npos, which the minimum turns into the end of the text.
    const size_t comma = std::min(text.find(','), text.size());
    std::string_view item = text.substr(0, comma);
    // The denomination starts at the first character that cannot belong to a number: index 2 in
    // "-2uvyr", leaving "-2" as the amount. An item must have a denomination, since npos here
    // would make substr throw.
    const size_t number = item.find_first_not_of("-.0123456789");
    coins.push_back(DecCoin{std::string(item.substr(number)), *Dec::FromString(item.substr(0, number))});
    // Drops the comma along with the item. After the last item there is no comma, and the minimum
    // keeps the step inside the text, leaving it empty so that the loop ends.
    text.remove_prefix(std::min(comma + 1, text.size()));
  }
  return DecCoins(std::move(coins));
}

TEST(DecCoin, ConstructionValidationAndText) {
  const DecCoin coin = NewDecCoinFromDec("uvyr", D("1.5"));
  EXPECT_EQ(coin.String(), "1.500000000000000000uvyr");
  EXPECT_EQ(coin.MarshalJSON(), R"({"denom":"uvyr","amount":"1.500000000000000000"})");
  // Zero is accepted for a single coin, while a list holding it is refused by DecCoins::Validate.
  EXPECT_TRUE(NewDecCoinFromDec("uvyr", ZeroDec()).IsValid());
  EXPECT_PROGRAM_STOP(NewDecCoinFromDec("uvyr", D("-1")), "negative decimal coin amount: -1.000000000000000000\n");
  EXPECT_PROGRAM_STOP(NewDecCoinFromDec("1abc", D("1")), "invalid denom: 1abc");

  // Braces bypass the checks of NewDecCoinFromDec, so Validate can be given a coin that function
  // would stop on.
  EXPECT_EQ((DecCoin{"uvyr", D("-1")}).Validate().error().text(),
            "decimal coin -1.000000000000000000uvyr amount cannot be negative");
  // Both the denomination and the sign are bad here; the denomination is the one reported, so it
  // is checked first.
  EXPECT_EQ((DecCoin{"u", D("-1")}).Validate().error().text(), "invalid denom: u");
}

TEST(DecCoin, ArithmeticAndComparisons) {
  const DecCoin a = NewDecCoinFromDec("uvyr", D("1.5"));
  const DecCoin b = NewDecCoinFromDec("uvyr", D("0.25"));
  const DecCoin other = NewDecCoinFromDec("abc", D("1.5"));
  EXPECT_EQ(a.Add(b).String(), "1.750000000000000000uvyr");
  EXPECT_EQ(a.Sub(b).String(), "1.250000000000000000uvyr");
  EXPECT_TRUE(a.IsGTE(b) && b.IsLT(a) && a.IsGTE(a));
  EXPECT_FALSE(a.IsLT(a));
  EXPECT_TRUE(a.IsEqual(NewDecCoinFromDec("uvyr", D("1.50"))));
  // IsEqual answers false across denominations, whereas the arithmetic and the ordering
  // comparisons below stop the program.
  EXPECT_FALSE(a.IsEqual(other));
  EXPECT_PROGRAM_STOP(a.Add(other), "coin denom different: uvyr abc\n");
  EXPECT_PROGRAM_STOP(a.Sub(other), "coin denom different: uvyr abc\n");
  // 0.25 - 1.5 would be -1.25, which a single coin does not return; for lists, SafeSub does return
  // negative amounts.
  EXPECT_PROGRAM_STOP(b.Sub(a), "negative decimal coin amount");
  EXPECT_PROGRAM_STOP(a.IsGTE(other), "invalid coin denominations; uvyr, abc");
  EXPECT_PROGRAM_STOP(a.IsLT(other), "invalid coin denominations; uvyr, abc");
}

TEST(DecCoin, TruncateDecimal) {
  auto [whole, change] = NewDecCoinFromDec("uvyr", D("2.75")).TruncateDecimal();
  EXPECT_EQ(whole.String(), "2uvyr");
  EXPECT_EQ(change.String(), "0.750000000000000000uvyr");
  // Below one unit the whole coin is still given, with amount 0, and the change carries the full
  // amount.
  auto [none, all] = NewDecCoinFromDec("uvyr", D("0.75")).TruncateDecimal();
  EXPECT_EQ(none.String(), "0uvyr");
  EXPECT_EQ(all.String(), "0.750000000000000000uvyr");
  // -2.75 truncates toward zero to -2, so the whole coin causes the stop. With -0.75 the whole
  // part is 0 and passes, and the stop comes from the negative change.
  EXPECT_PROGRAM_STOP((DecCoin{"uvyr", D("-2.75")}).TruncateDecimal(), "negative coin amount: -2");
  EXPECT_PROGRAM_STOP((DecCoin{"uvyr", D("-0.75")}).TruncateDecimal(),
                      "negative decimal coin amount: -0.750000000000000000\n");
}

TEST(DecCoins, ValidateRefusesInOrder) {
  struct Case {
    const char* list;
    const char* error;  // nullptr: valid
  };
  // A list of one coin reports a bad amount with the amount in the text, a longer list by
  // denomination only. In "1abc,1uvyr,1ab" the last coin is also out of order, but its
  // denomination is judged first.
  const Case cases[] = {
      {"", nullptr},
      {"1.0uvyr", nullptr},
      {"1.0abc,0.5uvyr,2xyz", nullptr},
      {"0uvyr", "coin 0.000000000000000000uvyr amount is not positive"},
      {"1uv", "invalid denom: uv"},
      {"1.0uvyr,1.0abc", "denomination abc is not sorted"},
      {"1.0abc,1.0abc", "duplicate denomination abc"},
      {"1.0abc,-1.0uvyr", "coin uvyr amount is not positive"},
      // A repeat anywhere is a duplicate, found before the order check.
      {"1abc,1uvyr,1abc", "duplicate denomination abc"},
      {"1abc,1uvyr,1ab", "invalid denom: ab"},
      {"1abc,1xyz,1uvyr", "denomination uvyr is not sorted"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    const DecCoins coins = List(c.list);
    auto result = coins.Validate();
    EXPECT_EQ(coins.IsValid(), c.error == nullptr);
    if (c.error) {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error().text(), c.error);
    }
  }
}

TEST(DecCoins, MergeGivesTheAbsentListWhenNothingRemains) {
  struct Case {
    const char* a;
    const char* b;
    const char* sum;
    bool nil;
  };
  // Amounts are added by denomination, so 2uvyr and 3uvyr give 5uvyr. Zeros are dropped whether
  // they come from the sum, as in 1 - 1, or were already in an input, as with 0abc and 0xyz.
  const Case cases[] = {
      {"1abc,2uvyr", "3uvyr,4xyz",
       "1.000000000000000000abc,5.000000000000000000uvyr,4.000000000000000000xyz", false},
      {"1abc", "-1abc", "", true},
      {"", "", "", true},
      {"0abc,1uvyr", "0xyz", "1.000000000000000000uvyr", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " + " + c.b);
    const DecCoins sum = List(c.a).Add(List(c.b));
    EXPECT_EQ(sum.String(), c.sum);
    EXPECT_EQ(sum.IsNil(), c.nil);
  }
  EXPECT_EQ(DecCoins::Nil().MarshalJSON(), "null");
  EXPECT_EQ(DecCoins().MarshalJSON(), "[]");
  EXPECT_EQ(List("1abc").MarshalJSON(), R"([{"denom":"abc","amount":"1.000000000000000000"}])");
}

TEST(DecCoins, Subtraction) {
  // SafeSub keeps a negative result and flags it: uvyr is 5 - 7 = -2, while abc, which is not in
  // the subtracted list, passes through unchanged.
  auto [diff, negative] = List("1abc,5uvyr").SafeSub(List("7uvyr"));
  EXPECT_EQ(diff.String(), "1.000000000000000000abc,-2.000000000000000000uvyr");
  EXPECT_TRUE(negative);
  auto [none, negative_none] = List("5uvyr").SafeSub(List("5uvyr"));
  EXPECT_TRUE(none.IsNil());
  EXPECT_FALSE(negative_none);
  EXPECT_EQ(List("5uvyr").Sub(List("1.5uvyr")).String(), "3.500000000000000000uvyr");
  EXPECT_PROGRAM_STOP(List("5uvyr").Sub(List("7uvyr")), "negative coin amount");
}

TEST(DecCoins, Intersect) {
  // Each shared denomination keeps the smaller amount, here min(3, 2) = 2; uvyr is in one list
  // only and drops out.
  EXPECT_EQ(List("3abc,1uvyr").Intersect(List("2abc")).String(), "2.000000000000000000abc");
  EXPECT_EQ(List("1abc,5uvyr").Intersect(List("2abc,3uvyr")).String(),
            "1.000000000000000000abc,3.000000000000000000uvyr");
  // With nothing shared the result is empty but present, unlike a sum or difference that cancels
  // out, which is absent.
  const DecCoins none = List("1uvyr").Intersect(List("2abc"));
  EXPECT_TRUE(none.Empty());
  EXPECT_FALSE(none.IsNil());
}

TEST(DecCoins, MultiplyAndDivideRoundOnceOrTruncate) {
  const Dec half = D("0.5");
  const DecCoins unit = List("0.000000000000000001uvyr");
  const DecCoins three = List("0.000000000000000003uvyr");
  // Half a unit rounds to even (zero) and is dropped; nothing remains, so the list is absent.
  EXPECT_TRUE(unit.MulDec(half).IsNil());
  EXPECT_TRUE(unit.MulDecTruncate(half).IsNil());
  // Half of three units is 1.5 units: rounding to even gives 2, truncation gives 1.
  EXPECT_EQ(three.MulDec(half).String(), "0.000000000000000002uvyr");
  EXPECT_EQ(three.MulDecTruncate(half).String(), "0.000000000000000001uvyr");
  // A zero factor gives an empty list that is present, although amounts truncated to zero by a
  // nonzero factor gave an absent one above.
  const DecCoins zero = three.MulDecTruncate(ZeroDec());
  EXPECT_TRUE(zero.Empty());
  EXPECT_FALSE(zero.IsNil());

  const DecCoins coins = List("1abc,2uvyr");
  // 2/3 repeats the digit 6 without end, so rounding raises the eighteenth place to 7 and
  // truncation leaves it at 6. 1/3 comes out the same either way.
  EXPECT_EQ(coins.QuoDec(D("3")).String(), "0.333333333333333333abc,0.666666666666666667uvyr");
  EXPECT_EQ(coins.QuoDecTruncate(D("3")).String(), "0.333333333333333333abc,0.666666666666666666uvyr");
  // A negative factor is allowed, and the negative amounts stay in the list.
  EXPECT_EQ(coins.MulDec(D("-1.5")).String(), "-1.500000000000000000abc,-3.000000000000000000uvyr");
  EXPECT_PROGRAM_STOP(coins.QuoDec(ZeroDec()), "invalid zero decimal");
  EXPECT_PROGRAM_STOP(coins.QuoDecTruncate(ZeroDec()), "invalid zero decimal");
}

TEST(DecCoins, TruncateDecimalSplitsWholeCoinsAndChange) {
  // 3uvyr has no fraction and is missing from the change; 0.5xyz has no whole part and is missing
  // from the whole coins.
  auto [whole, change] = List("2.75abc,3uvyr,0.5xyz").TruncateDecimal();
  EXPECT_EQ(whole.String(), "2abc,3uvyr");
  EXPECT_EQ(change.String(), "0.750000000000000000abc,0.500000000000000000xyz");
  // The list drops the zero whole coin that a single coin returns as "0uvyr".
  auto [none, all] = List("0.75uvyr").TruncateDecimal();
  EXPECT_TRUE(none.Empty());
  EXPECT_EQ(all.String(), "0.750000000000000000uvyr");
  auto [exact, no_change] = List("3uvyr").TruncateDecimal();
  EXPECT_EQ(exact.String(), "3uvyr");
  EXPECT_TRUE(no_change.IsNil());
}

TEST(DecCoins, LookupsPredicatesAndOrder) {
  const DecCoins coins = List("1abc,2ddd,3fff,4hhh,5jjj");
  for (const char* denom : {"abc", "ddd", "fff", "hhh", "jjj"}) EXPECT_FALSE(coins.AmountOf(denom).IsZero()) << denom;
  // "eee" would sort between two entries that are present; a denomination not in the list reads as
  // zero.
  EXPECT_TRUE(coins.AmountOf("eee").IsZero());
  EXPECT_EQ(coins.AmountOf("hhh").String(), "4.000000000000000000");
  EXPECT_EQ(coins.GetDenomByIndex(4), "jjj");
  // The last valid index is 4, so 5 is the first one past the end.
  EXPECT_THROW((void)coins.GetDenomByIndex(5), ProgramStop);

  DecCoins a = List("1uvyr,1abc");
  DecCoins b = List("1abc,1uvyr");
  // The order of the entries does not affect equality, and `a` prints sorted afterwards although
  // it was given in reverse.
  EXPECT_TRUE(a.Equal(b));
  EXPECT_EQ(a.String(), "1.000000000000000000abc,1.000000000000000000uvyr");
  DecCoins c = List("1abc");
  EXPECT_FALSE(a.Equal(c));

  EXPECT_TRUE(DecCoins().IsZero());
  EXPECT_TRUE(List("0abc").IsZero());
  // An empty list counts as zero but not as all positive, so callers cannot take IsAllPositive as
  // true for want of entries.
  EXPECT_FALSE(DecCoins().IsAllPositive());
  EXPECT_TRUE(List("1abc,0.1uvyr").IsAllPositive());
  EXPECT_FALSE(List("1abc,0uvyr").IsAllPositive());
  EXPECT_TRUE(List("1abc,-0.1uvyr").IsAnyNegative());
  EXPECT_FALSE(List("1abc").IsAnyNegative());
  // "1x1y" reads as amount 1 and denomination "x1y", because the number ends at the first letter.
  EXPECT_EQ(List("1x1y,1aaa").Sort().String(), "1.000000000000000000aaa,1.000000000000000000x1y");
}

}  // namespace
}  // namespace sdk::types
