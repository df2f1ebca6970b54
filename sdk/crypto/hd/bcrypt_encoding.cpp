/*
 * Checks an encoding alphabet symbol by symbol and stops the program at the first bad one; a
 * function-local static makes the bcrypt alphabet's check run once, on the first call.
 */
#include "sdk/crypto/hd/bcrypt_encoding.h"

#include <array>

#include "platform/error.h"

namespace sdk::crypto::hd {

void CheckEncodingAlphabet(std::string_view alphabet) {
  std::array<bool, 256> seen{};
  for (const char symbol : alphabet) {
    if (symbol == '\n' || symbol == '\r') platform::fatal("encoding alphabet contains newline character");
    // Where char is signed, a symbol above 127 would otherwise give a negative index.
    const auto at = static_cast<unsigned char>(symbol);
    if (seen[at]) platform::fatal("encoding alphabet includes duplicate symbols");
    seen[at] = true;
  }
}

void BuildBcryptEncoding() {
  static const bool built = (CheckEncodingAlphabet(kBcryptAlphabet), true);
  (void)built;
}

}  // namespace sdk::crypto::hd
