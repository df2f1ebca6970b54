/*
 * Tests which messages a stake authorization covers, whom its lists admit, what that costs in gas
 * and how its token limit shrinks. Small builders make validator addresses, authorization records
 * and delegate messages, and Outcome folds a response into one text so that acceptance and errors
 * fit the same table column. Most cases go through Accept with a test context, whose meter records
 * each charge.
 */
#include "sdk/x/staking/types/authz.h"

#include <gtest/gtest.h>

#include <cctype>

#include "cosmos/staking/v1beta1/tx.pb.h"
#include "platform/int256.h"
#include "sdk/types/bech32_codec.h"
#include "sdk/types/context_fixture_test.h"
#include "sdk/types/errors/errors.h"
#include "sdk/x/authz/errors.h"

namespace sdk::x::staking::types {
namespace {

namespace pb = ::cosmos::staking::v1beta1;

TEST(StakeAuthorization, CoversTheMessageKindOfItsType) {
  struct Case {
    int type;
    const char* url;
  };
  const Case cases[] = {
      {pb::AUTHORIZATION_TYPE_DELEGATE, "/cosmos.staking.v1beta1.MsgDelegate"},
      {pb::AUTHORIZATION_TYPE_UNDELEGATE, "/cosmos.staking.v1beta1.MsgUndelegate"},
      {pb::AUTHORIZATION_TYPE_REDELEGATE, "/cosmos.staking.v1beta1.MsgBeginRedelegate"},
      {pb::AUTHORIZATION_TYPE_CANCEL_UNBONDING_DELEGATION, "/cosmos.staking.v1beta1.MsgCancelUnbondingDelegation"},
      // Unspecified, and a value from a newer peer: no message kind, and no stop.
      {pb::AUTHORIZATION_TYPE_UNSPECIFIED, ""},
      {9, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    pb::StakeAuthorization record;
    // The cast lets the table hold 9, a number without an enumerator, as a decoded message might.
    record.set_authorization_type(static_cast<pb::AuthorizationType>(c.type));
    EXPECT_EQ(StakeAuthorization(record).MsgTypeURL(), c.url);
  }
}

}  // namespace
}  // namespace sdk::x::staking::types

namespace sdk::x::staking::types {
namespace {

namespace errors = sdk::types::errors;
using sdk::types::fixture::TestExecutionContext;

// Twenty equal bytes make a well-formed address, and different fill values give different
// validators.
std::string Val(uint8_t fill) {
  return *sdk::types::Bech32Codec("cosmosvaloper").BytesToString(platform::Bytes(20, fill));
}

std::string Upper(std::string text) {
  // The cast to unsigned char is needed because std::toupper is undefined for negative values
  // other than EOF.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

enum class List { kNone, kAllow, kDeny };

// A null `max_tokens` leaves the limit absent, while an empty string gives a limit that is present
// but has no amount. The two take different paths in Accept: the first never runs out, the second
// counts as zero.
pb::StakeAuthorization Record(List list, std::vector<std::string> addresses, const char* max_tokens = nullptr,
                              pb::AuthorizationType type = pb::AUTHORIZATION_TYPE_DELEGATE) {
  pb::StakeAuthorization record;
  if (list == List::kAllow) {
    // With no addresses the loop does not run, so the list is not created at all.
    for (auto& a : addresses) record.mutable_allow_list()->add_address(std::move(a));
  } else if (list == List::kDeny) {
    for (auto& a : addresses) record.mutable_deny_list()->add_address(std::move(a));
  }
  if (max_tokens != nullptr) {
    record.mutable_max_tokens()->set_denom("uvyr");
    record.mutable_max_tokens()->set_amount(max_tokens);
  }
  record.set_authorization_type(type);
  return record;
}

// The defaults suit tests that look only at the validator. The denomination matches the one Record
// gives its limit, so subtraction works unless a case picks another.
codec::types::ProtoValue<pb::MsgDelegate> Delegate(std::string validator, std::string amount = "1",
                                                   std::string denom = "uvyr") {
  pb::MsgDelegate msg;
  msg.set_delegator_address("cosmos1delegator");
  msg.set_validator_address(std::move(validator));
  msg.mutable_amount()->set_denom(std::move(denom));
  msg.mutable_amount()->set_amount(std::move(amount));
  return codec::types::ProtoValue<pb::MsgDelegate>(std::move(msg));
}

std::string Outcome(const platform::Result<authz::AcceptResponse>& response) {
  return response ? "accept" : response.error().text();
}

// The expected gas is 10 times the number of entries examined. A match ends the search in either
// list, whereas a search without a match pays for the whole list.
TEST(StakeAuthorization, EachListEntryCostsGasBeforeItIsCompared) {
  const std::string a = Val(1), b = Val(2), c = Val(3), d = Val(4);
  struct Case {
    const char* name;
    List list;
    std::vector<std::string> addresses;
    std::string validator;
    uint64_t gas;
    std::string outcome;
  };
  const Case cases[] = {
      {"allowed last", List::kAllow, {a, b, c}, c, 30, "accept"},
      {"allowed second", List::kAllow, {a, b, c}, b, 20, "accept"},
      {"not allowed", List::kAllow, {a, b, c}, d, 30, "cannot delegate/undelegate to " + d + " validator: unauthorized"},
      {"denied", List::kDeny, {a, b}, b, 20, "cannot delegate/undelegate to " + b + " validator: unauthorized"},
      {"not denied", List::kDeny, {a, b}, c, 20, "accept"},
      {"no list", List::kNone, {}, c, 0, "accept"},
      // The deny list matches either letter case, which reads as the same validator, and names its entry.
      {"denied in upper case", List::kDeny, {a, b}, Upper(b), 20,
       "cannot delegate/undelegate to " + b + " validator: unauthorized"},
      {"upper-case entry denies", List::kDeny, {Upper(a)}, a, 10,
       "cannot delegate/undelegate to " + Upper(a) + " validator: unauthorized"},
      // The allow list keeps the exact comparison: another spelling is refused.
      {"allowed only as spelt", List::kAllow, {a}, Upper(a), 10,
       "cannot delegate/undelegate to " + Upper(a) + " validator: unauthorized"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new context per case starts the meter at zero, so `gas` is the cost of this one call.
    TestExecutionContext ctx;
    const auto response = StakeAuthorization(Record(c.list, c.addresses)).Accept(ctx, Delegate(c.validator));
    EXPECT_EQ(ctx.meter().consumed(), c.gas);
    for (const auto& charge : ctx.meter().charges()) EXPECT_EQ(charge.descriptor, "stake authorization");
    EXPECT_EQ(Outcome(response), c.outcome);
    if (!response) {
      EXPECT_TRUE(errors::Is(response.error(), errors::ErrUnauthorized));
    }
  }

  // A meter at its limit ends Accept with its own error.
  TestExecutionContext limited(25);
  const auto response = StakeAuthorization(Record(List::kAllow, {a, b, c})).Accept(limited, Delegate(c));
  EXPECT_EQ(Outcome(response), "out of gas in location: stake authorization: out of gas");
  EXPECT_EQ(limited.meter().consumed(), 20u);
}

TEST(StakeAuthorization, EachMessageKindNamesItsValidatorARedelegationItsDestination) {
  const std::string a = Val(1), b = Val(2);
  // Only `a` is allowed, so the outcome of each message reveals which of its addresses was
  // checked.
  const StakeAuthorization auth(Record(List::kAllow, {a}));
  pb::MsgUndelegate undelegate;
  undelegate.set_validator_address(a);
  pb::MsgCancelUnbondingDelegation cancel;
  cancel.set_validator_address(a);
  pb::MsgBeginRedelegate to_a;
  to_a.set_validator_src_address(b);
  to_a.set_validator_dst_address(a);
  // The mirror image of the message above: leaving the allowed validator for `b` must fail, which
  // would not happen if the source were the one compared.
  pb::MsgBeginRedelegate from_a;
  from_a.set_validator_src_address(a);
  from_a.set_validator_dst_address(b);

  // The context is shared because this test checks outcomes only, not gas.
  TestExecutionContext ctx;
  EXPECT_EQ(Outcome(auth.Accept(ctx, codec::types::ProtoValue<pb::MsgUndelegate>(undelegate))), "accept");
  EXPECT_EQ(Outcome(auth.Accept(ctx, codec::types::ProtoValue<pb::MsgCancelUnbondingDelegation>(cancel))), "accept");
  EXPECT_EQ(Outcome(auth.Accept(ctx, codec::types::ProtoValue<pb::MsgBeginRedelegate>(to_a))), "accept");
  EXPECT_EQ(Outcome(auth.Accept(ctx, codec::types::ProtoValue<pb::MsgBeginRedelegate>(from_a))),
            "cannot delegate/undelegate to " + b + " validator: unauthorized");
  // The authorization's own type is not compared with the message kind; another kind is refused.
  EXPECT_EQ(Outcome(auth.Accept(ctx, codec::types::ProtoValue<pb::MsgEditValidator>())),
            "unknown msg type: invalid request");
}

// Follows the limit through exact use, partial use, overspending and the error paths. Each case
// also checks that the authorization asked is left as it was, since the result must travel in the
// response alone.
TEST(StakeAuthorization, TheTokenLimitShrinksAndTheUpdateIsAlwaysANewRecord) {
  const std::string a = Val(1);
  // This is 2^256 - 1, the largest value of 256 bits. Taking it from its own negative doubles the
  // magnitude and so leaves the range.
  const std::string max = platform::int256::FormatDecimal((platform::int256::BigInt(1) << 256) - 1);
  const std::string negative_max = "-" + max;
  struct Case {
    const char* name;
    const char* max_tokens;  // null: no limit
    std::string amount;
    std::string denom;
    std::string outcome;
    bool del;
    std::string left;  // "none": no update; "": an update without limit
  };
  const Case cases[] = {
      {"all of it", "100", "100", "uvyr", "accept", true, "none"},
      {"part of it", "100", "40", "uvyr", "accept", false, "60"},
      {"more than the limit", "100", "101", "uvyr", "negative coin amount: -1uvyr", false, "none"},
      {"another denomination", "100", "1", "other", "invalid coin denoms: uvyr, other", false, "none"},
      {"no limit", nullptr, "1000", "uvyr", "accept", false, ""},
      // Absent amounts count as zero.
      {"unset limit and amount", "", "", "uvyr", "accept", true, "none"},
      // A limit no check admits, whose difference would leave 256 bits: an error, not a stop.
      {"out of range", negative_max.c_str(), max, "uvyr",
       "-" + max + "uvyr minus " + max + "uvyr is out of range: invalid coins", false, "none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The type is undelegate while the message is a delegate. Acceptance therefore shows again
    // that the two are not compared, and the last check below shows that the type is carried into
    // the update.
    const StakeAuthorization auth(Record(List::kAllow, {a}, c.max_tokens, pb::AUTHORIZATION_TYPE_UNDELEGATE));
    const pb::StakeAuthorization before = auth.record();
    TestExecutionContext ctx;
    const auto response = auth.Accept(ctx, Delegate(a, c.amount, c.denom));
    ASSERT_EQ(Outcome(response), c.outcome);
    EXPECT_EQ(auth.record().SerializeAsString(), before.SerializeAsString()) << "never changed itself";
    // Refused cases end here, so their `del` and `left` columns are not looked at.
    if (!response) continue;
    EXPECT_TRUE(response->Accept);
    EXPECT_EQ(response->Delete, c.del);
    // A dynamic_cast of a null pointer gives null, so a response without an update needs no
    // separate path.
    const auto* updated = dynamic_cast<const StakeAuthorization*>(response->Updated.get());
    if (c.left == "none") {
      EXPECT_EQ(updated, nullptr);
      continue;
    }
    ASSERT_NE(updated, nullptr);
    // A different address proves that a new object was made, even in the case without a limit,
    // where the contents are the same.
    EXPECT_NE(updated, &auth);
    // An unlimited grant must stay unlimited: an update with an empty limit present would count as
    // zero the next time.
    EXPECT_EQ(updated->record().has_max_tokens(), !c.left.empty());
    if (!c.left.empty()) {
      EXPECT_EQ(updated->record().max_tokens().amount(), c.left);
    }
    ASSERT_TRUE(updated->record().has_allow_list());
    // Losing the list would open the renewed grant to other validators, so its entry is checked as
    // well.
    EXPECT_EQ(updated->record().allow_list().address(0), a);
    EXPECT_EQ(updated->record().authorization_type(), pb::AUTHORIZATION_TYPE_UNDELEGATE);
  }
}

// The two cases with "-5" differ only in type and expect the same text, which shows that the
// limit's error hides the type's.
TEST(StakeAuthorization, ValidateBasicChecksTheLimitThenTheType) {
  struct Case {
    const char* max_tokens;
    pb::AuthorizationType type;
    const char* error;
  };
  const Case cases[] = {
      {"0", pb::AUTHORIZATION_TYPE_DELEGATE, ""},
      {nullptr, pb::AUTHORIZATION_TYPE_CANCEL_UNBONDING_DELEGATION, ""},
      // An unset amount counts as not negative.
      {"", pb::AUTHORIZATION_TYPE_DELEGATE, ""},
      {"0", pb::AUTHORIZATION_TYPE_UNSPECIFIED, "unknown authorization type"},
      {"-5", pb::AUTHORIZATION_TYPE_DELEGATE, "negative coin amount: -5uvyr: max tokens should be positive"},
      {"-5", pb::AUTHORIZATION_TYPE_UNSPECIFIED, "negative coin amount: -5uvyr: max tokens should be positive"},
      // A type from a newer peer passes; it covers no message.
      {nullptr, static_cast<pb::AuthorizationType>(9), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    // Success maps to empty text, so one column covers both results.
    const auto valid = StakeAuthorization(Record(List::kNone, {}, c.max_tokens, c.type)).ValidateBasic();
    EXPECT_EQ(valid ? "" : valid.error().text(), c.error);
  }
  const auto negative = StakeAuthorization(Record(List::kNone, {}, "-1")).ValidateBasic();
  EXPECT_TRUE(errors::Is(negative.error(), authz::ErrNegativeMaxTokens));

  // Both numbers lie outside 1 to 4 and reach the same default branch. Here the error is visible,
  // whereas MsgTypeURL turns it into empty text.
  for (int type : {0, 9}) {
    const auto url = NormalizeAuthzType(static_cast<pb::AuthorizationType>(type));
    ASSERT_FALSE(url.has_value());
    EXPECT_TRUE(errors::Is(url.error(), authz::ErrUnknownAuthorizationType));
    EXPECT_EQ(url.error().text(), "cannot normalize authz type with types.AuthorizationType: unknown authorization type");
  }
  EXPECT_EQ(*NormalizeAuthzType(pb::AUTHORIZATION_TYPE_REDELEGATE), "/cosmos.staking.v1beta1.MsgBeginRedelegate");
}

}  // namespace
}  // namespace sdk::x::staking::types
