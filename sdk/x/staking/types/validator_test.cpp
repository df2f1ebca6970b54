/*
 * Checks the validator record's arithmetic, status rules, key handling, equality and wire form,
 * with expected values written out as literals. Small builders turn decimal texts into a record
 * and wrap it in a Validator; the tests then call the value's methods and compare the returned
 * copies, texts or errors. Two kinds of failure are kept apart: a returned Result error is
 * inspected for its identity and text, while a broken precondition must stop the program with a
 * given message. A key packed in memory keeps its typed value, but taking the plain record drops
 * it, so tests that go through a record must call UnpackInterfaces with a registry before they
 * read the key.
 */
#include "sdk/x/staking/types/validator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sdk/codec/types/interface_registry.h"
#include "sdk/codec/types/marshal.h"
#include "sdk/crypto/keys/ed25519/ed25519.h"
#include "sdk/crypto/keys/hybrid/hybrid.h"
#include "sdk/types/errors/errors.h"
#include "sdk/types/math/coin.h"
#include "sdk/x/staking/types/errors.h"
#include "tests/support/program_stop.h"

#include <google/protobuf/util/message_differencer.h>

namespace sdk::x::staking::types {
namespace {

using platform::Bytes;
using sdk::types::Dec;
using sdk::types::Int;
using Ed25519PubKey = sdk::crypto::keys::ed25519::PubKey;
namespace errors = sdk::types::errors;

// Reads display text such as "0.5". The result is dereferenced without a check, so a caller must
// pass a literal that parses.
Dec D(const char* text) { return *Dec::FromString(text); }
// Reads the integer wire text, sign included: the RemoveTokens test passes "-1" through here to
// reach the negative check.
Int I(const char* text) { return *Int::Unmarshal(text); }

// Builds a validator with an operator, a status, tokens and shares; the key, description,
// commission and minimum self delegation stay unset. Both amounts are parsed and written back in
// wire form, because the record stores wire texts and the decimal's wire form need not be its
// display text. The default status is bonded, so the power tests get a nonzero power unless they
// change it.
Validator WithAmounts(const char* tokens, const char* shares, pb::BondStatus status = pb::BOND_STATUS_BONDED) {
  pb::Validator record;
  record.set_operator_address("cosmosvaloper1operator");
  record.set_status(status);
  record.set_tokens(I(tokens).String());
  record.set_delegator_shares(D(shares).Marshal());
  return Validator(std::move(record));
}

// Makes a 32-byte key of one repeated byte. Equal fills give equal keys in separate objects, so a
// test can rebuild the expected key instead of keeping a pointer to it.
std::shared_ptr<Ed25519PubKey> Key(uint8_t fill) { return std::make_shared<Ed25519PubKey>(Bytes(32, fill)); }

// Packs the key with its typed value still attached, so ConsPubKey works on the result without a
// registry. Calling record() on it leaves only the type URL and bytes. The validator is bonded
// with 5000000 tokens, which is power 5 at the default reduction.
Validator WithKey(std::shared_ptr<crypto::types::PubKey> key) {
  Validator v = WithAmounts("5000000", "5000000");
  v.SetConsensusPubkey(*Any::New(crypto::types::AsProtoMessage(key)));
  return v;
}

// Exact quotients worked out with Python's fractions module: s × tokens ÷
// delegator shares at 18 places, rounded half to even, truncated, and rounded
// up.
TEST(ValidatorShares, TokensFromSharesAgreesWithTheExactQuotient) {
  struct Case {
    const char* tokens;
    const char* delegator_shares;
    const char* shares;
    const char* rounded;
    const char* truncated;
    const char* rounded_up;
  };
  // The row with 7 tokens and 4 shares is no tie: 1.75 units round to 2 and truncate to 1. In the
  // row with 333333333333.333333333333333333 shares the exact quotient is above 4.5 by about
  // 4.5e-30, so only rounding up moves. In the row with 7 shares the product is
  // 2999999999999999997.999999999999999999, which divides by 7 exactly, so all three agree. The
  // last row uses 2^256 - 1 tokens, whose value scaled to 18 places no longer fits in 256 bits.
  const Case cases[] = {
      {"100", "100.0", "1.0", "1.000000000000000000", "1.000000000000000000", "1.000000000000000000"},
      {"3", "2.0", "1.0", "1.500000000000000000", "1.500000000000000000", "1.500000000000000000"},
      {"2", "3.0", "1.0", "0.666666666666666667", "0.666666666666666666", "0.666666666666666667"},
      {"1", "3.0", "1.0", "0.333333333333333333", "0.333333333333333333", "0.333333333333333334"},
      // Ties: 2.5, 0.5 and 1.5 units of the 18th place go to the even
      // neighbour.
      {"5", "2.0", "0.000000000000000001", "0.000000000000000002", "0.000000000000000002", "0.000000000000000003"},
      {"1", "2.0", "0.000000000000000001", "0.000000000000000000", "0.000000000000000000", "0.000000000000000001"},
      {"3", "2.0", "0.000000000000000001", "0.000000000000000002", "0.000000000000000001", "0.000000000000000002"},
      {"7", "4.0", "0.000000000000000001", "0.000000000000000002", "0.000000000000000001", "0.000000000000000002"},
      {"1", "6.0", "0.000000000000000003", "0.000000000000000000", "0.000000000000000000", "0.000000000000000001"},
      // Multiplying first keeps digits that dividing first would lose.
      {"1000000000000", "333333333333.333333333333333333", "1.5", "4.500000000000000000", "4.500000000000000000",
       "4.500000000000000001"},
      {"999999999999999999", "7.0", "3.000000000000000001", "428571428571428571.142857142857142857",
       "428571428571428571.142857142857142857", "428571428571428571.142857142857142857"},
      {"11579208923731619542357098500868790785326998466564056403945758400791312"
       "9639935",
       "1.0", "1.0",
       "11579208923731619542357098500868790785326998466564056403945758400791312"
       "9639935.000000000000000000",
       "11579208923731619542357098500868790785326998466564056403945758400791312"
       "9639935.000000000000000000",
       "11579208923731619542357098500868790785326998466564056403945758400791312"
       "9639935.000000000000000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tokens) + " / " + c.delegator_shares + " x " + c.shares);
    const Validator v = WithAmounts(c.tokens, c.delegator_shares);
    // The three forms are compared on the same validator and shares, as text, so every one of the
    // 18 places counts, trailing zeros included.
    EXPECT_EQ(v.TokensFromShares(D(c.shares)).String(), c.rounded);
    EXPECT_EQ(v.TokensFromSharesTruncated(D(c.shares)).String(), c.truncated);
    EXPECT_EQ(v.TokensFromSharesRoundUp(D(c.shares)).String(), c.rounded_up);
  }
}

// Two division routes must give the same truncated shares. With 7 tokens, 1.000000000000000001
// shares and an amount of 3, the exact value is 3.000000000000000003 / 7, or 0.428571428571428571
// and about 0.857 of a further unit; rounding to nearest would end in 572, so this row shows that
// both routes truncate.
TEST(ValidatorShares, SharesFromTokensAgreesWithTheExactQuotient) {
  struct Case {
    const char* tokens;
    const char* delegator_shares;
    const char* amount;
    const char* shares;  // truncated, by both forms
  };
  const Case cases[] = {
      {"100", "100.0", "50", "50.000000000000000000"},
      {"200", "100.0", "100", "50.000000000000000000"},
      {"3", "1.0", "1", "0.333333333333333333"},
      {"3", "2.0", "1", "0.666666666666666666"},
      {"7", "1.000000000000000001", "3", "0.428571428571428571"},
      {"1", "0.000000000000000001", "1", "0.000000000000000001"},
      {"1000000", "0.5", "1", "0.000000500000000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tokens) + " / " + c.delegator_shares + " x " + c.amount);
    const Validator v = WithAmounts(c.tokens, c.delegator_shares);
    auto shares = v.SharesFromTokens(I(c.amount));
    ASSERT_TRUE(shares.has_value());
    EXPECT_EQ(shares->String(), c.shares);
    auto truncated = v.SharesFromTokensTruncated(I(c.amount));
    ASSERT_TRUE(truncated.has_value());
    EXPECT_EQ(truncated->String(), c.shares);
  }

  // Ten shares over no tokens leave no price per share, since the token count is the divisor. Both
  // forms report this as an error the caller can handle.
  const Validator empty = WithAmounts("0", "10");
  for (const auto& result : {empty.SharesFromTokens(I("5")), empty.SharesFromTokensTruncated(I("5"))}) {
    ASSERT_FALSE(result.has_value());
    // The error is matched by identity as well as by text, so a different error with the same
    // wording would not pass.
    EXPECT_TRUE(errors::Is(result.error(), ErrInsufficientShares));
    EXPECT_EQ(result.error().text(), "insufficient delegation shares");
  }
}

// Here the delegator shares are the divisor, and a zero stops the program instead of returning an
// error as SharesFromTokens does for zero tokens. A caller must therefore check for issued shares
// first.
TEST(ValidatorShares, ZeroDelegatorSharesStopTokensFromShares) {
  // Chain-side state never asks this of a validator that issued no shares.
  const Validator v = WithAmounts("100", "0");
  EXPECT_PROGRAM_STOP(v.TokensFromShares(D("1")), "division by zero");
  EXPECT_PROGRAM_STOP(v.TokensFromSharesTruncated(D("1")), "division by zero");
  EXPECT_PROGRAM_STOP(v.TokensFromSharesRoundUp(D("1")), "division by zero");
}

TEST(ValidatorShares, AddTokensFromDel) {
  struct Case {
    const char* tokens;
    const char* shares;
    const char* amount;
    const char* issued;
    const char* tokens_after;
    const char* shares_after;
  };
  // Second row: 100 shares x 100 / 200 tokens issues 50, and 300 tokens over 150 shares still
  // gives 2 tokens per share. Third row: 1 x 1 / 3 is truncated to 0.333333333333333333, so the 4
  // tokens are spread over slightly less than 4/3 shares and the rounding loss goes to the holders
  // as a whole.
  const Case cases[] = {
      {"0", "0", "100", "100.000000000000000000", "100", "100.000000000000000000"},
      {"200", "100", "100", "50.000000000000000000", "300", "150.000000000000000000"},
      {"3", "1", "1", "0.333333333333333333", "4", "1.333333333333333333"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tokens);
    const Validator v = WithAmounts(c.tokens, c.shares);
    auto [after, issued] = v.AddTokensFromDel(I(c.amount));
    EXPECT_EQ(issued.String(), c.issued);
    EXPECT_EQ(after.GetTokens().String(), c.tokens_after);
    EXPECT_EQ(after.GetDelegatorShares().String(), c.shares_after);
    // Guards the value semantics: the change shows only in the returned copy, so a caller that
    // drops the copy loses the delegation.
    EXPECT_EQ(v.GetTokens().String(), c.tokens) << "the original stays";
  }
  // Zero tokens with 10 shares is the state InvalidExRate reports. It must not be taken for a
  // first delegation, which needs zero shares as well.
  EXPECT_PROGRAM_STOP(WithAmounts("0", "10").AddTokensFromDel(I("1")), "insufficient delegation shares");
}

TEST(ValidatorShares, RemoveDelShares) {
  // The last shares take every token, leftovers of rounding included.
  auto [all, released_all] = WithAmounts("10", "3").RemoveDelShares(D("3"));
  EXPECT_EQ(released_all.String(), "10");
  EXPECT_TRUE(all.GetTokens().IsZero());
  // Tokens and shares reach zero together; leftover tokens without shares would belong to no
  // delegator.
  EXPECT_TRUE(all.GetDelegatorShares().IsZero());

  // Otherwise the truncated token value: 1 share of 3 over 10 tokens is 3.33..,
  // so 3.
  auto [part, released] = WithAmounts("10", "3").RemoveDelShares(D("1"));
  EXPECT_EQ(released.String(), "3");
  // The truncated third of a token stays behind: 7 tokens over 2 shares is 3.5 per share, up from
  // 3.33.
  EXPECT_EQ(part.GetTokens().String(), "7");
  EXPECT_EQ(part.GetDelegatorShares().String(), "2.000000000000000000");

  // Six of 3 shares are worth 6 x 10 / 3 = 20 tokens, more than the 10 held. The stop comes from
  // the token amount, as its message shows.
  EXPECT_PROGRAM_STOP(WithAmounts("10", "3").RemoveDelShares(D("6")),
                      "attempting to remove more tokens than available in validator");
}

TEST(ValidatorShares, RemoveTokens) {
  EXPECT_EQ(WithAmounts("10", "10").RemoveTokens(I("4")).GetTokens().String(), "6");
  // Removing exactly what is held is allowed; the limit is crossed at 11.
  EXPECT_EQ(WithAmounts("10", "10").RemoveTokens(I("10")).GetTokens().String(), "0");
  EXPECT_PROGRAM_STOP(WithAmounts("10", "10").RemoveTokens(I("-1")),
                      "should not happen: trying to remove negative tokens -1");
  EXPECT_PROGRAM_STOP(WithAmounts("10", "10").RemoveTokens(I("11")),
                      "should not happen: only have 10 tokens, trying to remove 11");
}

// Only the bonded status gives bonded tokens and consensus power, while potential power ignores
// the status. With a reduction of one million, 25999999 tokens make power 25, because the
// remainder is dropped and not rounded to 26.
TEST(ValidatorStatus, PowerAndBondedTokensFollowTheStatus) {
  const Int reduction = sdk::types::DefaultPowerReduction();
  const Validator bonded = WithAmounts("25999999", "25999999");
  EXPECT_EQ(bonded.ConsensusPower(reduction), 25);
  EXPECT_EQ(bonded.GetConsensusPower(reduction), 25);
  EXPECT_EQ(bonded.BondedTokens().String(), "25999999");
  // The unspecified status is included so that a record whose status was never set also counts as
  // not bonded.
  for (pb::BondStatus status : {pb::BOND_STATUS_UNBONDED, pb::BOND_STATUS_UNBONDING, pb::BOND_STATUS_UNSPECIFIED}) {
    const Validator v = bonded.UpdateStatus(status);
    EXPECT_EQ(v.GetStatus(), status);
    EXPECT_EQ(v.ConsensusPower(reduction), 0);
    EXPECT_TRUE(v.BondedTokens().IsZero());
    EXPECT_EQ(v.PotentialConsensusPower(reduction), 25);
    // Two separate updates to the same status must give equal copies.
    EXPECT_TRUE(v.MinEqual(bonded.UpdateStatus(status)));
  }
  EXPECT_TRUE(bonded.IsBonded());
  EXPECT_TRUE(bonded.UpdateStatus(pb::BOND_STATUS_UNBONDED).IsUnbonded());
  EXPECT_TRUE(bonded.UpdateStatus(pb::BOND_STATUS_UNBONDING).IsUnbonding());

  // The rate is invalid only for zero tokens with positive shares; a new validator with neither is
  // fine, as the next check shows.
  EXPECT_TRUE(WithAmounts("0", "1").InvalidExRate());
  EXPECT_FALSE(WithAmounts("0", "0").InvalidExRate());
  EXPECT_FALSE(WithAmounts("1", "1").InvalidExRate());
}

TEST(ValidatorStatus, SetInitialCommission) {
  // The rates are the current rate, the maximum and the maximum change, in that order; the update
  // time is left at its default.
  Commission good{{D("0.1"), D("0.2"), D("0.01")}, {}};
  auto set = WithAmounts("1", "1").SetInitialCommission(good);
  ASSERT_TRUE(set.has_value());
  EXPECT_EQ(set->GetCommission().String(), "0.100000000000000000");

  // A rate of 0.3 exceeds the maximum of 0.2, so validation refuses it.
  Commission bad{{D("0.3"), D("0.2"), D("0.01")}, {}};
  auto refused = WithAmounts("1", "1").SetInitialCommission(bad);
  ASSERT_FALSE(refused.has_value());
  // The expected text is taken from Validate itself, so the test pins that the error passes
  // through unchanged without fixing its wording.
  EXPECT_EQ(refused.error().text(), bad.commission_rates.Validate().error().text());
}

// One key is followed through each accessor: the typed key, its address, the consensus layer's
// protobuf form and the update sent to the engine. No registry is needed, because WithKey leaves
// the typed value attached.
TEST(ValidatorKeys, ConsensusKeyConversions) {
  auto key = Key(9);
  const Validator v = WithKey(key);
  auto cons = v.ConsPubKey();
  ASSERT_TRUE(cons.has_value());
  EXPECT_TRUE((*cons)->Equals(*key));
  EXPECT_EQ(*v.GetConsAddr(), key->Address().Bytes());
  auto cmt = v.CmtConsPublicKey();
  ASSERT_TRUE(cmt.has_value()) << cmt.error().text();
  // Comparing with the 32 raw fill bytes shows that the conversion carries the key over unaltered.
  EXPECT_EQ(cmt->ed25519(), std::string(32, '\x09'));
  EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(*v.TmConsPublicKey(), *cmt));

  const ValidatorUpdate update = v.ABCIValidatorUpdate(sdk::types::DefaultPowerReduction());
  EXPECT_EQ(update.pub_key.ed25519(), cmt->ed25519());
  EXPECT_EQ(update.power, 5);
  // A zero-power update tells the engine to drop the validator, so it must still carry the key
  // that identifies it, although this validator is bonded with power 5.
  EXPECT_EQ(v.ABCIValidatorUpdateZero().power, 0);
  EXPECT_EQ(v.ABCIValidatorUpdateZero().pub_key.ed25519(), cmt->ed25519());
}

TEST(ValidatorKeys, WithoutAnUnpackedKey) {
  const Validator none = WithAmounts("1", "1");
  // Copying the record out leaves the key's type URL and bytes without a typed value, the state of
  // a validator just decoded from the wire.
  pb::Validator decoded = WithKey(Key(1)).record();
  const Validator packed{decoded};
  struct Case {
    const char* why;
    // A reference, so the validators named in the table must outlive it.
    const Validator& v;
    const char* text;
  };
  const Case cases[] = {
      {"no key", none, "expecting cryptotypes.PubKey, got <nil>: invalid type"},
      {"a key never unpacked", packed, "expecting cryptotypes.PubKey, got <nil>: invalid type"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // The address and the protobuf conversion both go through the typed key, so all three
    // accessors must fail with the same error.
    for (const auto& error : {c.v.ConsPubKey().error(), c.v.CmtConsPublicKey().error(), c.v.GetConsAddr().error()}) {
      EXPECT_EQ(error.text(), c.text);
      // The wrapped error still matches its root, so callers can test for the kind of error
      // without parsing the text.
      EXPECT_TRUE(errors::Is(error, errors::ErrInvalidType));
    }
  }

  // A cached value that is no account key names its type.
  Validator other = WithAmounts("1", "1");
  // SetConsensusPubkey accepts a packed message of any type; the mismatch appears only when the
  // key is read.
  other.SetConsensusPubkey(*Any::New(codec::types::MakeMsg(pb::Description())));
  EXPECT_EQ(other.ConsPubKey().error().text(),
            "expecting cryptotypes.PubKey, got "
            "cosmos.staking.v1beta1.Description: invalid type");

  // A key the consensus layer does not take stops the update.
  const Validator account_key = WithKey(std::make_shared<crypto::keys::hybrid::PubKey>(Bytes(8, 1)));
  auto refused = account_key.CmtConsPublicKey();
  ASSERT_FALSE(refused.has_value());
  // The conversion's own error text is expected as the stop message, linking the returned error to
  // the stop. The zero-power update below stops as well, because it converts the same key.
  EXPECT_PROGRAM_STOP(account_key.ABCIValidatorUpdate(sdk::types::DefaultPowerReduction()), refused.error().text());
  EXPECT_PROGRAM_STOP(account_key.ABCIValidatorUpdateZero(), refused.error().text());
}

TEST(ValidatorKeys, UnpackInterfaces) {
  auto registry = codec::types::InterfaceRegistry::New();
  // Only the ed25519 key is registered, so any other type URL has to fail the lookup.
  registry->RegisterInterface<crypto::types::PubKey, Ed25519PubKey>("cosmos.crypto.PubKey");
  auto key = Key(4);
  // Taken through record() so that the key below can come only from unpacking.
  pb::Validator record = WithKey(key).record();
  Validator decoded(record);
  ASSERT_TRUE(decoded.UnpackInterfaces(*registry).has_value());
  EXPECT_TRUE((*decoded.ConsPubKey())->Equals(*key));

  Validator keyless = WithAmounts("1", "1");
  // A missing key is no error while unpacking; it surfaces later, when ConsPubKey is called.
  EXPECT_TRUE(keyless.UnpackInterfaces(*registry).has_value());

  // Only the type URL changes and the bytes remain a good ed25519 key, so the failure comes from
  // the type lookup. The validator decoded above holds its own copy and is not affected.
  record.mutable_consensus_pubkey()->set_type_url("/cosmos.crypto.secp256k1.PubKey");
  Validator unknown(record);
  EXPECT_EQ(unknown.UnpackInterfaces(*registry).error().text(),
            "no concrete type registered for type URL "
            "/cosmos.crypto.secp256k1.PubKey against interface "
            "*cosmos.crypto.PubKey");
}

// Each row changes one field of a common base and states what both comparisons must say. MinEqual
// covers the identifying and economic fields, Equal adds the unbonding height and time, and
// neither looks at the hold count or unbonding ids.
TEST(ValidatorEquality, MinEqualAndEqual) {
  pb::Validator base = WithKey(Key(2)).record();
  base.mutable_description()->set_moniker("node");
  base.mutable_commission()->mutable_commission_rates()->set_rate(D("0.1").Marshal());
  base.set_min_self_delegation("1");
  using Change = void (*)(pb::Validator&);
  struct Case {
    const char* why;
    Change change;
    bool min_equal;
    bool equal;
  };
  // The row for the maximum rate sets "0" where the base has no text: amounts are compared as
  // values, with unset read as zero. The key rows differ in the packed bytes or type URL alone, so
  // the keys need no unpacking to be compared.
  const Case cases[] = {
      {"same", [](pb::Validator&) {}, true, true},
      {"hold count", [](pb::Validator& v) { v.set_unbonding_on_hold_ref_count(3); }, true, true},
      {"unbonding ids", [](pb::Validator& v) { v.add_unbonding_ids(7); }, true, true},
      {"a max rate of zero against an unset one",
       [](pb::Validator& v) { v.mutable_commission()->mutable_commission_rates()->set_max_rate("0"); }, true, true},
      {"unbonding height", [](pb::Validator& v) { v.set_unbonding_height(1); }, true, false},
      {"unbonding time by a nanosecond", [](pb::Validator& v) { v.mutable_unbonding_time()->set_nanos(1); }, true,
       false},
      {"operator", [](pb::Validator& v) { v.set_operator_address("x"); }, false, false},
      {"status", [](pb::Validator& v) { v.set_status(pb::BOND_STATUS_UNBONDED); }, false, false},
      {"tokens", [](pb::Validator& v) { v.set_tokens("5000001"); }, false, false},
      {"shares", [](pb::Validator& v) { v.set_delegator_shares("1"); }, false, false},
      {"details", [](pb::Validator& v) { v.mutable_description()->set_details("d"); }, false, false},
      {"security contact", [](pb::Validator& v) { v.mutable_description()->set_security_contact("s"); }, false, false},
      {"rate", [](pb::Validator& v) { v.mutable_commission()->mutable_commission_rates()->set_rate("2"); }, false,
       false},
      {"commission update time",
       [](pb::Validator& v) { v.mutable_commission()->mutable_update_time()->set_seconds(1); }, false, false},
      {"jailed", [](pb::Validator& v) { v.set_jailed(true); }, false, false},
      {"min self delegation", [](pb::Validator& v) { v.set_min_self_delegation("2"); }, false, false},
      {"key bytes", [](pb::Validator& v) { v.mutable_consensus_pubkey()->set_value("x"); }, false, false},
      {"key type", [](pb::Validator& v) { v.mutable_consensus_pubkey()->set_type_url("/x"); }, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // A fresh copy for each row keeps one change from leaking into the next.
    pb::Validator changed = base;
    c.change(changed);
    EXPECT_EQ(Validator(base).MinEqual(Validator(changed)), c.min_equal);
    EXPECT_EQ(Validator(base).Equal(Validator(changed)), c.equal);
    // Checked in both directions, since a comparison that treats unset values specially could
    // easily become one-sided.
    EXPECT_EQ(Validator(changed).Equal(Validator(base)), c.equal);
  }
}

TEST(ValidatorWire, UnbondingIdsArePacked) {
  pb::Validator record;
  record.add_unbonding_ids(1);
  record.add_unbonding_ids(300);
  auto bytes = codec::types::Marshal(record);
  ASSERT_TRUE(bytes.has_value());
  const std::string wire = platform::ToString(*bytes);
  // Field 13, length-delimited, 3 bytes: 0x01 then 300 as 0xac 0x02.
  EXPECT_NE(wire.find(std::string("\x6a\x03\x01\xac\x02", 5)), std::string::npos);
}

TEST(HistoricalInfo, EqualAndUnpack) {
  pb::HistoricalInfo record;
  record.mutable_header()->set_chain_id("vyr-1");
  record.mutable_header()->set_height(7);
  *record.add_valset() = WithKey(Key(1)).record();
  *record.add_valset() = WithKey(Key(2)).record();
  // Left without unpacking, so the comparisons below work on packed keys alone.
  const HistoricalInfo info(record);
  using Change = void (*)(pb::HistoricalInfo&);
  struct Case {
    const char* why;
    Change change;
    bool equal;
  };
  // Validators are compared with Equal and by position: a changed hold count is ignored, while
  // swapping the same two validators or removing one makes the records differ.
  const Case cases[] = {
      {"same", [](pb::HistoricalInfo&) {}, true},
      {"a validator's hold count",
       [](pb::HistoricalInfo& r) { r.mutable_valset(1)->set_unbonding_on_hold_ref_count(1); }, true},
      {"header height", [](pb::HistoricalInfo& r) { r.mutable_header()->set_height(8); }, false},
      {"header time", [](pb::HistoricalInfo& r) { r.mutable_header()->mutable_time()->set_nanos(1); }, false},
      {"validators swapped", [](pb::HistoricalInfo& r) { r.mutable_valset()->SwapElements(0, 1); }, false},
      {"one validator fewer", [](pb::HistoricalInfo& r) { r.mutable_valset()->RemoveLast(); }, false},
      {"a validator's tokens", [](pb::HistoricalInfo& r) { r.mutable_valset(0)->set_tokens("1"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    pb::HistoricalInfo changed = record;
    c.change(changed);
    EXPECT_EQ(info.Equal(HistoricalInfo(changed)), c.equal);
  }

  auto registry = codec::types::InterfaceRegistry::New();
  registry->RegisterInterface<crypto::types::PubKey, Ed25519PubKey>("cosmos.crypto.PubKey");
  HistoricalInfo decoded(record);
  ASSERT_TRUE(decoded.UnpackInterfaces(*registry).has_value());
  // The constructor does not fill the set; UnpackInterfaces does. Checking the size first also
  // protects the index below.
  ASSERT_EQ(decoded.Valset().size(), 2u);
  EXPECT_TRUE((*decoded.Valset()[1].ConsPubKey())->Equals(*Key(2)));

  pb::HistoricalInfo broken = record;
  // The second validator is broken, so unpacking has to go past a good first one, and the error
  // text must arrive without any added position.
  broken.mutable_valset(1)->mutable_consensus_pubkey()->set_type_url("/unknown");
  HistoricalInfo bad(broken);
  EXPECT_EQ(bad.UnpackInterfaces(*registry).error().text(),
            "no concrete type registered for type URL /unknown against "
            "interface *cosmos.crypto.PubKey");
}

// Writes a genesis state to bytes and reads it back before unpacking, so the key is rebuilt from
// what the wire carries. The total power is held as text and returns as the same digits; it is not
// tied here to the single listed power of 12.
TEST(StakingGenesis, UnpacksTheValidatorsAndCarriesTheTotalPowerAsText) {
  pb::GenesisState record;
  record.set_last_total_power("12345");
  auto* power = record.add_last_validator_powers();
  power->set_address("cosmosvaloper1operator");
  power->set_power(12);
  *record.add_validators() = WithKey(Key(3)).record();
  auto bytes = codec::types::Marshal(record);
  ASSERT_TRUE(bytes.has_value());
  pb::GenesisState read;
  ASSERT_TRUE(codec::types::Unmarshal(*bytes, read).has_value());
  EXPECT_EQ(read.last_total_power(), "12345");

  auto registry = codec::types::InterfaceRegistry::New();
  registry->RegisterInterface<crypto::types::PubKey, Ed25519PubKey>("cosmos.crypto.PubKey");
  // Wraps the state as read, where each key is still only a type URL and bytes; the validators
  // become available through UnpackInterfaces.
  GenesisState state(read);
  ASSERT_TRUE(state.UnpackInterfaces(*registry).has_value());
  ASSERT_EQ(state.Validators().size(), 1u);
  EXPECT_TRUE((*state.Validators()[0].ConsPubKey())->Equals(*Key(3)));
}

}  // namespace
}  // namespace sdk::x::staking::types
