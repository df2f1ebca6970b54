// sdk/x/tx/signing/signmode/sign_mode.h — the sign-mode enumeration, its text form and the standard modes.
#pragma once
#include <span>
#include <string>

#include "cosmos/tx/signing/v1beta1/signing.pb.h"

namespace sdk::x::tx::signing::signmode {

// The wire enumeration; values outside its table can arrive in decoded data and stay representable.
using SignMode = cosmos::tx::signing::v1beta1::SignMode;

// The mode's name ("SIGN_MODE_DIRECT"), or its decimal digits when it has none.
std::string SignModeText(SignMode mode);

// Direct, direct-aux and legacy amino JSON, in this order.
std::span<const SignMode> StandardSignModes();

}  // namespace sdk::x::tx::signing::signmode
