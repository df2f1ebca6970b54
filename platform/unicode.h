// platform/unicode.h — Unicode character classes of code points (Unicode 15.0).
#pragma once

namespace platform::unicode {

// General category L (Lu, Ll, Lt, Lm, Lo).
bool IsLetter(char32_t r);
// General category Nd: decimal digits of any script.
bool IsDigit(char32_t r);
// The White_Space property: tab to carriage return, space, U+0085, U+00A0 and the Unicode spaces.
bool IsSpace(char32_t r);

}  // namespace platform::unicode
