/*
 * Turns address bytes into bech32 text and back by chaining bit regrouping with the platform's
 * text codec, in opposite order for the two directions.
 */
#include "sdk/types/bech32/bech32.h"

#include "platform/bech32.h"

namespace sdk::types::bech32 {

platform::Result<std::string> ConvertAndEncode(std::string_view prefix, platform::ByteView data) {
  auto groups = platform::bech32::ConvertBits(data, 8, 5, true);
  if (!groups) return platform::Error::Wrap(groups.error(), "encoding bech32 failed");
  return platform::bech32::Encode(prefix, *groups);
}

platform::Result<PrefixAndBytes> DecodeAndConvert(std::string_view text) {
  auto decoded = platform::bech32::Decode(text, kMaxTextLength);
  if (!decoded) return platform::Error::Wrap(decoded.error(), "decoding bech32 failed");
  // Without filling, leftover bits must form no further byte: 32 groups carry 160 bits and give
  // exactly 20 bytes.
  auto bytes = platform::bech32::ConvertBits(decoded->data, 5, 8, false);
  if (!bytes) return platform::Error::Wrap(bytes.error(), "decoding bech32 failed");
  return PrefixAndBytes{std::move(decoded->prefix), std::move(*bytes)};
}

}  // namespace sdk::types::bech32
