/*
 * Holds the duration and timestamp renderers to exact texts in both directions, mostly by tables.
 * A pair of seconds and nanoseconds is wrapped in a message value and formatted, and where the
 * text determines the pair it is parsed again and compared with the original. Error texts are
 * compared word for word, so a change of wording in a renderer has to be repeated here. The last
 * test feeds a message that is not of the generated class.
 */
#include "sdk/x/tx/signing/textual/time.h"

#include <google/protobuf/duration.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/timestamp.pb.h>
#include <gtest/gtest.h>

#include "sdk/x/tx/signing/textual/renderer_test.h"

namespace sdk::x::tx::signing::textual {
namespace {

using namespace textual::testing;

// Takes the pair as it is, without checking range or signs, so the tests can hand the renderer
// pairs that its validity rule refuses.
Value Duration(int64_t seconds, int32_t nanos) {
  auto d = std::make_shared<google::protobuf::Duration>();
  d->set_seconds(seconds);
  d->set_nanos(nanos);
  return Value::Message(std::move(d));
}

// The nanoseconds may be negative or exceed one second; the carry tests depend on such pairs
// arriving unchanged.
Value Timestamp(int64_t seconds, int32_t nanos) {
  auto t = std::make_shared<google::protobuf::Timestamp>();
  t->set_seconds(seconds);
  t->set_nanos(nanos);
  return Value::Message(std::move(t));
}

// Takes the pair out of a parsed value, with T as the generated class the value must hold.
template <typename T>
std::pair<int64_t, int32_t> Pair(const Value& value) {
  // A value without a message gives null here, and the cast of null is null, so a wrong kind and a
  // wrong message class end in the same failure.
  const auto* m = dynamic_cast<const T*>(value.message());
  if (m == nullptr) {
    // The fatal assertions of GoogleTest need a function returning void, so this records a failure
    // and carries on with a zero pair.
    ADD_FAILURE() << "not a " << T::descriptor()->full_name() << ": " << value.TypeName();
    return {};
  }
  return {m->seconds(), m->nanos()};
}

TEST(DurationValueRenderer, ShowsOnlyTheNeededComponents) {
  const durationValueRenderer renderer;
  struct Case { int64_t seconds; int32_t nanos; const char* shown; };
  // Zero parts are shown only between larger and smaller parts that are needed: 86460 stops at "1
  // minute", while 86401 keeps "0 hours, 0 minutes" before its second. 90061 is 86400 + 3600 + 60
  // + 1, one of each. The singular is for exactly 1, so 1.000000001 takes "seconds". The last two
  // rows are the limits, 315576000000 / 86400 = 3652500 days.
  const Case cases[] = {
      {0, 0, "0 seconds"},
      {1, 0, "1 second"},
      {2, 0, "2 seconds"},
      {1, 1, "1.000000001 seconds"},
      {0, 500000000, "0.5 seconds"},
      {-1, -500000000, "-1.5 seconds"},
      {0, -1, "-0.000000001 seconds"},
      {60, 0, "1 minute"},
      {3600, 0, "1 hour"},
      {3661, 0, "1 hour, 1 minute, 1 second"},
      {3601, 0, "1 hour, 0 minutes, 1 second"},
      {86400, 0, "1 day"},
      {86460, 0, "1 day, 0 hours, 1 minute"},
      {86401, 0, "1 day, 0 hours, 0 minutes, 1 second"},
      {86400, 1, "1 day, 0 hours, 0 minutes, 0.000000001 seconds"},
      {90061, 500000000, "1 day, 1 hour, 1 minute, 1.5 seconds"},
      {2 * 86400 + 2 * 3600 + 120 + 2, 0, "2 days, 2 hours, 2 minutes, 2 seconds"},
      {315576000000, 999999999, "3652500 days, 0 hours, 0 minutes, 0.999999999 seconds"},
      {-315576000000, -999999999, "-3652500 days, 0 hours, 0 minutes, 0.999999999 seconds"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(Shown(renderer, Duration(c.seconds, c.nanos)), c.shown);
    // The leading minus covers both halves: "-1.5 seconds" must come back as -1 and -500000000.
    EXPECT_EQ(Pair<google::protobuf::Duration>(Read(renderer, c.shown)), std::make_pair(c.seconds, c.nanos));
  }
}

TEST(DurationValueRenderer, ValidityAndReadingFailures) {
  const durationValueRenderer renderer;
  struct Bad { int64_t seconds; int32_t nanos; const char* text; };
  // Each limit is passed by one on both sides. INT64_MIN has no positive counterpart in 64 bits,
  // so a range check that negated the seconds first would overflow on that row.
  const Bad invalid[] = {
      {315576000001, 0, "invalid duration: 315576000001 seconds out of range"},
      {-315576000001, 0, "invalid duration: -315576000001 seconds out of range"},
      {INT64_MIN, 0, "invalid duration: -9223372036854775808 seconds out of range"},
      {0, 1000000000, "invalid duration: 1000000000 nanoseconds out of range"},
      {0, -1000000000, "invalid duration: -1000000000 nanoseconds out of range"},
      {1, -1, "invalid duration: 1 seconds and -1 nanoseconds differ in sign"},
      {-1, 1, "invalid duration: -1 seconds and 1 nanoseconds differ in sign"},
  };
  for (const auto& c : invalid) EXPECT_EQ(FormatError(renderer, Duration(c.seconds, c.nanos)), c.text);
  // A value that is no message is named by its kind; a message of another type is refused with the
  // coercion error instead.
  EXPECT_EQ(FormatError(renderer, Value::Uint64(1)), "expected google.protobuf.Duration value, got uint64");
  EXPECT_EQ(FormatError(renderer, Timestamp(0, 0)),
            "cannot coerce message: want \"google.protobuf.Duration\", got \"google.protobuf.Timestamp\"");

  struct Case { const char* content; const char* text; };
  // The overflow rows sit just past what 64-bit seconds hold: INT64_MAX / 86400 is a little over
  // 106751991167300, so 106751991167301 days is too many. In the last row each part fits and only
  // the sum does not. "9223372036854775807 seconds, 1 minute" fails earlier, on the order of its
  // units. A fraction may have nine digits; the ten in "0000000001" are refused.
  const Case cases[] = {
      {"1 fortnight", "bad duration format: 1 fortnight"},
      {"1.5 minutes", "bad duration format: 1.5 minutes"},
      {"99999999999999999999 seconds",
       "bad number \"99999999999999999999\": parsing \"99999999999999999999\": value out of range"},
      {"1.0000000001 seconds", "too many nanos \"0000000001\""},
      {"106751991167301 days", "bad duration: 106751991167301 days does not fit in 64-bit seconds"},
      {"9223372036854775807 seconds, 1 minute", "bad duration format: 9223372036854775807 seconds, 1 minute"},
      {"2562047788015216 hours", "bad duration: 2562047788015216 hours does not fit in 64-bit seconds"},
      {"153722867280912931 minutes, 0 seconds",
       "bad duration: 153722867280912931 minutes, 0 seconds does not fit in 64-bit seconds"},
      {"1 minute, 9223372036854775807 seconds",
       "bad duration: 1 minute, 9223372036854775807 seconds does not fit in 64-bit seconds"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseError(renderer, One(c.content)), c.text) << c.content;
  EXPECT_EQ(ParseError(renderer, {}), "expected single screen: []");

  // The pattern lets an empty content through as the zero duration, and separators are optional.
  EXPECT_EQ(Pair<google::protobuf::Duration>(Read(renderer, "")), std::make_pair(int64_t{0}, 0));
  // A sign with no parts after it is zero too.
  EXPECT_EQ(Pair<google::protobuf::Duration>(Read(renderer, "-")), std::make_pair(int64_t{0}, 0));
  // 86400 + 7200 = 93600.
  EXPECT_EQ(Pair<google::protobuf::Duration>(Read(renderer, "1 day2 hours")), std::make_pair(int64_t{93600}, 0));
  // Reading is bounded by 64 bits, not by the 315576000000 seconds that formatting enforces.
  EXPECT_EQ(Pair<google::protobuf::Duration>(Read(renderer, "9223372036854775807 seconds")),
            std::make_pair(INT64_MAX, 0));
}

TEST(TimestampValueRenderer, ShowsTheInstantInUtc) {
  const timestampValueRenderer renderer;
  struct Case { int64_t seconds; int32_t nanos; const char* shown; };
  // Trailing zeros of the fraction are dropped, so 100 nanoseconds show as ".0000001" and a whole
  // second has no fraction. The last two rows are the first and last seconds of the years 1 to
  // 9999.
  const Case cases[] = {
      {0, 0, "1970-01-01T00:00:00Z"},
      {1, 100, "1970-01-01T00:00:01.0000001Z"},
      {1700000000, 500000000, "2023-11-14T22:13:20.5Z"},
      {-62135596800, 0, "0001-01-01T00:00:00Z"},
      {253402300799, 999999999, "9999-12-31T23:59:59.999999999Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(Shown(renderer, Timestamp(c.seconds, c.nanos)), c.shown);
    EXPECT_EQ(Pair<google::protobuf::Timestamp>(Read(renderer, c.shown)), std::make_pair(c.seconds, c.nanos));
  }
  // Nanoseconds outside one second carry into the seconds; the pair's instant is what is shown.
  const Case carried[] = {
      {0, -1, "1969-12-31T23:59:59.999999999Z"},
      {0, 1500000000, "1970-01-01T00:00:01.5Z"},
      {10, -2000000000, "1970-01-01T00:00:08Z"},
      {INT64_MAX, -1000000000, "292277026596-12-04T15:30:06Z"},
      {INT64_MIN, 999999999, "-292277022657-01-27T08:29:52.999999999Z"},
  };
  // These rows are only formatted: (0, 1500000000) gives the same text as (1, 500000000), so the
  // text cannot tell which pair it came from.
  for (const auto& c : carried) EXPECT_EQ(Shown(renderer, Timestamp(c.seconds, c.nanos)), c.shown);
  // The carry of one second would pass INT64_MAX. In the table above, INT64_MAX with -1000000000
  // works because the carry goes down.
  EXPECT_EQ(FormatError(renderer, Timestamp(INT64_MAX, 1000000000)),
            "timestamp of 9223372036854775807 seconds and 1000000000 nanoseconds cannot be represented");
  // One nanosecond below zero borrows a whole second, which INT64_MIN cannot give.
  EXPECT_EQ(FormatError(renderer, Timestamp(INT64_MIN, -1)),
            "timestamp of -9223372036854775808 seconds and -1 nanoseconds cannot be represented");

  // Any zone reads back as the same instant.
  EXPECT_EQ(Pair<google::protobuf::Timestamp>(Read(renderer, "1970-01-01T01:00:00+01:00")),
            std::make_pair(int64_t{0}, 0));
  // A date alone is not enough; time and zone are required.
  EXPECT_EQ(ParseError(renderer, One("1970-01-01")),
            "parsing time \"1970-01-01\": not in the form 2006-01-02T15:04:05Z07:00");
  EXPECT_EQ(ParseError(renderer, {}), "expected single screen: []");
  EXPECT_EQ(FormatError(renderer, Value::String("x")), "expected google.protobuf.Timestamp value, got string");
}

TEST(TimeRenderers, ReadDynamicMessages) {
  // Must outlive the messages made from it, so it is declared before them.
  google::protobuf::DynamicMessageFactory factory;
  // The factory builds its own class for the Duration descriptor, so a cast to the generated
  // Duration fails and the renderer has to go by the message type.
  std::shared_ptr<google::protobuf::Message> d(factory.GetPrototype(google::protobuf::Duration::descriptor())->New());
  // An empty Duration serializes to no bytes, so the input is just field 1 (seconds) with the
  // varint 0x3c, 60. The explicit length fixes the string at two bytes.
  ASSERT_TRUE(d->ParseFromString(google::protobuf::Duration().SerializeAsString() + std::string("\x08\x3c", 2)));
  EXPECT_EQ(Shown(durationValueRenderer(), Value::Message(d)), "1 minute");
}

}  // namespace
}  // namespace sdk::x::tx::signing::textual
