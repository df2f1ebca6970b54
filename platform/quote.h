// platform/quote.h — double-quoted text with Go-style escapes, the `%q` form of error texts.
#pragma once
#include <string>
#include <string_view>

namespace platform {

// `text` between double quotes: \" and \\ escaped; \a \b \f \n \r \t \v for those controls;
// other control bytes as \xNN; printable characters (letters, marks, numbers, punctuation,
// symbols, the ASCII space) as they are; other characters as \uNNNN or \UNNNNNNNN; each byte
// that is not part of valid UTF-8 as \xNN.
std::string quote(std::string_view text);

}  // namespace platform
