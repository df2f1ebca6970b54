/*
 * Prints both numbers as stored, without reducing: 2/6 stays "2/6".
 */
#include "consensus/libs/math/fraction.h"

#include <fmt/format.h>

namespace consensus::libs::math {

std::string Fraction::String() const { return fmt::format("{}/{}", Numerator, Denominator); }

}  // namespace consensus::libs::math
