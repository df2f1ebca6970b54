/*
 * Tests the send authorization through tables of limits, requests and allow lists. Small builders
 * turn string pairs into records without checking them, and a recording gas meter shows what
 * Accept charged. The tests cover the remainder after a send, refusals that must come back as
 * errors, the gas for the allow-list walk, and the basic check of a grant. Each Accept case gets a
 * fresh context, so gas counts start at zero.
 */
#include "sdk/x/bank/types/send_authorization.h"

#include <gtest/gtest.h>

#include "cosmos/bank/v1beta1/tx.pb.h"
#include "cosmos/staking/v1beta1/tx.pb.h"
#include "platform/int256.h"
#include "sdk/types/context_fixture_test.h"
#include "sdk/types/errors/errors.h"
#include "sdk/x/bank/types/errors.h"

namespace sdk::x::bank::types {
namespace {

namespace pb = ::cosmos::bank::v1beta1;
namespace errors = sdk::types::errors;
using Coins = std::vector<std::pair<std::string, std::string>>;
using sdk::types::fixture::TestExecutionContext;

// Keeps the order and the text exactly as given, which lets the tests build unsorted, repeated or
// negative lists.
void SetCoins(google::protobuf::RepeatedPtrField<::cosmos::base::v1beta1::Coin>* out, const Coins& coins) {
  out->Clear();
  for (const auto& [denom, amount] : coins) {
    auto* coin = out->Add();
    coin->set_denom(denom);
    coin->set_amount(amount);
  }
}

// Without a second argument the allow list is empty, which permits any recipient.
SendAuthorization Auth(const Coins& limit, std::vector<std::string> allow = {}) {
  pb::SendAuthorization record;
  SetCoins(record.mutable_spend_limit(), limit);
  for (auto& address : allow) record.add_allow_list(std::move(address));
  return SendAuthorization(std::move(record));
}

// Wrapped in ProtoValue because Accept takes the general message interface, not the generated
// record.
codec::types::ProtoValue<pb::MsgSend> Send(const Coins& amount, std::string to = "cosmos1to") {
  pb::MsgSend msg;
  msg.set_from_address("cosmos1from");
  msg.set_to_address(std::move(to));
  SetCoins(msg.mutable_amount(), amount);
  return codec::types::ProtoValue<pb::MsgSend>(std::move(msg));
}

// Flattens the remaining limit to text such as "8xxx;2yyy;". It gives "none" when there is no
// updated authorization, since casting a null pointer yields null.
std::string LimitOf(const authz::AcceptResponse& response) {
  const auto* updated = dynamic_cast<const SendAuthorization*>(response.Updated.get());
  if (updated == nullptr) return "none";
  std::string out;
  for (const auto& coin : updated->record().spend_limit()) out += coin.amount() + coin.denom() + ";";
  return out;
}

TEST(SendAuthorization, TheSpendLimitShrinksByEachSend) {
  struct Case {
    const char* name;
    Coins limit;
    Coins amount;
    bool del;
    const char* updated;
  };
  // In the sanitised case the request becomes 2xxx,1yyy: the zero zzz coin drops out, though the
  // limit lacks zzz, and 10 - 2 and 3 - 1 leave 8xxx and 2yyy. A denomination that is used up
  // disappears from the limit instead of staying at zero.
  const Case cases[] = {
      {"all of it", {{"xxx", "10"}}, {{"xxx", "10"}}, true, "none"},
      {"part of it", {{"xxx", "10"}}, {{"xxx", "4"}}, false, "6xxx;"},
      {"one denomination used up", {{"xxx", "10"}, {"yyy", "3"}}, {{"yyy", "3"}}, false, "10xxx;"},
      // Zero coins of the request drop out, and its order does not matter once sanitised.
      {"sanitised request", {{"xxx", "10"}, {"yyy", "3"}}, {{"yyy", "1"}, {"zzz", "0"}, {"xxx", "2"}}, false,
       "8xxx;2yyy;"},
      {"empty request", {{"xxx", "10"}}, {}, false, "10xxx;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The recipient is on the list, so each case turns on the amounts alone.
    const SendAuthorization auth = Auth(c.limit, {"cosmos1keep"});
    TestExecutionContext ctx;
    auto response = auth.Accept(ctx, Send(c.amount, "cosmos1keep"));
    ASSERT_TRUE(response.has_value()) << response.error().text();
    EXPECT_TRUE(response->Accept);
    EXPECT_EQ(response->Delete, c.del);
    EXPECT_EQ(LimitOf(*response), c.updated);
    // Skipped when the limit is used up, as there is no updated authorization then. In the other
    // cases the allow list must have been copied across.
    if (const auto* updated = dynamic_cast<const SendAuthorization*>(response->Updated.get())) {
      ASSERT_EQ(updated->record().allow_list_size(), 1);
      EXPECT_EQ(updated->record().allow_list(0), "cosmos1keep");
    }
    // The authorization itself is never changed.
    EXPECT_EQ(auth.record().spend_limit(0).amount(), c.limit[0].second);
  }
}

TEST(SendAuthorization, RefusalsAreErrorsNeverStops) {
  // 2^256 - 1, the largest amount that fits, so a single further step leaves the range.
  const std::string max = platform::int256::FormatDecimal((platform::int256::BigInt(1) << 256) - 1);
  struct Case {
    const char* name;
    Coins limit;
    Coins amount;
    const platform::Error& kind;
    std::string text;
  };
  // The last two cases are stopped by the range check. With the limit given twice, the second
  // addition passes the top; with the negative limit, subtracting the request passes the bottom.
  // Both answer with the limit's text, while a bad request answers with its own.
  const Case cases[] = {
      {"more than the limit", {{"xxx", "10"}}, {{"xxx", "11"}}, errors::ErrInsufficientFunds,
       "requested amount is more than spend limit: insufficient funds"},
      {"a denomination the limit lacks", {{"xxx", "10"}}, {{"yyy", "1"}}, errors::ErrInsufficientFunds,
       "requested amount is more than spend limit: insufficient funds"},
      {"request with a negative amount", {{"xxx", "10"}}, {{"xxx", "-1"}}, errors::ErrInvalidCoins,
       "-1xxx: invalid coins"},
      {"request with a denomination twice", {{"xxx", "10"}}, {{"xxx", "1"}, {"xxx", "2"}}, errors::ErrInvalidCoins,
       "1xxx,2xxx: invalid coins"},
      {"request with a bad denomination", {{"xxx", "10"}}, {{"1x", "1"}}, errors::ErrInvalidCoins, "11x: invalid coins"},
      {"limit out of order", {{"yyy", "10"}, {"xxx", "10"}}, {{"xxx", "1"}}, errors::ErrInvalidCoins,
       "10yyy,10xxx: invalid coins"},
      // Limits no grant check admits, whose subtraction would leave 256 bits.
      {"limit with a denomination twice at the top", {{"xxx", max}, {"xxx", max}}, {{"xxx", "1"}},
       errors::ErrInvalidCoins, max + "xxx," + max + "xxx: invalid coins"},
      {"negative limit at the bottom", {{"xxx", "-" + max}}, {{"xxx", max}}, errors::ErrInvalidCoins,
       "-" + max + "xxx: invalid coins"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestExecutionContext ctx;
    // The recipient is allowed, so the refusal can come only from the amounts.
    auto response = Auth(c.limit, {"cosmos1a"}).Accept(ctx, Send(c.amount, "cosmos1a"));
    ASSERT_FALSE(response.has_value());
    // Checks the kind as well as the text, because the wrapped error must still be recognised as
    // the one it wraps.
    EXPECT_TRUE(errors::Is(response.error(), c.kind));
    EXPECT_EQ(response.error().text(), c.text);
    EXPECT_EQ(ctx.meter().consumed(), 0u) << "the limit is checked before any list gas";
  }

  TestExecutionContext ctx;
  // An empty message of another module is enough, since the type is checked before any field is
  // read.
  const codec::types::ProtoValue<::cosmos::staking::v1beta1::MsgDelegate> delegate;
  auto response = Auth({{"xxx", "10"}}).Accept(ctx, delegate);
  ASSERT_FALSE(response.has_value());
  EXPECT_EQ(response.error().text(), "type mismatch: invalid type");
}

TEST(SendAuthorization, EachAllowListEntryCostsGasBeforeItIsCompared) {
  using Charge = sdk::types::fixture::RecordingGasMeter::Charge;
  struct Case {
    std::vector<std::string> allow;
    std::string to;
    uint64_t gas;
    std::string error;
  };
  // The walk stops at a match, so cosmos1a in first place costs 10 and cosmos1b in second place
  // 20. A recipient not on the list pays for the whole walk, and an empty list costs nothing.
  const Case cases[] = {
      {{"cosmos1a", "cosmos1b"}, "cosmos1b", 20, ""},
      {{"cosmos1a", "cosmos1b"}, "cosmos1a", 10, ""},
      {{"cosmos1a", "cosmos1b"}, "cosmos1c", 20, "cannot send to cosmos1c address: unauthorized"},
      // The allow list keeps the exact comparison: another spelling is refused.
      {{"cosmos1a"}, "COSMOS1A", 10, "cannot send to COSMOS1A address: unauthorized"},
      {{}, "cosmos1c", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    TestExecutionContext ctx;
    auto response = Auth({{"xxx", "10"}}, c.allow).Accept(ctx, Send({{"xxx", "1"}}, c.to));
    EXPECT_EQ(ctx.meter().consumed(), c.gas);
    // The total alone would not tell two charges of 10 from one of 20, so each charge is compared
    // too.
    for (const Charge& charge : ctx.meter().charges()) EXPECT_EQ(charge, (Charge{10, "send authorization"}));
    EXPECT_EQ(response ? "" : response.error().text(), c.error);
  }

  // A meter at its limit ends Accept with its own error.
  TestExecutionContext limited(15);
  // The meter allows 15. The first entry's 10 fits, but the second would bring it to 20, so the
  // walk ends before the matching entry is compared.
  auto response = Auth({{"xxx", "10"}}, {"cosmos1a", "cosmos1b"}).Accept(limited, Send({{"xxx", "1"}}, "cosmos1b"));
  ASSERT_FALSE(response.has_value());
  EXPECT_EQ(response.error().text(), "out of gas in location: send authorization: out of gas");
  // The refused charge is not counted.
  EXPECT_EQ(limited.meter().consumed(), 10u);

  // The execution context can also come held by the caller's context.
  TestExecutionContext exec;
  // Accept has to find the execution context inside this one, and the gas must land on the inner
  // meter.
  const sdk::types::fixture::HoldingContext holding(&exec);
  ASSERT_TRUE(Auth({{"xxx", "10"}}, {"cosmos1a"}).Accept(holding, Send({{"xxx", "1"}}, "cosmos1a")).has_value());
  EXPECT_EQ(exec.meter().consumed(), 10u);
}

TEST(SendAuthorization, ValidateBasicLooksAtTheLimitAndDuplicateAddresses) {
  struct Case {
    Coins limit;
    std::vector<std::string> allow;
    std::string error;
  };
  // The second case passes although Accept would refuse such a limit for its order. The empty
  // amount in a later case is answered like a zero or negative one.
  const Case cases[] = {
      {{{"xxx", "1"}}, {"cosmos1a", "cosmos1b"}, ""},
      // Order and denominations are not looked at.
      {{{"yyy", "1"}, {"xxx", "1"}, {"1x", "1"}}, {}, ""},
      {{}, {}, "spend limit cannot be nil: invalid coins"},
      {{{"xxx", "1"}, {"yyy", "0"}}, {}, "spend limit must be positive: invalid coins"},
      {{{"xxx", "-1"}}, {}, "spend limit must be positive: invalid coins"},
      {{{"xxx", ""}}, {}, "spend limit must be positive: invalid coins"},
      {{{"xxx", "1"}}, {"cosmos1a", "cosmos1a"}, "duplicate entry"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    auto valid = Auth(c.limit, c.allow).ValidateBasic();
    EXPECT_EQ(valid ? "" : valid.error().text(), c.error);
  }
  // Confirms that the bank module's own error comes back, not just one with the same text.
  EXPECT_TRUE(errors::Is(Auth({{"xxx", "1"}}, {"a", "a"}).ValidateBasic().error(), ErrDuplicateEntry));
  EXPECT_EQ(Auth({}).MsgTypeURL(), "/cosmos.bank.v1beta1.MsgSend");
}

}  // namespace
}  // namespace sdk::x::bank::types
