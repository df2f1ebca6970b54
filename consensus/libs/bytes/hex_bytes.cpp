/*
 * Writes bytes as upper-case hexadecimal, quoted for JSON, and reads them back from a quoted text.
 */
#include "consensus/libs/bytes/hex_bytes.h"

#include "platform/hex.h"

namespace consensus::libs::bytes {

std::string HexBytes::String() const { return platform::hex::EncodeUpper(bytes_); }

std::string HexBytes::MarshalJSON() const { return "\"" + String() + "\""; }

platform::Result<void> HexBytes::UnmarshalJSON(platform::ByteView raw) {
  // The size test comes first: front() needs a byte, and a lone quote would match at both ends.
  if (raw.size() < 2 || raw.front() != '"' || raw.back() != '"') {
    return platform::Error("invalid hex string: " + platform::ToString(raw));
  }
  auto decoded = platform::hex::Decode(platform::AsText(raw.subspan(1, raw.size() - 2)));
  if (!decoded) return decoded.error();
  bytes_ = std::move(*decoded);
  return platform::Ok();
}

}  // namespace consensus::libs::bytes
