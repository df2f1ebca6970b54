/*
 * Pins the exact sign bytes of screen lists and the readable form used in error texts. One table
 * covers each member set and unset; another pairs longer lists with the text an independent
 * decoder gave for them. A change in any expected byte means that signatures over the same screens
 * would differ.
 */
#include "sdk/x/tx/signing/textual/screen.h"

#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/support/hex.h"

namespace sdk::x::tx::signing::textual {
namespace {

using tests::support::Hex;

TEST(Screens, SignBytesHoldOnlyTheSetFields) {
  struct Case { std::vector<Screen> screens; const char* hex; const char* why; };
  // The cases cover what is left out as well as what is written: an empty list still gives the
  // outer map, and a screen with nothing set, or only a negative indent, still takes its place as
  // an empty map. Indent 24 is the first number that no longer fits into CBOR's one-byte head.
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
    // Blanks in the expected text are only for reading and are dropped before the comparison.
    for (const char* p = c.hex; *p; ++p) {
      if (*p != ' ') hex += *p;
    }
    auto bytes = EncodeScreens(c.screens);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().text();
    EXPECT_EQ(*bytes, Hex(hex));
  }
}

TEST(Screens, TextFormShowsEveryField) {
  // The quotes inside the content must come out escaped, and the second screen leaves most members
  // at their defaults, which are printed all the same.
  const std::vector<Screen> screens = {{.Title = "Fee", .Content = "1 \"x\"", .Indent = 1}, {.Expert = true}};
  EXPECT_EQ(ScreensText(screens),
            R"([{Title:"Fee" Content:"1 \"x\"" Indent:1 Expert:false} {Title:"" Content:"" Indent:0 Expert:true}])");
  EXPECT_EQ(ScreensText({}), "[]");
}

}  // namespace
}  // namespace sdk::x::tx::signing::textual

namespace sdk::x::tx::signing::textual {
namespace {

// Sign bytes of this writer as an independent decoder (cbor2, run by hand: testdata/cbor2_check.py) read them.
TEST(Screens, AnIndependentDecoderReadsTheSignBytes) {
  // 24 screens are the fewest whose array length needs a byte of its own after the head.
  std::vector<Screen> many(24);
  for (size_t i = 0; i < many.size(); ++i) many[i].Content = std::to_string(i);
  struct Case { std::vector<Screen> screens; const char* hex; const char* decoded; };
  // The first list mixes sizes: indent 300 needs two bytes, and the 30-letter memo needs a
  // separate length byte. The fees text has 13 characters but 16 bytes in UTF-8, and CBOR counts
  // the bytes.
  const Case cases[] = {
      {{{.Title = "Chain id", .Content = "vyr-lab-test-1"},
        {.Title = "Fees", .Content = "0.002 vyr \xE2\x80\x94 \xC3\xA9", .Indent = 300, .Expert = true},
        {.Title = "Memo", .Content = std::string(30, 'm'), .Indent = 1}},
       "A10183A20168436861696E206964026E7679722D6C61622D746573742D31A40164466565730270302E3030322076797220E2809420"
       "C3A90319012C04F5A301644D656D6F02781E6D6D6D6D6D6D6D6D6D6D6D6D6D6D6D6D6D6D6D6D6D6D6D6D6D6D6D6D6D6D0301",
       "{1: [{1: 'Chain id', 2: 'vyr-lab-test-1'}, {1: 'Fees', 2: '0.002 vyr \u2014 \u00e9', 3: 300, 4: True}, "
       "{1: 'Memo', 2: 'mmmmmmmmmmmmmmmmmmmmmmmmmmmmmm', 3: 1}]}"},
      {many,
       "A1019818A1026130A1026131A1026132A1026133A1026134A1026135A1026136A1026137A1026138A1026139A102623130A102623131"
       "A102623132A102623133A102623134A102623135A102623136A102623137A102623138A102623139A102623230A102623231A102623232"
       "A102623233",
       "{1: [{2: '0'}, {2: '1'}, {2: '2'}, {2: '3'}, {2: '4'}, {2: '5'}, {2: '6'}, {2: '7'}, {2: '8'}, {2: '9'}, "
       "{2: '10'}, {2: '11'}, {2: '12'}, {2: '13'}, {2: '14'}, {2: '15'}, {2: '16'}, {2: '17'}, {2: '18'}, {2: '19'}, "
       "{2: '20'}, {2: '21'}, {2: '22'}, {2: '23'}]}"},
      {{{.Title = "T", .Content = "c", .Indent = 2, .Expert = true}}, "A10181A4016154026163030204F5",
       "{1: [{1: 'T', 2: 'c', 3: 2, 4: True}]}"},
  };
  for (const auto& c : cases) {
    auto bytes = EncodeScreens(c.screens);
    ASSERT_TRUE(bytes.has_value());
    std::string hex;
    for (uint8_t b : *bytes) hex += fmt::format("{:02X}", b);
    // The decoded text is not compared; it only appears in the message when the bytes differ.
    EXPECT_EQ(hex, c.hex) << c.decoded;
  }
}

}  // namespace
}  // namespace sdk::x::tx::signing::textual
