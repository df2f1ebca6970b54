/*
 * Checks the slash text and the JSON object of a fraction against the same values.
 */
#include "consensus/libs/math/fraction.h"

#include <gtest/gtest.h>

#include "consensus/libs/json/json.h"

namespace consensus::libs::math {
namespace {

TEST(Fraction, Texts) {
  struct Case {
    Fraction fraction;
    const char* text;
    const char* json;
  };
  // Nothing divides, so a zero denominator is still printable. UINT64_MAX would show up as -1 if
  // the value passed through a signed type.
  const Case cases[] = {
      {{1, 3}, "1/3", R"({"numerator":"1","denominator":"3"})"},
      {{0, 0}, "0/0", R"({"numerator":"0","denominator":"0"})"},
      {{UINT64_MAX, 2}, "18446744073709551615/2", R"({"numerator":"18446744073709551615","denominator":"2"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.fraction.String(), c.text);
    auto json = json::Marshal(c.fraction);
    ASSERT_TRUE(json.has_value()) << json.error().text();
    EXPECT_EQ(*json, c.json);
  }
}

}  // namespace
}  // namespace consensus::libs::math
