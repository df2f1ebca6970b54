// tests/support/hex.h — byte strings written as hexadecimal in test tables.
#pragma once
#include <string_view>

#include "platform/bytes.h"

namespace tests::support {

// The bytes of a hexadecimal text; a malformed text fails the running test and gives no bytes.
platform::Bytes Hex(std::string_view text);

}  // namespace tests::support
