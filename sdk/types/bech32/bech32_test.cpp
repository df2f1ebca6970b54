/*
 * Checks the address conversion against fixed texts in both directions, then the exact error text
 * of failing decodes. The failure cases cover the codec's own checks, such as length, case and
 * checksum, and the regrouping step that runs after them.
 */
#include "sdk/types/bech32/bech32.h"

#include <cctype>

#include <gtest/gtest.h>

#include "platform/bech32.h"

namespace sdk::types::bech32 {
namespace {

// Bytes 0, 1, 2 and so on. The cast wraps at 256, so values repeat beyond that length.
platform::Bytes Sequence(size_t n) {
  platform::Bytes out(n);
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(i);
  return out;
}

TEST(Bech32Addresses, EncodesKnownTexts) {
  struct Case { const char* prefix; platform::Bytes data; const char* text; };
  const Case cases[] = {
      {"cosmos", platform::Bytes(20, 0), "cosmos1qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqnrql8a"},
      {"cosmos", Sequence(32), "cosmos1qqqsyqcyq5rqwzqfpg9scrgwpugpzysnzs23v9ccrydpk8qarc0sxaggsw"},
      {"cosmos", {}, "cosmos1550dq7"},
      {"COSMOS", platform::Bytes(20, 0), "cosmos1qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqnrql8a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto text = ConvertAndEncode(c.prefix, c.data);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, c.text);
    // Decoding yields the lower-case prefix even for the "COSMOS" case, because encoding has
    // already lowered it.
    const auto back = DecodeAndConvert(*text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->prefix, "cosmos");
    EXPECT_EQ(back->data, c.data);
  }
}

TEST(Bech32Addresses, WrapsEveryDecodingFailure) {
  // The text of Sequence(32) from the test above, so the variants below differ from a decodable
  // text in one respect.
  const std::string valid = "cosmos1qqqsyqcyq5rqwzqfpg9scrgwpugpzysnzs23v9ccrydpk8qarc0sxaggsw";
  std::string upper = valid;
  // std::toupper is undefined for negative values, hence the cast through unsigned char.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string mixed = valid;
  // One capital among lower-case letters breaks the single-case rule.
  mixed[0] = 'C';
  struct Case { std::string text; const char* error; };
  const Case cases[] = {
      {std::string(1024, 'q'), "decoding bech32 failed: invalid bech32 string length 1024"},
      {"short", "decoding bech32 failed: invalid bech32 string length 5"},
      {" " + valid, "decoding bech32 failed: invalid character in string: ' '"},
      {mixed, "decoding bech32 failed: string not all lowercase or all uppercase"},
      {"cosmos1qqqqq", "decoding bech32 failed: invalid separator index 6"},
      {"cosmos1bqqqqqq", "decoding bech32 failed: invalid character not part of charset: 98"},
      {"cosmos1550dq8", "decoding bech32 failed: invalid checksum (expected 550dq7 got 550dq8)"},
      // One 5-bit group: too few bits for a byte, more than the 4 filling bits allowed.
      {*platform::bech32::Encode("a", platform::Bytes{0}), "decoding bech32 failed: invalid incomplete group"},
      // Two groups give 10 bits: one byte and 2 filling bits, which must be zero.
      {*platform::bech32::Encode("a", platform::Bytes{0, 1}), "decoding bech32 failed: invalid incomplete group"},
  };
  // The length case of 1024 characters is one more than kMaxTextLength.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto decoded = DecodeAndConvert(c.text);
    ASSERT_FALSE(decoded.has_value());
    EXPECT_EQ(decoded.error().text(), c.error);
  }
  // Text wholly in upper case is valid bech32 and decodes to the same bytes.
  const auto from_upper = DecodeAndConvert(upper);
  ASSERT_TRUE(from_upper.has_value());
  EXPECT_EQ(from_upper->data, Sequence(32));
}

}  // namespace
}  // namespace sdk::types::bech32
