// sdk/types/bech32/bech32.h — address bytes to bech32 text and back.
#pragma once
#include <string>
#include <string_view>

#include "platform/bytes.h"
#include "platform/result.h"

namespace sdk::types::bech32 {

// The longest bech32 text an address may have.
inline constexpr size_t kMaxTextLength = 1023;

// The bytes regrouped into 5-bit groups (zero-filled) and bech32-encoded under `prefix` (lower-cased).
platform::Result<std::string> ConvertAndEncode(std::string_view prefix, platform::ByteView data);

struct PrefixAndBytes {
  std::string prefix;
  platform::Bytes data;
};

// Decodes `text` (at most kMaxTextLength characters) and regroups it into bytes. Every failure reads
// "decoding bech32 failed: " followed by the cause (see platform/bech32.h, and "invalid incomplete group").
platform::Result<PrefixAndBytes> DecodeAndConvert(std::string_view text);

}  // namespace sdk::types::bech32
