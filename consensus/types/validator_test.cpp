/*
 * Checks the validator record from the outside: its basic checks, its ordering by proposer
 * priority, its text form, its encoded bytes and its protobuf round trip. Expected bytes and texts
 * are largely put together in the tests from the key and the power, so a change inside Validator
 * shows up as a difference. Ed25519 keys are built from small seeds and are repeatable, while
 * hybrid keys come from GenerateKey, so what is expected of them is computed from the key at hand.
 * Failures that end the program are matched by their text through EXPECT_PROGRAM_STOP.
 */
#include "consensus/types/validator.h"

#include <gtest/gtest.h>

#include <string>

#include "consensus/crypto/encoding/encoding.h"
#include "consensus/crypto/hybrid/hybrid.h"
#include "consensus/libs/protoio/protoio.h"
#include "consensus/types/validator_test_keys_test.h"
#include "consensus/types/voting_power.h"
#include "platform/hex.h"
#include "tests/support/program_stop.h"

namespace consensus::types {
namespace {

using testing::Ed25519Key;
using testing::Ed25519Validator;

std::string Upper(platform::ByteView bytes) { return platform::hex::EncodeUpper(bytes); }

// The rows fix the order of the checks: key, then power, then address. The third row has no key
// and power -1 and must report the key; the fifth has power -1 and a foreign address and must
// report the power. Power 0 passes, and an empty address shows as nothing after "got ".
TEST(Validator, ValidateBasicReportsTheFirstFault) {
  const auto key = Ed25519Key(1);
  const auto other_address = Ed25519Key(2)->Address();
  struct Case {
    Validator validator;
    std::string error;  // empty: passes
  };
  const Case cases[] = {
      {Validator(key, 10), ""},
      {Validator(key, 0), ""},
      {Validator(key->Address(), nullptr, -1, 0), "validator does not have a public key"},
      {Validator(key->Address(), key, -1, 0), "validator has negative voting power"},
      {Validator(other_address, key, -1, 0), "validator has negative voting power"},
      {Validator(other_address, key, 1, 0), "validator address is incorrectly derived from pubkey. Exp: " +
                                                Upper(key->Address().Bytes()) + ", got " +
                                                Upper(other_address.Bytes())},
      {Validator(crypto::Address(), key, 1, 0),
       "validator address is incorrectly derived from pubkey. Exp: " + Upper(key->Address().Bytes()) + ", got "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    auto checked = c.validator.ValidateBasic();
    if (c.error.empty()) {
      EXPECT_TRUE(checked.has_value());
    } else {
      // ASSERT rather than EXPECT, because the next line reads an error that a passing result does
      // not hold.
      ASSERT_FALSE(checked.has_value());
      EXPECT_EQ(checked.error().text(), c.error);
    }
  }
}

TEST(Validator, CompareProposerPriorityPrefersPriorityThenSmallerAddress) {
  auto a = Ed25519Validator(1, 5);
  auto b = Ed25519Validator(2, 5);
  // Addresses are derived from the keys, so seeds 1 and 2 do not tell which one is smaller; the
  // test works it out.
  const bool a_first = a.address.Bytes() < b.address.Bytes();
  const Validator& smaller = a_first ? a : b;
  // Comparing pointers shows that the result refers to one of the two operands and is not a copy.
  // Asking from both sides shows that the winner does not depend on which one is asked.
  EXPECT_EQ(&a.CompareProposerPriority(b), &smaller);
  EXPECT_EQ(&b.CompareProposerPriority(a), &smaller);
  // Now b has 1 against 0 for a, so b wins whichever address is smaller; below, a wins with 2
  // against 1.
  b.proposer_priority = 1;
  EXPECT_EQ(&a.CompareProposerPriority(b), &b);
  EXPECT_EQ(&b.CompareProposerPriority(a), &b);
  a.proposer_priority = 2;
  EXPECT_EQ(&b.CompareProposerPriority(a), &a);
  // A copy has the same priority and the same address, which leaves nothing to break the tie.
  const Validator twin = a.Copy();
  EXPECT_PROGRAM_STOP(a.CompareProposerPriority(twin), "Cannot compare identical validators");
}

TEST(Validator, TextForms) {
  auto v = Ed25519Validator(1, 7);
  v.proposer_priority = -3;
  EXPECT_EQ(v.String(), "Validator{" + Upper(v.address.Bytes()) + " PubKeyEd25519{" + Upper(v.pub_key->Bytes()) +
                            "} VP:7 A:-3}");
  // The hybrid key has no text form of its own: its bytes show as hexadecimal, never raw.
  auto hybrid = crypto::hybrid::GenerateKey();
  ASSERT_TRUE(hybrid.has_value());
  const Validator h(hybrid->PubKey(), 1);
  const std::string key_hex = Upper(h.pub_key->Bytes());
  EXPECT_EQ(h.String(), "Validator{" + Upper(h.address.Bytes()) + " " + key_hex + " VP:1 A:0}");
  EXPECT_EQ(PubKeyText(nullptr), "<nil>");
}

TEST(Validator, BytesIsTheDeterministicSimpleValidator) {
  auto hybrid = crypto::hybrid::GenerateKey();
  ASSERT_TRUE(hybrid.has_value());
  // These powers change the shape of the encoding: proto3 leaves out 0, 300 needs a two-byte
  // varint and -1 needs ten bytes.
  const int64_t powers[] = {0, 1, 300, -1, TotalVotingPowerLimit};
  for (const auto& key : {Ed25519Key(9), hybrid->PubKey()}) {
    for (int64_t power : powers) {
      SCOPED_TRACE(power);
      Validator v(key, power);
      tendermint::types::SimpleValidator simple;
      auto key_proto = crypto::encoding::PubKeyToProto(*key);
      ASSERT_TRUE(key_proto.has_value());
      *simple.mutable_pub_key() = *key_proto;
      simple.set_voting_power(power);
      auto expected = libs::protoio::MarshalDeterministic(simple);
      ASSERT_TRUE(expected.has_value());
      EXPECT_EQ(Upper(v.Bytes()), Upper(*expected));
      EXPECT_EQ(Upper(v.Bytes()), Upper(*expected)) << "the remembered key encoding";
    }
  }
  // A record whose key is replaced encodes the new key, not the remembered one.
  Validator v(Ed25519Key(1), 2);
  // Encoding once before the key is replaced gives the record a chance to remember the old key,
  // which the next checks need to be meaningful.
  const auto before = v.Bytes();
  v.pub_key = Ed25519Key(2);
  EXPECT_NE(v.Bytes(), before);
  EXPECT_EQ(Upper(v.Bytes()), Upper(Validator(Ed25519Key(2), 2).Bytes()));
  // And a new power (to 0, then back) is encoded too, by a copy as well as by the original.
  const Validator copy = v.Copy();
  v.voting_power = 0;
  EXPECT_EQ(Upper(v.Bytes()), Upper(Validator(Ed25519Key(2), 0).Bytes()));
  v.voting_power = 300;
  EXPECT_EQ(Upper(v.Bytes()), Upper(Validator(Ed25519Key(2), 300).Bytes()));
  // The copy was taken at power 2 and must stay there while v moves to 0 and then 300.
  EXPECT_EQ(Upper(copy.Bytes()), Upper(Validator(Ed25519Key(2), 2).Bytes()));
}

TEST(Validator, BytesStopsForAKeyWithoutProtobufForm) {
  Validator keyless(crypto::Address(), nullptr, 1, 0);
  EXPECT_PROGRAM_STOP(keyless.Bytes(), "toproto: key type <nil> is not supported");
  // A hybrid key whose bytes do not parse has no protobuf form either.
  Validator bad(std::make_shared<const crypto::hybrid::PubKey>(platform::Bytes(10, 1)), 1);
  // The expected stop text is taken from the conversion itself, so the test does not repeat the
  // wording of a parse failure.
  auto converted = crypto::encoding::PubKeyToProto(*bad.pub_key);
  ASSERT_FALSE(converted.has_value());
  EXPECT_PROGRAM_STOP(bad.Bytes(), converted.error().text());
}

TEST(Validator, ProtoRoundTripAndErrors) {
  Validator v = Ed25519Validator(3, 42);
  v.proposer_priority = -9;
  auto message = v.ToProto();
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(message->voting_power(), 42);
  EXPECT_EQ(message->proposer_priority(), -9);
  auto back = ValidatorFromProto(*message);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->address, v.address);
  // Decoding builds a new key object, so the keys are compared by content and not by pointer.
  EXPECT_TRUE(back->pub_key->Equals(*v.pub_key));
  EXPECT_EQ(back->voting_power, 42);
  EXPECT_EQ(back->proposer_priority, -9);

  // No check on the way in: a wrong address and a negative power come through as they are.
  message->set_address("xy");
  message->set_voting_power(-5);
  auto unchecked = ValidatorFromProto(*message);
  ASSERT_TRUE(unchecked.has_value());
  EXPECT_EQ(unchecked->address.Bytes(), platform::ToBytes("xy"));
  EXPECT_EQ(unchecked->voting_power, -5);

  // One byte short of the 32 that an ed25519 key needs.
  message->mutable_pub_key()->set_ed25519(std::string(31, 'k'));
  auto bad = ValidatorFromProto(*message);
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().text(), "invalid size for PubKeyEd25519. Got 31, expected 32");
  // Clearing leaves the key message in place with no key type chosen, which must be refused just
  // like a missing key.
  message->mutable_pub_key()->Clear();
  auto none = ValidatorFromProto(*message);
  ASSERT_FALSE(none.has_value());
  EXPECT_EQ(none.error().text(), "fromproto: key type <nil> is not supported");

  EXPECT_EQ(Validator(crypto::Address(), nullptr, 1, 0).ToProto().error().text(),
            "toproto: key type <nil> is not supported");
}

}  // namespace
}  // namespace consensus::types
