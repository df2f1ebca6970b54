/*
 * Shows protobuf durations and timestamps as one screen of text and reads them back. Both Format
 * methods first bring the value into the concrete message type through As; a duration must then
 * pass CheckDuration before it is split into units, while a timestamp is normalized instead.
 * Parsing a duration matches the shared pattern, so CompilePatterns must have run before; the
 * matched groups are then added up with overflow checks. Timestamps leave the text form to the RFC
 * 3339 helpers.
 */
#include "sdk/x/tx/signing/textual/time.h"

#include <google/protobuf/duration.pb.h>
#include <google/protobuf/timestamp.pb.h>
#include <fmt/format.h>

#include "platform/rfc3339.h"
#include "sdk/x/tx/signing/textual/coerce.h"
#include "sdk/x/tx/signing/textual/numbers.h"
#include "sdk/x/tx/signing/textual/patterns.h"
#include "sdk/x/tx/signing/textual/single_screen.h"

namespace sdk::x::tx::signing::textual {

namespace {

using platform::Error;
using platform::Ok;

// Bounds for both signs, and both ends are allowed.
constexpr int64_t kMaxDurationSeconds = 315576000000;
constexpr int32_t kMaxNanos = 999999999;
constexpr int32_t kNanosPerSecond = 1000000000;

// The value read as the message type T.
template <typename T>
Result<T> As(const Value& value) {
  const google::protobuf::Message* message = value.message();
  if (message == nullptr) return WrongValue(T::descriptor()->full_name(), value);
  T out;
  VYROP_TRY(coerceToMessage(*message, out));
  return out;
}

// "%d %s" with the unit made plural unless the number is 1.
std::string Component(int64_t n, std::string_view unit) { return fmt::format("{} {}{}", n, unit, n == 1 ? "" : "s"); }

// Keeps the cause attached as well as quoting its text.
Error BadNumber(std::string_view text, const Error& cause) {
  return Error::WithCause(fmt::format("bad number \"{}\": {}", text, cause.text()), cause);
}

// An optional group read as a signed 64-bit number; an absent group is 0.
Result<int64_t> Group(const re2::StringPiece& group) {
  // The pattern asks for at least one digit in a number group, so an empty group means that the
  // unit was not written. The digits have no length limit, which is why reading them can still
  // fail.
  if (group.empty()) return int64_t{0};
  const std::string_view text(group.data(), group.size());
  auto n = ParseSigned(text, 64);
  if (!n) return BadNumber(text, n.error());
  return *n;
}

// Adds n × unit to `total`; false when either step overflows.
bool AddScaled(int64_t& total, int64_t n, int64_t unit) {
  int64_t part;
  // The product is checked before it is added; if it overflows, the addition is not attempted and
  // the total stays as it was.
  return !__builtin_mul_overflow(n, unit, &part) && !__builtin_add_overflow(total, part, &total);
}

}  // namespace

Result<void> CheckDuration(int64_t seconds, int32_t nanos) {
  if (seconds < -kMaxDurationSeconds || seconds > kMaxDurationSeconds) {
    return Error(fmt::format("invalid duration: {} seconds out of range", seconds));
  }
  if (nanos < -kMaxNanos || nanos > kMaxNanos) {
    return Error(fmt::format("invalid duration: {} nanoseconds out of range", nanos));
  }
  // Zero seconds go with nanoseconds of either sign, so -0.5 seconds is valid as 0 and -500000000,
  // while 1 and -500000000 is not.
  if ((seconds < 0 && nanos > 0) || (seconds > 0 && nanos < 0)) {
    return Error(fmt::format("invalid duration: {} seconds and {} nanoseconds differ in sign", seconds, nanos));
  }
  return Ok();
}

Result<std::vector<Screen>> durationValueRenderer::Format(const CallContext&, const Value& value) const {
  auto duration = As<google::protobuf::Duration>(value);
  if (!duration) return duration.error();
  int64_t seconds = duration->seconds();
  int32_t nanos = duration->nanos();
  VYROP_TRY(CheckDuration(seconds, nanos));
  // Below one second the sign is carried by the nanoseconds alone, so both are tested.
  const bool negative = seconds < 0 || nanos < 0;
  if (negative) {  // within the checked range, so negation cannot overflow
    seconds = -seconds;
    nanos = -nanos;
  }
  // For 90061 seconds this gives 1 day, 1 hour, 1 minute and 1 second. A day is a whole number of
  // hours and an hour a whole number of minutes, so each remainder can be taken from the full
  // count.
  const int64_t days = seconds / 86400;
  const int64_t hours = seconds % 86400 / 3600;
  const int64_t minutes = seconds % 3600 / 60;
  const int64_t secs = seconds % 60;
  std::vector<std::string> parts;
  if (days > 0) parts.push_back(Component(days, "day"));
  // A zero unit is written only between a larger unit and a smaller one that is not zero: 86401
  // seconds read "1 day, 0 hours, 0 minutes, 1 second", but 86400 just "1 day".
  if (hours > 0 || (!parts.empty() && (minutes > 0 || secs > 0 || nanos > 0))) {
    parts.push_back(Component(hours, "hour"));
  }
  if (minutes > 0 || (!parts.empty() && (secs > 0 || nanos > 0))) parts.push_back(Component(minutes, "minute"));
  if (secs > 0 || nanos > 0) {
    std::string number = std::to_string(secs);
    if (nanos > 0) {
      // Padding to nine digits keeps the leading zeros that give the fraction its size: 1500000
      // becomes "001500000" and then "0015". At least one digit is not zero here, so the trimming
      // loop ends before the text is empty.
      std::string fraction = fmt::format("{:09d}", nanos);
      while (fraction.back() == '0') fraction.pop_back();
      number += "." + fraction;
    }
    // Singular only for exactly one second; 1.5 and 0.5 take the plural.
    parts.push_back(fmt::format("{} second{}", number, secs == 1 && nanos == 0 ? "" : "s"));
  }
  // No parts means a duration of zero, which is never negative, so "-0 seconds" cannot arise.
  std::string text = parts.empty() ? "0 seconds" : fmt::format("{}", fmt::join(parts, ", "));
  if (negative) text = "-" + text;
  return ContentScreen(std::move(text));
}

Result<Value> durationValueRenderer::Parse(const CallContext&, std::span<const Screen> screens) const {
  auto screen = SingleScreen(screens);
  if (!screen) return screen.error();
  const std::string& content = (*screen)->Content;
  // These pieces point into the screen's content and do not own their text; they are used only
  // while that string is alive.
  re2::StringPiece sign, days, hours, minutes, seconds, fraction;
  if (!RE2::FullMatch(content, DurationPattern(), &sign, &days, &hours, &minutes, &seconds, &fraction)) {
    return Error(fmt::format("bad duration format: {}", content));
  }
  auto d = Group(days);
  if (!d) return d.error();
  auto h = Group(hours);
  if (!h) return h.error();
  auto m = Group(minutes);
  if (!m) return m.error();
  auto s = Group(seconds);
  if (!s) return s.error();
  int32_t nanos = 0;
  if (!fraction.empty()) {
    const std::string_view digits(fraction.data(), fraction.size());
    if (digits.size() > 9) return Error(fmt::format("too many nanos \"{}\"", digits));
    // Zeros go on the right because the digits are a fraction: "5" becomes 500000000 nanoseconds
    // and "05" becomes 50000000. Nine digits fit into 32 bits.
    const std::string padded = std::string(digits) + std::string(9 - digits.size(), '0');
    auto n = ParseSigned(padded, 32);
    if (!n) return BadNumber(padded, n.error());
    nanos = static_cast<int32_t>(*n);
  }
  // Checked, so that large components fail instead of wrapping around.
  int64_t total = 0;
  if (!AddScaled(total, *d, 86400) || !AddScaled(total, *h, 3600) || !AddScaled(total, *m, 60) ||
      !AddScaled(total, *s, 1)) {
    return Error(fmt::format("bad duration: {} does not fit in 64-bit seconds", content));
  }
  auto duration = std::make_shared<google::protobuf::Duration>();
  // Every component is at least 0 here, so negating the total cannot overflow.
  const bool negative = !sign.empty();
  duration->set_seconds(negative ? -total : total);
  duration->set_nanos(negative ? -nanos : nanos);
  return Value::Message(std::move(duration));
}

Result<std::vector<Screen>> timestampValueRenderer::Format(const CallContext&, const Value& value) const {
  auto timestamp = As<google::protobuf::Timestamp>(value);
  if (!timestamp) return timestamp.error();
  // No validity check: nanoseconds outside one second carry into the seconds, rounding toward the past.
  int64_t seconds = timestamp->seconds();
  int32_t carry = timestamp->nanos() / kNanosPerSecond;
  int32_t nanos = timestamp->nanos() % kNanosPerSecond;
  // Division truncates toward zero, so a negative remainder borrows one second: 5 seconds and -1
  // nanoseconds become 4 seconds and 999999999 nanoseconds.
  if (nanos < 0) {
    nanos += kNanosPerSecond;
    --carry;
  }
  // The carry is at most a few seconds either way, so this fails only next to the 64-bit limits.
  // The error names the original numbers, not the adjusted ones.
  if (__builtin_add_overflow(seconds, int64_t{carry}, &seconds)) {
    return Error(fmt::format("timestamp of {} seconds and {} nanoseconds cannot be represented",
                             timestamp->seconds(), timestamp->nanos()));
  }
  return ContentScreen(platform::FormatRFC3339(seconds, nanos));
}

Result<Value> timestampValueRenderer::Parse(const CallContext&, std::span<const Screen> screens) const {
  auto screen = SingleScreen(screens);
  if (!screen) return screen.error();
  auto instant = platform::ParseRFC3339((*screen)->Content);
  if (!instant) return instant.error();
  auto timestamp = std::make_shared<google::protobuf::Timestamp>();
  timestamp->set_seconds(instant->seconds);
  timestamp->set_nanos(instant->nanos);
  return Value::Message(std::move(timestamp));
}

}  // namespace sdk::x::tx::signing::textual
