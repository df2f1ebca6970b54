#include "consensus/libs/flowrate/flowrate.h"

#include <time.h>

#include <cstdint>

namespace consensus::libs::flowrate {
namespace {

int64_t& Origin() {
  static int64_t origin = 0;
  return origin;
}

}  // namespace

int64_t RoundToClockRate(int64_t unix_nanos) {
  int64_t rest = unix_nanos % kClockRateNanos;
  if (rest < 0) rest += kClockRateNanos;  // before the epoch: round on the same grid
  const int64_t down = unix_nanos - rest;
  // The last grid point below the largest time has no successor.
  if (down > INT64_MAX - kClockRateNanos) return down;
  return rest + rest < kClockRateNanos ? down : down + kClockRateNanos;
}

void InitClock() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  Origin() = RoundToClockRate(static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec);
}

int64_t ClockOrigin() { return Origin(); }

}  // namespace consensus::libs::flowrate
