#include "platform/rfc3339.h"

#include <fmt/format.h>

namespace platform {
namespace {

// Days since 1970-01-01 to the proleptic Gregorian date.
void CivilFromDays(int64_t days, int64_t& year, unsigned& month, unsigned& day) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto doe = static_cast<unsigned>(days - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = doy - (153 * mp + 2) / 5 + 1;
  month = mp < 10 ? mp + 3 : mp - 9;
  year = static_cast<int64_t>(yoe) + era * 400 + (month <= 2 ? 1 : 0);
}

}  // namespace

std::string FormatRFC3339(int64_t seconds, int32_t nanos) {
  int64_t days = seconds / 86400;
  int64_t rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  int64_t year;
  unsigned month, day;
  CivilFromDays(days, year, month, day);
  std::string out = year < 0 ? fmt::format("-{:04d}", -year) : fmt::format("{:04d}", year);
  out += fmt::format("-{:02d}-{:02d}T{:02d}:{:02d}:{:02d}", month, day, rest / 3600, rest / 60 % 60, rest % 60);
  if (nanos != 0) {
    std::string fraction = fmt::format("{:09d}", nanos);
    while (fraction.back() == '0') fraction.pop_back();
    out += '.';
    out += fraction;
  }
  out += 'Z';
  return out;
}

}  // namespace platform
