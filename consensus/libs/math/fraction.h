// consensus/libs/math/fraction.h — a fraction of two unsigned 64-bit numbers, as trust levels use it.
#pragma once
#include <cstdint>
#include <string>
#include <tuple>

#include "consensus/libs/json/json.h"

namespace consensus::libs::math {

struct Fraction {
  uint64_t Numerator = 0;
  uint64_t Denominator = 0;

  // "numerator/denominator" in decimal.
  std::string String() const;

  bool operator==(const Fraction&) const = default;

  static auto JsonFields() {
    return std::tuple{json::Field("numerator", &Fraction::Numerator),
                      json::Field("denominator", &Fraction::Denominator)};
  }
};

}  // namespace consensus::libs::math
