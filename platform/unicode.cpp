/*
 * Classifies code points in two steps: ASCII by direct comparison, everything above it by a binary
 * search in range tables.
 */
#include "platform/unicode.h"

#include <algorithm>
#include <iterator>

namespace platform::unicode {
namespace {

struct Range {
  char32_t lo, hi;
};

#include "platform/unicode_ranges.inc"

// Finds the last range whose lo is not above r, then tests its hi; this needs the ranges sorted by
// lo and disjoint.
template <size_t N>
bool InRanges(const Range (&ranges)[N], char32_t r) {
  auto it = std::upper_bound(std::begin(ranges), std::end(ranges), r,
                             [](char32_t value, const Range& range) { return value < range.lo; });
  return it != std::begin(ranges) && r <= std::prev(it)->hi;
}

}  // namespace

bool IsLetter(char32_t r) {
  // Setting bit 0x20 folds upper case onto lower: 'Z' becomes 'z', while '@' becomes 0x60, just
  // below 'a'.
  if (r < 0x80) return (r | 0x20) >= 'a' && (r | 0x20) <= 'z';
  return InRanges(kLetters, r);
}

bool IsDigit(char32_t r) {
  if (r < 0x80) return r >= '0' && r <= '9';
  return InRanges(kDigits, r);
}

bool IsSpace(char32_t r) {
  if (r < 0x80) return r == ' ' || (r >= '\t' && r <= '\r');
  return InRanges(kWhiteSpace, r);
}

}  // namespace platform::unicode
