/*
 * Checks the formatter alone against fixed texts, from the epoch out to both ends of the int64
 * range.
 */
#include "platform/rfc3339.h"

#include <cstdint>

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(RFC3339, CalendarAndFraction) {
  struct Case { int64_t seconds; int32_t nanos; const char* text; };
  // The -1 row shows nanoseconds counting forward from a negative second. The March 1 rows follow
  // a leap February in 2000 and a 28-day one in 2100, and neighbouring rows straddle the starts of
  // years 0 and 10000.
  const Case cases[] = {
      {0, 0, "1970-01-01T00:00:00Z"},
      {0, 120000000, "1970-01-01T00:00:00.12Z"},
      {-1, 999999999, "1969-12-31T23:59:59.999999999Z"},
      {951868800, 0, "2000-03-01T00:00:00Z"},
      {4107542400, 0, "2100-03-01T00:00:00Z"},
      {-62135596800, 0, "0001-01-01T00:00:00Z"},
      {-62167219200, 0, "0000-01-01T00:00:00Z"},
      {-62167219201, 0, "-0001-12-31T23:59:59Z"},
      {253402300800, 0, "10000-01-01T00:00:00Z"},
      {INT64_MAX, 0, "292277026596-12-04T15:30:07Z"},
      {INT64_MIN, 0, "-292277022657-01-27T08:29:52Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatRFC3339(c.seconds, c.nanos), c.text) << c.seconds;
}

}  // namespace
}  // namespace platform
