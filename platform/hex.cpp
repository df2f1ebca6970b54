#include "platform/hex.h"

#include <fmt/format.h>

namespace platform::hex {
namespace {

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The byte as a code point: "U+0067 'g'", the character shown only when it is printable.
Error InvalidByte(char c) {
  const auto b = static_cast<uint8_t>(c);
  const bool printable = (b >= 0x20 && b <= 0x7e) || (b >= 0xa1 && b != 0xad);
  if (!printable) return Error(fmt::format("encoding/hex: invalid byte: U+{:04X}", b));
  std::string glyph;
  if (b < 0x80) {
    glyph = std::string(1, c);
  } else {  // the Latin-1 code point in UTF-8
    glyph = {static_cast<char>(0xc0 | b >> 6), static_cast<char>(0x80 | (b & 0x3f))};
  }
  return Error(fmt::format("encoding/hex: invalid byte: U+{:04X} '{}'", b, glyph));
}

}  // namespace

std::string EncodeUpper(ByteView data) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(data.size() * 2);
  for (uint8_t b : data) {
    out += kDigits[b >> 4];
    out += kDigits[b & 0x0f];
  }
  return out;
}

Result<Bytes> Decode(std::string_view text) {
  Bytes out;
  out.reserve(text.size() / 2);
  size_t i = 1;
  for (; i < text.size(); i += 2) {
    const int high = DigitValue(text[i - 1]);
    const int low = DigitValue(text[i]);
    if (high < 0) return InvalidByte(text[i - 1]);
    if (low < 0) return InvalidByte(text[i]);
    out.push_back(static_cast<uint8_t>(high << 4 | low));
  }
  if (text.size() % 2 == 1) {
    // A bad digit is the earlier fault than the missing one.
    if (DigitValue(text[i - 1]) < 0) return InvalidByte(text[i - 1]);
    return Error("encoding/hex: odd length hex string");
  }
  return out;
}

}  // namespace platform::hex
