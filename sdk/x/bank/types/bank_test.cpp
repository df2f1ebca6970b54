/*
 * Checks the bank records' rules by their exact error texts, mostly through tables of cases that
 * pair a record with the text it should give. Small builders make records that are valid by
 * default, so that a case can spoil one thing, or two things when it is the order of the checks
 * that matters. The last two tests go further than validation: one reads and writes a parameter
 * record through its legacy pairs, the other decodes stored balances from raw bytes.
 */
#include "sdk/x/bank/types/bank.h"

#include <gtest/gtest.h>

#include "sdk/codec/types/marshal.h"
#include "sdk/types/errors/errors.h"
#include "sdk/x/bank/types/params_send_enabled.h"

namespace sdk::x::bank::types {
namespace {

namespace errors = sdk::types::errors;

// Encodes 20 equal bytes, so the tests get well-formed addresses without writing out a checksum,
// and different fills give different addresses.
std::string Address(uint8_t fill) { return sdk::types::AccAddress(platform::Bytes(20, fill)).String(); }

void AddCoin(google::protobuf::RepeatedPtrField<::cosmos::base::v1beta1::Coin>* coins, std::string denom,
             std::string amount) {
  auto* coin = coins->Add();
  coin->set_denom(std::move(denom));
  coin->set_amount(std::move(amount));
}

// Success becomes "", which is why an empty want in the tables below stands for a record that
// passes.
std::string ErrorText(const platform::Result<void>& result) { return result ? "" : result.error().text(); }

TEST(Balance, TheAddressIsReadBeforeTheCoins) {
  pb::Balance balance;
  // Address and coins are both bad at first, so getting the address error shows which is checked
  // first. The expected text comes from the decoder itself, not from a copy of its wording.
  balance.set_address("cosmos1bad");
  AddCoin(balance.mutable_coins(), "uvyr", "0");
  EXPECT_EQ(ErrorText(Validate(balance)), ErrorText(sdk::types::AccAddressFromBech32("cosmos1bad").error()));

  // With the address mended, the zero amount left in the record comes to light; changing it to 5
  // then clears the last error.
  balance.set_address(Address(1));
  EXPECT_EQ(ErrorText(Validate(balance)), "coin 0uvyr amount is not positive");
  balance.mutable_coins(0)->set_amount("5");
  EXPECT_EQ(ErrorText(Validate(balance)), "");
  ASSERT_TRUE(GetCoins(balance).has_value());
  EXPECT_EQ(GetCoins(balance)->String(), "5uvyr");
  EXPECT_EQ(GetAddress(balance)->String(), Address(1));
}

TEST(InputOutput, AddressThenANonEmptyValidPositiveList) {
  struct Case {
    const char* name;
    std::string address;
    std::vector<std::pair<std::string, std::string>> coins;
    const char* want_input;
    const char* want_output;
  };
  // The decoder's text is fetched at run time, and the wrapped forms are built around it: the
  // added description first, the registered error's own text last.
  const std::string bad_address_error = sdk::types::AccAddressFromBech32("nope").error().text();
  // These two strings must be named locals: the table keeps only their c_str() pointers and would
  // dangle if they were temporaries.
  const std::string bad_input = "invalid input address: " + bad_address_error + ": invalid address";
  const std::string bad_output = "invalid output address: " + bad_address_error + ": invalid address";
  // The text before the colon is the coin list as given. The unsorted row therefore expects
  // "1bbb,1aaa", which shows that the conversion does not sort.
  const Case cases[] = {
      {"valid", Address(2), {{"aaa", "1"}, {"bbb", "2"}}, "", ""},
      {"bad address", "nope", {{"aaa", "1"}}, bad_input.c_str(), bad_output.c_str()},
      {"no coins", Address(2), {}, ": invalid coins", ": invalid coins"},
      {"zero coin", Address(2), {{"aaa", "0"}}, "0aaa: invalid coins", "0aaa: invalid coins"},
      {"unsorted", Address(2), {{"bbb", "1"}, {"aaa", "1"}}, "1bbb,1aaa: invalid coins", "1bbb,1aaa: invalid coins"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pb::Input input;
    pb::Output output;
    input.set_address(c.address);
    output.set_address(c.address);
    // Both records get the same coins, so the two results can differ only in the role named in the
    // address error.
    for (const auto& [denom, amount] : c.coins) {
      AddCoin(input.mutable_coins(), denom, amount);
      AddCoin(output.mutable_coins(), denom, amount);
    }
    EXPECT_EQ(ErrorText(ValidateBasic(input)), c.want_input);
    EXPECT_EQ(ErrorText(ValidateBasic(output)), c.want_output);
    // Matching text does not prove which registered error lies beneath it, so the failing cases
    // are also tested with errors::Is. The valid case takes neither branch.
    if (!std::string_view(c.want_input).empty() && c.address == "nope") {
      EXPECT_TRUE(errors::Is(ValidateBasic(input).error(), errors::ErrInvalidAddress));
    } else if (!std::string_view(c.want_input).empty()) {
      EXPECT_TRUE(errors::Is(ValidateBasic(input).error(), errors::ErrInvalidCoins));
    }
  }
}

TEST(Params, SendEnabledEntriesInParamsAreNoLongerSupported) {
  pb::Params params;
  params.set_default_send_enabled(false);
  EXPECT_EQ(ErrorText(Validate(params)), "");
  // An entry with nothing but a denomination is enough to be refused; its enabled flag plays no
  // part.
  MutableParamsSendEnabled(&params)->Add()->set_denom("uvyr");
  EXPECT_EQ(ErrorText(Validate(params)), "use of send_enabled in params is no longer supported");

  // A single entry is judged on its own by the denomination rule, apart from the ban on entries
  // inside Params.
  pb::SendEnabled entry;
  entry.set_denom("uvyr");
  EXPECT_EQ(ErrorText(Validate(entry)), "");
  entry.set_denom("1bad");
  EXPECT_EQ(ErrorText(Validate(entry)), "invalid denom: 1bad");
}

// Performs no checks, so the tables can also build units that break the rules.
pb::DenomUnit Unit(std::string denom, uint32_t exponent, std::vector<std::string> aliases = {}) {
  pb::DenomUnit unit;
  unit.set_denom(std::move(denom));
  unit.set_exponent(exponent);
  for (auto& alias : aliases) unit.add_aliases(std::move(alias));
  return unit;
}

TEST(DenomUnit, DenominationThenEachAliasInOrder) {
  struct Case {
    pb::DenomUnit unit;
    const char* want;
  };
  // The alias "µvyr" passes although it is not ASCII, because aliases are checked only for repeats
  // and blankness, not by the denomination rule. The blank row in raw bytes mixes a no-break
  // space, a tab and an ideographic space, which makes the scanner step by 2, 1 and 3 bytes.
  const Case cases[] = {
      {Unit("uvyr", 0, {"micro", "µvyr"}), ""},
      {Unit("1bad", 0), "invalid denom unit: invalid denom: 1bad"},
      {Unit("uvyr", 0, {"a", "a"}), "duplicate denomination unit alias a"},
      {Unit("uvyr", 0, {" "}), "alias for denom unit uvyr cannot be blank"},
      {Unit("uvyr", 0, {""}), "alias for denom unit uvyr cannot be blank"},
      // Non-ASCII white space is blank too.
      {Unit("uvyr", 0, {"\xC2\xA0\t\xE3\x80\x80"}), "alias for denom unit uvyr cannot be blank"},
      // The duplicate is found before the blank check of the second entry.
      {Unit("uvyr", 0, {" ", " "}), "alias for denom unit uvyr cannot be blank"},
      // Aliases are not compared with denominations.
      {Unit("uvyr", 0, {"uvyr"}), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unit.ShortDebugString());
    EXPECT_EQ(ErrorText(Validate(c.unit)), c.want);
  }
}

// Name and symbol are filled in and the defaults are base uvyr and display vyr, so a plain call
// needs only units that include both.
pb::Metadata Meta(std::vector<pb::DenomUnit> units, std::string base = "uvyr", std::string display = "vyr") {
  pb::Metadata metadata;
  metadata.set_name("Vyr");
  metadata.set_symbol("VYR");
  metadata.set_base(std::move(base));
  metadata.set_display(std::move(display));
  for (auto& unit : units) *metadata.add_denom_units() = std::move(unit);
  return metadata;
}

TEST(Metadata, EachCheckInOrderFirstFailureWins) {
  struct Case {
    const char* name;
    pb::Metadata metadata;
    const char* want;
  };
  // Name and symbol are both blank here, and the expected name error shows that the name is
  // checked first.
  auto blank_name = Meta({Unit("uvyr", 0), Unit("vyr", 6)});
  blank_name.set_name(" \n");
  blank_name.set_symbol("");
  auto blank_symbol = Meta({Unit("uvyr", 0), Unit("vyr", 6)});
  blank_symbol.set_symbol("\t");
  auto ignored = Meta({Unit("uvyr", 0), Unit("vyr", 6)});
  ignored.set_description("");
  ignored.set_uri("not a uri");
  ignored.set_uri_hash("??");
  // Some rows break more than one rule to fix the order. In the "base" row the only unit does not
  // match "1bad" either, yet the denomination error wins. In "top exponent", 4294967295 would be
  // -1 as a signed 32-bit number and fail to rise above 0.
  const Case cases[] = {
      {"valid", Meta({Unit("uvyr", 0), Unit("mvyr", 3), Unit("vyr", 6)}), ""},
      {"description and uris not looked at", ignored, ""},
      {"blank name first", blank_name, "name field cannot be blank"},
      {"blank symbol", blank_symbol, "symbol field cannot be blank"},
      {"base", Meta({Unit("uvyr", 0)}, "1bad"), "invalid metadata base denom: invalid denom: 1bad"},
      {"display", Meta({Unit("uvyr", 0)}, "uvyr", "2bad"), "invalid metadata display denom: invalid denom: 2bad"},
      {"first unit not the base", Meta({Unit("vyr", 0), Unit("uvyr", 6)}),
       "metadata's first denomination unit must be the one with base denom 'uvyr'"},
      {"base exponent", Meta({Unit("uvyr", 1), Unit("vyr", 6)}), "the exponent for base denomination unit uvyr must be 0"},
      {"equal exponents", Meta({Unit("uvyr", 0), Unit("mvyr", 3), Unit("vyr", 3)}),
       "denom units should be sorted asc by exponent"},
      {"falling exponents", Meta({Unit("uvyr", 0), Unit("vyr", 6), Unit("mvyr", 3)}),
       "denom units should be sorted asc by exponent"},
      // Exponents compare as unsigned 32-bit numbers.
      {"top exponent", Meta({Unit("uvyr", 0), Unit("vyr", 4294967295u)}), ""},
      {"duplicate unit", Meta({Unit("uvyr", 0), Unit("uvyr", 3)}), "duplicate denomination unit uvyr"},
      // The unit's own rule runs after the display mark, and before the display check.
      {"unit rule", Meta({Unit("uvyr", 0), Unit("vyr", 6, {"x", "x"})}), "duplicate denomination unit alias x"},
      {"no display unit", Meta({Unit("uvyr", 0), Unit("mvyr", 3)}),
       "metadata must contain a denomination unit with display denom 'vyr'"},
      {"no units", Meta({}), "metadata must contain a denomination unit with display denom 'vyr'"},
      {"display is the base", Meta({Unit("uvyr", 0)}, "uvyr", "uvyr"), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ErrorText(Validate(c.metadata)), c.want);
  }
}

TEST(LegacyParams, TwoPairsBoundToTheRecordWithTheirRules) {
  using sdk::types::ParamValue;
  using sdk::types::SendEnabledList;
  // The record is filled before the pairs are made, and later checks look at the same record, so
  // they show that the pairs work on it directly.
  pb::Params params;
  MutableParamsSendEnabled(&params)->Add()->set_denom("uvyr");
  MutableParamsSendEnabled(&params)->Mutable(0)->set_enabled(true);
  auto pairs = ParamSetPairs(&params);
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[0].Key(), "SendEnabled");
  EXPECT_EQ(pairs[1].Key(), "DefaultSendEnabled");

  // The getter turns the protobuf entries into the plain list type, and that is what std::get
  // takes out.
  auto list = pairs[0].Value();
  ASSERT_TRUE(list.has_value());
  EXPECT_EQ(std::get<SendEnabledList>(*list), (SendEnabledList{{"uvyr", true}}));
  ASSERT_TRUE(pairs[0].SetValue(SendEnabledList{{"a", false}, {"b", true}}).has_value());
  // Two entries, not three: the setter dropped the earlier uvyr instead of adding to it.
  ASSERT_EQ(ParamsSendEnabled(params).size(), 2);
  EXPECT_EQ(ParamsSendEnabled(params).Get(1).denom(), "b");
  EXPECT_TRUE(ParamsSendEnabled(params).Get(1).enabled());
  ASSERT_TRUE(pairs[1].SetValue(true).has_value());
  EXPECT_TRUE(params.default_send_enabled());
  // A value of the wrong type comes back as an error naming the type it was given.
  EXPECT_EQ(ErrorText(pairs[1].SetValue(std::string("yes"))), "invalid parameter type: string");

  // Each value is run through both rules, so one row tells what the list pair and the bool pair
  // make of it.
  struct Case {
    ParamValue value;
    const char* want_list;
    const char* want_bool;
  };
  // The list and the bool are each accepted by one pair and refused by the other, while uint64 is
  // refused by both. An empty list is valid.
  const Case cases[] = {
      {SendEnabledList{}, "", "invalid parameter type: []*types.SendEnabled"},
      {SendEnabledList{{"aaa", true}, {"bbb", false}}, "", "invalid parameter type: []*types.SendEnabled"},
      {SendEnabledList{{"aaa", true}, {"aaa", false}}, "duplicate send enabled parameter found: 'aaa'",
       "invalid parameter type: []*types.SendEnabled"},
      {SendEnabledList{{"1x", true}}, "invalid denom: 1x", "invalid parameter type: []*types.SendEnabled"},
      {false, "invalid parameter type: bool", ""},
      {uint64_t{1}, "invalid parameter type: uint64", "invalid parameter type: uint64"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(sdk::types::ParamTypeName(c.value));
    // Going through the pairs, not the free functions, also proves that each pair was given its
    // own rule.
    EXPECT_EQ(ErrorText(pairs[0].Validate(c.value)), c.want_list);
    EXPECT_EQ(ErrorText(pairs[1].Validate(c.value)), c.want_bool);
  }
}

TEST(LegacyBalance, TheIntegerTextOrTheAmountOfAnOlderCoin) {
  ::cosmos::base::v1beta1::Coin coin;
  coin.set_denom("uvyr");
  coin.set_amount("1234");
  // The encoding starts with the tag of field 1, byte 0x0A, which is neither a digit nor "-", so
  // the decoder takes the Coin path.
  const platform::Bytes encoded = *codec::types::Marshal(coin);

  auto from_coin = DecodeLegacyBalance(encoded);
  ASSERT_TRUE(from_coin.has_value()) << from_coin.error().text();
  EXPECT_EQ(from_coin->String(), "1234");

  struct Case {
    std::string bytes;
    const char* want;  // the value, or the error text after "!"
  };
  // 80 nines need 266 bits, hence the number in the range error. In "\x12\x02x1" the bytes are the
  // tag of field 2, length 2 and the amount "x1": the Coin decodes, then its amount fails. In
  // "\x0a\x05uv" the length promises 5 bytes and only 2 follow, so decoding itself fails.
  const Case cases[] = {
      {"987", "987"},
      {"-5", "-5"},
      {"", "<nil>"},
      {"12a", "!invalid integer: 12a"},
      // An integer out of range stays an integer error: it is never read as a Coin.
      {std::string(80, '9'), "!integer out of range; got: 266, max: 256"},
      // A Coin whose amount does not read, and bytes that are no Coin at all.
      {std::string("\x12\x02x1", 4), "!invalid integer: x1"},
      {std::string("\x0a\x05uv", 4), "!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    auto got = DecodeLegacyBalance(platform::AsBytes(c.bytes));
    const std::string want = c.want;
    if (want.starts_with("!")) {
      ASSERT_FALSE(got.has_value());
      // A lone "!" asks only for a failure, leaving the protobuf decoder's wording open.
      if (want.size() > 1) {
        EXPECT_EQ(got.error().text(), want.substr(1));
      }
    } else {
      ASSERT_TRUE(got.has_value()) << got.error().text();
      // Compared through the codec's Stringify, which shows the absent integer as "<nil>" and so
      // keeps it apart from zero.
      EXPECT_EQ(sdk::types::intValueCodec.Stringify(*got), want);
    }
  }
}

}  // namespace
}  // namespace sdk::x::bank::types
