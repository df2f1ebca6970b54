/*
 * Tests the wire reader and writer with hand-written bytes. Most tests walk a table that holds
 * input, expected result and, for refusals, the exact error text. Failing reads are also checked
 * for the position they leave behind, because callers may rely on it not moving. The nesting and
 * round-trip tests build their input with the append functions, and the last test pins those
 * functions to literal bytes.
 */
#include "platform/wire.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace platform::wire {
namespace {

Bytes B(std::initializer_list<uint8_t> bytes) { return Bytes(bytes); }

TEST(Wire, ParsesVarintsWithTheirExactSize) {
  struct Case {
    Bytes in;
    uint64_t value;
    size_t size;
    bool minimal;
  };
  // Padding is what makes a row non-minimal: 81 80 00 carries 1 in its first byte and only zero
  // bits in the next two, so it decodes to 1 with size 3.
  const Case cases[] = {
      {B({0x00}), 0, 1, true},
      {B({0x7f}), 127, 1, true},
      {B({0xac, 0x02}), 300, 2, true},
      {B({0x80, 0x00}), 0, 2, false},
      {B({0x81, 0x80, 0x00}), 1, 3, false},
      {B({0x01, 0xff}), 1, 1, true},  // stops at the first byte below 0x80
      {B({0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01}), std::numeric_limits<uint64_t>::max(), 10,
       true},
      {B({0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}), 0, 10, false},
  };
  for (const auto& c : cases) {
    auto v = ParseVarint(c.in);
    // Must stop the test on failure, since the lines below dereference the result.
    ASSERT_TRUE(v.has_value()) << v.error().text();
    EXPECT_EQ(v->value, c.value);
    EXPECT_EQ(v->size, c.size);
    EXPECT_EQ(v->minimal(), c.minimal);
  }
}

TEST(Wire, RefusesBrokenVarints) {
  struct Case {
    Bytes in;
    std::string_view error;
  };
  // Nine continuation bytes and nothing more are truncated, because a valid tenth could still
  // follow. A tenth byte of 02 would set bit 64, and a tenth of 80 asks for an eleventh byte, so
  // both overflow.
  const Case cases[] = {
      {B({}), kErrTruncated},
      {B({0x80}), kErrTruncated},
      {B({0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}), kErrTruncated},
      {B({0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x02}), kErrOverflow},
      {B({0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}), kErrOverflow},
  };
  for (const auto& c : cases) {
    auto v = ParseVarint(c.in);
    ASSERT_FALSE(v.has_value());
    EXPECT_EQ(v.error().text(), c.error);
  }
}

TEST(Wire, VarintSizeMatchesTheEncoding) {
  // The values sit on both sides of a length change: 127 takes one byte and 128 two, 16383 two and
  // 16384 three. From 2^63 on, all ten bytes are needed.
  for (uint64_t v : {uint64_t{0}, uint64_t{127}, uint64_t{128}, uint64_t{16383}, uint64_t{16384}, uint64_t{1} << 63,
                     std::numeric_limits<uint64_t>::max()}) {
    Bytes out;
    AppendVarint(out, v);
    EXPECT_EQ(out.size(), VarintSize(v));
    auto back = ParseVarint(out);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->value, v);
    EXPECT_TRUE(back->minimal());
  }
  EXPECT_EQ(VarintSize(std::numeric_limits<uint64_t>::max()), 10u);
}

TEST(Wire, ReadsTags) {
  struct Case {
    Bytes in;
    bool ok;
    uint32_t number;
    uint8_t type;
    std::string_view error;
  };
  // The low three bits are the type, the rest the number: 0x12 is 18, so field 2, type 2. F8 FF FF
  // FF 0F is 2^32 - 8, the largest field number shifted by three, and 02 is type 2 with field
  // number 0.
  const Case cases[] = {
      {B({0x08}), true, 1, 0, ""},
      {B({0x12}), true, 2, 2, ""},
      {B({0x0e}), true, 1, 6, ""},  // reserved types are reported, not refused, at the tag
      {B({0xf8, 0xff, 0xff, 0xff, 0x0f}), true, kMaxFieldNumber, 0, ""},
      {B({0x02}), false, 0, 0, kErrFieldNumber},
      {B({0x80, 0x80, 0x80, 0x80, 0x10}), false, 0, 0, kErrFieldNumber},  // 2^29
      {B({0x88}), false, 0, 0, kErrTruncated},
  };
  for (const auto& c : cases) {
    Reader r(c.in);
    auto tag = r.ReadTag();
    ASSERT_EQ(tag.has_value(), c.ok);
    if (!c.ok) {
      EXPECT_EQ(tag.error().text(), c.error);
      // The varint of a refused tag may parse well, as 02 does, so this shows that the field
      // number is checked before the position moves.
      EXPECT_EQ(r.offset(), 0u);
      continue;
    }
    EXPECT_EQ(tag->number, c.number);
    EXPECT_EQ(tag->type, c.type);
    EXPECT_TRUE(r.done());
  }
  // An over-long tag is accepted and only reported: 88 00 means the same as 08, and minimal()
  // tells them apart.
  const Bytes long_tag_bytes = B({0x88, 0x00});
  Reader long_tag(long_tag_bytes);
  auto tag = long_tag.ReadTag();
  ASSERT_TRUE(tag.has_value());
  EXPECT_EQ(tag->size, 2u);
  EXPECT_FALSE(tag->minimal());
}

TEST(Wire, ChecksLengthsAgainstWhatRemains) {
  struct Case {
    Bytes in;
    bool ok;
    size_t length;
  };
  // The third row leaves CC unread, so bytes after the content are no error, while a prefix of 3
  // with two bytes left is.
  const Case cases[] = {
      {B({0x00}), true, 0},
      {B({0x02, 0xaa, 0xbb}), true, 2},
      {B({0x02, 0xaa, 0xbb, 0xcc}), true, 2},
      {B({0x03, 0xaa, 0xbb}), false, 0},
      // 2^64 - 1: would wrap any position it were added to.
      {B({0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01, 0xaa}), false, 0},
      // 2^63: a huge length, as large as a signed size can get.
      {B({0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}), false, 0},
  };
  for (const auto& c : cases) {
    Reader r(c.in);
    auto v = r.ReadDelimited();
    ASSERT_EQ(v.has_value(), c.ok);
    if (!c.ok) {
      EXPECT_EQ(v.error().text(), kErrTruncated);
      EXPECT_EQ(r.offset(), 0u);
      continue;
    }
    EXPECT_EQ(v->content.size(), c.length);
    // The 1 is the prefix, a single byte in every row that succeeds.
    EXPECT_EQ(r.offset(), 1 + c.length);
  }
}

TEST(Wire, ReadsFixedValuesLittleEndian) {
  // Four bytes for the first read, eight for the second and one left over. The 80 in the last
  // place of the eight must land in bit 63.
  const Bytes in = B({0x01, 0x02, 0x03, 0x04, 0x01, 0, 0, 0, 0, 0, 0, 0x80, 0xff});
  Reader r(in);
  auto a = r.ReadFixed32();
  auto b = r.ReadFixed64();
  ASSERT_TRUE(a.has_value() && b.has_value());
  EXPECT_EQ(*a, 0x04030201u);
  EXPECT_EQ(*b, 0x8000000000000001u);
  auto c = r.ReadFixed32();
  ASSERT_FALSE(c.has_value());
  EXPECT_EQ(c.error().text(), kErrTruncated);
  // The failed read has not consumed the leftover byte.
  EXPECT_EQ(r.remaining(), 1u);
}

TEST(Wire, SkipsValuesAndGroups) {
  struct Case {
    const char* why;
    Bytes in;  // a tag followed by its value
    bool ok;
    size_t skipped;  // bytes of the value
    std::string_view error;
  };
  // For field 1, 0B opens a group and 0C closes it; for field 2 these are 13 and 14. The skipped
  // count leaves out the opening tag but includes the end marker, so 10 01 0C counts 3. In the
  // first row the trailing FF belongs to no value and stays unread.
  const Case cases[] = {
      {"varint", B({0x08, 0x96, 0x01, 0xff}), true, 2, ""},
      {"fixed64", B({0x09, 1, 2, 3, 4, 5, 6, 7, 8}), true, 8, ""},
      {"fixed32", B({0x0d, 1, 2, 3, 4}), true, 4, ""},
      {"bytes", B({0x0a, 0x01, 0x41}), true, 2, ""},
      {"group with a varint inside", B({0x0b, 0x10, 0x01, 0x0c}), true, 3, ""},
      {"nested groups", B({0x0b, 0x13, 0x14, 0x0c}), true, 3, ""},
      {"group closed by another number", B({0x0b, 0x14}), false, 0, kErrEndGroup},
      {"group never closed", B({0x0b, 0x10, 0x01}), false, 0, kErrTruncated},
      {"end marker alone", B({0x0c}), false, 0, kErrReserved},
      {"wire type 6", B({0x0e, 0x00}), false, 0, kErrReserved},
      {"wire type 7", B({0x0f, 0x00}), false, 0, kErrReserved},
      {"cut-off fixed64", B({0x09, 1, 2, 3}), false, 0, kErrTruncated},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Reader r(c.in);
    auto tag = r.ReadTag();
    ASSERT_TRUE(tag.has_value());
    // Failures must return to this point, not to 0: SkipValue does not take back the tag the
    // caller read.
    const size_t after_tag = r.offset();
    auto skipped = r.SkipValue(*tag);
    ASSERT_EQ(skipped.has_value(), c.ok);
    if (!c.ok) {
      EXPECT_EQ(skipped.error().text(), c.error);
      // In the row 0B 14 the end marker has been read before the mismatch shows, so this covers
      // the rewind over several reads.
      EXPECT_EQ(r.offset(), after_tag);
      continue;
    }
    EXPECT_EQ(skipped->size(), c.skipped);
    EXPECT_EQ(r.offset(), after_tag + c.skipped);
  }
}

TEST(Wire, BoundsGroupNesting) {
  // Builds depth start markers followed by as many end markers. All carry field number 1, so they
  // match and only the depth can cause a failure.
  auto nested = [](size_t depth) {
    Bytes out;
    for (size_t i = 0; i < depth; ++i) AppendTag(out, 1, WireType::kStartGroup);
    for (size_t i = 0; i < depth; ++i) AppendTag(out, 1, WireType::kEndGroup);
    return out;
  };
  {
    // The tag read here counts as the first level, since SkipValue pushes it like any nested one.
    const Bytes in = nested(kMaxGroupDepth);
    Reader r(in);
    auto tag = r.ReadTag();
    ASSERT_TRUE(tag.has_value());
    EXPECT_TRUE(r.SkipValue(*tag).has_value());
    EXPECT_TRUE(r.done());
  }
  {
    // One level more fails on a start marker, before any end marker is reached.
    const Bytes in = nested(kMaxGroupDepth + 1);
    Reader r(in);
    auto tag = r.ReadTag();
    ASSERT_TRUE(tag.has_value());
    auto skipped = r.SkipValue(*tag);
    ASSERT_FALSE(skipped.has_value());
    EXPECT_EQ(skipped.error().text(), kErrDepth);
  }
}

TEST(Wire, WritesFields) {
  Bytes out;
  AppendTag(out, 1, WireType::kVarint);
  AppendVarint(out, 300);
  AppendTag(out, 2, WireType::kFixed64);
  AppendFixed64(out, 1);
  AppendTag(out, 3, WireType::kFixed32);
  AppendFixed32(out, 0x01020304);
  const Bytes content = {0xaa};
  AppendDelimited(out, 4, content);
  // By field: 08 and AC 02 for 300; 11 and eight bytes, lowest first; 1D and 04 03 02 01; then 22,
  // the length 01 and the content AA.
  EXPECT_EQ(out, B({0x08, 0xac, 0x02, 0x11, 1, 0, 0, 0, 0, 0, 0, 0, 0x1d, 4, 3, 2, 1, 0x22, 0x01, 0xaa}));
}

}  // namespace
}  // namespace platform::wire
