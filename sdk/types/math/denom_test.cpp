#include "sdk/types/math/denom.h"

#include <gtest/gtest.h>

#include "platform/error.h"

namespace sdk::types {
namespace {

TEST(Denom, TheDefaultRule) {
  const std::string longest = "a" + std::string(127, 'b');
  const std::string valid[] = {"abc", "a/b", "x:y.z_w-v", "uvyr", "ibc/27394FB092D2ECCD56123C74F36E4C1F926001CE", "Ab9",
                               longest};
  for (const auto& denom : valid) {
    SCOPED_TRACE(denom);
    EXPECT_TRUE(ValidateDenom(denom).has_value());
  }
  const std::string invalid[] = {"", "ab", "1abc", "/ab", "abc ", " abc", "abc\n", "ab$", "äbc", longest + "c",
                                 std::string("ab\0c", 4)};
  for (const auto& denom : invalid) {
    SCOPED_TRACE(denom);
    auto result = ValidateDenom(denom);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().text(), "invalid denom: " + denom);
  }
}

std::string BadPattern() { return "[a-z"; }

TEST(Denom, APatternThatDoesNotCompileStopsTheProgram) {
  EXPECT_THROW(SetCoinDenomRegex(BadPattern), platform::ProgramStop);
  // The rule in force is unchanged.
  EXPECT_TRUE(ValidateDenom("uvyr").has_value());
}

}  // namespace
}  // namespace sdk::types
