/*
 * Checks both parsers against fixed tables of accepted and refused texts, then against the
 * formatter. Accepted rows compare seconds and nanoseconds, while refused date-times compare the
 * whole error message, which pins down both the quoting of the input and which check fires first.
 * The last test formats instants and parses them back, so the two calendar conversions have to be
 * inverses of each other.
 */
#include <gtest/gtest.h>

#include "platform/rfc3339.h"

namespace platform {
namespace {

TEST(ParseRFC3339, ReadsTheExamplesOfTheRfc) {
  struct Case {
    const char* text;
    int64_t seconds;
    int32_t nanos;
  };
  // Before 1970 the seconds are rounded down and the nanoseconds still count forward: the 1937 row
  // is 11:40:27.87 UTC, stored as a negative second plus 870000000. In the last row +23:59 is 23 *
  // 3600 + 59 * 60 = 86340 seconds, taken off the local time.
  const Case cases[] = {
      {"1985-04-12T23:20:50.52Z", 482196050, 520000000},
      {"1996-12-19T16:39:57-08:00", 851042397, 0},
      {"1937-01-01T12:00:27.87+00:20", -1041337173, 870000000},
      {"0001-01-01T00:00:00Z", -62135596800, 0},
      {"9999-12-31T23:59:59Z", 253402300799, 0},
      {"2000-02-29T00:00:00Z", 951782400, 0},
      {"2020-01-01T00:00:00.000000001Z", 1577836800, 1},
      // Digits past the nanoseconds are dropped, not rounded.
      {"2020-01-01T00:00:00.9999999999Z", 1577836800, 999999999},
      {"2020-01-01T00:00:00+23:59", 1577836800 - 86340, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = ParseRFC3339(c.text);
    // Has to be an ASSERT, because the lines below read the value. The message is evaluated only
    // on failure, when there is an error to read.
    ASSERT_TRUE(parsed.has_value()) << parsed.error().text();
    EXPECT_EQ(parsed->seconds, c.seconds);
    EXPECT_EQ(parsed->nanos, c.nanos);
  }
  // Two spellings of one instant must compare equal, as the offset is applied and not stored.
  EXPECT_EQ(*ParseRFC3339("1996-12-19T16:39:57-08:00"), *ParseRFC3339("1996-12-20T00:39:57Z"));
}

TEST(ParseRFC3339, RefusesWhatIsNotADateAndTime) {
  struct Case {
    const char* text;
    const char* error;
  };
  // The order of checks shows in the messages. The -08:00 leap-second row fails on its seconds
  // before the zone is read, and the bare date passes the date step but fails at the missing 'T',
  // so its message names the full layout. Range errors come only after the digits and separators
  // of that part have matched.
  const Case cases[] = {
      // The RFC's leap-second examples: seconds stop at 59 here.
      {"1990-12-31T23:59:60Z", "parsing time \"1990-12-31T23:59:60Z\": second out of range"},
      {"1990-12-31T15:59:60-08:00", "parsing time \"1990-12-31T15:59:60-08:00\": second out of range"},
      {"2020-13-01T00:00:00Z", "parsing time \"2020-13-01T00:00:00Z\": month out of range"},
      {"2020-00-01T00:00:00Z", "parsing time \"2020-00-01T00:00:00Z\": month out of range"},
      {"2019-02-29T00:00:00Z", "parsing time \"2019-02-29T00:00:00Z\": day out of range"},
      {"2100-02-29T00:00:00Z", "parsing time \"2100-02-29T00:00:00Z\": day out of range"},
      {"2020-04-31T00:00:00Z", "parsing time \"2020-04-31T00:00:00Z\": day out of range"},
      {"2020-01-00T00:00:00Z", "parsing time \"2020-01-00T00:00:00Z\": day out of range"},
      {"2020-01-01T24:00:00Z", "parsing time \"2020-01-01T24:00:00Z\": hour out of range"},
      {"2020-01-01T00:60:00Z", "parsing time \"2020-01-01T00:60:00Z\": minute out of range"},
      {"2020-01-01T00:00:00+24:00", "parsing time \"2020-01-01T00:00:00+24:00\": time zone offset out of range"},
      {"2020-01-01T00:00:00-00:60", "parsing time \"2020-01-01T00:00:00-00:60\": time zone offset out of range"},
      {"2020-01-01T00:00:00ZZ", "parsing time \"2020-01-01T00:00:00ZZ\": extra text \"Z\""},
      {"2020-01-01t00:00:00Z", "parsing time \"2020-01-01t00:00:00Z\": not in the form 2006-01-02T15:04:05Z07:00"},
      {"2020-01-01T00:00:00z", "parsing time \"2020-01-01T00:00:00z\": not in the form 2006-01-02T15:04:05Z07:00"},
      {"2020-01-01T00:00:00", "parsing time \"2020-01-01T00:00:00\": not in the form 2006-01-02T15:04:05Z07:00"},
      {"2020-01-01T00:00:00.Z", "parsing time \"2020-01-01T00:00:00.Z\": not in the form 2006-01-02T15:04:05Z07:00"},
      {"2020-01-01T00:00:00+0100", "parsing time \"2020-01-01T00:00:00+0100\": not in the form 2006-01-02T15:04:05Z07:00"},
      {"2020-01-01T0:00:00Z", "parsing time \"2020-01-01T0:00:00Z\": not in the form 2006-01-02T15:04:05Z07:00"},
      {"20-01-01T00:00:00Z", "parsing time \"20-01-01T00:00:00Z\": not in the form 2006-01-02T15:04:05Z07:00"},
      {"2020-01-01", "parsing time \"2020-01-01\": not in the form 2006-01-02T15:04:05Z07:00"},
      {"", "parsing time \"\": not in the form 2006-01-02T15:04:05Z07:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = ParseRFC3339(c.text);
    // Stops here on an unexpected success, since error() may only be read from a failed result.
    ASSERT_FALSE(parsed.has_value());
    EXPECT_EQ(parsed.error().text(), c.error);
  }
}

TEST(ParseRFC3339Date, ReadsADateAtMidnightUtc) {
  struct Case {
    const char* text;
    int64_t seconds;
  };
  // Midnight UTC makes each expected value a multiple of 86400; 951782400 is day 11016.
  const Case cases[] = {
      {"1985-04-12", 482112000},
      {"2000-02-29", 951782400},
      {"0001-01-01", -62135596800},
      {"1900-01-01", -2208988800},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = ParseRFC3339Date(c.text);
    ASSERT_TRUE(parsed.has_value()) << parsed.error().text();
    // The outer parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(*parsed, (Instant{c.seconds, 0}));
  }
  // The full date-time and the trailing space leave text over after a good date. The one-digit
  // month, the two-digit year and the empty text fail on digit counts, and February 30 fails on
  // the month's length.
  const char* refused[] = {"2020-01-01T00:00:00Z", "2020-1-01", "2020-02-30", "2020-01-01 ", "99-01-01", ""};
  for (const char* text : refused) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(ParseRFC3339Date(text).has_value());
  }
  EXPECT_EQ(ParseRFC3339Date("2020-02-30").error().text(), "parsing time \"2020-02-30\": day out of range");
  // The date parser names its own short layout, not that of the full date-time.
  EXPECT_EQ(ParseRFC3339Date("2020-1-01").error().text(), "parsing time \"2020-1-01\": not in the form 2006-01-02");
}

TEST(ParseRFC3339, AgreesWithTheWriter) {
  // The values cover the epoch, the second before it, the last second of a leap day
  // (2000-02-29T23:59:59), and the ends of years 9999 and 1 that lie furthest from the epoch.
  // Going past 9999 would break the round trip, because the parser reads exactly four year digits
  // and the writer would emit five.
  for (const int64_t seconds : {int64_t{0}, int64_t{-1}, int64_t{951868799}, int64_t{253402300799}, int64_t{-62135596800}}) {
    // Covers no fraction, leading zeros, trimmed trailing zeros and nine full digits.
    for (const int32_t nanos : {0, 1, 500000000, 999999999}) {
      const std::string text = FormatRFC3339(seconds, nanos);
      SCOPED_TRACE(text);
      auto parsed = ParseRFC3339(text);
      ASSERT_TRUE(parsed.has_value()) << parsed.error().text();
      EXPECT_EQ(*parsed, (Instant{seconds, nanos}));
    }
  }
}

}  // namespace
}  // namespace platform
