// consensus/libs/flowrate/flowrate.h — the transfer-rate limiter's clock origin, fixed at start-up.
#pragma once
#include <cstdint>

namespace consensus::libs::flowrate {

// The limiter's clock ticks in steps of 20 ms.
constexpr int64_t kClockRateNanos = 20'000'000;

// `unix_nanos` rounded to the nearest multiple of the clock rate, halves upward; near the ends of the
// 64-bit range, the nearest multiple inside it.
int64_t RoundToClockRate(int64_t unix_nanos);

// Fixes the origin at the current wall-clock time, rounded. Run once at start-up.
void InitClock();

// The origin in nanoseconds since the Unix epoch; 0 before start-up.
int64_t ClockOrigin();

}  // namespace consensus::libs::flowrate
