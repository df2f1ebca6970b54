#include "sdk/x/tx/signing/aminojson/numbers.h"

#include <cmath>

#include "platform/shortest_decimal.h"

namespace sdk::x::tx::signing::aminojson {
namespace {

template <typename F>
platform::Result<void> AppendShortest(std::string& out, F value) {
  if (std::isnan(value)) return platform::Error("json: unsupported value: NaN");
  if (std::isinf(value)) return platform::Error(value > 0 ? "json: unsupported value: +Inf" : "json: unsupported value: -Inf");
  if (value == 0) {
    out += std::signbit(value) ? "-0" : "0";
    return platform::Ok();
  }
  // Fixed notation pads the shortest digits with zeros instead of printing the exact binary value
  // ("12345678901234567000", not "...168"); the exponent takes as few digits as it needs ("1e-7").
  const F magnitude = std::fabs(value);
  const platform::ShortestDecimal decimal = platform::Shortest(value);
  out += magnitude < F(1e-6) || magnitude >= F(1e21) ? platform::ExponentNotation(decimal, 1)
                                                     : platform::FixedNotation(decimal);
  return platform::Ok();
}

}  // namespace

platform::Result<void> AppendDouble(std::string& out, double value) { return AppendShortest(out, value); }

platform::Result<void> AppendFloat(std::string& out, float value) { return AppendShortest(out, value); }

}  // namespace sdk::x::tx::signing::aminojson
