/*
 * Wraps the platform decoder so that test tables can use its result directly, without unwrapping
 * an optional.
 */
#include "tests/support/hex.h"

#include <gtest/gtest.h>

#include "platform/hex.h"

namespace tests::support {

platform::Bytes Hex(std::string_view text) {
  auto bytes = platform::hex::Decode(text);
  EXPECT_TRUE(bytes.has_value()) << "not hexadecimal: " << text;
  return bytes ? *std::move(bytes) : platform::Bytes{};
}

}  // namespace tests::support
