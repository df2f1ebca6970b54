#include "consensus/libs/flowrate/flowrate.h"

#include <gtest/gtest.h>

#include <time.h>

namespace consensus::libs::flowrate {
namespace {

TEST(Flowrate, RoundsToTheNearestTick) {
  struct Case {
    int64_t in;
    int64_t out;
  };
  const Case cases[] = {
      {0, 0},
      {9'999'999, 0},
      {10'000'000, 20'000'000},  // a half rounds up
      {29'999'999, 20'000'000},
      {30'000'000, 40'000'000},
      {1'700'000'000'123'456'789, 1'700'000'000'120'000'000},
      {-9'999'999, 0},
      {-10'000'000, 0},  // upward, also before the epoch
      {-10'000'001, -20'000'000},
      {INT64_MAX, 9'223'372'036'840'000'000},  // the grid's ends: no overflow
      {INT64_MIN, -9'223'372'036'840'000'000},
  };
  for (const Case& c : cases) EXPECT_EQ(RoundToClockRate(c.in), c.out) << c.in;
}

TEST(Flowrate, OriginIsNowOnTheGrid) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const int64_t now_nanos = static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
  const int64_t origin = ClockOrigin();
  EXPECT_EQ(origin % kClockRateNanos, 0);
  // Start-up ran in this process, shortly before.
  EXPECT_LE(origin, now_nanos + kClockRateNanos / 2);
  EXPECT_GT(origin, now_nanos - int64_t{3600} * 1'000'000'000);
}

}  // namespace
}  // namespace consensus::libs::flowrate
