// platform/text_template.h — syntax check of Go text/template texts: parse only, nothing is rendered.
#pragma once
#include <span>
#include <string_view>

#include "platform/result.h"

namespace platform::text_template {

// Nesting of control structures and parentheses deeper than this is refused, so that no text can
// exhaust the stack; Go's own parser has no such bound.
inline constexpr int kMaxNesting = 1000;

// Checks `text` as Go's text/template.New(name).Funcs(...).Parse(text) would: accepted exactly when that
// parser accepts it, given the builtin functions (and, or, not, len, index, slice, print, printf,
// println, html, js, urlquery, call, eq, ne, lt, le, gt, ge) and `extra_functions`. The default
// delimiters "{{" and "}}" apply; {{define}} and {{block}} names are checked for conflicting
// definitions within `text`. One pass, linear in the size of `text`. A refusal reads
// "template: NAME:LINE: what", LINE counting from 1.
Result<void> Parse(std::string_view name, std::string_view text,
                   std::span<const std::string_view> extra_functions = {});

}  // namespace platform::text_template
