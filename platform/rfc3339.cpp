/*
 * Converts between instants and RFC 3339 text using integer calendar arithmetic, with no use of
 * the system's time zone data. Writing splits the seconds into days and time of day, then turns
 * the days into a date. Reading runs a cursor over the text: a shared date step yields days, the
 * time, fraction and zone follow, and leftover text is refused. The first failing check decides
 * the error message.
 */
#include "platform/rfc3339.h"

#include <optional>

#include <fmt/format.h>

#include "platform/quote.h"

namespace platform {
namespace {

// Days since 1970-01-01 to the proleptic Gregorian date.
void CivilFromDays(int64_t days, int64_t& year, unsigned& month, unsigned& day) {
  // Moves day zero to 0000-03-01. Years then start in March, so a leap day is the last day of its
  // year and does not shift the other months.
  days += 719468;
  // Division truncates toward zero, so negative days are lowered first to round down: -1 gives era
  // -1 and day 146096 of that era.
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto doe = static_cast<unsigned>(days - era * 146097);
  // Takes the leap days out before dividing by 365. The era's last day, 146096, gives 145999 / 365
  // = 399, not 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March as 0, and five of them span 153 days. Day 31 gives month 1 and day 1,
  // which is April 1.
  const unsigned mp = (5 * doy + 2) / 153;
  day = doy - (153 * mp + 2) / 5 + 1;
  month = mp < 10 ? mp + 3 : mp - 9;
  // January and February close the March-based year but belong to the next calendar year.
  year = static_cast<int64_t>(yoe) + era * 400 + (month <= 2 ? 1 : 0);
}

}  // namespace

std::string FormatRFC3339(int64_t seconds, int32_t nanos) {
  int64_t days = seconds / 86400;
  int64_t rest = seconds % 86400;
  // The remainder takes the sign of `seconds`. For -1 it is moved to 86399 and the day to -1,
  // giving 23:59:59 on 1969-12-31.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  int64_t year;
  unsigned month, day;
  CivilFromDays(days, year, month, day);
  // The sign is written apart because a width of four would count it, turning year -1 into "-001".
  std::string out = year < 0 ? fmt::format("-{:04d}", -year) : fmt::format("{:04d}", year);
  out += fmt::format("-{:02d}-{:02d}T{:02d}:{:02d}:{:02d}", month, day, rest / 3600, rest / 60 % 60, rest % 60);
  if (nanos != 0) {
    // Padding to nine digits keeps the leading zeros: 120000000 is trimmed to "12", while 1 stays
    // "000000001". A nonzero value guarantees that the trimming stops.
    std::string fraction = fmt::format("{:09d}", nanos);
    while (fraction.back() == '0') fraction.pop_back();
    out += '.';
    out += fraction;
  }
  out += 'Z';
  return out;
}

}  // namespace platform

namespace platform {
namespace {

// The proleptic Gregorian date to days since 1970-01-01.
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day) {
  year -= month <= 2 ? 1 : 0;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto yoe = static_cast<unsigned>(year - era * 400);
  // The inverse of the month formula above: March 1 gives 0, and February 29 gives 337 + 28 = 365.
  const unsigned doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

bool IsLeap(int64_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

unsigned DaysIn(int64_t year, unsigned month) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // `month` must be 1 to 12, since it indexes the table; ReadDate checks this before calling.
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Reads the layout piece by piece; `pos` moves past what was read.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  // On failure the position stays put, though `value` may already be overwritten. The fraction
  // loop depends on this to stop at the first non-digit.
  bool Digits(size_t count, unsigned& value) {
    if (text_.size() - pos_ < count) return false;
    value = 0;
    for (size_t i = 0; i < count; ++i) {
      const char c = text_[pos_ + i];
      if (c < '0' || c > '9') return false;
      value = value * 10 + static_cast<unsigned>(c - '0');
    }
    pos_ += count;
    return true;
  }
  // Moves only on a match, so it also serves to probe for optional parts such as the '.'.
  bool Literal(char c) {
    if (pos_ == text_.size() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }
  std::optional<char> Peek() const {
    if (pos_ == text_.size()) return std::nullopt;
    return text_[pos_];
  }
  std::string_view Rest() const { return text_.substr(pos_); }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

Error ParseError(std::string_view text, std::string_view reason) {
  return Error(fmt::format("parsing time {}: {}", quote(text), reason));
}

// "2006-01-02" at the start of `in`, checked for range; days since 1970-01-01 on success.
Result<int64_t> ReadDate(Reader& in, std::string_view text, std::string_view layout) {
  unsigned year, month, day;
  if (!in.Digits(4, year) || !in.Literal('-') || !in.Digits(2, month) || !in.Literal('-') || !in.Digits(2, day)) {
    return ParseError(text, fmt::format("not in the form {}", layout));
  }
  if (month < 1 || month > 12) return ParseError(text, "month out of range");
  if (day < 1 || day > DaysIn(year, month)) return ParseError(text, "day out of range");
  return DaysFromCivil(year, month, day);
}

}  // namespace

Result<Instant> ParseRFC3339(std::string_view text) {
  static constexpr std::string_view kLayout = "2006-01-02T15:04:05Z07:00";
  Reader in(text);
  auto days = ReadDate(in, text, kLayout);
  if (!days) return days.error();
  unsigned hour, minute, second;
  if (!in.Literal('T') || !in.Digits(2, hour) || !in.Literal(':') || !in.Digits(2, minute) || !in.Literal(':') ||
      !in.Digits(2, second)) {
    return ParseError(text, fmt::format("not in the form {}", kLayout));
  }
  if (hour > 23) return ParseError(text, "hour out of range");
  if (minute > 59) return ParseError(text, "minute out of range");
  if (second > 59) return ParseError(text, "second out of range");
  int32_t nanos = 0;
  if (in.Literal('.')) {
    size_t count = 0;
    for (unsigned digit; in.Digits(1, digit); ++count) {
      // Digits after the ninth are counted but not added, which drops them and keeps `nanos`
      // within int32.
      if (count < 9) nanos = nanos * 10 + static_cast<int32_t>(digit);
    }
    if (count == 0) return ParseError(text, fmt::format("not in the form {}", kLayout));
    // Scales short fractions up to nanoseconds: ".5" leaves 5 with a count of 1, and eight
    // multiplications make 500000000.
    for (; count < 9; ++count) nanos *= 10;
  }
  int64_t offset = 0;
  if (!in.Literal('Z')) {
    const auto sign = in.Peek();
    unsigned offset_hours, offset_minutes;
    if (!sign || (*sign != '+' && *sign != '-') || !in.Literal(*sign) || !in.Digits(2, offset_hours) ||
        !in.Literal(':') || !in.Digits(2, offset_minutes)) {
      return ParseError(text, fmt::format("not in the form {}", kLayout));
    }
    if (offset_hours > 23 || offset_minutes > 59) return ParseError(text, "time zone offset out of range");
    offset = (*sign == '-' ? -1 : 1) * static_cast<int64_t>(offset_hours * 3600 + offset_minutes * 60);
  }
  if (!in.Rest().empty()) return ParseError(text, fmt::format("extra text {}", quote(in.Rest())));
  // The offset is subtracted to reach UTC: 16:39:57-08:00 has offset -28800, so eight hours are
  // added and the result falls on the next day.
  return Instant{*days * 86400 + hour * 3600 + minute * 60 + second - offset, nanos};
}

Result<Instant> ParseRFC3339Date(std::string_view text) {
  Reader in(text);
  auto days = ReadDate(in, text, "2006-01-02");
  if (!days) return days.error();
  if (!in.Rest().empty()) return ParseError(text, fmt::format("extra text {}", quote(in.Rest())));
  return Instant{*days * 86400, 0};
}

}  // namespace platform
