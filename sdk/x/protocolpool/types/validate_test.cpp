/*
 * Runs tables of valid and broken inputs through the three checks and compares the exact error
 * text. Many rows break two rules at once, which pins the order of the checks as well as the
 * rules. Small builders make the messages, and ExpectResult judges each outcome, with a null text
 * meaning that the input passes.
 */
#include "sdk/x/protocolpool/types/validate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/types/math/dec.h"

namespace sdk::x::protocolpool::types {
namespace {

namespace pb = ::cosmos::protocolpool::v1;

// Turns a readable decimal into the wire text, which counts units of the 18th decimal place. So
// DecWire("1") is the whole share, while the bare wire text "1" is the smallest value above zero.
// The parse is dereferenced unchecked, so pass only literals that read as decimals.
std::string DecWire(const char* text) { return sdk::types::Dec::FromString(text)->Marshal(); }

pb::ContinuousFund Fund(std::string recipient, std::string percentage_wire) {
  pb::ContinuousFund fund;
  fund.set_recipient(std::move(recipient));
  fund.set_percentage(std::move(percentage_wire));
  return fund;
}

void ExpectResult(const platform::Result<void>& result, const char* text) {
  if (text == nullptr) {
    EXPECT_TRUE(result.has_value()) << result.error().text();
    return;
  }
  // A failed assertion leaves only this helper, so the caller's loop still runs its remaining
  // cases.
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().text(), text);
  // A registered error would carry a kind with codespace and code; these checks return none.
  EXPECT_FALSE(result.error().kind()) << "a plain text";
}

TEST(ProtocolPoolContinuousFund, ValidateFirstFailureWins) {
  struct Case {
    const char* why;
    pb::ContinuousFund fund;
    const char* text;  // nullptr: passes
  };
  pb::ContinuousFund expired = Fund("cosmos1a", DecWire("0.5"));
  // Negative seconds lie before 1970, so this expiry has long passed.
  expired.mutable_expiry()->set_seconds(-62135596800);  // never checked
  // The limits are tested one unit to each side: 1 passes and 1.000000000000000001 fails, wire "1"
  // passes and wire "0" fails. Unset and zero share one text.
  const Case cases[] = {
      {"a half", Fund("cosmos1a", DecWire("0.5")), nullptr},
      {"exactly 1", Fund("cosmos1a", DecWire("1")), nullptr},
      {"one unit above 1", Fund("cosmos1a", DecWire("1.000000000000000001")), "percentage cannot be greater than one"},
      {"one unit above 0", Fund("cosmos1a", "1"), nullptr},
      {"zero", Fund("cosmos1a", "0"), "percentage cannot be zero or empty"},
      {"unset", Fund("cosmos1a", ""), "percentage cannot be zero or empty"},
      {"negative", Fund("cosmos1a", DecWire("-0.1")), "percentage cannot be negative"},
      {"empty recipient before the percentage", Fund("", ""), "recipient cannot be empty"},
      {"a recipient that is no address", Fund("not an address", DecWire("0.1")), nullptr},
      {"an expiry in the past", expired, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    ExpectResult(Validate(c.fund), c.text);
  }
}

pb::Params ParamsOf(std::vector<std::string> denoms, uint64_t frequency) {
  pb::Params params;
  for (auto& denom : denoms) params.add_enabled_distribution_denoms(std::move(denom));
  params.set_distribution_frequency(frequency);
  return params;
}

TEST(ProtocolPoolParams, ValidateDenominationsInOrderThenTheFrequency) {
  struct Case {
    const char* why;
    pb::Params params;
    const char* text;
  };
  // With uvyr, uvyr, 1bad the loop stops at the second entry and never reaches 1bad. With 1bad
  // first, the denomination rule fails before any duplicate is met. A frequency of 0 shows only
  // once the whole list has passed.
  const Case cases[] = {
      {"no denominations, frequency 1", ParamsOf({}, 1), nullptr},
      {"two denominations", ParamsOf({"uvyr", "stake"}, 5), nullptr},
      {"frequency 0", ParamsOf({"uvyr"}, 0), "DistributionFrequency must be greater than 0"},
      {"a duplicate before frequency 0", ParamsOf({"uvyr", "stake", "uvyr"}, 0),
       "duplicate enabled distribution denom uvyr"},
      {"an invalid denomination before a duplicate", ParamsOf({"uvyr", "uvyr", "1bad"}, 1),
       "duplicate enabled distribution denom uvyr"},
      {"an invalid denomination first", ParamsOf({"1bad", "uvyr", "uvyr"}, 0), "invalid denom: 1bad"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    ExpectResult(Validate(c.params), c.text);
  }
}

// The default parameters are valid, with no denominations and frequency 1, so a case that gives
// only funds can fail only because of its funds.
pb::GenesisState Genesis(std::vector<pb::ContinuousFund> funds, pb::Params params = ParamsOf({}, 1)) {
  pb::GenesisState genesis;
  for (auto& fund : funds) *genesis.add_continuous_funds() = std::move(fund);
  *genesis.mutable_params() = std::move(params);
  return genesis;
}

TEST(ProtocolPoolGenesis, ValidateRunsFundsThenTotalThenRecipientsThenParams) {
  struct Case {
    const char* why;
    pb::GenesisState genesis;
    const char* text;
  };
  // 0.5 + 0.5 = 1 is allowed and 0.5 + 0.6 = 1.1 is not. Two funds of 0.7 for "a" break both the
  // total and the recipient rule, and the total is reported. In the row of 0.9, 0.9 and zero, the
  // total would be 1.8, but the zero fund is refused during the first pass.
  const Case cases[] = {
      {"nothing", Genesis({}), nullptr},
      {"0.5 and 0.5", Genesis({Fund("a", DecWire("0.5")), Fund("b", DecWire("0.5"))}), nullptr},
      {"0.5 and 0.6", Genesis({Fund("a", DecWire("0.5")), Fund("b", DecWire("0.6"))}),
       "total percentage cannot be greater than 100"},
      {"a total over 1 with duplicate recipients: the total first",
       Genesis({Fund("a", DecWire("0.7")), Fund("a", DecWire("0.7"))}), "total percentage cannot be greater than 100"},
      {"duplicate recipients", Genesis({Fund("a", DecWire("0.2")), Fund("b", DecWire("0.2")), Fund("a", DecWire("0.1"))}),
       "duplicated continuous fund recipient address: a"},
      {"an invalid last fund before the total and the duplicates",
       Genesis({Fund("a", DecWire("0.9")), Fund("a", DecWire("0.9")), Fund("c", "0")}),
       "percentage cannot be zero or empty"},
      {"the parameters last", Genesis({Fund("a", DecWire("0.9"))}, ParamsOf({"uvyr"}, 0)),
       "DistributionFrequency must be greater than 0"},
      {"duplicates before the parameters", Genesis({Fund("a", DecWire("0.1")), Fund("a", DecWire("0.1"))},
                                                   ParamsOf({"1bad"}, 0)),
       "duplicated continuous fund recipient address: a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    ExpectResult(Validate(c.genesis), c.text);
  }
}

}  // namespace
}  // namespace sdk::x::protocolpool::types
