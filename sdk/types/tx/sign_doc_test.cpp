/*
 * Pins the exact bytes of both sign documents, since a signature depends on every one of them. The
 * tests compare encodings with literal hex, decode them again, and cover default values, unknown
 * fields, broken input and a tip that must not appear.
 */
#include "sdk/types/tx/sign_doc.h"

#include <gtest/gtest.h>

#include "platform/hex.h"

namespace sdk::types::tx {
namespace {

using platform::Bytes;
using platform::ToBytes;

std::string Hex(const Bytes& bytes) { return platform::hex::EncodeUpper(bytes); }

TEST(SignDoc, LeavesDefaultFieldsOut) {
  struct Case {
    const char* body;
    const char* auth_info;
    const char* chain_id;
    uint64_t account_number;
    const char* hex;
  };
  // The string inputs give a tag, a length and the bytes, so "ab" in field 1 becomes 0A 02 61 62.
  // The number 300 is 2 * 128 + 44 and is written low group first with the continuation bit set,
  // giving AC 02.
  const Case cases[] = {
      {"", "", "", 0, ""},
      {"ab", "c", "x", 5, "0A026162120163" "1A0178" "2005"},
      {"ab", "c", "", 5, "0A026162120163" "2005"},
      {"ab", "c", "x", 0, "0A026162120163" "1A0178"},
      {"", "", "", 300, "20AC02"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hex);
    auto bytes = Marshal(NewSignDoc(ToBytes(c.body), ToBytes(c.auth_info), c.chain_id, c.account_number));
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(Hex(*bytes), c.hex);
  }
}

TEST(SignDoc, SameValuesGiveSameBytesAndDecodeBack) {
  const Bytes body = ToBytes("body bytes"), auth_info = ToBytes("auth info bytes");
  auto first = Marshal(NewSignDoc(body, auth_info, "vyr-lab-test-1", 7));
  auto second = Marshal(NewSignDoc(body, auth_info, "vyr-lab-test-1", 7));
  ASSERT_TRUE(first.has_value() && second.has_value());
  EXPECT_EQ(*first, *second);

  auto doc = UnmarshalSignDoc(*first);
  ASSERT_TRUE(doc.has_value());
  EXPECT_EQ(doc->body_bytes(), "body bytes");
  EXPECT_EQ(doc->auth_info_bytes(), "auth info bytes");
  EXPECT_EQ(doc->chain_id(), "vyr-lab-test-1");
  EXPECT_EQ(doc->account_number(), 7u);
}

TEST(SignDoc, DecodingSkipsUnknownFieldsAndRefusesBrokenInput) {
  auto bytes = Marshal(NewSignDoc(ToBytes("b"), ToBytes("a"), "chain-1", 3));
  ASSERT_TRUE(bytes.has_value());
  Bytes extended = *bytes;
  for (uint8_t byte : {0x48, 0x01, 0x52, 0x01, 0x7a}) extended.push_back(byte);  // field 9 varint, field 10 bytes
  auto doc = UnmarshalSignDoc(extended);
  ASSERT_TRUE(doc.has_value());
  EXPECT_EQ(doc->chain_id(), "chain-1");
  EXPECT_EQ(doc->account_number(), 3u);
  auto again = Marshal(*doc);
  ASSERT_TRUE(again.has_value());
  // Encoding the decoded document gives the original bytes, so the two extra fields were dropped
  // and not carried along.
  EXPECT_EQ(*again, *bytes);

  // Each input stops too early: a length of 5 followed by one byte, a tag without its length, and
  // a varint whose continuation bit promises another byte.
  for (const Bytes& broken : {Bytes{0x0a, 0x05, 0x61}, Bytes{0x1a}, Bytes{0x20, 0x80}}) {
    EXPECT_FALSE(UnmarshalSignDoc(broken).has_value()) << Hex(broken);
  }
}

TEST(SignDocDirectAux, WritesTheKeyAndSequenceButNeverTheTip) {
  // The type URL has 28 characters (0x1C). With its tag and length it takes 30 bytes and the value
  // takes 3 more, so the packed key is 33 bytes long, the 0x21 expected after tag 0x12.
  const codec::types::Any key("/cosmos.crypto.hybrid.PubKey", ToBytes("k"));
  SignDocDirectAux doc = NewSignDocDirectAux(ToBytes("ab"), key, "x", 1, 2);
  // MutableMessage makes has_tip() true without setting anything inside, so Marshal has to take
  // its copying path. Left in place, even this empty tip would add a field 6 of length zero.
  doc.GetReflection()->MutableMessage(&doc, doc.GetDescriptor()->FindFieldByName("tip"));  // a present, empty tip
  auto bytes = Marshal(doc);
  ASSERT_TRUE(bytes.has_value());
  // 1 body, 2 Any {1 type URL, 2 value}, 3 chain, 4 account number, 5 sequence; no 6.
  EXPECT_EQ(Hex(*bytes),
            "0A026162"
            "1221" "0A1C2F636F736D6F732E63727970746F2E6879627269642E5075624B6579" "12016B"
            "1A0178" "2001" "2802");

  auto decoded = UnmarshalSignDocDirectAux(*bytes);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->public_key().type_url(), "/cosmos.crypto.hybrid.PubKey");
  EXPECT_EQ(decoded->sequence(), 2u);
}

TEST(SignDocDirectAux, AnAbsentKeyLeavesFieldTwoOut) {
  // A default Any has neither type URL nor value, and the empty chain ID and zero numbers are left
  // out too, so only the body remains.
  auto bytes = Marshal(NewSignDocDirectAux(ToBytes("ab"), codec::types::Any(), "", 0, 0));
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(Hex(*bytes), "0A026162");
}

}  // namespace
}  // namespace sdk::types::tx
