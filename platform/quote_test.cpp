#include "platform/quote.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Quote, EscapesLikeGo) {
  struct Case { std::string in; const char* out; };
  const Case cases[] = {
      {"", R"("")"},
      {"uvyr", R"("uvyr")"},
      {"a \"b\" \\c", R"("a \"b\" \\c")"},
      {"\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")"},
      {std::string("\0\x1b\x7f", 3), R"("\x00\x1b\x7f")"},
      {"'", R"("'")"},
      {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\""},  // é € 😀 printable
      {"\xc2\xa0", R"("\u00a0")"},            // no-break space is not the ASCII space
      {"\xc2\xad", R"("\u00ad")"},            // soft hyphen: a format character
      {"\xc2\x85", R"("\u0085")"},            // C1 control
      {"\xe2\x80\xa8", R"("\u2028")"},        // line separator
      {"\xef\xbb\xbf", R"("\ufeff")"},        // byte order mark
      {"\xef\xbf\xbd", "\"\xef\xbf\xbd\""},   // a real U+FFFD is printable
      {"\xf3\xa0\x80\x81", R"("\U000e0001")"},  // language tag: a format character
      {"\xf4\x8f\xbf\xbf", R"("\U0010ffff")"},  // noncharacter
      {"\xee\x80\x80", R"("\ue000")"},        // private use
      {"\xf0\x9f\xab\xa8", "\"\xf0\x9f\xab\xa8\""},  // U+1FAE8, new in Unicode 15
      {"\xff", R"("\xff")"},
      {"a\xc3", R"("a\xc3")"},                // truncated sequence
      {"\xe2\x82", R"("\xe2\x82")"},
      {"\xc0\xaf", R"("\xc0\xaf")"},          // overlong
      {"\xe0\x80\xaf", R"("\xe0\x80\xaf")"},
      {"\xed\xa0\x80", R"("\xed\xa0\x80")"},  // surrogate
      {"\xf4\x90\x80\x80", R"("\xf4\x90\x80\x80")"},  // beyond U+10FFFF
      {"\x80z", R"("\x80z")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.in));
    EXPECT_EQ(quote(c.in), c.out);
  }
}

}  // namespace
}  // namespace platform
