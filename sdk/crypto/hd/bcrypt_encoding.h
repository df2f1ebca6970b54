// sdk/crypto/hd/bcrypt_encoding.h — the radix-64 alphabet of bcrypt, checked once at start-up.
#pragma once
#include <string_view>

namespace sdk::crypto::hd {

// "./", the upper-case letters, the lower-case letters, the digits; "=" pads.
inline constexpr std::string_view kBcryptAlphabet = "./ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
inline constexpr char kBcryptPadding = '=';

// Stops the program with "encoding alphabet contains newline character" for a "\n" or "\r", or with
// "encoding alphabet includes duplicate symbols" for a symbol given twice.
void CheckEncodingAlphabet(std::string_view alphabet);

// Start-up: builds the bcrypt encoding, which checks its alphabet.
void BuildBcryptEncoding();

}  // namespace sdk::crypto::hd
