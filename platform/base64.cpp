#include "platform/base64.h"

#include <array>

#include <fmt/format.h>

namespace platform::base64 {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kPad = '=';
constexpr uint8_t kInvalid = 0xff;

constexpr std::array<uint8_t, 256> MakeDecodeMap() {
  std::array<uint8_t, 256> map{};
  for (auto& v : map) v = kInvalid;
  for (size_t i = 0; i < kAlphabet.size(); ++i) map[static_cast<uint8_t>(kAlphabet[i])] = static_cast<uint8_t>(i);
  return map;
}
constexpr std::array<uint8_t, 256> kDecodeMap = MakeDecodeMap();

bool IsLineBreak(char c) { return c == '\n' || c == '\r'; }

Error Corrupt(size_t offset) { return Error(fmt::format("illegal base64 data at input byte {}", offset)); }

// Decodes one quantum of up to four characters starting at `pos`, appending its bytes to `out`.
// `pos` is advanced past what was read; after padding it is at the end of `src`.
Result<void> DecodeQuantum(std::string_view src, size_t& pos, Bytes& out) {
  std::array<uint8_t, 4> quad{};
  size_t len = 4;
  for (size_t j = 0; j < 4;) {
    if (pos == src.size()) {
      if (j == 0) return Ok();  // only line breaks were left
      // Padding is required: a quantum cut short by the end of input is corrupt.
      return Corrupt(pos - j);
    }
    const char in = src[pos++];
    const uint8_t value = kDecodeMap[static_cast<uint8_t>(in)];
    if (value != kInvalid) {
      quad[j++] = value;
      continue;
    }
    if (IsLineBreak(in)) continue;
    if (in != kPad) return Corrupt(pos - 1);

    // Padding: the quantum ends here.
    if (j < 2) return Corrupt(pos - 1);
    if (j == 2) {
      // A second "=" must follow, possibly after line breaks.
      while (pos < src.size() && IsLineBreak(src[pos])) ++pos;
      if (pos == src.size()) return Corrupt(src.size());
      if (src[pos] != kPad) return Corrupt(pos - 1);
      ++pos;
    }
    while (pos < src.size() && IsLineBreak(src[pos])) ++pos;
    if (pos < src.size()) return Corrupt(pos);  // anything after the padding
    len = j;
    break;
  }
  const uint32_t v = uint32_t{quad[0]} << 18 | uint32_t{quad[1]} << 12 | uint32_t{quad[2]} << 6 | quad[3];
  out.push_back(static_cast<uint8_t>(v >> 16));
  if (len >= 3) out.push_back(static_cast<uint8_t>(v >> 8));
  if (len == 4) out.push_back(static_cast<uint8_t>(v));
  return Ok();
}

}  // namespace

std::string Encode(ByteView data) {
  std::string out;
  out.reserve((data.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= data.size(); i += 3) {
    const uint32_t v = uint32_t{data[i]} << 16 | uint32_t{data[i + 1]} << 8 | data[i + 2];
    out += kAlphabet[v >> 18 & 0x3f];
    out += kAlphabet[v >> 12 & 0x3f];
    out += kAlphabet[v >> 6 & 0x3f];
    out += kAlphabet[v & 0x3f];
  }
  const size_t rest = data.size() - i;
  if (rest == 0) return out;
  uint32_t v = uint32_t{data[i]} << 16;
  if (rest == 2) v |= uint32_t{data[i + 1]} << 8;
  out += kAlphabet[v >> 18 & 0x3f];
  out += kAlphabet[v >> 12 & 0x3f];
  out += rest == 2 ? kAlphabet[v >> 6 & 0x3f] : kPad;
  out += kPad;
  return out;
}

Result<Bytes> Decode(std::string_view text) {
  Bytes out;
  out.reserve(text.size() / 4 * 3 + 3);
  size_t pos = 0;
  while (pos < text.size()) VYROP_TRY(DecodeQuantum(text, pos, out));
  return out;
}

}  // namespace platform::base64
