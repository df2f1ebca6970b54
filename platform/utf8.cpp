/*
 * Decodes one UTF-8 sequence: the lead byte fixes the length and the range of the second byte,
 * then each further byte adds six bits.
 */
#include "platform/utf8.h"

#include <cstdint>

namespace platform::utf8 {

char32_t DecodeRune(std::string_view s, size_t& width) {
  const auto b0 = static_cast<uint8_t>(s[0]);
  // Stays 1 on every failing path; only a completely checked sequence raises it.
  width = 1;
  if (b0 < 0x80) return b0;
  size_t need;
  char32_t r;
  uint8_t lo = 0x80, hi = 0xbf;  // allowed range of the second byte
  if (b0 >= 0xc2 && b0 <= 0xdf) {
    need = 2, r = b0 & 0x1f;
  } else if (b0 >= 0xe0 && b0 <= 0xef) {
    need = 3, r = b0 & 0x0f;
    // E0 80..9F would be overlong, and ED A0..BF would encode surrogates: ED A0 80 is U+D800.
    if (b0 == 0xe0) lo = 0xa0;
    if (b0 == 0xed) hi = 0x9f;
  } else if (b0 >= 0xf0 && b0 <= 0xf4) {
    need = 4, r = b0 & 0x07;
    // F0 below 90 would be overlong; F4 90 would start at U+110000.
    if (b0 == 0xf0) lo = 0x90;
    if (b0 == 0xf4) hi = 0x8f;
  } else {
    return kInvalid;
  }
  if (s.size() < need) return kInvalid;
  for (size_t i = 1; i < need; ++i) {
    const auto b = static_cast<uint8_t>(s[i]);
    if (b < (i == 1 ? lo : 0x80) || b > (i == 1 ? hi : 0xbf)) return kInvalid;
    r = r << 6 | (b & 0x3f);
  }
  width = need;
  return r;
}

}  // namespace platform::utf8
