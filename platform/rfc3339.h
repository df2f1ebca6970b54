// platform/rfc3339.h — RFC 3339 text of instants: written in UTC, and read with any zone.
#pragma once
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace platform {

// `seconds` since 1970-01-01T00:00:00Z plus `nanos` (0 to 999999999) as RFC 3339 in UTC with the zone
// "Z" ("2023-11-14T22:13:20.5Z"): the fraction without trailing zeros and left out when zero. The whole
// int64 range is written on the proleptic Gregorian calendar; years below 1000 are padded to four
// digits and years before year 1 carry a "-" ("0000" is the year before 1).
std::string FormatRFC3339(int64_t seconds, int32_t nanos);

// A point in time: `seconds` since 1970-01-01T00:00:00Z and `nanos` (0 to 999999999) after them.
struct Instant {
  int64_t seconds = 0;
  int32_t nanos = 0;
  friend auto operator<=>(const Instant&, const Instant&) = default;
};

// An RFC 3339 date and time, "2006-01-02T15:04:05Z" or with an offset "+07:00"/"-07:00" in place of the
// "Z": upper-case "T" and "Z", a fraction of any length after the seconds (digits past the nanoseconds
// are dropped), every two-digit field in range (the day within its month, hours to 23, minutes and
// seconds to 59, offset hours to 23 and offset minutes to 59), nothing after the zone.
Result<Instant> ParseRFC3339(std::string_view text);

// A date "2006-01-02" (four-digit year, two-digit month and day, in range) at midnight UTC.
Result<Instant> ParseRFC3339Date(std::string_view text);

}  // namespace platform
