/*
 * Walks the input one decoded rune at a time and builds the quoted text in a single string. Bytes
 * the decoder rejects become hex escapes in the main loop; decoded runes go to a helper that tries
 * the cheap special cases first and falls back to numeric escapes whose width grows with the code
 * point.
 */
#include "platform/quote.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include <fmt/format.h>

#include "platform/utf8.h"

namespace platform {
namespace {

struct Range {
  char32_t lo, hi;
};

constexpr Range kPrintable[] = {
#include "platform/print_ranges.inc"
};

bool IsPrint(char32_t r) {
  if (r < 0x80) return r >= 0x20 && r < 0x7f;
  // upper_bound finds the first range starting above `r`, so only the range before it can contain
  // `r`. This relies on the table being sorted by `lo` without overlaps.
  auto it = std::upper_bound(std::begin(kPrintable), std::end(kPrintable), r,
                             [](char32_t value, const Range& range) { return value < range.lo; });
  return it != std::begin(kPrintable) && r <= std::prev(it)->hi;
}

void AppendEscaped(std::string& out, char32_t r, std::string_view raw) {
  // Comes before the printable test, since both characters are printable and would otherwise go
  // out unescaped.
  if (r == '"' || r == '\\') {
    out += '\\';
    out += static_cast<char>(r);
    return;
  }
  if (IsPrint(r)) {
    out += raw;
    return;
  }
  switch (r) {
    case '\a': out += "\\a"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    case '\v': out += "\\v"; return;
    default: break;
  }
  if (r < ' ' || r == 0x7f) {
    out += fmt::format("\\x{:02x}", static_cast<unsigned>(r));
  } else if (r < 0x10000) {
    out += fmt::format("\\u{:04x}", static_cast<unsigned>(r));
  } else {
    out += fmt::format("\\U{:08x}", static_cast<unsigned>(r));
  }
}

}  // namespace

std::string quote(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  while (!text.empty()) {
    size_t width;
    const char32_t r = utf8::DecodeRune(text, width);
    if (r == utf8::kInvalid) {
      // Writes one byte only, so the decoder's width must be 1 here: e2 82 comes out as \xe2\x82.
      // The cast keeps a negative char from being sign-extended.
      out += fmt::format("\\x{:02x}", static_cast<uint8_t>(text[0]));
    } else {
      AppendEscaped(out, r, text.substr(0, width));
    }
    text.remove_prefix(width);
  }
  out += '"';
  return out;
}

}  // namespace platform
