#include "sdk/x/tx/signing/textual/screen.h"

#include <vector>

#include <gtest/gtest.h>

#include "tests/support/hex.h"

namespace sdk::x::tx::signing::textual {
namespace {

using tests::support::Hex;

TEST(Screens, SignBytesHoldOnlyTheSetFields) {
  struct Case { std::vector<Screen> screens; const char* hex; const char* why; };
  const Case cases[] = {
      {{}, "A10180", "no screens"},
      {{{.Content = "a"}}, "A10181A1026161", "content only"},
      {{{}}, "A10181A0", "nothing set: an empty map"},
      {{{.Title = "T", .Content = "c", .Indent = 2, .Expert = true}},
       "A10181A4016154026163030204F5", "every field, in key order"},
      {{{.Indent = -1}}, "A10181A0", "a negative indent is left out"},
      {{{.Indent = 24}}, "A10181A1031818", "indent in its shortest head"},
      {{{.Title = "x"}, {.Content = "y", .Expert = true}}, "A10182A1016178A2026179 04F5", "screens in order"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    std::string hex;
    for (const char* p = c.hex; *p; ++p) {
      if (*p != ' ') hex += *p;
    }
    auto bytes = EncodeScreens(c.screens);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().text();
    EXPECT_EQ(*bytes, Hex(hex));
  }
}

TEST(Screens, TextFormShowsEveryField) {
  const std::vector<Screen> screens = {{.Title = "Fee", .Content = "1 \"x\"", .Indent = 1}, {.Expert = true}};
  EXPECT_EQ(ScreensText(screens),
            R"([{Title:"Fee" Content:"1 \"x\"" Indent:1 Expert:false} {Title:"" Content:"" Indent:0 Expert:true}])");
  EXPECT_EQ(ScreensText({}), "[]");
}

}  // namespace
}  // namespace sdk::x::tx::signing::textual
