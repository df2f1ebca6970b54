// sdk/x/tx/signing/aminojson/numbers.h — floating-point numbers in the legacy JSON forms.
#pragma once
#include <cstdint>
#include <string>

#include "platform/result.h"

namespace sdk::x::tx::signing::aminojson {

// The shortest text that reads back as `value`: plain decimal notation when the magnitude is 0 or
// within [1e-6, 1e21), else exponent notation with a signed exponent without leading zeros (1e+21,
// 1e-7). NaN and infinities fail.
platform::Result<void> AppendDouble(std::string& out, double value);
// The same for a 32-bit float, with the shortest text of that width.
platform::Result<void> AppendFloat(std::string& out, float value);

}  // namespace sdk::x::tx::signing::aminojson
