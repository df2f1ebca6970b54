/*
 * Tests the staking parameter rules along both of their paths, the whole-record Validate and the
 * individual pairs. Most tests start from ValidRecord and disturb only the fields under study, so
 * an expected error can be traced to that change. The later tests write through the pairs and read
 * the record, then do the reverse, to show that both work on the same storage.
 */
#include "sdk/x/staking/types/params.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace sdk::x::staking::types {
namespace {

using sdk::types::Dec;
using sdk::types::Duration;
using sdk::types::ParamValue;
namespace pb = ::cosmos::staking::v1beta1;

// Gives the stored form of a decimal, which is an integer scaled by 10^18: "0.05" becomes
// "50000000000000000". The parse result is dereferenced unchecked, so the text must be a valid
// decimal.
std::string DecWire(const char* text) { return Dec::FromString(text)->Marshal(); }

// Every field here passes its rule, which the "valid" case below confirms; a change that breaks
// one would upset the other cases too.
pb::Params ValidRecord() {
  pb::Params p;
  p.mutable_unbonding_time()->set_seconds(21 * 24 * 3600);
  p.set_max_validators(100);
  p.set_max_entries(7);
  p.set_historical_entries(10000);
  p.set_bond_denom("uvyr");
  p.set_min_commission_rate(DecWire("0.05"));
  return p;
}

TEST(StakingParams, ValidateReturnsTheFirstFailureInRuleOrder) {
  using Change = void (*)(pb::Params&);
  // The changes are lambdas without captures, which is what lets them convert to a plain function
  // pointer.
  struct Case {
    const char* why;
    Change change;
    const char* text;  // nullptr: passes
  };
  // The two extreme second counts do not fit in int64 once multiplied by 1,000,000,000. The
  // conversion clamps to the nearest bound, so the minimum stays negative and fails while the
  // maximum stays positive and passes.
  const Case cases[] = {
      {"valid", [](pb::Params&) {}, nullptr},
      {"unbonding 0 and max validators 0",
       [](pb::Params& p) {
         // A cleared duration reads as zero. Both fields now break a rule, and only the earlier
         // rule may report.
         p.clear_unbonding_time();
         p.set_max_validators(0);
       },
       "unbonding time must be positive: 0"},
      {"unbonding -1 ns",
       [](pb::Params& p) {
         // With zero seconds the total is -1 ns, the negative value closest to the limit.
         p.mutable_unbonding_time()->set_seconds(0);
         p.mutable_unbonding_time()->set_nanos(-1);
       },
       "unbonding time must be positive: -1"},
      {"unbonding beyond the int64 minimum saturates",
       [](pb::Params& p) { p.mutable_unbonding_time()->set_seconds(std::numeric_limits<int64_t>::min()); },
       "unbonding time must be positive: -9223372036854775808"},
      {"unbonding beyond the int64 maximum saturates and passes",
       [](pb::Params& p) { p.mutable_unbonding_time()->set_seconds(std::numeric_limits<int64_t>::max()); }, nullptr},
      {"max validators 0 and a blank denomination",
       [](pb::Params& p) {
         p.set_max_validators(0);
         p.set_bond_denom(" ");
       },
       "max validators must be positive: 0"},
      {"max entries 0", [](pb::Params& p) { p.set_max_entries(0); }, "max entries must be positive: 0"},
      // Bond denomination comes before the commission rate, though it is the later field.
      {"blank denomination and an unset rate",
       [](pb::Params& p) {
         p.set_bond_denom("  ");
         // The rate would fail as nil, so the expected text shows that the denomination rule ran
         // before it.
         p.clear_min_commission_rate();
       },
       "bond denom cannot be blank"},
      {"empty denomination", [](pb::Params& p) { p.clear_bond_denom(); }, "bond denom cannot be blank"},
      {"denomination of Unicode white space (U+3000, U+0085)",
       [](pb::Params& p) { p.set_bond_denom("\xe3\x80\x80\xc2\x85\t"); }, "bond denom cannot be blank"},
      {"the untrimmed text goes to the denomination rule", [](pb::Params& p) { p.set_bond_denom(" uvyr"); },
       "invalid denom:  uvyr"},
      {"denomination starting with a digit", [](pb::Params& p) { p.set_bond_denom("1vyr"); }, "invalid denom: 1vyr"},
      {"unset rate and historical entries 0",
       [](pb::Params& p) {
         p.clear_min_commission_rate();
         // Zero is allowed here, so the rate alone accounts for the error.
         p.set_historical_entries(0);
       },
       "minimum commission rate cannot be nil: <nil>"},
      {"rate one unit below 0", [](pb::Params& p) { p.set_min_commission_rate("-1"); },
       "minimum commission rate cannot be negative: -0.000000000000000001"},
      {"rate one unit above 1", [](pb::Params& p) { p.set_min_commission_rate(DecWire("1.000000000000000001")); },
       "minimum commission rate cannot be greater than 100%: 1.000000000000000001"},
      {"rate exactly 1", [](pb::Params& p) { p.set_min_commission_rate(DecWire("1")); }, nullptr},
      {"rate exactly 0", [](pb::Params& p) { p.set_min_commission_rate("0"); }, nullptr},
      {"historical entries 0", [](pb::Params& p) { p.set_historical_entries(0); }, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // A fresh record for each case keeps one change from leaking into the next.
    pb::Params record = ValidRecord();
    c.change(record);
    const auto result = Params(record).Validate();
    if (c.text == nullptr) {
      // The streamed text is evaluated only if the expectation fails, so error() is not called on
      // a passing result.
      EXPECT_TRUE(result.has_value()) << result.error().text();
    } else {
      // Must be ASSERT, since the error is read right after. It leaves the whole test, so the
      // remaining cases do not run after such a failure.
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error().text(), c.text);
      EXPECT_FALSE(result.error().kind()) << "a plain text, not a registered error";
    }
  }
}

TEST(StakingParams, PairsComeInFieldOrderWithTheirRules) {
  Params params(ValidRecord());
  const auto pairs = params.ParamSetPairs();
  // Stops the test on a wrong size, because the indexes below run up to 5.
  ASSERT_EQ(pairs.size(), 6u);
  const char* keys[] = {"UnbondingTime", "MaxValidators", "MaxEntries", "HistoricalEntries", "BondDenom",
                        "MinCommissionRate"};
  for (size_t i = 0; i < pairs.size(); ++i) EXPECT_EQ(pairs[i].Key(), keys[i]);

  // The values checked are the ones passed in; the record itself stays valid throughout. This ties
  // each rule to its key, so two swapped rules would show.
  EXPECT_EQ(pairs[0].Validate(Duration{0}).error().text(), "unbonding time must be positive: 0");
  EXPECT_EQ(pairs[1].Validate(uint32_t{0}).error().text(), "max validators must be positive: 0");
  EXPECT_EQ(pairs[2].Validate(uint32_t{0}).error().text(), "max entries must be positive: 0");
  EXPECT_TRUE(pairs[3].Validate(uint32_t{0}).has_value());
  EXPECT_EQ(pairs[4].Validate(std::string("\t")).error().text(), "bond denom cannot be blank");
  EXPECT_EQ(pairs[5].Validate(Dec()).error().text(), "minimum commission rate cannot be nil: <nil>");
}

// Types must match exactly, with no numeric conversion: a uint64 of 5 is refused for a uint32
// parameter although it would fit, and an int64 does not pass for a Duration.
TEST(StakingParams, EveryRuleNamesAValueOfTheWrongType) {
  Params params(ValidRecord());
  const auto pairs = params.ParamSetPairs();
  EXPECT_EQ(pairs[1].Validate(std::string("100")).error().text(), "invalid parameter type: string");
  EXPECT_EQ(pairs[0].Validate(int64_t{5}).error().text(), "invalid parameter type: int64");
  EXPECT_EQ(pairs[2].Validate(uint64_t{5}).error().text(), "invalid parameter type: uint64");
  EXPECT_EQ(pairs[3].Validate(true).error().text(), "invalid parameter type: bool");
  EXPECT_EQ(pairs[4].Validate(Duration{1}).error().text(), "invalid parameter type: time.Duration");
  EXPECT_EQ(pairs[5].Validate(uint32_t{1}).error().text(), "invalid parameter type: uint32");
  EXPECT_EQ(pairs[1].Validate(sdk::types::OneDec()).error().text(), "invalid parameter type: math.LegacyDec");
}

TEST(StakingParams, SettingThroughAPairChangesTheRecord) {
  Params params(ValidRecord());
  const auto pairs = params.ParamSetPairs();
  // A negative time is stored without complaint, because SetValue checks the type but does not
  // apply the rule. The Validate call below is what rejects it.
  ASSERT_TRUE(pairs[0].SetValue(Duration{-1'500'000'000}).has_value());
  ASSERT_TRUE(pairs[1].SetValue(uint32_t{5}).has_value());
  ASSERT_TRUE(pairs[4].SetValue(std::string("stake")).has_value());
  ASSERT_TRUE(pairs[5].SetValue(*Dec::FromString("0.5")).has_value());
  // -1,500,000,000 ns splits into -1 s and -500,000,000 ns; both parts carry the same sign, as the
  // protobuf Duration form requires.
  EXPECT_EQ(params.record().unbonding_time().seconds(), -1);
  EXPECT_EQ(params.record().unbonding_time().nanos(), -500'000'000);
  EXPECT_EQ(params.record().max_validators(), 5u);
  EXPECT_EQ(params.record().bond_denom(), "stake");
  EXPECT_EQ(params.record().min_commission_rate(), DecWire("0.5"));
  EXPECT_EQ(params.Validate().error().text(), "unbonding time must be positive: -1500000000");

  // What the pairs read is the record as it now stands.
  auto max_validators = pairs[1].Value();
  ASSERT_TRUE(max_validators.has_value());
  EXPECT_EQ(std::get<uint32_t>(*max_validators), 5u);
  // Edits the record behind the pair's back, using pairs made before the edit.
  params.mutable_record().set_max_entries(3);
  EXPECT_EQ(std::get<uint32_t>(*pairs[2].Value()), 3u);

  // A value of another type leaves the field alone.
  const auto wrong = pairs[1].SetValue(std::string("9"));
  ASSERT_FALSE(wrong.has_value());
  EXPECT_EQ(wrong.error().text(), "invalid parameter type: string");
  EXPECT_EQ(params.record().max_validators(), 5u);
}

TEST(StakingParams, AnUnsetRateReadsBackUnset) {
  pb::Params record = ValidRecord();
  record.clear_min_commission_rate();
  Params params(record);
  auto pairs = params.ParamSetPairs();
  auto rate = pairs[5].Value();
  ASSERT_TRUE(rate.has_value());
  // An empty field reads as a nil decimal rather than as zero or an error.
  EXPECT_TRUE(std::get<Dec>(*rate).IsNil());
  ASSERT_TRUE(pairs[5].SetValue(Dec()).has_value());
  // Writing nil gives back the empty text, so the unset state survives a round trip.
  EXPECT_EQ(params.record().min_commission_rate(), "");

  // The wire form is a scaled integer, so a decimal point makes the text unreadable. The pair and
  // Validate both report this instead of treating the rate as unset.
  params.mutable_record().set_min_commission_rate("1.5");
  EXPECT_FALSE(pairs[5].Value().has_value()) << "a text that is no wire form does not read";
  EXPECT_FALSE(params.Validate().has_value());
}

}  // namespace
}  // namespace sdk::x::staking::types
