/*
 * Checks both directions of the hex conversion against fixed bytes, and the exact text of the
 * decoding failures.
 */
#include "platform/hex.h"

#include <gtest/gtest.h>

namespace platform::hex {
namespace {

TEST(Hex, EncodesUpperCase) {
  EXPECT_EQ(EncodeUpper(Bytes{}), "");
  EXPECT_EQ(EncodeUpper(Bytes{0x00, 0x0a, 0xbc, 0xff, 0x10}), "000ABCFF10");
}

TEST(Hex, DecodesEitherCase) {
  for (const char* text : {"00abcdef10", "00ABCDEF10", "00AbCdEf10"}) {
    SCOPED_TRACE(text);
    auto decoded = Decode(text);
    ASSERT_TRUE(decoded.has_value()) << decoded.error().text();
    EXPECT_EQ(*decoded, (Bytes{0x00, 0xab, 0xcd, 0xef, 0x10}));
  }
  // No digits at all is a valid input that yields no bytes, not an error.
  auto empty = Decode("");
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());
}

TEST(Hex, NamesTheFault) {
  struct Case { std::string text; const char* error; };
  // Bytes above 0x7f are read as Latin-1 and shown in UTF-8: 0xe9 becomes 0xc3 0xa9. 0xa0 and 0xad
  // count as unprintable, so only their code point is given.
  const Case cases[] = {
      {"0g", "encoding/hex: invalid byte: U+0067 'g'"},
      {"g0", "encoding/hex: invalid byte: U+0067 'g'"},
      {"zg", "encoding/hex: invalid byte: U+007A 'z'"},  // the first of the pair
      {"0", "encoding/hex: odd length hex string"},
      {"abc", "encoding/hex: odd length hex string"},
      {"abz", "encoding/hex: invalid byte: U+007A 'z'"},  // a bad digit wins over the odd length
      {"00 1", "encoding/hex: invalid byte: U+0020 ' '"},
      {std::string("0\0", 2), "encoding/hex: invalid byte: U+0000"},
      {"0\x7f", "encoding/hex: invalid byte: U+007F"},
      {"0\xe9", "encoding/hex: invalid byte: U+00E9 '\xc3\xa9'"},
      {"0\xa0", "encoding/hex: invalid byte: U+00A0"},
      {"0\xad", "encoding/hex: invalid byte: U+00AD"},
  };
  for (const auto& c : cases) {
    // PrintToString escapes the NUL and the other unprintable bytes that the table holds.
    SCOPED_TRACE(testing::PrintToString(c.text));
    auto decoded = Decode(c.text);
    ASSERT_FALSE(decoded.has_value());
    EXPECT_EQ(decoded.error().text(), c.error);
  }
}

}  // namespace
}  // namespace platform::hex
