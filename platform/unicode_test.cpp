/*
 * Runs the three classifiers over one table of code points and compares each answer with the
 * expected one. Every row states all three answers, so a code point that slips into a second class
 * fails as well as one missing from its own.
 */
#include "platform/unicode.h"

#include <gtest/gtest.h>

namespace platform::unicode {
namespace {

TEST(Unicode, ClassifiesAcrossScripts) {
  struct Case {
    char32_t r;
    bool letter, digit, space;
    const char* what;
  };
  // The rows favour edges. '@' and '[' become 0x60 and 0x7B once bit 0x20 is set, one below 'a'
  // and one above 'z', so they catch an off-by-one in the ASCII letter test. The rows from 0x85 on
  // take the table path, where neighbours in meaning such as U+00B2 or U+200B must stay outside.
  const Case cases[] = {
      {U'a', true, false, false, "ASCII letter"},
      {U'Z', true, false, false, "ASCII upper case"},
      {U'_', false, false, false, "underscore is no letter"},
      {U'@', false, false, false, "just before A"},
      {U'[', false, false, false, "just after Z"},
      {U'7', false, true, false, "ASCII digit"},
      {U' ', false, false, true, "space"},
      {U'\t', false, false, true, "tab"},
      {U'\r', false, false, true, "carriage return"},
      {0x1F, false, false, false, "unit separator is no space"},
      {0x85, false, false, true, "next line"},
      {0xA0, false, false, true, "no-break space"},
      {0xAA, true, false, false, "feminine ordinal, category Lo"},
      {0xB2, false, false, false, "superscript two is No, not Nd"},
      {0xE9, true, false, false, "e acute"},
      {0x3B1, true, false, false, "Greek alpha"},
      {0x2B0, true, false, false, "modifier letter small h, category Lm"},
      {0x2C5, false, false, false, "modifier letter down arrowhead, category Sk"},
      {0x300, false, false, false, "combining grave accent, category Mn"},
      {0x660, false, true, false, "Arabic-Indic zero"},
      {0x96F, false, true, false, "Devanagari nine"},
      {0x1680, false, false, true, "Ogham space mark"},
      {0x200B, false, false, false, "zero-width space has no White_Space"},
      {0x2028, false, false, true, "line separator"},
      {0x3000, false, false, true, "ideographic space"},
      {0x4E2D, true, false, false, "CJK ideograph inside a First/Last range"},
      {0x9FFF, true, false, false, "last CJK unified ideograph of Unicode 15.0"},
      {0xFF10, false, true, false, "fullwidth zero"},
      {0xFFFD, false, false, false, "replacement character"},
      {0x1D7CE, false, true, false, "mathematical bold zero"},
      {0x20000, true, false, false, "CJK extension B"},
      {0x10FFFF, false, false, false, "last code point"},
  };
  for (const auto& c : cases) {
    // EXPECT_EQ lets the loop go on after a mismatch, so the trace is what ties a failure to its
    // row.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(IsLetter(c.r), c.letter);
    EXPECT_EQ(IsDigit(c.r), c.digit);
    EXPECT_EQ(IsSpace(c.r), c.space);
  }
}

}  // namespace
}  // namespace platform::unicode
