/*
 * Checks the bech32 functions against published strings and small hand-made cases. Valid strings
 * go through Decode and back through Encode, which covers both directions at once; invalid ones
 * must fail with the exact message, which also pins the order of Decode's checks. The bit
 * regrouping is tested on its own, with and without padding.
 */
#include "platform/bech32.h"

#include <cctype>

#include <gtest/gtest.h>

namespace platform::bech32 {
namespace {

// The valid and invalid bech32 strings of BIP-173.
TEST(Bech32, AcceptsTheValidBip173Strings) {
  // The long entries hold a '1' inside the prefix, and "11qqq..." has "1" as its whole prefix, so
  // they pass only if the last '1' is taken as the separator.
  const std::string valid[] = {
      "A12UEL5L",
      "a12uel5l",
      "an83characterlonghumanreadablepartthatcontainsthenumber1andtheexcludedcharactersbio1tt5tgs",
      "abcdef1qpzry9x8gf2tvdw0s3jn54khce6mua7lmqqqxw",
      "11" + std::string(82, 'q') + "c8247j",  // 90 characters
      "split1checkupstagehandshakeupstreamerranterredcaperred2y9e3w",
      "?1ezyfcl",
      "BC1QW508D6QEJXTDG4Y5R3ZARVARY0C5XW7KV8F3T4",
      "tb1qrp33g0q5c5txsp9arysrx4k6zdkfs4nce4xj0gdcccefvpysxf3q0sl5k7",
  };
  for (const std::string& text : valid) {
    SCOPED_TRACE(text);
    // The limit is well above the longest string here, so length plays no part in these cases.
    const auto decoded = Decode(text, 1023);
    ASSERT_TRUE(decoded.has_value()) << decoded.error().text();
    // Re-encoding gives the lower-case form back.
    std::string lower(text);
    // The cast matters because std::tolower is undefined for negative char values other than EOF.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(lower.substr(0, lower.rfind('1')), decoded->prefix);
    EXPECT_EQ(*Encode(decoded->prefix, decoded->data), lower);
  }
}

TEST(Bech32, RefusesTheInvalidBip173StringsWithTheirCause) {
  struct Case { std::string text; const char* error; };
  // The literals starting with an escape are split because a hex escape takes in every hex digit
  // after it: "\x201" would be read as one character. Bytes from 0x80 up appear in the message as
  // two UTF-8 bytes, so 0xff is expected as c3 bf.
  const Case cases[] = {
      {"\x20" "1nwldj5", "invalid character in string: ' '"},
      {"\x7f" "1axkwrx", "invalid character in string: '\x7f'"},
      {"\x80" "1eym55h", "invalid character in string: '\xc2\x80'"},
      {"an84characterslonghumanreadablepartthatcontainsthenumber1andtheexcludedcharactersbio1569pvx",
       "invalid bech32 string length 91"},
      {"pzry9x0s0muk", "invalid separator index -1"},
      {"1pzry9x0s0muk", "invalid separator index 0"},
      {"x1b4n0q5v", "invalid character not part of charset: 98"},
      {"li1dgmt3", "invalid separator index 2"},
      {"de1lg7wt\xff", "invalid character in string: '\xc3\xbf'"},
      {"10a06t8", "invalid bech32 string length 7"},
      {"1qzzfhee", "invalid separator index 0"},
      {"A12uEL5L", "string not all lowercase or all uppercase"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // With a limit of 90 the 91-character string fails on length before its checksum is looked at.
    const auto decoded = Decode(c.text, 90);
    ASSERT_FALSE(decoded.has_value());
    EXPECT_EQ(decoded.error().text(), c.error);
  }
}

TEST(Bech32, ChecksumFailureNamesBothChecksums) {
  // BIP-173: checksum calculated over the upper-case form of the prefix.
  auto decoded = Decode("A1G7SGD8", 90);
  ASSERT_FALSE(decoded.has_value());
  // An empty payload encodes to "a1" plus the six checksum characters, so substr(2) leaves just
  // the checksum Decode should report. It is the one for the lower-case prefix, although the input
  // is upper case.
  const auto expected = Encode("a", {});
  ASSERT_TRUE(expected.has_value());
  EXPECT_EQ(decoded.error().text(), "invalid checksum (expected " + expected->substr(2) + " got g7sgd8)");
  // One changed data character of a valid string.
  decoded = Decode("a12uel5m", 90);
  ASSERT_FALSE(decoded.has_value());
  EXPECT_EQ(decoded.error().text(), "invalid checksum (expected 2uel5l got 2uel5m)");
}

TEST(Bech32, LimitIsTheCallers) {
  const std::string long_text = "an83characterlonghumanreadablepartthatcontainsthenumber1andtheexcludedcharactersbio1tt5tgs";
  // The string is exactly 90 characters long, so these two calls sit on either side of the limit.
  EXPECT_TRUE(Decode(long_text, 90).has_value());
  EXPECT_FALSE(Decode(long_text, 89).has_value());
}

TEST(Bech32, EncodeRefusesGroupsAbove31) {
  // 32 is the smallest value without a character; the valid 1 before it shows that a later group
  // is checked too.
  const Bytes groups = {1, 32};
  const auto text = Encode("a", groups);
  ASSERT_FALSE(text.has_value());
  EXPECT_EQ(text.error().text(), "invalid data byte: 32");
}

TEST(Bech32, ConvertBitsRegroupsAndChecksLeftOvers) {
  struct Case { Bytes in; unsigned from, to; bool pad; const char* error; Bytes out; };
  // A null `error` marks a case that must succeed. In the last one 24 bits make four full groups
  // plus 0010, which one zero bit pads to 00100, giving 4.
  const Case cases[] = {
      {{0xff}, 8, 5, true, nullptr, {31, 28}},
      {{0xff}, 8, 5, false, "invalid incomplete group", {}},
      {{31, 28}, 5, 8, false, nullptr, {0xff}},
      {{31, 29}, 5, 8, false, "invalid incomplete group", {}},     // left-over bits not zero
      {{31, 28, 0}, 5, 8, false, "invalid incomplete group", {}},  // 7 bits left over
      {{}, 8, 5, true, nullptr, {}},
      {{0, 1, 2}, 8, 5, true, nullptr, {0, 0, 0, 16, 4}},
  };
  for (const auto& c : cases) {
    const auto out = ConvertBits(c.in, c.from, c.to, c.pad);
    if (c.error) {
      ASSERT_FALSE(out.has_value());
      EXPECT_EQ(out.error().text(), c.error);
    } else {
      ASSERT_TRUE(out.has_value());
      EXPECT_EQ(*out, c.out);
    }
  }
}

}  // namespace
}  // namespace platform::bech32
