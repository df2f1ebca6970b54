/*
 * Tests genesis validation and the send-enabled merge on states built in memory. The helpers at
 * the top write raw strings into the protobuf records without checking them, so a test can plant a
 * bad value as easily as a good one. Validation results are reduced to their error text, which
 * lets one comparison cover both success and the exact failure.
 */
#include "sdk/x/bank/types/genesis.h"

#include <gtest/gtest.h>

#include "platform/int256.h"
#include "sdk/types/address.h"
#include "sdk/x/bank/types/params_send_enabled.h"

namespace sdk::x::bank::types {
namespace {

namespace pb = ::cosmos::bank::v1beta1;

// Repeats one byte twenty times, so different fill values give different well-formed addresses.
std::string Address(uint8_t fill) { return sdk::types::AccAddress(platform::Bytes(20, fill)).String(); }

// Each call appends a new balance record, even for an address already present, which is how the
// duplicate case is made.
void AddBalance(pb::GenesisState& genesis, const std::string& address,
                std::vector<std::pair<std::string, std::string>> coins) {
  pb::Balance* balance = genesis.add_balances();
  balance->set_address(address);
  for (auto& [denom, amount] : coins) {
    auto* coin = balance->add_coins();
    coin->set_denom(denom);
    coin->set_amount(amount);
  }
}

void AddSupply(pb::GenesisState& genesis, std::string denom, std::string amount) {
  auto* coin = genesis.add_supply();
  coin->set_denom(std::move(denom));
  coin->set_amount(std::move(amount));
}

pb::SendEnabled Entry(std::string denom, bool enabled) {
  pb::SendEnabled entry;
  entry.set_denom(std::move(denom));
  entry.set_enabled(enabled);
  return entry;
}

// Fills in just enough to pass the metadata rule: the base doubles as the display name, and its
// single unit keeps the default exponent of 0.
pb::Metadata Meta(std::string base) {
  pb::Metadata metadata;
  metadata.set_name("N");
  metadata.set_symbol("S");
  metadata.set_base(base);
  metadata.set_display(base);
  auto* unit = metadata.add_denom_units();
  unit->set_denom(base);
  return metadata;
}

// Success becomes an empty string.
std::string ErrorText(const platform::Result<void>& result) { return result ? "" : result.error().text(); }

TEST(BankGenesis, SupplyMustEqualTheSumOfTheBalances) {
  pb::GenesisState genesis;
  AddBalance(genesis, Address(1), {{"xxx", "10"}});
  AddBalance(genesis, Address(2), {{"xxx", "5"}});
  EXPECT_EQ(ErrorText(Validate(genesis)), "") << "no supply skips the check";
  AddSupply(genesis, "xxx", "15");
  EXPECT_EQ(ErrorText(Validate(genesis)), "");
  // The balances still sum to 10 + 5 = 15, so the text must give the supply, 14, before the total,
  // 15.
  genesis.mutable_supply(0)->set_amount("14");
  EXPECT_EQ(ErrorText(Validate(genesis)), "genesis supply is incorrect, expected 14xxx, got 15xxx");
  // The supply must itself be a valid list: no zero entries.
  genesis.mutable_supply(0)->set_amount("15");
  // With 15xxx correct again, the zero entry is the only fault. The message is the coin rule's and
  // not the mismatch text, which shows that the supply is validated before it is compared.
  AddSupply(genesis, "yyy", "0");
  EXPECT_EQ(ErrorText(Validate(genesis)), "coin yyy amount is not positive");
}

TEST(BankGenesis, EachStepInOrderFirstFailureWins) {
  struct Case {
    const char* name;
    std::function<void(pb::GenesisState&)> build;
    std::string want;
  };
  // The cases follow the order of the steps in Validate. Where a state breaks two rules, the
  // expected text is that of the earlier one.
  const Case cases[] = {
      {"send-enabled in both places",
       [](pb::GenesisState& g) {
         *MutableParamsSendEnabled(g.mutable_params())->Add() = Entry("aaa", true);
         *g.add_send_enabled() = Entry("bbb", true);
       },
       "send_enabled defined in both the send_enabled field and in params (deprecated)"},
      {"params rule",
       [](pb::GenesisState& g) { *MutableParamsSendEnabled(g.mutable_params())->Add() = Entry("aaa", true); },
       "use of send_enabled in params is no longer supported"},
      {"duplicate send-enabled",
       [](pb::GenesisState& g) {
         *g.add_send_enabled() = Entry("aaa", true);
         *g.add_send_enabled() = Entry("aaa", false);
       },
       "duplicate send enabled found: 'aaa'"},
      {"send-enabled rule", [](pb::GenesisState& g) { *g.add_send_enabled() = Entry("1aa", true); },
       "invalid denom: 1aa"},
      // The second balance of an address fails before its coins are looked at.
      {"duplicate balance",
       [](pb::GenesisState& g) {
         AddBalance(g, Address(1), {{"aaa", "1"}});
         // The amount -1 would fail the balance rule with a different text, so the duplicate text
         // proves that the address is checked first.
         AddBalance(g, Address(1), {{"aaa", "-1"}});
       },
       "duplicate balance for address " + Address(1)},
      {"balance rule", [](pb::GenesisState& g) { AddBalance(g, Address(1), {{"aaa", "0"}}); },
       "coin 0aaa amount is not positive"},
      {"duplicate metadata",
       [](pb::GenesisState& g) {
         *g.add_denom_metadata() = Meta("aaa");
         *g.add_denom_metadata() = Meta("aaa");
       },
       "duplicate client metadata for denom aaa"},
      {"metadata rule",
       [](pb::GenesisState& g) {
         *g.add_denom_metadata() = Meta("aaa");
         // The record was valid as built, so the blank name is the one thing wrong with it.
         g.mutable_denom_metadata(0)->set_name("");
       },
       "name field cannot be blank"},
      {"balance before metadata",
       [](pb::GenesisState& g) {
         // An empty metadata record is invalid too. It is added before the balance to show that
         // the order of the checks decides, not the order of building.
         g.add_denom_metadata();
         AddBalance(g, "bad", {});
       },
       sdk::types::AccAddressFromBech32("bad").error().text()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh state for each case, so no entry carries over into the next.
    pb::GenesisState genesis;
    c.build(genesis);
    EXPECT_EQ(ErrorText(Validate(genesis)), c.want);
  }
}

TEST(BankGenesis, ATotalBeyond256BitsIsAnErrorNamingTheDenomination) {
  // Each balance is valid; together they pass 2^256 - 1.
  const std::string half = platform::int256::FormatDecimal(platform::int256::BigInt(1) << 255);
  pb::GenesisState genesis;
  // The sum for big reaches 2^255 here, which still fits, and the second balance brings it to
  // exactly 2^256, one more than the largest value. The aaa coin stays at 1, so the error has to
  // name the right denomination.
  AddBalance(genesis, Address(1), {{"aaa", "1"}, {"big", half}});
  AddBalance(genesis, Address(2), {{"big", half}});
  EXPECT_EQ(ErrorText(Validate(genesis)), "total balance of big overflows 256 bits");
}

TEST(BankGenesis, TheMergedSendEnabledListPrefersGenesisEntries) {
  pb::GenesisState genesis;
  *genesis.add_send_enabled() = Entry("aaa", true);
  *genesis.add_send_enabled() = Entry("bbb", false);
  EXPECT_EQ(GetAllSendEnabled(genesis).size(), 2u) << "no params entries: the genesis list unchanged";

  // One entry, aaa, clashes with the genesis list and must lose to it. The other two share a
  // denomination that the genesis list lacks, so both must survive.
  auto* params = MutableParamsSendEnabled(genesis.mutable_params());
  *params->Add() = Entry("ccc", true);
  *params->Add() = Entry("aaa", false);
  *params->Add() = Entry("ccc", false);
  const auto all = GetAllSendEnabled(genesis);
  // Reduced to pairs so that order, denomination and flag are compared in one step.
  std::vector<std::pair<std::string, bool>> got;
  for (const auto& entry : all) got.emplace_back(entry.denom(), entry.enabled());
  const std::vector<std::pair<std::string, bool>> want = {
      {"aaa", true}, {"bbb", false}, {"ccc", true}, {"ccc", false}};
  EXPECT_EQ(got, want);

  MigrateSendEnabled(genesis);
  EXPECT_TRUE(ParamsSendEnabled(genesis.params()).empty());
  // An assertion, because the next line reads index 3.
  ASSERT_EQ(genesis.send_enabled_size(), 4);
  EXPECT_EQ(genesis.send_enabled(3).denom(), "ccc");
  // The duplicate kept from the params now fails the check.
  EXPECT_EQ(ErrorText(Validate(genesis)), "duplicate send enabled found: 'ccc'");
}

}  // namespace
}  // namespace sdk::x::bank::types
