/*
 * Table tests for converting between scaled integers and decimal text with eighteen places. The
 * integers are written as decimal strings and go through int256, since a value such as
 * 123456789012345678901234567890 does not fit in 64 bits. One table covers output, one accepted
 * input, and one pins the exact wording of the refusals.
 */
#include "platform/dec18.h"

#include <gtest/gtest.h>

namespace platform::dec18 {
namespace {

TEST(Dec18Text, FormatsEighteenPlaces) {
  struct Case {
    const char* scaled;
    const char* text;
  };
  const Case cases[] = {
      {"0", "0.000000000000000000"},
      {"1", "0.000000000000000001"},
      {"-1", "-0.000000000000000001"},
      {"1500000000000000000", "1.500000000000000000"},
      {"-2000000000000000000", "-2.000000000000000000"},
      {"999999999999999999", "0.999999999999999999"},
      {"123456789012345678901234567890", "123456789012.345678901234567890"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scaled);
    EXPECT_EQ(FormatText(*int256::ParseDecimal(c.scaled)), c.text);
  }
}

TEST(Dec18Text, ParsesPointForms) {
  struct Case {
    const char* text;
    const char* scaled;
  };
  // Short fractions are filled up on the right, so 0.10 becomes 10 followed by sixteen zeros,
  // which is 10^17. Leading zeros change nothing, and -0 comes back as plain 0.
  const Case cases[] = {
      {"0", "0"},
      {"-0", "0"},
      {"1", "1000000000000000000"},
      {"1.5", "1500000000000000000"},
      {"-1.5", "-1500000000000000000"},
      {"0.10", "100000000000000000"},
      {"007.000000000000000001", "7000000000000000001"},
      {"0.123456789012345678", "123456789012345678"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto v = ParseText(c.text);
    ASSERT_TRUE(v.has_value()) << v.error().text();
    EXPECT_EQ(int256::FormatDecimal(*v), c.scaled);
  }
}

TEST(Dec18Text, RefusesWithItsTexts) {
  struct Case {
    const char* text;
    const char* error;
  };
  // The excess is the count of digits after the point less 18: 19 digits give 1, 20 give 2. A lone
  // minus counts as empty. The input is quoted unchanged, so " 1" leaves two spaces after the
  // colon.
  const Case cases[] = {
      {"", "decimal string cannot be empty"},
      {"-", "decimal string cannot be empty"},
      {"0.1234567890123456789",
       "value '0.1234567890123456789' exceeds max precision by 1 decimal places: max precision 18"},
      {"-1.12345678901234567890",
       "value '-1.12345678901234567890' exceeds max precision by 2 decimal places: max precision 18"},
      {"1.", "invalid decimal string: 1."},
      {".5", "invalid decimal string: .5"},
      {"1.2.3", "invalid decimal string: 1.2.3"},
      {"+1", "invalid decimal string: +1"},
      {"1e5", "invalid decimal string: 1e5"},
      {" 1", "invalid decimal string:  1"},
      {"--1", "invalid decimal string: --1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto v = ParseText(c.text);
    ASSERT_FALSE(v.has_value());
    EXPECT_EQ(v.error().text(), c.error);
  }
}

}  // namespace
}  // namespace platform::dec18
