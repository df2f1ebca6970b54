/*
 * Turns sign modes into text and supplies the fixed list of standard modes.
 */
#include "sdk/x/tx/signing/signmode/sign_mode.h"

#include <array>

namespace sdk::x::tx::signing::signmode {
namespace v1beta1 = cosmos::tx::signing::v1beta1;

std::string SignModeText(SignMode mode) {
  switch (mode) {
    case v1beta1::SIGN_MODE_UNSPECIFIED: return "SIGN_MODE_UNSPECIFIED";
    case v1beta1::SIGN_MODE_DIRECT: return "SIGN_MODE_DIRECT";
    case v1beta1::SIGN_MODE_TEXTUAL: return "SIGN_MODE_TEXTUAL";
    case v1beta1::SIGN_MODE_DIRECT_AUX: return "SIGN_MODE_DIRECT_AUX";
    case v1beta1::SIGN_MODE_LEGACY_AMINO_JSON: return "SIGN_MODE_LEGACY_AMINO_JSON";
    case v1beta1::SIGN_MODE_EIP_191: return "SIGN_MODE_EIP_191";
    // Decoded data can hold a number outside the enumeration, so 5 becomes "5" and not an error.
    default: return std::to_string(static_cast<int>(mode));
  }
}

std::span<const SignMode> StandardSignModes() {
  // Must be static: the returned span only points at the array, which would otherwise end with the
  // call.
  static constexpr std::array<SignMode, 3> kModes = {v1beta1::SIGN_MODE_DIRECT, v1beta1::SIGN_MODE_DIRECT_AUX,
                                                     v1beta1::SIGN_MODE_LEGACY_AMINO_JSON};
  return kModes;
}

}  // namespace sdk::x::tx::signing::signmode
