/*
 * Checks the two texts of a timestamp side by side, and that its canonical form equals the value
 * itself.
 */
#include "consensus/types/time/time.h"

#include <gtest/gtest.h>

#include <string>

namespace consensus::types {
namespace {

TEST(Time, CanonicalAndDefaultTexts) {
  struct Case {
    time::Timestamp t;
    std::string canonical;
    std::string default_text;
  };
  // The fraction is dropped at 0 nanos, trimmed to .5 at 500000000 and needs all nine digits at 1;
  // the last row is the lowest second in range.
  const Case cases[] = {
      {{1714979289, 0}, "2024-05-06T07:08:09Z", "2024-05-06 07:08:09 +0000 UTC"},
      {{1714979289, 500000000}, "2024-05-06T07:08:09.5Z", "2024-05-06 07:08:09.5 +0000 UTC"},
      {{1714979289, 1}, "2024-05-06T07:08:09.000000001Z", "2024-05-06 07:08:09.000000001 +0000 UTC"},
      {{proto::kMinTimestampSeconds, 0}, "0001-01-01T00:00:00Z", "0001-01-01 00:00:00 +0000 UTC"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(time::CanonicalTime(c.t), c.canonical);
    EXPECT_EQ(time::DefaultText(c.t), c.default_text);
    EXPECT_EQ(time::Canonical(c.t), c.t);
  }
}

}  // namespace
}  // namespace consensus::types
