/*
 * Tests the duration text, the order of the parameter rules and the pairs bound to a record. The
 * validation table starts from one valid record and alters it per case, so a failure can be traced
 * to that change. The pair test writes through the pairs and reads the same record back, which
 * shows that they work on the Params itself and not on a copy.
 */
#include "sdk/x/slashing/types/params.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace sdk::x::slashing::types {
namespace {

using sdk::types::Dec;
using sdk::types::Duration;
namespace pb = ::cosmos::slashing::v1beta1;

constexpr int64_t kSecond = 1'000'000'000;

// The table steps across each unit boundary, such as 999 ns to 1'000 ns and 999'999'999 ns to one
// second, where a wrong comparison would pick the wrong unit. Both int64 limits are included
// because their magnitudes differ by one, visible in the last digit: 807 against 808.
TEST(DurationString, UnitTextTable) {
  struct Case {
    int64_t nanoseconds;
    const char* text;
  };
  const Case cases[] = {
      {0, "0s"},
      {1, "1ns"},
      {999, "999ns"},
      {1'000, "1µs"},
      {1'500, "1.5µs"},
      {1'001, "1.001µs"},
      {500'000'000, "500ms"},
      {1'234'567, "1.234567ms"},
      {999'999'999, "999.999999ms"},
      {kSecond, "1s"},
      {1'500'000'000, "1.5s"},
      {kSecond + 1, "1.000000001s"},
      {90 * kSecond, "1m30s"},
      {60 * kSecond, "1m0s"},
      {3600 * kSecond, "1h0m0s"},
      {(3600 + 61) * kSecond + 10'000'000, "1h1m1.01s"},
      {100 * 3600 * kSecond, "100h0m0s"},
      {-90 * kSecond, "-1m30s"},
      {-3600 * kSecond, "-1h0m0s"},
      {-1'500'000'000, "-1.5s"},
      {-500'000'000, "-500ms"},
      {-1'500, "-1.5µs"},
      {-1, "-1ns"},
      {std::numeric_limits<int64_t>::max(), "2562047h47m16.854775807s"},
      {std::numeric_limits<int64_t>::min(), "-2562047h47m16.854775808s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nanoseconds);
    EXPECT_EQ(DurationString(c.nanoseconds), c.text);
  }
  // The micro sign is U+00B5, not the Greek letter mu (U+03BC).
  EXPECT_EQ(DurationString(2'000), "2\xc2\xb5s");
}

// Gives the bytes the record stores for a decimal. The parse result is dereferenced unchecked, so
// `text` must be a valid decimal.
std::string DecWire(const char* text) { return Dec::FromString(text)->Marshal(); }

// The baseline passes every rule, with values well inside the bounds. A case that expects a
// failure therefore gets it from its own change.
pb::Params ValidRecord() {
  pb::Params p;
  p.set_signed_blocks_window(100);
  p.set_min_signed_per_window(DecWire("0.5"));
  p.mutable_downtime_jail_duration()->set_seconds(600);
  p.set_slash_fraction_double_sign(DecWire("0.05"));
  p.set_slash_fraction_downtime(DecWire("0.01"));
  return p;
}

// Cases that break several fields at once pin down the order: the error expected is that of the
// earliest broken field, and later ones stay unreported.
TEST(SlashingParams, ValidateReturnsTheFirstFailureInFieldOrder) {
  using Change = void (*)(pb::Params&);
  struct Case {
    const char* why;
    Change change;
    const char* text;  // nullptr: passes
  };
  const Case cases[] = {
      {"valid", [](pb::Params&) {}, nullptr},
      {"window 0", [](pb::Params& p) { p.set_signed_blocks_window(0); }, "signed blocks window must be positive: 0"},
      {"window -7 and everything else unset",
       [](pb::Params& p) {
         // With the record emptied, the three fractions would fail as nil and the duration as
         // zero, yet the window's error must come first.
         p = pb::Params();
         p.set_signed_blocks_window(-7);
       },
       "signed blocks window must be positive: -7"},
      {"minimum unset", [](pb::Params& p) { p.clear_min_signed_per_window(); },
       "min signed per window cannot be nil: <nil>"},
      {"minimum negative", [](pb::Params& p) { p.set_min_signed_per_window(DecWire("-0.5")); },
       "min signed per window cannot be negative: -0.500000000000000000"},
      {"minimum one unit above 1",
       [](pb::Params& p) { p.set_min_signed_per_window(DecWire("1.000000000000000001")); },
       "min signed per window too large: 1.000000000000000001"},
      {"minimum exactly 1 and exactly 0 fractions",
       [](pb::Params& p) {
         p.set_min_signed_per_window(DecWire("1"));
         // This is raw wire text, without DecWire. The wire form counts units of 10^-18, so "0" is
         // zero here, while the "-1" used further down reads as -0.000000000000000001.
         p.set_slash_fraction_double_sign("0");
         p.set_slash_fraction_downtime(DecWire("1"));
       },
       nullptr},
      {"jail duration 0 and a fraction too large",
       [](pb::Params& p) {
         p.clear_downtime_jail_duration();
         // The fraction of 2 breaks its own rule too, but the duration is checked before it, so
         // only the duration's error may appear.
         p.set_slash_fraction_double_sign(DecWire("2"));
       },
       "downtime jail duration must be positive: 0s"},
      {"jail duration -90 s", [](pb::Params& p) { p.mutable_downtime_jail_duration()->set_seconds(-90); },
       "downtime jail duration must be positive: -1m30s"},
      {"jail duration beyond the int64 minimum saturates",
       [](pb::Params& p) { p.mutable_downtime_jail_duration()->set_seconds(std::numeric_limits<int64_t>::min()); },
       "downtime jail duration must be positive: -2562047h47m16.854775808s"},
      {"double sign unset", [](pb::Params& p) { p.clear_slash_fraction_double_sign(); },
       "double sign slash fraction cannot be nil: <nil>"},
      {"double sign negative", [](pb::Params& p) { p.set_slash_fraction_double_sign("-1"); },
       "double sign slash fraction cannot be negative: -0.000000000000000001"},
      {"double sign above 1", [](pb::Params& p) { p.set_slash_fraction_double_sign(DecWire("1.000000000000000001")); },
       "double sign slash fraction too large: 1.000000000000000001"},
      {"downtime unset", [](pb::Params& p) { p.clear_slash_fraction_downtime(); },
       "downtime slash fraction cannot be nil: <nil>"},
      {"downtime negative", [](pb::Params& p) { p.set_slash_fraction_downtime(DecWire("-2")); },
       "downtime slash fraction cannot be negative: -2.000000000000000000"},
      {"downtime above 1", [](pb::Params& p) { p.set_slash_fraction_downtime(DecWire("1.5")); },
       "downtime slash fraction too large: 1.500000000000000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // A fresh record for each case keeps one change from leaking into the next.
    pb::Params record = ValidRecord();
    c.change(record);
    const auto result = Params(record).Validate();
    if (c.text == nullptr) {
      EXPECT_TRUE(result.has_value()) << result.error().text();
    } else {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error().text(), c.text);
      EXPECT_FALSE(result.error().kind()) << "a plain text, not a registered error";
    }
  }
}

// Covers the pairs' keys, their rules, their type checks, and reading and writing through them.
TEST(SlashingParams, PairsComeInFieldOrderAndSetTheRecord) {
  Params params(ValidRecord());
  // The pairs point into `params`, which therefore has to stay alive and in place until the end of
  // the test.
  const auto pairs = params.ParamSetPairs();
  ASSERT_EQ(pairs.size(), 5u);
  const char* keys[] = {"SignedBlocksWindow", "MinSignedPerWindow", "DowntimeJailDuration", "SlashFractionDoubleSign",
                        "SlashFractionDowntime"};
  for (size_t i = 0; i < pairs.size(); ++i) EXPECT_EQ(pairs[i].Key(), keys[i]);

  // One failing value per pair shows that each key carries its own rule; a swapped rule would show
  // in the text's leading words. Validate judges only the value passed in and leaves the record
  // alone.
  EXPECT_EQ(pairs[0].Validate(int64_t{0}).error().text(), "signed blocks window must be positive: 0");
  EXPECT_EQ(pairs[1].Validate(Dec()).error().text(), "min signed per window cannot be nil: <nil>");
  EXPECT_EQ(pairs[2].Validate(Duration{-1}).error().text(), "downtime jail duration must be positive: -1ns");
  EXPECT_EQ(pairs[3].Validate(Dec()).error().text(), "double sign slash fraction cannot be nil: <nil>");
  EXPECT_EQ(pairs[4].Validate(Dec()).error().text(), "downtime slash fraction cannot be nil: <nil>");

  // Wrong types, each rule naming what it was given.
  EXPECT_EQ(pairs[0].Validate(uint32_t{1}).error().text(), "invalid parameter type: uint32");
  EXPECT_EQ(pairs[1].Validate(std::string("0.5")).error().text(), "invalid parameter type: string");
  // Duration is a type of its own, so a bare int64 is refused although a duration is also a count
  // of nanoseconds.
  EXPECT_EQ(pairs[2].Validate(int64_t{1}).error().text(), "invalid parameter type: int64");
  EXPECT_EQ(pairs[3].Validate(Duration{1}).error().text(), "invalid parameter type: time.Duration");
  EXPECT_EQ(pairs[4].Validate(true).error().text(), "invalid parameter type: bool");

  // Zero breaks the window rule, yet the call succeeds: setting checks the type but not the rule.
  // The bad value surfaces only when the whole record is validated below.
  ASSERT_TRUE(pairs[0].SetValue(int64_t{0}).has_value());
  ASSERT_TRUE(pairs[2].SetValue(Duration{90 * kSecond}).has_value());
  ASSERT_TRUE(pairs[4].SetValue(*Dec::FromString("0.25")).has_value());
  EXPECT_EQ(params.record().signed_blocks_window(), 0);
  // The setter turns 90'000'000'000 ns back into the message's seconds field.
  EXPECT_EQ(params.record().downtime_jail_duration().seconds(), 90);
  EXPECT_EQ(params.record().slash_fraction_downtime(), DecWire("0.25"));
  EXPECT_EQ(params.Validate().error().text(), "signed blocks window must be positive: 0");
  // Reading decodes the stored wire text again, so this covers the full round trip of 0.25,
  // printed with all 18 decimals.
  EXPECT_EQ(std::get<Dec>(*pairs[4].Value()).String(), "0.250000000000000000");

  // A value of the wrong type must fail without touching the field, which still holds the zero set
  // above.
  EXPECT_EQ(pairs[0].SetValue(std::string("5")).error().text(), "invalid parameter type: string");
  EXPECT_EQ(params.record().signed_blocks_window(), 0);
}

}  // namespace
}  // namespace sdk::x::slashing::types
