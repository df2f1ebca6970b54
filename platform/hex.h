// platform/hex.h — hexadecimal text for byte strings.
#pragma once
#include <string>
#include <string_view>

#include "platform/bytes.h"
#include "platform/result.h"

namespace platform::hex {

// Two upper-case hexadecimal digits per byte.
std::string EncodeUpper(ByteView data);

// Decodes digits of either case. Failures: "encoding/hex: invalid byte: U+0067 'g'" for the first
// byte that is no digit, "encoding/hex: odd length hex string" when a digit is left over.
Result<Bytes> Decode(std::string_view text);

}  // namespace platform::hex
