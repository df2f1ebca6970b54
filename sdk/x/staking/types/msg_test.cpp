/*
 * Tests the create-validator message in three groups: building it, unpacking its key and checking
 * the chain's rule. The building tests compare the encoded message with bytes assembled by Varint
 * and Field. The unpacking tests start from decoded bytes or a built message and look at the key's
 * cached value before and after the registry has run. The rule tests take one valid record, alter
 * it per table row and compare the error text and kind, or expect success.
 */
#include "sdk/x/staking/types/msg.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sdk/codec/types/interface_registry.h"
#include "sdk/codec/types/marshal.h"
#include "sdk/crypto/keys/hybrid/hybrid.h"
#include "sdk/types/math/coin.h"
#include "sdk/types/bech32_codec.h"
#include "sdk/types/errors/errors.h"
#include "sdk/types/math/dec.h"
#include "sdk/x/staking/types/errors.h"

namespace sdk::x::staking::types {
namespace {

using platform::Bytes;
using platform::ToString;
using sdk::crypto::keys::hybrid::ConsensusPubKey;
using sdk::types::Coin;
using sdk::types::Int;

// Protobuf wire pieces written out by hand, so the expected bytes do not come from the encoder under test.
std::string Varint(uint64_t v) {
  // Seven bits go out per byte, lowest first, with the top bit set while more follow. The length
  // 1985 becomes 0xC1 0x0F: 1985 is 15 * 128 + 65, and 65 with the top bit set is 0xC1.
  std::string out;
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7f) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
  return out;
}

// A length-delimited field: tag, length, body.
std::string Field(int number, const std::string& body) {
  // The tag is the field number shifted left by three, joined with wire type 2. Field 6 gives 6 *
  // 8 + 2 = 50, or 0x32. Body may itself be built from Field calls, which is how nested messages
  // are written here.
  return Varint(static_cast<uint64_t>(number) << 3 | 2) + Varint(body.size()) + body;
}

// The 1985 bytes a consensus key carries; the message never looks inside them.
Bytes KeyBytes() {
  // The cast keeps the low eight bits, so the pattern wraps: index 0 holds 3, index 36 holds 255
  // and index 37 holds 6. Neighbouring bytes differ, which makes a shifted or truncated copy show
  // up in a comparison.
  Bytes key(1985);
  for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>(i * 7 + 3);
  return key;
}

// The text must be a readable decimal, since the parse result is dereferenced unchecked. On the
// wire a decimal is its value times 10^18 in digits, so 0.10 is written as 1 followed by 17 zeros.
std::string DecWire(const char* text) { return sdk::types::Dec::FromString(text)->Marshal(); }

// A description with one field set, which is enough to count as not empty.
pb::Description Moniker(const std::string& moniker) {
  pb::Description description;
  description.set_moniker(moniker);
  return description;
}

// The commission of the operator's registration: 0.10, at most 0.20, changing by at most 0.01.
pb::CommissionRates RoadCommission() {
  pb::CommissionRates rates;
  rates.set_rate(DecWire("0.10"));
  rates.set_max_rate(DecWire("0.20"));
  rates.set_max_change_rate(DecWire("0.01"));
  return rates;
}

// The road's rates as written: 10^17, 2 x 10^17 and 10^16, digits only.
std::string RoadCommissionBytes() {
  // These digits are spelled out rather than taken from DecWire, so an error in the decimal's own
  // scaling cannot hide on both sides of the comparison.
  return Field(1, "100000000000000000") + Field(2, "200000000000000000") + Field(3, "10000000000000000");
}

// An empty denomination is left out, as proto3 does with empty strings, while the amount is
// written in every case.
std::string CoinBytes(const std::string& denom, const std::string& amount) {
  return (denom.empty() ? "" : Field(1, denom)) + Field(2, amount);
}

// A failed encoding is recorded as a test failure and yields an empty string, so the caller's
// comparison still runs instead of reading a missing result.
std::string Encoded(const MsgCreateValidator& msg) {
  auto bytes = codec::types::Marshal(msg.record());
  EXPECT_TRUE(bytes.has_value()) << bytes.error().text();
  return bytes ? ToString(*bytes) : "";
}

// A public key that implements the key interface but is no protobuf message, so packing it has
// nothing to work on. The method results are placeholders; the one test using it expects the
// constructor to fail.
class NoProtoKey final : public crypto::types::PubKey {
 public:
  crypto::types::Address Address() const override { return {}; }
  platform::Bytes Bytes() const override { return {}; }
  bool Equals(const crypto::types::PubKey&) const override { return false; }
  void Reset() override {}
  std::string String() const override { return "not a message"; }
  std::string_view Type() const override { return "none"; }
  bool VerifySignature(platform::ByteView, platform::ByteView) const override { return false; }
};

TEST(NewMsgCreateValidator, BuildsTheRegistrationMessageWithThePackedKey) {
  // The shared pointer is kept in the test so that its address can be compared with the cached
  // value below.
  const auto key = std::make_shared<ConsensusPubKey>(KeyBytes());
  auto msg = NewMsgCreateValidator("cosmosvaloper1operator", key, sdk::types::NewInt64Coin("uvyr", 1000000),
                                   Moniker("node-7"), RoadCommission(), sdk::types::NewInt(1000000));
  ASSERT_TRUE(msg.has_value()) << msg.error().text();

  const auto pubkey = msg->Pubkey();
  ASSERT_TRUE(pubkey.has_value());
  EXPECT_EQ(pubkey->type_url(), "/cosmos.crypto.hybrid.ConsensusPubKey");
  EXPECT_EQ(ToString(pubkey->value()), Field(1, ToString(KeyBytes())));
  // Pointers are compared, not contents: an equal copy of the key would fail. The cast brings the
  // key to the base type that the cached value points to, so both sides have the same type.
  EXPECT_EQ(pubkey->cached_value().get(), static_cast<const codec::types::ProtoMessage*>(key.get()))
      << "the key itself is the cached value";

  // The key is nested twice: its raw bytes are field 1 of the key message, and that encoded
  // message is field 2 of the Any. The Any in turn becomes field 6 of the whole message.
  const std::string any = Field(1, "/cosmos.crypto.hybrid.ConsensusPubKey") + Field(2, Field(1, ToString(KeyBytes())));
  const std::string expected = Field(1, Field(1, "node-7")) + Field(2, RoadCommissionBytes()) + Field(3, "1000000") +
                               Field(5, "cosmosvaloper1operator") + Field(6, any) +
                               Field(7, CoinBytes("uvyr", "1000000"));
  EXPECT_EQ(Encoded(*msg), expected) << "fields 1, 2, 3, 5, 6, 7 in order; the deprecated field 4 never written";
}

TEST(NewMsgCreateValidator, WithoutAKeyLeavesFieldSixOut) {
  auto msg = NewMsgCreateValidator("cosmosvaloper1operator", nullptr, sdk::types::NewInt64Coin("uvyr", 5), Moniker("m"),
                                   RoadCommission(), sdk::types::NewInt(1000000));
  ASSERT_TRUE(msg.has_value()) << msg.error().text();
  // A null key must leave no trace on either side: Pubkey reports none, and the expected bytes
  // below go straight from field 5 to field 7.
  EXPECT_FALSE(msg->Pubkey().has_value());
  EXPECT_EQ(Encoded(*msg), Field(1, Field(1, "m")) + Field(2, RoadCommissionBytes()) + Field(3, "1000000") +
                               Field(5, "cosmosvaloper1operator") + Field(7, CoinBytes("uvyr", "5")));
}

TEST(NewMsgCreateValidator, AppliesNoRule) {
  // Empty address, zero stake, empty description, unset rates and minimum: all left to the chain.
  auto msg = NewMsgCreateValidator("", nullptr, Coin{"", sdk::types::ZeroInt()}, pb::Description(),
                                   pb::CommissionRates(), Int());
  ASSERT_TRUE(msg.has_value()) << msg.error().text();
  // In memory the unset minimum is an empty string, while the encoding checked below shows "0".
  // Zero thus appears on encoding and not when the message is built.
  EXPECT_EQ(msg->record().min_self_delegation(), "") << "an unset minimum stays unset in memory";
  // The non-nullable parts are still written: an empty description as a zero-length message, each rate
  // and the minimum as "0", the coin with its amount only.
  EXPECT_EQ(Encoded(*msg), Field(1, "") + Field(2, Field(1, "0") + Field(2, "0") + Field(3, "0")) + Field(3, "0") +
                               Field(7, CoinBytes("", "0")));

  pb::CommissionRates out_of_range;
  // A negative rate, a maximum of 7 and a negative minimum would each break the chain's rule, yet
  // building must succeed and keep the minimum's sign.
  out_of_range.set_rate(DecWire("-1"));
  out_of_range.set_max_rate(DecWire("7"));
  auto odd = NewMsgCreateValidator("x", nullptr, sdk::types::NewInt64Coin("uvyr", 1), Moniker("m"), out_of_range,
                                   sdk::types::NewInt(-5));
  ASSERT_TRUE(odd.has_value());
  EXPECT_EQ(odd->record().min_self_delegation(), "-5");
}

TEST(NewMsgCreateValidator, RefusesAKeyThatCannotBePacked) {
  auto msg = NewMsgCreateValidator("cosmosvaloper1operator", std::make_shared<NoProtoKey>(),
                                   sdk::types::NewInt64Coin("uvyr", 1000000), Moniker("m"), RoadCommission(),
                                   sdk::types::NewInt(1));
  ASSERT_FALSE(msg.has_value());
  // The whole text is compared because the constructor hands the packing error on without wrapping
  // it.
  EXPECT_EQ(msg.error().text(), "expecting non nil value to create a new Any, failed packing protobuf message to Any");
}

class UnpackInterfacesTest : public testing::Test {
 protected:
  UnpackInterfacesTest() : registry_(codec::types::InterfaceRegistry::New()) {
    // ConsensusPubKey is the one concrete type registered for the public key interface. Any other
    // type URL is therefore refused, which the error test below depends on.
    registry_->RegisterInterface<crypto::types::PubKey, ConsensusPubKey>("cosmos.crypto.PubKey");
  }

  // A message as a decoder gives it: the key's Any holds only its type URL and bytes.
  static MsgCreateValidator Decoded(const std::string& any) {
    pb::MsgCreateValidator record;
    // An empty argument leaves field 6 out altogether, which decodes as an absent key. A
    // zero-length field 6 would instead decode as a key that is present but empty.
    const std::string bytes = Field(5, "cosmosvaloper1operator") + (any.empty() ? "" : Field(6, any));
    EXPECT_TRUE(codec::types::Unmarshal(platform::AsBytes(bytes), record).has_value());
    return MsgCreateValidator(std::move(record));
  }

  std::unique_ptr<codec::types::InterfaceRegistry> registry_;
};

TEST_F(UnpackInterfacesTest, UnpacksTheKeyAsAnAccountPublicKey) {
  MsgCreateValidator msg =
      Decoded(Field(1, "/cosmos.crypto.hybrid.ConsensusPubKey") + Field(2, Field(1, ToString(KeyBytes()))));
  ASSERT_TRUE(msg.Pubkey().has_value());
  // Decoding alone gives no typed key; the value appears once UnpackInterfaces has run.
  EXPECT_EQ(msg.Pubkey()->cached_value(), nullptr);

  ASSERT_TRUE(msg.UnpackInterfaces(*registry_).has_value());
  const auto pubkey = msg.Pubkey();
  ASSERT_TRUE(pubkey.has_value());
  // The cached value is held as a general protobuf message, so the cast also proves that the
  // registry made the concrete key type.
  const auto* key = dynamic_cast<const ConsensusPubKey*>(pubkey->cached_value().get());
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->Bytes(), KeyBytes());
  // Unpacking writes the key back into the record, and for this key the bytes come out the same as
  // they went in.
  EXPECT_EQ(msg.record().pubkey().value(), Field(1, ToString(KeyBytes())));
}

TEST_F(UnpackInterfacesTest, AcceptsAnAbsentKey) {
  MsgCreateValidator msg = Decoded("");
  ASSERT_TRUE(msg.UnpackInterfaces(*registry_).has_value());
  EXPECT_FALSE(msg.Pubkey().has_value());
  // The write-back is skipped when there was no key, so unpacking must not create an empty field
  // in the record.
  EXPECT_FALSE(msg.record().has_pubkey());
}

TEST_F(UnpackInterfacesTest, ReturnsTheUnpackersErrorAsItIs) {
  // The type URL differs from the registered one in its last part, so the registry finds no
  // concrete type, whatever the bytes hold.
  MsgCreateValidator msg = Decoded(Field(1, "/cosmos.crypto.hybrid.PubKey") + Field(2, Field(1, "k")));
  const auto unpacked = msg.UnpackInterfaces(*registry_);
  ASSERT_FALSE(unpacked.has_value());
  EXPECT_EQ(unpacked.error().text(),
            "no concrete type registered for type URL /cosmos.crypto.hybrid.PubKey against interface "
            "*cosmos.crypto.PubKey");
  // Pubkey still returns a value here, since the failed unpack leaves the packed key in place
  // without a typed one.
  EXPECT_EQ(msg.Pubkey()->cached_value(), nullptr) << "nothing unpacked";
}

TEST_F(UnpackInterfacesTest, AStaleValueBesideTheRecordDoesNotCount) {
  auto msg =
      NewMsgCreateValidator("v", std::make_shared<ConsensusPubKey>(KeyBytes()), sdk::types::NewInt64Coin("uvyr", 1),
                            Moniker("m"), RoadCommission(), sdk::types::NewInt(1));
  ASSERT_TRUE(msg.has_value());
  // The record's bytes change behind SetPubkey while the type URL stays the same. The comparison
  // of bytes alone must make Pubkey ignore the typed key kept from construction.
  msg->mutable_record().mutable_pubkey()->set_value(Field(1, "other"));
  ASSERT_TRUE(msg->Pubkey().has_value());
  EXPECT_EQ(msg->Pubkey()->cached_value(), nullptr);

  ASSERT_TRUE(msg->UnpackInterfaces(*registry_).has_value());
  const auto* key = dynamic_cast<const ConsensusPubKey*>(msg->Pubkey()->cached_value().get());
  ASSERT_NE(key, nullptr);
  // The new key comes from the altered record, not from the older value beside it. Its five bytes
  // also show that unpacking does not insist on the usual key length.
  EXPECT_EQ(ToString(key->Bytes()), "other");
}

// The chain-side rule over a record that passes every check, changed one way per case.
class ValidateTest : public testing::Test {
 protected:
  ValidateTest() : val_codec_("cosmosvaloper") {
    // The address is made by the same codec that later reads it, from 20 equal bytes. If that
    // fails, the fixture records a failure and keeps an empty address.
    auto addr = val_codec_.BytesToString(Bytes(20, 0x5a));
    EXPECT_TRUE(addr.has_value());
    valid_address_ = addr ? *addr : "";
  }

  // The base record for both tables. Delegation and minimum are both 1000000, so the limit is met
  // exactly and raising the minimum by one breaks it.
  pb::MsgCreateValidator Valid() const {
    pb::MsgCreateValidator msg;
    *msg.mutable_description() = Moniker("node");
    *msg.mutable_commission() = RoadCommission();
    msg.set_min_self_delegation("1000000");
    msg.set_validator_address(valid_address_);
    // Setting the type URL is enough to make the key present. Its value stays empty, which passes
    // because the rule does not look inside the key.
    msg.mutable_pubkey()->set_type_url("/cosmos.crypto.hybrid.ConsensusPubKey");
    msg.mutable_value()->set_denom("uvyr");
    msg.mutable_value()->set_amount("1000000");
    return msg;
  }

  platform::Result<void> Validate(const pb::MsgCreateValidator& record) const {
    // The record is wrapped as if just decoded, with no unpacking, so these tests also show that
    // the rule does not need a typed key.
    return MsgCreateValidator(record).Validate(val_codec_);
  }

  sdk::types::Bech32Codec val_codec_;
  std::string valid_address_;
};

// Rows follow the order of the checks. Several break more than one rule at once, and the expected
// text then shows which check ran first; swapping two checks in Validate would change the answer.
TEST_F(ValidateTest, FirstFailureWins) {
  namespace errors = sdk::types::errors;
  using Change = void (*)(pb::MsgCreateValidator&);
  struct Case {
    const char* why;
    Change change;
    const char* text;
    // A reference, so the error named in a row must outlive the table; the shared error constants
    // do.
    const platform::Error& kind;
  };
  const Case cases[] = {
      {"empty address, everything else missing too",
       [](pb::MsgCreateValidator& m) { m = pb::MsgCreateValidator(); },
       "invalid validator address: empty address string is not allowed: invalid address", errors::ErrInvalidAddress},
      {"no key, no coin",
       [](pb::MsgCreateValidator& m) {
         // The coin is removed along with the key, so the key error proves that the key is checked
         // before the delegation.
         m.clear_pubkey();
         m.clear_value();
       },
       "empty validator public key", ErrEmptyValidatorPubKey},
      {"zero self delegation", [](pb::MsgCreateValidator& m) { m.mutable_value()->set_amount("0"); },
       "invalid delegation amount: invalid request", errors::ErrInvalidRequest},
      {"negative self delegation", [](pb::MsgCreateValidator& m) { m.mutable_value()->set_amount("-5"); },
       "invalid delegation amount: invalid request", errors::ErrInvalidRequest},
      {"unset self delegation", [](pb::MsgCreateValidator& m) { m.mutable_value()->clear_amount(); },
       "invalid delegation amount: invalid request", errors::ErrInvalidRequest},
      {"bad denomination", [](pb::MsgCreateValidator& m) { m.mutable_value()->set_denom("1vyr"); },
       "invalid delegation amount: invalid request", errors::ErrInvalidRequest},
      {"unreadable amount", [](pb::MsgCreateValidator& m) { m.mutable_value()->set_amount("12x"); },
       "invalid delegation amount: invalid request", errors::ErrInvalidRequest},
      {"empty description and empty commission",
       [](pb::MsgCreateValidator& m) {
         // With both parts missing, the description's error has to win, since it is checked before
         // the commission.
         m.clear_description();
         m.clear_commission();
       },
       "empty description: invalid request", errors::ErrInvalidRequest},
      {"empty commission", [](pb::MsgCreateValidator& m) { m.clear_commission(); },
       "empty commission: invalid request", errors::ErrInvalidRequest},
      {"max rate above one, minimum unset too",
       [](pb::MsgCreateValidator& m) {
         // The smallest step above one that 18 decimal places allow. The minimum is cleared too,
         // so the commission error shows that rates are judged before the minimum.
         m.mutable_commission()->set_max_rate(DecWire("1.000000000000000001"));
         m.clear_min_self_delegation();
       },
       "commission cannot be more than 100%", ErrCommissionHuge},
      {"unset minimum", [](pb::MsgCreateValidator& m) { m.clear_min_self_delegation(); },
       "minimum self delegation must be a positive integer: invalid request", errors::ErrInvalidRequest},
      {"zero minimum", [](pb::MsgCreateValidator& m) { m.set_min_self_delegation("0"); },
       "minimum self delegation must be a positive integer: invalid request", errors::ErrInvalidRequest},
      {"negative minimum", [](pb::MsgCreateValidator& m) { m.set_min_self_delegation("-1"); },
       "minimum self delegation must be a positive integer: invalid request", errors::ErrInvalidRequest},
      {"self delegation one below the minimum",
       [](pb::MsgCreateValidator& m) { m.set_min_self_delegation("1000001"); },
       "validator's self delegation must be greater than their minimum self delegation",
       ErrSelfDelegationBelowMinimum},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Each row starts from a fresh valid record, so changes do not carry over from one case to the
    // next.
    pb::MsgCreateValidator record = Valid();
    c.change(record);
    const auto result = Validate(record);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().text(), c.text);
    // The kind is checked apart from the text, because a wrapped error must still be recognised as
    // the error it wraps.
    EXPECT_TRUE(errors::Is(result.error(), c.kind));
  }
}

TEST_F(ValidateTest, AddressOfAnotherPrefixCarriesTheCodecsText) {
  pb::MsgCreateValidator record = Valid();
  // The same 20 bytes as the valid address, encoded under another prefix, so the prefix is the one
  // thing that can make the address fail.
  auto account = sdk::types::Bech32Codec("cosmos").BytesToString(Bytes(20, 0x5a));
  ASSERT_TRUE(account.has_value());
  record.set_validator_address(*account);
  // The codec's own text is asked for here instead of being written out, so the test checks the
  // wrapping and does not depend on the codec's wording.
  const auto want = val_codec_.StringToBytes(*account);
  ASSERT_FALSE(want.has_value());
  const auto result = Validate(record);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().text(), "invalid validator address: " + want.error().text() + ": invalid address");
}

// The accepting side of the rule: values on the limit, and properties that Validate leaves
// unchecked.
TEST_F(ValidateTest, WhatPasses) {
  using Change = void (*)(pb::MsgCreateValidator&);
  struct Case {
    const char* why;
    Change change;
  };
  const Case cases[] = {
      {"the road's message: 0.10 / 0.20 / 0.01, self delegation equal to the minimum",
       [](pb::MsgCreateValidator&) {}},
      {"three rates set to zero are not empty",
       [](pb::MsgCreateValidator& m) {
         // A rate of "0" is set, whereas a cleared one is unset. Only a commission with all three
         // unset counts as empty, so these zeros go on to the rate checks and pass them.
         m.mutable_commission()->set_rate("0");
         m.mutable_commission()->set_max_rate("0");
         m.mutable_commission()->set_max_change_rate("0");
       }},
      {"partly unset rates read as zero", [](pb::MsgCreateValidator& m) { m.mutable_commission()->clear_rate(); }},
      {"a description of details alone",
       [](pb::MsgCreateValidator& m) {
         // Clearing first removes the moniker from the base record, leaving details as the one
         // field that keeps the description from being empty.
         m.mutable_description()->Clear();
         m.mutable_description()->set_details("d");
       }},
      {"description lengths are not looked at",
       [](pb::MsgCreateValidator& m) { m.mutable_description()->set_moniker(std::string(71, 'm')); }},
      {"the deprecated delegator address is not looked at",
       [](pb::MsgCreateValidator& m) {
         // Through reflection: the generated setter is marked deprecated.
         m.GetReflection()->SetString(&m, m.GetDescriptor()->FindFieldByName("delegator_address"), "not an address");
       }},
      {"self delegation above the minimum", [](pb::MsgCreateValidator& m) { m.set_min_self_delegation("1"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    pb::MsgCreateValidator record = Valid();
    c.change(record);
    const auto result = Validate(record);
    // The error text is streamed only when the expectation fails, so it is not read from a
    // successful result.
    EXPECT_TRUE(result.has_value()) << result.error().text();
  }
}

}  // namespace
}  // namespace sdk::x::staking::types
