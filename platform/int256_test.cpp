/*
 * Exercises decimal reading and writing by round trips: a text is parsed, formatted back and
 * measured with BitLen. Other cases cover refused texts, the switch to GMP for long digit runs,
 * and powers of ten.
 */
#include "platform/int256.h"

#include <gtest/gtest.h>

namespace platform::int256 {
namespace {

TEST(Int256Text, ReadsBaseTenOnlyAndRoundTrips) {
  struct Case {
    const char* text;
    const char* canonical;
    unsigned bits;
  };
  // The cases straddle the limits: 19 and 20 digits cross one chunk, 2^64 - 1 and 2^64 need 64 and
  // 65 bits, and 2^256 - 1 fits while -2^256 needs 257.
  const Case cases[] = {
      {"0", "0", 0},
      {"-0", "0", 0},
      {"010", "10", 4},  // decimal, not octal
      {"0000000000000000000000000000000000000000000", "0", 0},
      {"1", "1", 1},
      {"-1", "-1", 1},
      {"9999999999999999999", "9999999999999999999", 64},
      {"10000000000000000000", "10000000000000000000", 64},
      {"18446744073709551615", "18446744073709551615", 64},
      {"18446744073709551616", "18446744073709551616", 65},
      {"100000000000000000000000000000000000000", "100000000000000000000000000000000000000", 127},
      {"-100000000000000000000000000000000000001", "-100000000000000000000000000000000000001", 127},
      {"115792089237316195423570985008687907853269984665640564039457584007913129639935",
       "115792089237316195423570985008687907853269984665640564039457584007913129639935", 256},
      {"-115792089237316195423570985008687907853269984665640564039457584007913129639936",
       "-115792089237316195423570985008687907853269984665640564039457584007913129639936", 257},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto v = ParseDecimal(c.text);
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(FormatDecimal(*v), c.canonical);
    EXPECT_EQ(BitLen(*v), c.bits);
    EXPECT_EQ(Fits(*v), c.bits <= 256);
  }
}

TEST(Int256Text, RejectsAnythingButSignAndDigits) {
  // The last text is a digit outside ASCII; its UTF-8 bytes fail IsDigit.
  for (const char* text : {"", "-", "+1", " 1", "1 ", "0x10", "1_000", "1.0", "--1", "1-", "١"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(ParseDecimal(text).has_value());
  }
}

TEST(Int256Text, LongTextsReadExactlyAndFast) {
  // Past a few hundred digits the text takes another road: both must give the same value.
  for (const size_t digits : {511, 512, 513, 1000}) {
    SCOPED_TRACE(digits);
    std::string text;
    // The digits cycle through 1, 8, 6, 4 and so on without a zero, so the text formats back
    // unchanged.
    for (size_t i = 0; i < digits; ++i) text.push_back(static_cast<char>('1' + (i * 7) % 9));
    // The zeros are stripped before the length is compared with 512, so 513 and 1000 digits go
    // through GMP and the shorter two do not.
    const auto v = ParseDecimal("-00" + text);
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(FormatDecimal(*v), "-" + text);
  }
  // Ten to the power of a million and one: a megabyte of digits, read in well under a second.
  const auto huge = ParseDecimal("1" + std::string(1000001, '0'));
  ASSERT_TRUE(huge.has_value());
  EXPECT_EQ(BitLen(*huge), 3321932u);  // floor(1000001 * log2(10)) + 1
  EXPECT_FALSE(Fits(*huge));
  // The bad last character is found before GMP is called.
  EXPECT_FALSE(ParseDecimal(std::string(1000, '1') + "x").has_value());
}

TEST(Int256Text, PowersOfTen) {
  EXPECT_EQ(FormatDecimal(Pow10(0)), "1");
  EXPECT_EQ(FormatDecimal(Pow10(19)), "10000000000000000000");
  // Two steps of 19 digits, then 10^2 from the table.
  EXPECT_EQ(FormatDecimal(Pow10(40)), "1" + std::string(40, '0'));
}

}  // namespace
}  // namespace platform::int256
