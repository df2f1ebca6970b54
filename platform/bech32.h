// platform/bech32.h — BIP-173 bech32 text (checksum constant 1) for 5-bit groups.
#pragma once
#include <string>
#include <string_view>

#include "platform/bytes.h"
#include "platform/result.h"

namespace platform::bech32 {

struct Decoded {
  std::string prefix;  // human-readable part, lower case
  Bytes data;          // 5-bit groups, checksum removed
};

// The prefix in lower case, "1", one character per 5-bit group, and the six checksum characters.
// Fails with "invalid data byte: N" for a group above 31. There is no length limit.
Result<std::string> Encode(std::string_view prefix, ByteView groups);

// Decodes `text` of at most `limit` characters. Failures, checked in this order:
//   "invalid bech32 string length N"                  fewer than 8 or more than `limit` characters
//   "invalid character in string: 'c'"                 a byte outside 33..126
//   "string not all lowercase or all uppercase"        mixed case
//   "invalid separator index N"                        last '1' at 0, missing (-1), or fewer than 6 after it
//   "invalid character not part of charset: N"         a data character outside the alphabet (its code)
//   "invalid checksum (expected XXXXXX got YYYYYY)"    wrong checksum
Result<Decoded> Decode(std::string_view text, size_t limit);

// Regroups `data` from `from_bits` to `to_bits` wide groups, most significant bit first. With `pad` the
// last group is filled with zero bits; without it, more than from_bits - 1 left-over bits or non-zero
// left-over bits fail with "invalid incomplete group".
Result<Bytes> ConvertBits(ByteView data, unsigned from_bits, unsigned to_bits, bool pad);

}  // namespace platform::bech32
