// platform/shortest_decimal.h — the shortest decimal digits of a float, laid out in fixed or exponent
// notation, for the text forms that print floats the way Go and JavaScript do.
#pragma once
#include <string>

namespace platform {

// value = ±d1.d2d3… × 10^exponent, with the fewest digits that read back as the value.
struct ShortestDecimal {
  bool negative = false;
  std::string digits;  // d1 d2 …; "0" for zero
  int exponent = 0;
};

// The digits of a finite value (to_chars' shortest round trip, in the value's own precision).
ShortestDecimal Shortest(double value);
ShortestDecimal Shortest(float value);

// Fixed notation padded with zeros instead of the exact binary value: "0.000123", "12300", "-1.5".
std::string FixedNotation(const ShortestDecimal& decimal);

// "d1.d2…e±XX" (no point for one digit), the exponent with at least `exponent_digits` digits.
std::string ExponentNotation(const ShortestDecimal& decimal, int exponent_digits);

}  // namespace platform
