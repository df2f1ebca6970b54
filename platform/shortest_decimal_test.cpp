/*
 * Checks the split into digits and exponent first, then both notations built from it. The tables
 * cover signed zero, the smallest and largest doubles, and values that need padding on either side
 * of the point.
 */
#include "platform/shortest_decimal.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

TEST(ShortestDecimal, DigitsAndExponentOfTheShortestRoundTrip) {
  struct Case {
    double value;
    bool negative;
    const char* digits;
    int exponent;
  };
  // 0.1 + 0.2 needs 17 digits to read back exactly; the last two rows are the smallest subnormal
  // and the largest finite double.
  const Case cases[] = {
      {0.0, false, "0", 0},
      {-0.0, true, "0", 0},
      {1.0, false, "1", 0},
      {-1.5, true, "15", 0},
      {0.1 + 0.2, false, "30000000000000004", -1},
      {123400.0, false, "1234", 5},
      {5e-324, false, "5", -324},
      {1.7976931348623157e308, false, "17976931348623157", 308},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.digits);
    const ShortestDecimal d = Shortest(c.value);
    // The sign needs its own check, as 0.0 and -0.0 have the same digits.
    EXPECT_EQ(d.negative, c.negative);
    EXPECT_EQ(d.digits, c.digits);
    EXPECT_EQ(d.exponent, c.exponent);
  }
  // A float has digits of its own precision, not those of the double it widens to.
  EXPECT_EQ(Shortest(0.1f).digits, "1");
  // Widening keeps the float's rounding error, which the double's digits then show.
  EXPECT_EQ(Shortest(static_cast<double>(0.1f)).digits, "10000000149011612");
}

TEST(ShortestDecimal, FixedAndExponentNotation) {
  struct Case {
    double value;
    const char* fixed;
    const char* exponent_1;
    const char* exponent_2;
  };
  // In the last row 17 digits with exponent 19 need 20 places, so fixed notation ends in three
  // padding zeros.
  const Case cases[] = {
      {0.0, "0", "0e+0", "0e+00"},
      {-0.0, "-0", "-0e+0", "-0e+00"},
      {1.5, "1.5", "1.5e+0", "1.5e+00"},
      {0.000123, "0.000123", "1.23e-4", "1.23e-04"},
      {12300.0, "12300", "1.23e+4", "1.23e+04"},
      {-2.5e-5, "-0.000025", "-2.5e-5", "-2.5e-05"},
      {12345678901234567890.0, "12345678901234567000", "1.2345678901234567e+19", "1.2345678901234567e+19"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exponent_1);
    const ShortestDecimal d = Shortest(c.value);
    EXPECT_EQ(FixedNotation(d), c.fixed);
    EXPECT_EQ(ExponentNotation(d, 1), c.exponent_1);
    EXPECT_EQ(ExponentNotation(d, 2), c.exponent_2);
  }
  // A three-digit exponent keeps its digits; fixed notation pads with zeros.
  EXPECT_EQ(ExponentNotation(Shortest(1e100), 2), "1e+100");
  // Exponent 100 means 101 places, of which the single digit fills one.
  EXPECT_EQ(FixedNotation(Shortest(1e100)), "1" + std::string(100, '0'));
}

}  // namespace
}  // namespace platform
