/*
 * Checks the display forms, their readers and the bounded integer readers against tables of
 * inputs. Each row gives an input and a Want, and ExpectResult compares either the value's text or
 * the error's exact text with it. Changing the wording of an error in the number functions
 * therefore breaks these tests too.
 */
#include "sdk/x/tx/signing/textual/numbers.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace sdk::x::tx::signing::textual {
namespace {

// An expected result: the text, or the error's text when `fails`.
struct Want {
  const char* text;
  bool fails = false;
};

template <typename T>
void ExpectResult(const Result<T>& got, const Want& want, std::string_view input) {
  // All rows of a table fail at the same source line, so the trace adds the input to the failure
  // message.
  SCOPED_TRACE(input);
  if (want.fails) {
    // A fatal assertion leaves only this helper, so error() is not read from a success and the
    // caller goes on with the next row.
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().text(), want.text);
  } else {
    ASSERT_TRUE(got.has_value()) << got.error().text();
    // Formatting the value lets one text field serve for strings and for signed and unsigned
    // integers.
    EXPECT_EQ(fmt::format("{}", *got), want.text);
  }
}

// The thirty-digit row is beyond any built-in integer type and shows that grouping works on text.
// The "--5" row shows that just one sign is taken off before the error quotes the rest.
TEST(DisplayForms, Integers) {
  struct Case { const char* in; Want want; };
  const Case cases[] = {
      {"0", {"0"}},
      {"999", {"999"}},
      {"1000", {"1'000"}},
      {"1000000", {"1'000'000"}},
      {"1234567", {"1'234'567"}},
      {"-1000", {"-1'000"}},
      {"-1234", {"-1'234"}},
      {"007", {"7"}},
      {"-0", {"-0"}},
      {"100000000000000000000000000000", {"100'000'000'000'000'000'000'000'000'000"}},
      {"", {"cannot format empty string", true}},
      {"00", {"expecting only digits 0-9, but got non-digits in \"\"", true}},
      {"-", {"expecting only digits 0-9, but got non-digits in \"\"", true}},
      {"12a", {"expecting only digits 0-9, but got non-digits in \"12a\"", true}},
      {"+5", {"expecting only digits 0-9, but got non-digits in \"+5\"", true}},
      {"--5", {"expecting only digits 0-9, but got non-digits in \"-5\"", true}},
  };
  for (const auto& c : cases) ExpectResult(FormatInteger(c.in), c.want, c.in);
}

// In "1.5x0" the trailing zero is gone before the digits are checked, so the error quotes "5x".
TEST(DisplayForms, Decimals) {
  struct Case { const char* in; Want want; };
  const Case cases[] = {
      {"1234.5000", {"1'234.5"}},
      {"2.000", {"2"}},
      {"0.050", {"0.05"}},
      {"1.", {"1"}},
      {"-0.5", {"-0.5"}},
      {"1000", {"1'000"}},
      {"1.2.3", {"invalid decimal: too many points in 1.2.3", true}},
      {".5", {"cannot format empty string", true}},
      {"1.5x0", {"non-digits detected after decimal point in: \"5x\"", true}},
      {"a.5", {"expecting only digits 0-9, but got non-digits in \"a\"", true}},
  };
  for (const auto& c : cases) ExpectResult(FormatDecimal(c.in), c.want, c.in);
}

// Runs each input through both readers, since they differ on points: ".5" and "1.2.3" pass
// ParseInteger unchanged, while ParseDecimal rejects them.
TEST(DisplayForms, ReadBack) {
  struct Case { const char* in; Want integer; Want decimal; };
  const Case cases[] = {
      {"1'000", {"1000"}, {"1000"}},
      {"-1'234'567", {"-1234567"}, {"-1234567"}},
      {"1'234.5", {"1234.5"}, {"1234.5"}},
      {"-'1", {"-1"}, {"-1"}},
      {"", {"expecting a non-empty string", true}, {"expecting a non-empty string", true}},
      {".5", {".5"}, {"expecting a non-empty string", true}},
      {"1.2.3", {"1.2.3"}, {"invalid decimal: too many points in 1.2.3", true}},
  };
  for (const auto& c : cases) {
    ExpectResult(ParseInteger(c.in), c.integer, c.in);
    ExpectResult(ParseDecimal(c.in), c.decimal, c.in);
  }
  // Every display form reads back as the text it came from.
  for (const char* text : {"0", "7", "-1000", "123456789012345678901234567890", "1234.5", "-0.000001"}) {
    // Holds for texts without leading zeros or trailing fraction zeros; "1.50" would come back as
    // "1.5".
    EXPECT_EQ(*ParseDecimal(*FormatDecimal(text)), text);
  }
}

// Pairs the last accepted value with the first one beyond it, as with 9223372036854775807 and
// 9223372036854775808, and checks that an unsigned reader treats "-" as bad syntax, not as out of
// range.
TEST(NumberReaders, BoundsAndSyntax) {
  struct Case { const char* in; int bits; bool is_signed; Want want; };
  const Case cases[] = {
      {"9223372036854775807", 64, true, {"9223372036854775807"}},
      {"-9223372036854775808", 64, true, {"-9223372036854775808"}},
      {"9223372036854775808", 64, true, {"parsing \"9223372036854775808\": value out of range", true}},
      {"-2147483648", 32, true, {"-2147483648"}},
      {"2147483648", 32, true, {"parsing \"2147483648\": value out of range", true}},
      {"18446744073709551615", 64, false, {"18446744073709551615"}},
      {"18446744073709551616", 64, false, {"parsing \"18446744073709551616\": value out of range", true}},
      {"4294967295", 32, false, {"4294967295"}},
      {"5000000000", 32, false, {"parsing \"5000000000\": value out of range", true}},
      {"-1", 64, false, {"parsing \"-1\": invalid syntax", true}},
      {"", 64, true, {"parsing \"\": invalid syntax", true}},
      {"-", 64, true, {"parsing \"-\": invalid syntax", true}},
      {"1 ", 32, false, {"parsing \"1 \": invalid syntax", true}},
  };
  for (const auto& c : cases) {
    if (c.is_signed) {
      ExpectResult(ParseSigned(c.in, c.bits), c.want, c.in);
    } else {
      ExpectResult(ParseUnsigned(c.in, c.bits), c.want, c.in);
    }
  }
}

}  // namespace
}  // namespace sdk::x::tx::signing::textual
