/*
 * Checks the base64 encoder and decoder on known pairs, line breaks, leftover bits and the exact
 * offset of each decoding error. Those offsets are part of the decoder's contract, since its error
 * text reaches the user of the vault unchanged.
 */
#include "platform/base64.h"

#include <gtest/gtest.h>

namespace platform::base64 {
namespace {

TEST(Base64, EncodesTheRfcVectors) {
  struct Case { const char* plain; const char* encoded; };
  // Lengths 0 to 6 meet each remainder of three at least twice. "f" is 0x66: its bits 011001 and
  // 10, filled up to 100000, are 25 and 32, hence "Zg" and two pads.
  const Case cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plain);
    EXPECT_EQ(Encode(AsBytes(c.plain)), c.encoded);
    auto decoded = Decode(c.encoded);
    ASSERT_TRUE(decoded.has_value()) << decoded.error().text();
    EXPECT_EQ(AsText(*decoded), c.plain);
  }
}

TEST(Base64, UsesTheStandardAlphabet) {
  // These 24 bits split into 62, 63, 62, 63, the two values on which the URL-safe alphabet
  // differs.
  const Bytes data = {0xfb, 0xff, 0xbf};
  EXPECT_EQ(Encode(data), "+/+/");
  auto decoded = Decode("+/+/");
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(*decoded, data);
  EXPECT_EQ(Decode("-_-_").error().text(), "illegal base64 data at input byte 0");
}

TEST(Base64, SkipsLineBreaksAnywhere) {
  // The breaks stand before, inside and after the group, and also between the two pads, which the
  // decoder handles in a separate loop.
  const char* inputs[] = {
      "c3VyZQ==",   "c3VyZQ==\r",   "c3VyZQ==\n",  "c3VyZQ==\r\n", "c3VyZ\r\nQ==",  "c3V\ryZ\nQ==",
      "c3V\nyZ\rQ==", "c3VyZQ\n==", "c3VyZQ=\n=", "c3VyZQ=\r\n\r\n=", "\nc3VyZQ==",
  };
  for (const char* input : inputs) {
    SCOPED_TRACE(input);
    auto decoded = Decode(input);
    ASSERT_TRUE(decoded.has_value()) << decoded.error().text();
    EXPECT_EQ(AsText(*decoded), "sure");
  }
}

TEST(Base64, AcceptsNonZeroLeftoverBits) {
  // "QR==" carries bits beyond the one byte it encodes; only a strict decoder refuses it.
  auto one = Decode("QR==");
  ASSERT_TRUE(one.has_value());
  EXPECT_EQ(*one, Bytes{0x41});
  auto two = Decode("QUJ=");
  ASSERT_TRUE(two.has_value());
  // "QUJ" holds 18 bits; two bytes use 16, and the remaining 01 is dropped.
  EXPECT_EQ(*two, (Bytes{0x41, 0x42}));
}

TEST(Base64, ReportsTheOffsetWhereDecodingFailed) {
  struct Case { std::string input; int offset; };  // -1: valid
  // A cut group reports the end of input minus the characters it had collected: "QU\nJ" gives 4 -
  // 3 = 1, as the line break is not counted among them. In "AA=\nA" the break is skipped before
  // the "A" at 4 is refused, hence 3.
  const Case cases[] = {
      {"", -1},
      {"\n", -1},
      {"\r\n\r\n", -1},
      {"AAA=\n", -1},
      {"AAAA\n", -1},
      {"AA==", -1},
      {"AAA=", -1},
      {"AAAA", -1},
      {"!!!!", 0},
      {"====", 0},
      {"x===", 1},
      {"=AAA", 0},
      {"A=AA", 1},
      {"AA=A", 2},
      {"AA==A", 4},       // garbage after padding
      {"AAA=AAAA", 4},
      {"AAAAA", 4},       // unpadded tail
      {"AAAAAA", 4},
      {"AAAAAAA", 4},
      {"A", 0},
      {"A=", 1},
      {"A==", 1},
      {"AA=", 3},         // second "=" missing at the end
      {"AA=\n", 4},
      {"AA=\nA", 3},      // the offset before the byte that should have been "="
      {"AAAAAA=", 7},
      {"YWJjZA=====", 8},
      {"A!\n", 1},
      {"A=\n", 1},
      {"AA==\nA", 5},
      {"AA==\r\n ", 6},
      {"QU\nJ", 1},       // cut short: end of input minus the characters of the last quantum
      {"QUJD\nQU", 5},
      {std::string("AA\0=", 4), 2},
      {"AAAA AAAA", 4},
      {"\xff", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.input));
    auto decoded = Decode(c.input);
    if (c.offset < 0) {
      EXPECT_TRUE(decoded.has_value()) << decoded.error().text();
    } else {
      ASSERT_FALSE(decoded.has_value());
      EXPECT_EQ(decoded.error().text(), "illegal base64 data at input byte " + std::to_string(c.offset));
    }
  }
}

TEST(Base64, RoundTripsEveryLength) {
  Bytes data;
  for (int n = 0; n < 70; ++n) {
    auto decoded = Decode(Encode(data));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, data);
    // Growing after the check makes the first round test empty input and the last one 69 bytes.
    data.push_back(static_cast<uint8_t>(n * 37 + 11));
  }
}

}  // namespace
}  // namespace platform::base64
