// platform/rfc3339.h — RFC 3339 text of instants in UTC.
#pragma once
#include <cstdint>
#include <string>

namespace platform {

// `seconds` since 1970-01-01T00:00:00Z plus `nanos` (0 to 999999999) as RFC 3339 in UTC with the zone
// "Z" ("2023-11-14T22:13:20.5Z"): the fraction without trailing zeros and left out when zero. The whole
// int64 range is written on the proleptic Gregorian calendar; years below 1000 are padded to four
// digits and years before year 1 carry a "-" ("0000" is the year before 1).
std::string FormatRFC3339(int64_t seconds, int32_t nanos);

}  // namespace platform
