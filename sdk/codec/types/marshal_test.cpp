/*
 * These tests pin the deterministic encoding byte for byte and the checks made while decoding. The
 * encoding tests build a message, pass it to Marshal and compare the lower-case hex with a
 * literal, so a change in field order or zero filling shows up as a mismatch. The decoding tests
 * go the other way, from wire bytes through Unmarshal to a message or an exact error text. The
 * custom-type test must register its check before it decodes, since Unmarshal only applies checks
 * already registered.
 */
#include "sdk/codec/types/marshal.h"

#include <cctype>

#include <gtest/gtest.h>

#include "cosmos/base/v1beta1/coin.pb.h"
#include "platform/hex.h"
#include "vyrop/test/codec.pb.h"

namespace sdk::codec::types {
namespace {

using vyrop::test::Amount;
using vyrop::test::Checked;
using vyrop::test::Holder;

std::string Hex(const platform::Bytes& bytes) {
  std::string text = platform::hex::EncodeUpper(bytes);
  // The expected literals are lower case. The cast to unsigned char is needed because tolower is
  // undefined for negative values other than EOF.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

TEST(Marshal, WritesNonNullableFieldsEvenWhenUnset) {
  // Adjacent string literals in hex join into one, so the breaks inside them carry no meaning.
  struct Case { const char* why; Holder holder; const char* hex; };
  Holder with_coin;
  with_coin.mutable_value()->set_denom("uvyr");
  with_coin.mutable_value()->set_amount("1000");
  with_coin.mutable_time()->set_seconds(1);
  with_coin.set_power("7");
  Holder with_list;
  with_list.add_amounts();
  // Adds an empty text, which is written as "0" (52 01 30), while the "5" added next keeps its
  // value (52 01 35).
  with_list.add_rates();
  with_list.add_rates("5");
  Holder with_nested;
  with_nested.mutable_maybe();
  // The rate is nullable, so its empty text adds no bytes, unlike the unset power, which becomes
  // 2a 01 30.
  with_nested.set_rate("");
  // Indexing creates the entry with an empty value. Its 8 bytes are the key (0a 01 61) and the
  // normalised value (12 03 12 01 30).
  Holder with_map;
  (*with_map.mutable_by_name())["a"];
  Holder with_oneof;
  // Selects the oneof member without filling it, so normalising reaches inside and writes 3a 03 12
  // 01 30.
  with_oneof.mutable_picked();
  const Case cases[] = {
      {"empty: value {amount 0}, time {}, power 0", Holder(), "0a031201301a002a0130"},
      {"set values stay", with_coin, "0a0c0a0475767972120431303030" "1a020801" "2a0137"},
      {"list elements and texts", with_list, "0a031201301a002a0130" "3203120130" "5201305201" "35"},
      {"a nullable message is written as given, a nullable decimal stays empty", with_nested,
       "0a031201301203120130" "1a002a0130"},
      {"map values", with_map, "0a031201301a002a0130" "4a080a0161120312" "0130"},
      {"a chosen oneof member", with_oneof, "0a031201301a002a0130" "3a03120130"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const auto bytes = Marshal(c.holder);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(Hex(*bytes), c.hex);
  }
}

TEST(Marshal, LeavesTheMessageAloneAndNormalizesInPlaceOnRequest) {
  Holder holder;
  EXPECT_FALSE(IsNormalized(holder));
  ASSERT_TRUE(Marshal(holder).has_value());
  EXPECT_FALSE(holder.has_value()) << "Marshal works on a copy";
  Normalize(holder);
  EXPECT_TRUE(holder.has_value());
  EXPECT_EQ(holder.value().amount(), "0");
  EXPECT_EQ(holder.power(), "0");
  EXPECT_FALSE(holder.has_maybe());
  EXPECT_EQ(holder.choice_case(), Holder::CHOICE_NOT_SET) << "an unset oneof stays unset";
  EXPECT_TRUE(holder.label().empty()) << "only integers and decimals get a zero";
  EXPECT_TRUE(IsNormalized(holder));
}

TEST(Marshal, CoinShapedMessageMatchesItsKnownBytes) {
  Amount coin;
  coin.set_denom("uvyr");
  coin.set_amount("1000");
  const auto bytes = Marshal(coin);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(Hex(*bytes), "0a04757679721204" "31303030");
  Amount zero;
  EXPECT_EQ(Hex(*Marshal(zero)), "120130") << "denomination left out, amount always written";
}

TEST(Marshal, CoinSchemasGiveTheirKnownBytes) {
  cosmos::base::v1beta1::Coin coin;
  coin.set_denom("uvyr");
  coin.set_amount("1000");
  EXPECT_EQ(Hex(*Marshal(coin)), "0a0475767972120431303030");
  coin.clear_amount();
  EXPECT_EQ(Hex(*Marshal(coin)), "0a04757679721201" "30") << "an unset amount is written as 0";

  cosmos::base::v1beta1::DecCoin dec;
  dec.set_denom("uvyr");
  // Decimals travel as text scaled by 10^18, so this is 1.5. It has 19 digits, hence the length
  // byte 13 in hex.
  dec.set_amount("1500000000000000000");
  EXPECT_EQ(Hex(*Marshal(dec)), "0a04757679721213" "31353030303030303030303030303030303030");
  EXPECT_EQ(Hex(*Marshal(cosmos::base::v1beta1::DecCoin())), "120130");
}

TEST(Unmarshal, DiscardsUnknownFieldsAndKeepsUnsetAsEmpty) {
  // Amount {denom "a"} followed by field 15 (varint 1), which Amount does not declare.
  const platform::Bytes wire = {0x0a, 0x01, 'a', 0x78, 0x01};
  Amount coin;
  // The tag 0x78 is 15 << 3 with wire type 0, well-formed but undeclared, so decoding succeeds and
  // drops it.
  ASSERT_TRUE(Unmarshal(wire, coin).has_value());
  EXPECT_EQ(coin.denom(), "a");
  EXPECT_TRUE(coin.amount().empty()) << "decoding does not normalise";
  EXPECT_EQ(coin.GetReflection()->GetUnknownFields(coin).field_count(), 0);

  // The length byte promises five bytes but one follows, so the parse itself fails.
  const platform::Bytes broken = {0x0a, 0x05, 'a'};
  const auto failed = Unmarshal(broken, coin);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().text(), "proto: cannot parse invalid wire-format data");
}

// Stops at the first character that is not a digit and reports the whole text; an empty text would
// pass.
platform::Result<void> DigitsOnly(std::string_view text) {
  for (const char c : text) {
    if (c < '0' || c > '9') return platform::Error("bad number " + std::string(text));
  }
  return platform::Ok();
}

TEST(Unmarshal, ChecksCustomTypeTextsWithTheRegisteredCheck) {
  RegisterCustomTypeCheck("vyrop.test.Digits", DigitsOnly);
  // A second registration under the same name stops the program even when the function is
  // identical.
  EXPECT_THROW(RegisterCustomTypeCheck("vyrop.test.Digits", DigitsOnly), platform::ProgramStop);

  struct Case { const char* why; Checked message; const char* error; };
  Checked good;
  good.set_digits("12");
  good.add_list("3");
  good.mutable_inner()->set_raw("4");
  Checked bad_nested;
  bad_nested.mutable_inner()->set_digits("1x");
  Checked bad_bytes;
  bad_bytes.set_raw("-");
  Checked bad_list;
  // The valid first element shows that checking continues through the list to "y".
  bad_list.add_list("5");
  bad_list.add_list("y");
  const Case cases[] = {
      {"good, empty texts unchecked", good, nullptr},
      {"nested", bad_nested, "bad number 1x"},
      {"bytes field", bad_bytes, "bad number -"},
      {"list element", bad_list, "bad number y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    std::string wire;
    // Plain protobuf serialisation runs no custom-type check, so the bad texts reach Unmarshal
    // intact.
    ASSERT_TRUE(c.message.SerializeToString(&wire));
    Checked out;
    const auto result = Unmarshal(platform::AsBytes(wire), out);
    if (!c.error) {
      EXPECT_TRUE(result.has_value());
    } else {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error().text(), c.error);
    }
  }
}

}  // namespace
}  // namespace sdk::codec::types
