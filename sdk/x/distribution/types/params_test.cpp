/*
 * Runs the parameter rules and the fee-pool check over boundary values and compares the exact
 * error texts. Decimals reach the records as wire text, the value times 10^18 without a point, so
 * the text "-1" is the smallest step below zero. The pair test also writes through the pairs and
 * reads the record back.
 */
#include "sdk/x/distribution/types/params.h"

#include <gtest/gtest.h>

#include <string>

namespace sdk::x::distribution::types {
namespace {

using sdk::types::Dec;
namespace pb = ::cosmos::distribution::v1beta1;

// Turns readable decimal text into wire text: "0.5" becomes "500000000000000000". The text has to
// be a valid decimal, since the result is opened directly.
std::string DecWire(const char* text) { return Dec::FromString(text)->Marshal(); }

TEST(DistributionParams, ValidateBasicLooksOnlyAtTheCommunityTax) {
  struct Case {
    const char* why;
    std::string tax;  // wire text; empty: unset
    const char* text;  // nullptr: passes
  };
  const Case cases[] = {
      {"zero", "0", nullptr},
      {"a half", DecWire("0.5"), nullptr},
      {"exactly 1", DecWire("1"), nullptr},
      {"one unit above 1", DecWire("1.000000000000000001"), "community tax too large: 1.000000000000000001"},
      {"negative", DecWire("-0.1"), "community tax must be positive: -0.100000000000000000"},
      {"one unit below 0", "-1", "community tax must be positive: -0.000000000000000001"},
      {"unset", "", "community tax must be not nil"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    pb::Params record;
    // An empty proto3 string is the same as an unset field, so the "unset" row needs no branch of
    // its own.
    record.set_community_tax(c.tax);
    // The deprecated rewards (set through reflection) and the boolean are never looked at, however odd.
    const auto* reflection = record.GetReflection();
    // Both rewards lie outside the tax's range, -5 below 0 and 7 above 1, so a rule that looked at
    // them would fail the passing rows.
    reflection->SetString(&record, pb::Params::descriptor()->FindFieldByName("base_proposer_reward"), DecWire("-5"));
    reflection->SetString(&record, pb::Params::descriptor()->FindFieldByName("bonus_proposer_reward"), DecWire("7"));
    const auto result = Params(record).ValidateBasic();
    if (c.text == nullptr) {
      EXPECT_TRUE(result.has_value()) << result.error().text();
    } else {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error().text(), c.text);
      // The parameter rules give errors without a codespace or code, unlike the module's
      // registered errors.
      EXPECT_FALSE(result.error().kind()) << "a plain text";
    }
  }
}

TEST(DistributionParams, TwoLowerCasePairsBoundToTheRecord) {
  pb::Params record;
  record.set_community_tax(DecWire("0.02"));
  // The constructor takes its own copy, and the pairs point into that one; later checks therefore
  // read params.record(), not record.
  Params params(record);
  const auto pairs = params.ParamSetPairs();
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[0].Key(), "communitytax");
  EXPECT_EQ(pairs[1].Key(), "withdrawaddrenabled");

  EXPECT_EQ(std::get<Dec>(*pairs[0].Value()).String(), "0.020000000000000000");
  // A default Dec is nil, not zero; a zero would pass.
  EXPECT_EQ(pairs[0].Validate(Dec()).error().text(), "community tax must be not nil");
  EXPECT_EQ(pairs[0].Validate(*Dec::FromString("2")).error().text(), "community tax too large: 2.000000000000000000");
  EXPECT_EQ(pairs[0].Validate(true).error().text(), "invalid parameter type: bool");
  EXPECT_TRUE(pairs[1].Validate(false).has_value());
  EXPECT_TRUE(pairs[1].Validate(true).has_value());
  // The message gives the type as math.LegacyDec, not by its C++ name.
  EXPECT_EQ(pairs[1].Validate(*Dec::FromString("1")).error().text(), "invalid parameter type: math.LegacyDec");
  // Text is not converted: even "true" is refused as a string.
  EXPECT_EQ(pairs[1].Validate(std::string("true")).error().text(), "invalid parameter type: string");

  // The setter stores 0.25 as wire text, which is why the record is compared with DecWire("0.25")
  // below.
  ASSERT_TRUE(pairs[0].SetValue(*Dec::FromString("0.25")).has_value());
  ASSERT_TRUE(pairs[1].SetValue(true).has_value());
  EXPECT_EQ(params.record().community_tax(), DecWire("0.25"));
  EXPECT_TRUE(params.record().withdraw_addr_enabled());
  // An integer 1 is not taken for true; the setter checks the type as well.
  EXPECT_EQ(pairs[1].SetValue(uint64_t{1}).error().text(), "invalid parameter type: uint64");
}

// Builds a pool from denoms and readable decimal amounts, keeping the coins in the order given.
pb::FeePool Pool(std::initializer_list<std::pair<const char*, const char*>> coins) {
  pb::FeePool pool;
  for (const auto& [denom, amount] : coins) {
    auto* coin = pool.add_community_pool();
    coin->set_denom(denom);
    coin->set_amount(DecWire(amount));
  }
  return pool;
}

TEST(DistributionFeePool, ValidateGenesisRefusesOnlyNegativeAmounts) {
  EXPECT_TRUE(ValidateGenesis(pb::FeePool()).has_value());
  EXPECT_TRUE(ValidateGenesis(Pool({{"stake", "0"}, {"uvyr", "1.5"}})).has_value()) << "zero passes";
  // One negative amount among three is enough to fail, and the error prints the whole pool, the
  // zero coin included.
  const auto result = ValidateGenesis(Pool({{"stake", "3"}, {"uvyr", "-0.5"}, {"zeta", "0"}}));
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().text(),
            "negative CommunityPool in distribution fee pool, is "
            "3.000000000000000000stake,-0.500000000000000000uvyr,0.000000000000000000zeta");
}

}  // namespace
}  // namespace sdk::x::distribution::types
