/*
 * Feeds ReadRequest literal JSON and checks that PassphraseInvalidUtf8 describes the passphrase
 * value finally kept, not the mere presence of U+FFFD in it.
 */
#include "operator/request.h"

#include <gtest/gtest.h>

namespace vyrop {
namespace {

TEST(Request, TellsWhetherThePassphraseWasReadWithReplacements) {
  struct Case {
    const char* json;
    const char* why;
    bool invalid;
  };
  // The duplicate case spells its second key `Passphrase`: with unknown keys refused, it passes
  // only because letter case is ignored, and its valid text clears the flag set by the first
  // value.
  const Case cases[] = {
      {R"({"passphrase":"correct horse battery staple"})", "text", false},
      {"{\"passphrase\":\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\"}", "U+FFFD as sent", false},
      {"{\"passphrase\":\"\xff\xff\xff\xff\"}", "invalid bytes", true},
      {R"({"passphrase":"\udc00\ud800 and more"})", "lone surrogate escapes", true},
      {"{\"passphrase\":\"\xff\",\"Passphrase\":\"text\"}", "a later duplicate decides", false},
      {"{\"dir\":\"\xff\",\"passphrase\":\"text\"}", "another field's bytes", false},
      {R"({})", "absent", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto input = ReadRequest(c.json);
    ASSERT_TRUE(input.has_value()) << input.error().text();
    EXPECT_EQ(input->PassphraseInvalidUtf8, c.invalid);
  }
}

}  // namespace
}  // namespace vyrop
