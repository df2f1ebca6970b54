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
  for (const char* text : {"", "-", "+1", " 1", "1 ", "0x10", "1_000", "1.0", "--1", "1-", "١"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(ParseDecimal(text).has_value());
  }
}

TEST(Int256Text, PowersOfTen) {
  EXPECT_EQ(FormatDecimal(Pow10(0)), "1");
  EXPECT_EQ(FormatDecimal(Pow10(19)), "10000000000000000000");
  EXPECT_EQ(FormatDecimal(Pow10(40)), "1" + std::string(40, '0'));
}

}  // namespace
}  // namespace platform::int256
