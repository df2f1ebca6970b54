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
  // Near either end of the range the grid point beyond it does not exist: take the one inside.
  int64_t down = 0;
  if (__builtin_sub_overflow(unix_nanos, rest, &down)) return unix_nanos + (kClockRateNanos - rest);
  if (rest + rest < kClockRateNanos) return down;
  int64_t up = 0;
  if (__builtin_add_overflow(down, kClockRateNanos, &up)) return down;
  return up;
}

void InitClock() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  Origin() = RoundToClockRate(static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec);
}

int64_t ClockOrigin() { return Origin(); }

}  // namespace consensus::libs::flowrate
