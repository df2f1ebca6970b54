#include "sdk/x/tx/signing/aminojson/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>


namespace sdk::x::tx::signing::aminojson {
namespace {

// Shortest digits first, then laid out: fixed notation pads the shortest digits with zeros instead of
// printing the exact binary value ("12345678901234567000", not "...168").
std::string FixedFromScientific(std::string_view sci) {
  std::string out;
  if (sci.front() == '-') {
    out += '-';
    sci.remove_prefix(1);
  }
  const size_t e = sci.find('e');
  std::string digits(sci.substr(0, e));
  digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
  const int exponent = std::stoi(std::string(sci.substr(e + 1)));
  const int point = exponent + 1;  // digits before the decimal point
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<size_t>(-point), '0');
    out += digits;
  } else if (static_cast<size_t>(point) >= digits.size()) {
    out += digits;
    out.append(static_cast<size_t>(point) - digits.size(), '0');
  } else {
    out += digits.substr(0, static_cast<size_t>(point));
    out += '.';
    out += digits.substr(static_cast<size_t>(point));
  }
  return out;
}

template <typename F>
platform::Result<void> AppendShortest(std::string& out, F value) {
  if (std::isnan(value)) return platform::Error("json: unsupported value: NaN");
  if (std::isinf(value)) return platform::Error(value > 0 ? "json: unsupported value: +Inf" : "json: unsupported value: -Inf");
  if (value == 0) {
    out += std::signbit(value) ? "-0" : "0";
    return platform::Ok();
  }
  const F magnitude = std::fabs(value);
  const bool exponent = magnitude < F(1e-6) || magnitude >= F(1e21);
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  if (ec != std::errc()) return platform::Error("json: unsupported value");
  std::string text(buffer, end);
  if (!exponent) {
    out += FixedFromScientific(text);
    return platform::Ok();
  }
  // Two exponent digits are the C form; one is enough ("e-07" becomes "e-7").
  if (const size_t n = text.size(); n >= 4 && text[n - 4] == 'e' && text[n - 2] == '0') text.erase(n - 2, 1);
  out += text;
  return platform::Ok();
}

}  // namespace

platform::Result<void> AppendDouble(std::string& out, double value) { return AppendShortest(out, value); }

platform::Result<void> AppendFloat(std::string& out, float value) { return AppendShortest(out, value); }

}  // namespace sdk::x::tx::signing::aminojson
