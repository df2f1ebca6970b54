// platform/utf8.h — decoding one UTF-8 sequence, shared by the JSON reader/writer and quote().
#pragma once
#include <cstddef>
#include <string_view>

namespace platform::utf8 {

// Stands for an invalid or truncated sequence; no code point has this value.
inline constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes the UTF-8 sequence at the start of `s` (non-empty) and sets `width` to its length.
// Overlong forms, surrogates, values beyond U+10FFFF and truncated sequences are invalid: the
// result is then kInvalid with width 1, so each such byte can be handled on its own.
char32_t DecodeRune(std::string_view s, size_t& width);

}  // namespace platform::utf8
