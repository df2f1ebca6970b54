/*
 * Checks the coin and number conversions against exact bytes, error texts and the options in the
 * compiled protobuf schema. Deterministic serializes a message and Bytes spells out the expected
 * encoding, so a change on the wire shows even when writer and reader still agree with each other.
 * The other tests cover absent against zero amounts, range and format errors, list order and
 * printed forms.
 */
#include "sdk/types/math/coin_proto.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <gtest/gtest.h>

#include "amino/amino.pb.h"
#include "cosmos_proto/cosmos.pb.h"
#include "gogoproto/gogo.pb.h"

namespace sdk::types {
namespace {

std::string Deterministic(const google::protobuf::MessageLite& message) {
  std::string out;
  {
    // The inner scope matters: the coded stream hands back its unused buffer when destroyed, so
    // out has its final length only after the block.
    google::protobuf::io::StringOutputStream stream(&out);
    google::protobuf::io::CodedOutputStream coded(&stream);
    coded.SetSerializationDeterministic(true);
    message.SerializeToCodedStream(&coded);
  }
  return out;
}

// Takes ints so that values above 0x7f can be listed without a narrowing error, and builds the
// string byte by byte so that a zero byte would not end it.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes) out.push_back(static_cast<char>(b));
  return out;
}

TEST(CoinProto, EncodingAlwaysCarriesTheAmount) {
  EXPECT_EQ(Deterministic(CoinToProto(NewInt64Coin("uvyr", 1000))),
            Bytes({0x0a, 0x04, 0x75, 0x76, 0x79, 0x72, 0x12, 0x04, 0x31, 0x30, 0x30, 0x30}));
  EXPECT_EQ(Deterministic(CoinToProto(NewInt64Coin("uvyr", 0))),
            Bytes({0x0a, 0x04, 0x75, 0x76, 0x79, 0x72, 0x12, 0x01, 0x30}));
  // An empty denomination is left out of the encoding, while the absent amount is still written as
  // "0".
  EXPECT_EQ(Deterministic(CoinToProto(Coin{"", Int()})), Bytes({0x12, 0x01, 0x30}));

  // 1.5 scaled by 10^18, which is 19 digits.
  const std::string wire = "15" + std::string(17, '0');
  EXPECT_EQ(Deterministic(DecCoinToProto(NewDecCoinFromDec("uvyr", *Dec::FromString("1.5")))),
            Bytes({0x0a, 0x04, 0x75, 0x76, 0x79, 0x72, 0x12, 0x13}) + wire);
  EXPECT_EQ(Deterministic(DecCoinToProto(DecCoin{"", Dec()})), Bytes({0x12, 0x01, 0x30}));
}

TEST(CoinProto, DecodingTellsAbsentFromZeroAndChecksEveryAmount) {
  pb::Coin message;
  message.set_denom("uvyr");
  // The amount was never set, so decoding succeeds with an absent value and only Validate objects
  // to it.
  auto absent = CoinFromProto(message);
  ASSERT_TRUE(absent.has_value());
  EXPECT_TRUE(absent->IsNil());
  EXPECT_EQ(absent->Validate().error().text(), "amount is nil");

  message.set_amount("0");
  EXPECT_FALSE(CoinFromProto(message)->IsNil());
  // This is 2^256, the smallest value that needs 257 bits, one more than the limit in the error
  // text.
  message.set_amount("115792089237316195423570985008687907853269984665640564039457584007913129639936");
  EXPECT_EQ(CoinFromProto(message).error().text(), "integer out of range; got: 257, max: 256");
  message.set_amount("12a");
  EXPECT_EQ(CoinFromProto(message).error().text(), "invalid integer: 12a");

  pb::DecCoin dec;
  dec.set_denom("uvyr");
  EXPECT_TRUE(DecCoinFromProto(dec)->Amount.IsNil());
  // The same number followed by 18 zeros, which is its scaled decimal form.
  dec.set_amount("115792089237316195423570985008687907853269984665640564039457584007913129639936000000000000000000");
  EXPECT_EQ(DecCoinFromProto(dec).error().text(), "decimal out of range");
  // The wire form is a plain scaled integer, so the point is refused here although Dec::FromString
  // accepts "1.5".
  dec.set_amount("1.5");
  EXPECT_EQ(DecCoinFromProto(dec).error().text(), "invalid decimal string: 1.5");
}

TEST(CoinProto, ListsKeepTheirOrder) {
  google::protobuf::RepeatedPtrField<pb::Coin> coins;
  // The braces use the Coins constructor that does not sort, so uvyr stays ahead of abc; NewCoins
  // would have swapped them.
  CoinsToProto(Coins{NewInt64Coin("uvyr", 2), NewInt64Coin("abc", 1)}, &coins);
  ASSERT_EQ(coins.size(), 2);
  EXPECT_EQ(coins[0].denom(), "uvyr");
  EXPECT_EQ(CoinsFromProto(coins)->String(), "2uvyr,1abc");

  google::protobuf::RepeatedPtrField<pb::DecCoin> decs;
  DecCoinsToProto(DecCoins{NewDecCoinFromDec("abc", OneDec())}, &decs);
  EXPECT_EQ(decs[0].amount(), "1000000000000000000");
  EXPECT_EQ(DecCoinsFromProto(decs)->String(), "1.000000000000000000abc");
  // One malformed amount has to fail the whole list.
  decs[0].set_amount("x");
  EXPECT_FALSE(DecCoinsFromProto(decs).has_value());
}

TEST(CoinProto, IntAndDecMessages) {
  // A default message holds empty text, which reads as absent and prints as "<nil>".
  EXPECT_EQ(IntProtoString(pb::IntProto()), "<nil>");
  EXPECT_EQ(IntProtoString(IntToProto(NewInt(-12))), "-12");
  EXPECT_EQ(DecProtoString(pb::DecProto()), "<nil>");
  EXPECT_EQ(DecProtoString(DecToProto(*Dec::FromString("1.5"))), "1.500000000000000000");
  // Writing an absent value gives "0", so a trip through the message turns absent into zero.
  EXPECT_EQ(IntToProto(Int()).int_(), "0");
  EXPECT_EQ(DecToProto(Dec()).dec(), "0");
  EXPECT_TRUE(IntFromProto(pb::IntProto())->IsNil());
  EXPECT_EQ(DecFromProto(DecToProto(*Dec::FromString("0.05")))->String(), "0.050000000000000000");
}

// Reads the options from the generated descriptors, so an edit to the schema that drops or changes
// one fails here even if the conversions still work.
TEST(CoinProto, SchemaOptions) {
  struct Case {
    const google::protobuf::Descriptor* message;
    const char* field;
    int number;
    const char* scalar;
    const char* custom_type;
    // The expected amino::dont_omitempty value, true for the amount of pb::Coin alone.
    bool keep;
  };
  const Case cases[] = {
      {pb::Coin::descriptor(), "amount", 2, "cosmos.Int", "cosmossdk.io/math.Int", true},
      {pb::DecCoin::descriptor(), "amount", 2, "cosmos.Dec", "cosmossdk.io/math.LegacyDec", false},
      {pb::IntProto::descriptor(), "int", 1, "cosmos.Int", "cosmossdk.io/math.Int", false},
      {pb::DecProto::descriptor(), "dec", 1, "cosmos.Dec", "cosmossdk.io/math.LegacyDec", false},
  };
  for (const auto& c : cases) {
    // Adds the message name to a failure, since all the cases share the same checks.
    SCOPED_TRACE(c.message->full_name());
    const auto* field = c.message->FindFieldByName(c.field);
    // Has to be an ASSERT, because the pointer is dereferenced right after.
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->number(), c.number);
    const auto& options = field->options();
    EXPECT_EQ(options.GetExtension(cosmos_proto::scalar), c.scalar);
    EXPECT_EQ(options.GetExtension(gogoproto::customtype), c.custom_type);
    // An option that was never set would also read as false, so its presence is checked before its
    // value.
    EXPECT_TRUE(options.HasExtension(gogoproto::nullable));
    EXPECT_FALSE(options.GetExtension(gogoproto::nullable));
    EXPECT_EQ(options.GetExtension(amino::dont_omitempty), c.keep);
  }
  EXPECT_EQ(pb::Coin::descriptor()->full_name(), "cosmos.base.v1beta1.Coin");
  EXPECT_EQ(pb::Coin::descriptor()->FindFieldByName("denom")->number(), 1);
  EXPECT_EQ(pb::DecCoin::descriptor()->FindFieldByName("denom")->number(), 1);
}

}  // namespace
}  // namespace sdk::types
