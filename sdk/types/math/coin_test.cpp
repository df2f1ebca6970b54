/*
 * Checks coin and coin-list behaviour against exact result texts and exact error texts, then the
 * conversion of token amounts to consensus power. List tests mostly feed their inputs through
 * List, which keeps order, duplicates, zeros and negatives as written, so that malformed lists
 * reach the method under test. Failures come in two kinds: a returned error, read from the result,
 * and a program stop, matched with EXPECT_PROGRAM_STOP. Table-driven tests open a SCOPED_TRACE per
 * row, so a failed expectation names its input.
 */
#include "sdk/types/math/coin.h"

#include <gtest/gtest.h>

#include "platform/error.h"
#include "tests/support/program_stop.h"

namespace sdk::types {
namespace {

using platform::ProgramStop;

// This is 2^256 - 1, the largest amount an Int holds; the overflow cases below add 1 to it or
// double it.
constexpr const char* kMax = "115792089237316195423570985008687907853269984665640564039457584007913129639935";

// "1abc,-2uvyr" as a list in the order given, unchecked.
Coins List(std::string_view text) {
  std::vector<Coin> coins;
  while (!text.empty()) {
    // Without a comma find returns npos, and min turns that into the end of the text, so the last
    // item needs no special case.
    const size_t comma = std::min(text.find(','), text.size());
    std::string_view item = text.substr(0, comma);
    // The amount ends at the first character that is neither a digit nor a minus: "-2uvyr" splits
    // at 2, and "3x1" at 1, giving the denomination "x1". An item must contain such a character,
    // because substr throws when given npos.
    const size_t digits = item.find_first_not_of("-0123456789");
    // The parse result is dereferenced without a test, so the amount text has to be a valid
    // integer.
    coins.push_back(Coin{std::string(item.substr(digits)), *Int::Unmarshal(item.substr(0, digits))});
    // After the last item comma equals text.size(), and removing comma + 1 characters would run
    // past the end; min limits it to what is left.
    text.remove_prefix(std::min(comma + 1, text.size()));
  }
  return Coins(std::move(coins));
}

TEST(Coin, ValidateInOrder) {
  struct Case {
    Coin coin;
    const char* error;  // nullptr: valid
  };
  // The rows fix the order of the checks. "uv" with -1 reports the denomination, so that check
  // comes before the amount, and zero is valid for a single coin although a list refuses it.
  const Case cases[] = {
      {Coin{"uvyr", NewInt(1000)}, nullptr},
      {Coin{"uvyr", NewInt(0)}, nullptr},
      {Coin{"uvyr", *Int::Unmarshal(kMax)}, nullptr},
      {Coin{"uv", NewInt(1)}, "invalid denom: uv"},
      {Coin{"uv", NewInt(-1)}, "invalid denom: uv"},
      {Coin{"uvyr", Int()}, "amount is nil"},
      {Coin{"uvyr", NewInt(-5)}, "negative coin amount: -5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.coin.Denom + " " + c.coin.Amount.String());
    auto result = c.coin.Validate();
    EXPECT_EQ(c.coin.IsValid(), c.error == nullptr);
    if (c.error) {
      // ASSERT leaves the test here, since error() may only be read when the result holds no
      // value.
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error().text(), c.error);
    }
  }
}

TEST(Coin, ConstructionAndText) {
  EXPECT_EQ(NewInt64Coin("uvyr", 1000).String(), "1000uvyr");
  EXPECT_TRUE(NewInt64Coin("uvyr", 0).IsZero());
  // Brace initialisation bypasses the checks of NewInt64Coin, which is how a coin with a nil
  // amount or an empty denomination can be built at all.
  EXPECT_TRUE((Coin{"uvyr", Int()}).IsNil());
  EXPECT_EQ(NewInt64Coin("uvyr", 7).MarshalJSON(), R"({"denom":"uvyr","amount":"7"})");
  // An empty denomination is left out of the JSON, while a nil amount is written as "0".
  EXPECT_EQ((Coin{"", Int()}).MarshalJSON(), R"({"amount":"0"})");
  EXPECT_PROGRAM_STOP(NewInt64Coin("uvyr", -1), "negative coin amount: -1");
  EXPECT_PROGRAM_STOP(NewInt64Coin("1abc", 1), "invalid denom: 1abc");
}

TEST(Coin, ArithmeticAndComparisons) {
  const Coin five = NewInt64Coin("uvyr", 5);
  const Coin seven = NewInt64Coin("uvyr", 7);
  const Coin other = NewInt64Coin("abc", 5);
  EXPECT_EQ(five.Add(seven).String(), "12uvyr");
  EXPECT_EQ(five.AddAmount(NewInt(-1)).String(), "4uvyr");
  EXPECT_EQ(seven.SafeSub(five)->String(), "2uvyr");
  // SafeSub hands back the error for 5 - 7 = -2, whereas Sub below stops the program on the same
  // operands.
  EXPECT_EQ(five.SafeSub(seven).error().text(), "negative coin amount: -2uvyr");
  EXPECT_EQ(five.SafeSub(other).error().text(), "invalid coin denoms: uvyr, abc");
  EXPECT_EQ(seven.Sub(five).String(), "2uvyr");
  EXPECT_EQ(seven.SubAmount(NewInt(7)).String(), "0uvyr");
  EXPECT_TRUE(five.IsLT(seven) && five.IsLTE(five) && seven.IsGT(five) && five.IsGTE(five));
  EXPECT_FALSE(five.IsGT(five));
  EXPECT_TRUE(five.IsEqual(NewInt64Coin("uvyr", 5)));
  // IsEqual answers false for different denominations; the ordering comparisons below stop the
  // program instead.
  EXPECT_FALSE(five.IsEqual(other));

  EXPECT_PROGRAM_STOP(five.Sub(seven), "negative coin amount: -2uvyr");
  EXPECT_PROGRAM_STOP(five.SubAmount(NewInt(6)), "negative coin amount");
  EXPECT_PROGRAM_STOP(five.Add(other), "invalid coin denominations; uvyr, abc");
  EXPECT_PROGRAM_STOP(five.IsGT(other), "invalid coin denominations; uvyr, abc");
  EXPECT_PROGRAM_STOP(five.IsGTE(other), "invalid coin denominations; uvyr, abc");
  EXPECT_PROGRAM_STOP(five.IsLT(other), "invalid coin denominations; uvyr, abc");
  EXPECT_PROGRAM_STOP(five.IsLTE(other), "invalid coin denominations; uvyr, abc");

  const Coin max{"uvyr", *Int::Unmarshal(kMax)};
  EXPECT_PROGRAM_STOP(max.Add(NewInt64Coin("uvyr", 1)), "integer overflow");
  EXPECT_PROGRAM_STOP(max.AddAmount(NewInt(1)), "integer overflow");
}

TEST(Coins, ValidateRefusesInOrder) {
  struct Case {
    const char* list;
    const char* error;  // nullptr: valid
  };
  // The first coin is reported with its amount ("coin 0uvyr"), later ones by denomination alone
  // ("coin uvyr"). "1xyz,1ab" shows the denomination being checked before the order, and
  // "1abc,1uvyr,1abc" is reported as unsorted, not as a duplicate, because the repeat is not next
  // to its twin.
  const Case cases[] = {
      {"", nullptr},
      {"1uvyr", nullptr},
      {"1abc,2uvyr,3xyz", nullptr},
      {"0uvyr", "coin 0uvyr amount is not positive"},
      {"-1uvyr", "coin -1uvyr amount is not positive"},
      {"1uv", "invalid denom: uv"},
      {"0uv", "invalid denom: uv"},
      {"1uvyr,1abc", "denomination abc is not sorted"},
      {"1abc,0uvyr", "coin uvyr amount is not positive"},
      {"1abc,-1uvyr", "coin uvyr amount is not positive"},
      {"0abc,1uvyr", "coin 0abc amount is not positive"},
      {"1abc,1abc", "duplicate denomination abc"},
      {"1abc,1uvyr,1abc", "denomination abc is not sorted"},
      {"1abc,1x", "invalid denom: x"},
      {"1xyz,1ab", "invalid denom: ab"},
      {"1abc,1uvyr,0xyz", "coin xyz amount is not positive"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    const Coins coins = List(c.list);
    auto result = coins.Validate();
    EXPECT_EQ(coins.IsValid(), c.error == nullptr);
    if (c.error) {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error().text(), c.error);
    }
  }
}

TEST(Coins, NewCoinsSanitisesThenValidates) {
  // Zero coins are removed before validation; otherwise this input would be refused as not
  // positive.
  const Coins empty = NewCoins({NewInt64Coin("uvyr", 0)});
  EXPECT_TRUE(empty.Empty());
  EXPECT_EQ(empty.String(), "");
  EXPECT_EQ(empty.MarshalJSON(), "[]");
  EXPECT_EQ(Coins().MarshalJSON(), "[]");

  EXPECT_EQ(NewCoins({NewInt64Coin("uvyr", 5), NewInt64Coin("abc", 3)}).String(), "3abc,5uvyr");
  EXPECT_EQ(NewCoins({NewInt64Coin("uvyr", 100)}).MarshalJSON(), R"([{"denom":"uvyr","amount":"100"}])");
  EXPECT_EQ(NewCoins({NewInt64Coin("uvyr", 5), NewInt64Coin("abc", 0)}).String(), "5uvyr");

  // Equal denominations are refused, not summed to 3uvyr.
  EXPECT_PROGRAM_STOP(NewCoins({NewInt64Coin("uvyr", 1), NewInt64Coin("uvyr", 2)}),
                      "invalid coin set 1uvyr,2uvyr: duplicate denomination uvyr");
  // The message lists abc first although it was passed second, so sorting happens before
  // validation. The negative coin survives the removal of zeros and is then refused.
  EXPECT_PROGRAM_STOP(NewCoins({Coin{"uvyr", NewInt(-1)}, NewInt64Coin("abc", 1)}),
                      "invalid coin set 1abc,-1uvyr: coin uvyr amount is not positive");
}

TEST(Coins, AddGroupsByDenomination) {
  struct Case {
    const char* a;
    const char* b;
    const char* sum;
  };
  // Sums of zero vanish, as in 1 + -1, and so does a zero coin that was already in the input.
  // Negative sums stay: 2 + -3 gives -1abc.
  const Case cases[] = {
      {"1abc,2uvyr", "3uvyr,4xyz", "1abc,5uvyr,4xyz"},
      {"", "", ""},
      {"1abc", "-1abc", ""},
      {"1abc,1abc", "1abc", "3abc"},  // equal neighbours pass the order check
      {"2abc", "-3abc,1uvyr", "-1abc,1uvyr"},
      {"0abc", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " + " + c.b);
    EXPECT_EQ(List(c.a).Add(List(c.b)).String(), c.sum);
  }
  // Both operands must be sorted, and the text tells which one was not.
  EXPECT_PROGRAM_STOP(List("1uvyr,1abc").Add(List("1abc")), "Coins (self) must be sorted");
  EXPECT_PROGRAM_STOP(List("1abc").Add(List("1uvyr,1abc")), "Wrong argument: coins must be sorted");
  EXPECT_PROGRAM_STOP(List(std::string(kMax) + "abc").Add(List("1abc")), "integer overflow");
}

TEST(Coins, Subtraction) {
  // A negative difference is returned together with a flag, so the caller decides what to do with
  // -2uvyr.
  auto [diff, negative] = List("5uvyr").SafeSub(List("7uvyr"));
  EXPECT_EQ(diff.String(), "-2uvyr");
  EXPECT_TRUE(negative);
  auto [none, negative_none] = List("5uvyr").SafeSub(List("5uvyr"));
  EXPECT_TRUE(none.Empty());
  EXPECT_FALSE(negative_none);
  // The zero xyz coin is dropped when the argument is sanitised, abc has no counterpart and stays
  // at 1, and uvyr becomes 5 - 2 = 3.
  EXPECT_EQ(List("1abc,5uvyr").Sub(List("2uvyr,0xyz")).String(), "1abc,3uvyr");
  EXPECT_PROGRAM_STOP(List("5uvyr").Sub(List("7uvyr")), "negative coin amount");
  // The argument goes through NewCoins first.
  EXPECT_PROGRAM_STOP(List("5uvyr").SafeSub(List("1uvyr,1uvyr")),
                      "invalid coin set 1uvyr,1uvyr: duplicate denomination uvyr");
}

TEST(Coins, MultiplyAndDivideByIntegers) {
  const Coins coins = List("7abc,5uvyr");
  EXPECT_EQ(coins.MulInt(NewInt(3)).String(), "21abc,15uvyr");
  // Quotients are truncated: 7 / 2 gives 3 and 5 / 2 gives 2.
  EXPECT_EQ(coins.QuoInt(NewInt(2)).String(), "3abc,2uvyr");
  EXPECT_EQ(coins.QuoInt(NewInt(10)).String(), "0abc,0uvyr");  // zero quotients are kept
  // The Safe forms signal a zero operand by returning no value, where MulInt and QuoInt stop the
  // program.
  EXPECT_FALSE(coins.SafeMulInt(ZeroInt()).has_value());
  EXPECT_FALSE(coins.SafeQuoInt(ZeroInt()).has_value());
  EXPECT_PROGRAM_STOP(coins.MulInt(ZeroInt()), "multiplying by zero is an invalid operation on coins");
  EXPECT_PROGRAM_STOP(coins.QuoInt(ZeroInt()), "dividing by zero is an invalid operation on coins");
  EXPECT_PROGRAM_STOP(coins.MulInt(NewInt(-1)), "negative coin amount: -7");
  // Truncation goes toward zero for negative quotients too: 7 / -2 gives -3, where rounding down
  // would give -4.
  EXPECT_PROGRAM_STOP(coins.QuoInt(NewInt(-2)), "negative coin amount: -3");
  EXPECT_PROGRAM_STOP(List(std::string(kMax) + "abc").MulInt(NewInt(2)), "integer overflow");
}

TEST(Coins, MaxAndMin) {
  // A denomination missing from one list counts as zero. Max therefore keeps the union of both
  // lists, while Min keeps only uvyr, as min(5, 3) = 3 and the zero minimum of abc and xyz is
  // dropped.
  EXPECT_EQ(List("1abc,5uvyr").Max(List("3uvyr,2xyz")).String(), "1abc,5uvyr,2xyz");
  EXPECT_EQ(List("1abc,5uvyr").Min(List("3uvyr,2xyz")).String(), "3uvyr");
  EXPECT_EQ(List("1abc").Min(List("2xyz")).String(), "");
  EXPECT_EQ(List("").Max(List("2xyz")).String(), "2xyz");
}

TEST(Coins, ComparisonsOfLists) {
  struct Case {
    const char* a;
    const char* b;
    bool subset, all_gt, all_gte, all_lt, all_lte, any_gt, any_gte;
  };
  // Two empty lists satisfy the "or equal" forms but not the strict ones. Lists without a shared
  // denomination fail even any_gte, so a missing denomination is not compared as zero there. In
  // the row "2abc,1uvyr" against "1abc,2uvyr" neither list dominates, yet any_gt holds through
  // abc.
  const Case cases[] = {
      // a      b            subset all_gt all_gte all_lt all_lte any_gt any_gte
      {"", "", true, false, true, false, true, false, false},
      {"1abc", "", false, true, true, false, false, false, false},
      {"", "1abc", true, false, false, true, true, false, false},
      {"2abc", "1abc", true, true, true, false, false, true, true},
      {"1abc", "1abc", true, false, true, false, true, false, true},
      {"2abc,1uvyr", "1abc", false, true, true, false, false, true, true},
      {"1abc", "1abc,1uvyr", true, false, false, false, true, false, true},
      {"2abc,1uvyr", "1abc,2uvyr", true, false, false, false, false, true, true},
      {"1uvyr", "1abc", false, false, false, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    const Coins a = List(c.a);
    const Coins b = List(c.b);
    EXPECT_EQ(a.DenomsSubsetOf(b), c.subset);
    EXPECT_EQ(a.IsAllGT(b), c.all_gt);
    EXPECT_EQ(a.IsAllGTE(b), c.all_gte);
    EXPECT_EQ(a.IsAllLT(b), c.all_lt);
    EXPECT_EQ(a.IsAllLTE(b), c.all_lte);
    EXPECT_EQ(a.IsAnyGT(b), c.any_gt);
    EXPECT_EQ(a.IsAnyGTE(b), c.any_gte);
  }
}

TEST(Coins, PredicatesOfOneList) {
  struct Case {
    Coins coins;
    bool zero, all_positive, any_negative, any_nil;
  };
  // The empty list counts as zero but not as all positive, and a nil amount counts as zero without
  // being negative.
  const Case cases[] = {
      {List(""), true, false, false, false},
      {List("0abc,0uvyr"), true, false, false, false},
      {List("1abc,2uvyr"), false, true, false, false},
      {List("1abc,0uvyr"), false, false, false, false},
      {List("1abc,-1uvyr"), false, false, true, false},
      {Coins{Coin{"abc", Int()}}, true, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.coins.String());
    EXPECT_EQ(c.coins.IsZero(), c.zero);
    EXPECT_EQ(c.coins.IsAllPositive(), c.all_positive);
    EXPECT_EQ(c.coins.IsAnyNegative(), c.any_negative);
    EXPECT_EQ(c.coins.IsAnyNil(), c.any_nil);
  }
}

TEST(Coins, EqualSortsBothInPlace) {
  // The lists are not const because Equal reorders them; the two String checks pin that side
  // effect.
  Coins a = List("1uvyr,1abc");
  Coins b = List("1abc,1uvyr");
  EXPECT_TRUE(a.Equal(b));
  EXPECT_EQ(a.String(), "1abc,1uvyr");
  EXPECT_EQ(b.String(), "1abc,1uvyr");
  Coins c = List("1abc,2uvyr");
  EXPECT_FALSE(a.Equal(c));
  Coins d = List("1abc");
  EXPECT_FALSE(a.Equal(d));
}

TEST(Coins, FindInSortedListsOfEveryLength) {
  // The gaps between these names leave room for the absent ones, which fall before, between and
  // after the entries. Lengths 1 to 5 take the search through odd and even ranges.
  const std::vector<std::string> denoms = {"bbb", "ddd", "fff", "hhh", "jjj"};
  for (size_t n = 1; n <= denoms.size(); ++n) {
    std::vector<Coin> coins;
    // Amounts are index + 1, so a hit on the wrong entry shows up as a wrong amount.
    for (size_t i = 0; i < n; ++i) coins.push_back(NewInt64Coin(denoms[i], static_cast<int64_t>(i + 1)));
    const Coins list(coins);
    for (size_t i = 0; i < n; ++i) {
      SCOPED_TRACE(std::to_string(n) + " " + denoms[i]);
      auto [found, coin] = list.Find(denoms[i]);
      EXPECT_TRUE(found);
      EXPECT_TRUE(coin.IsEqual(coins[i]));
      EXPECT_EQ(list.AmountOf(denoms[i]).Int64(), static_cast<int64_t>(i + 1));
    }
    for (const char* absent : {"aaa", "ccc", "eee", "ggg", "iii", "kkk"}) {
      SCOPED_TRACE(std::to_string(n) + " " + absent);
      EXPECT_FALSE(list.Find(absent).first);
      EXPECT_TRUE(list.AmountOfNoDenomValidation(absent).IsZero());
    }
  }
  EXPECT_FALSE(Coins().Find("abc").first);
}

TEST(Coins, IndexingAndOrder) {
  Coins coins = List("1uvyr,2abc");
  EXPECT_EQ(coins.Denoms(), (std::vector<std::string>{"uvyr", "abc"}));
  EXPECT_EQ(coins.GetDenomByIndex(1), "abc");
  // Index 2 is the first one past a list of two.
  EXPECT_THROW((void)coins.GetDenomByIndex(2), ProgramStop);
  EXPECT_FALSE(coins.Less(0, 1));
  coins.Swap(0, 1);
  EXPECT_EQ(coins.String(), "2abc,1uvyr");
  // Sorting goes by denomination and ignores the amounts, which end up as 2, 1, 3.
  EXPECT_EQ(List("3x1,2aaa,1uvyr").Sort().String(), "2aaa,1uvyr,3x1");
}

TEST(Coins, TokensToConsensusPower) {
  EXPECT_EQ(TokensToConsensusPower(NewInt(2500000), DefaultPowerReduction()), 2);
  EXPECT_EQ(TokensToConsensusPower(NewInt(999999), DefaultPowerReduction()), 0);
  // Division truncates toward zero, so -2.5 units give -2, not -3.
  EXPECT_EQ(TokensToConsensusPower(NewInt(-2500000), DefaultPowerReduction()), -2);
  EXPECT_EQ(DefaultPowerReduction().String(), "1000000");
  EXPECT_PROGRAM_STOP(TokensToConsensusPower(NewInt(1), ZeroInt()), "Division by zero");
  // Divided by 1000000 this is 9223372036854775808, or 2^63, one more than an int64_t can hold.
  EXPECT_PROGRAM_STOP(TokensToConsensusPower(*Int::Unmarshal("9223372036854775808000000"), DefaultPowerReduction()),
                      "Int64() out of bound");
}

}  // namespace
}  // namespace sdk::types
