/*
 * Checks the bit array through its public interface, with expected bytes and strings written out
 * by hand so that a change of layout or wording shows up. Two helpers build the inputs: FromJson
 * for arrays given as marks, and ProtoOf for messages that may break the rules FromProto enforces.
 * The cases concentrate on the edges: byte boundaries, size limits, absent against empty arrays,
 * and refused input.
 */
#include "sdk/crypto/types/bitarray/compact_bit_array.h"

#include <gtest/gtest.h>

#include "platform/hex.h"

namespace sdk::crypto::types::bitarray {
namespace {

// Uses EXPECT because gtest's ASSERT macros need a function returning void. After a failed parse
// the caller gets an absent array.
CompactBitArray FromJson(std::string_view json) {
  CompactBitArray array;
  auto result = array.UnmarshalJSON(json);
  EXPECT_TRUE(result.has_value()) << json;
  return array;
}

// Sets the two fields directly, without any check, so the refused combinations can be built as
// well.
CompactBitArray::Proto ProtoOf(uint32_t extra, platform::Bytes elems) {
  CompactBitArray::Proto message;
  message.set_extra_bits_stored(extra);
  message.set_elems(platform::ToString(elems));
  return message;
}

TEST(CompactBitArray, NewArraySizes) {
  struct Case {
    int64_t bits;
    bool absent;
    size_t bytes;
    uint32_t extra;
  };
  // 1 << 34 bits need 2^31 bytes, one more than the limit. The int64_t maximum exercises the guard
  // against overflow in bits + 7.
  const Case cases[] = {
      {-1, true, 0, 0}, {0, true, 0, 0},  {1, false, 1, 1},  {8, false, 1, 0},
      {9, false, 2, 1}, {10, false, 2, 2}, {16, false, 2, 0},
      {int64_t{1} << 34, true, 0, 0},  // more than 2^31 - 1 bytes
      {std::numeric_limits<int64_t>::max(), true, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    const CompactBitArray a = NewCompactBitArray(c.bits);
    EXPECT_EQ(a.IsAbsent(), c.absent);
    EXPECT_EQ(a.Elems().size(), c.bytes);
    EXPECT_EQ(a.ExtraBitsStored(), c.extra);
    EXPECT_EQ(a.Count(), c.absent ? 0 : c.bits);
  }
}

TEST(CompactBitArray, TenBitArrayForms) {
  CompactBitArray a = NewCompactBitArray(10);
  EXPECT_EQ(a.MarshalJSON(), "\"__________\"");
  // 0x0A is the varint of 10, followed by the two bytes that hold the bits.
  EXPECT_EQ(a.CompactMarshal(), (platform::Bytes{0x0A, 0x00, 0x00}));
  EXPECT_TRUE(a.SetIndex(0, true));
  EXPECT_TRUE(a.SetIndex(9, true));
  // Bit 0 is the top bit of byte 0, 0x80; bit 9 is the second bit of byte 1, 0x40.
  EXPECT_EQ(a.Elems(), (platform::Bytes{0x80, 0x40}));  // most significant bit first
  EXPECT_EQ(a.MarshalJSON(), "\"x________x\"");
  EXPECT_EQ(a.CompactMarshal(), (platform::Bytes{0x0A, 0x80, 0x40}));
  EXPECT_TRUE(a.SetIndex(0, false));
  EXPECT_FALSE(a.GetIndex(0));
  EXPECT_TRUE(a.GetIndex(9));
  // Out of range: nothing read or changed.
  EXPECT_FALSE(a.SetIndex(10, true));
  EXPECT_FALSE(a.SetIndex(-1, true));
  EXPECT_FALSE(a.GetIndex(10));
  EXPECT_FALSE(a.GetIndex(-1));
  // Bit 0 was cleared above and bit 9 is still set, so the refused writes left no trace.
  EXPECT_EQ(a.Elems(), (platform::Bytes{0x00, 0x40}));
  // 200 bits: the count takes a two-byte varint.
  EXPECT_EQ(platform::Bytes(NewCompactBitArray(200).CompactMarshal()).front(), 0xC8);
  // 200 is 72 + 1 * 128: the first byte is 72 with the continuation bit, 0xC8, and the second is
  // 1.
  EXPECT_EQ(NewCompactBitArray(200).CompactMarshal()[1], 0x01);
}

TEST(CompactBitArray, NumTrueBitsBefore) {
  CompactBitArray a = NewCompactBitArray(5);
  a.SetIndex(0, true);
  a.SetIndex(3, true);
  // Bits 0 and 3 are set and the index itself is not counted, so 3 gives 1 and 4 gives 2; 99 is
  // capped at 5.
  const std::pair<int64_t, int64_t> cases[] = {{-1, 0}, {0, 0}, {1, 1}, {3, 1}, {4, 2}, {5, 2}, {99, 2}};
  for (const auto& [index, expected] : cases) EXPECT_EQ(a.NumTrueBitsBefore(index), expected) << index;

  // 17 bits over three bytes holding 8, 4 and 1 set bits. Indexes 8 and 16 fall on byte
  // boundaries, where no part of the next byte may be added.
  CompactBitArray b = FromJson(R"("xxxxxxxx_x_x_x_xx")");
  EXPECT_EQ(b.NumTrueBitsBefore(8), 8);
  EXPECT_EQ(b.NumTrueBitsBefore(16), 12);
  EXPECT_EQ(b.NumTrueBitsBefore(17), 13);
  EXPECT_EQ(CompactBitArray().NumTrueBitsBefore(5), 0);
}

TEST(CompactBitArray, StringIndented) {
  EXPECT_EQ(CompactBitArray().String(), "nil-BitArray");
  EXPECT_EQ(NewCompactBitArray(12).StringIndented("|"), "BA{12:__________|__}");
  EXPECT_EQ(FromJson(R"("x_x")").String(), "BA{3:x_x}");
  EXPECT_EQ(FromJson("null").String(), "BA{0:}");
  // After bit 50 the indent twice; after bit 100 a new line, joined by the indent.
  const std::string ten = "__________";
  std::string expected = "BA{101:";
  for (int i = 0; i < 5; ++i) expected += ten + "|";
  expected += "|";
  for (int i = 0; i < 4; ++i) expected += ten + "|";
  // After the tenth group come the joining indent, then the two indents due after bit 100, which
  // open the second line, then bit 101.
  expected += ten + "|" + "||" + "_" + "}";
  EXPECT_EQ(NewCompactBitArray(101).StringIndented("|"), expected);
}

TEST(CompactBitArray, JsonRoundTripAndRefusals) {
  const CompactBitArray a = FromJson(R"("_x__x")");
  EXPECT_EQ(a.Count(), 5);
  EXPECT_TRUE(a.GetIndex(1));
  EXPECT_TRUE(a.GetIndex(4));
  EXPECT_EQ(a.MarshalJSON(), R"("_x__x")");
  EXPECT_EQ(CompactBitArray().MarshalJSON(), "null");

  // Both texts give a present array, so it is written back as an empty string and not as null,
  // while the compact form is "null".
  for (const char* text : {"null", R"("")"}) {
    const CompactBitArray empty = FromJson(text);
    EXPECT_FALSE(empty.IsAbsent()) << text;
    EXPECT_EQ(empty.Count(), 0);
    EXPECT_EQ(empty.MarshalJSON(), R"("")");
    EXPECT_EQ(empty.CompactMarshal(), platform::ToBytes("null"));
  }

  // In turn: a foreign character, missing quotes, a trailing space, a JSON list, an upper-case
  // mark and a cut-off null.
  for (const char* text : {R"("x_y")", R"(x_x)", R"("x_x" )", R"(["x"])", R"("X")", "nul"}) {
    SCOPED_TRACE(text);
    // A new copy for each text, so the last check can show that a failed parse left the array as
    // it was.
    CompactBitArray kept = a;
    auto result = kept.UnmarshalJSON(text);
    ASSERT_FALSE(result.has_value());
    // The pattern appears quoted, with its backslashes and quotes escaped, while the refused text
    // is appended as it came.
    EXPECT_EQ(result.error().text(),
              std::string(R"(bitArray in JSON should be a string of format "\\A\"([_x]*)\"\\z" but got )") + text);
    EXPECT_TRUE(kept.Equal(a));
  }
}

TEST(CompactBitArray, EqualityAndCopies) {
  const CompactBitArray absent;
  const CompactBitArray empty = FromJson("null");
  const CompactBitArray a = FromJson(R"("x_x")");
  EXPECT_TRUE(absent.Equal(CompactBitArray()));
  // Both have 0 bits, but only one is present, and Equal compares presence first.
  EXPECT_FALSE(absent.Equal(empty));
  EXPECT_FALSE(empty.Equal(absent));
  EXPECT_TRUE(a.Equal(FromJson(R"("x_x")")));
  // Both store the byte 0xA0 and differ only in extra bits, 3 against 4. The next line keeps the
  // extra bits equal and changes the byte to 0x80.
  EXPECT_FALSE(a.Equal(FromJson(R"("x_x_")")));
  EXPECT_FALSE(a.Equal(FromJson(R"("x__")")));
  EXPECT_TRUE(absent.Copy().IsAbsent());
  CompactBitArray copy = a.Copy();
  copy.SetIndex(1, true);
  EXPECT_FALSE(a.GetIndex(1));  // independent
}

TEST(CompactBitArray, ProtobufForm) {
  CompactBitArray a = FromJson(R"("x________x")");
  const auto message = a.ToProto();
  ASSERT_TRUE(message.has_value());
  // 10 bits leave 10 % 8 = 2 in the second byte.
  EXPECT_EQ(message->extra_bits_stored(), 2u);
  auto back = CompactBitArray::FromProto(*message);
  ASSERT_TRUE(back.has_value());
  EXPECT_TRUE(back->Equal(a));
  EXPECT_FALSE(CompactBitArray().ToProto().has_value());

  // Accepted: all-eight spelled 8, and the empty array.
  auto eight = CompactBitArray::FromProto(ProtoOf(8, {0xFF}));
  ASSERT_TRUE(eight.has_value());
  // One byte with 8 extra bits gives (1 - 1) * 8 + 8 = 8.
  EXPECT_EQ(eight->Count(), 8);
  EXPECT_TRUE(eight->GetIndex(7));
  auto empty = CompactBitArray::FromProto(ProtoOf(0, {}));
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(empty->Count(), 0);

  // Refused: bits declared beyond the bytes.
  struct Case {
    uint32_t extra;
    platform::Bytes elems;
    const char* error;
  };
  // One case for each way to fail: just above 8, a value too large for a signed 32-bit integer,
  // which must still print as unsigned, and extra bits without a byte.
  const Case cases[] = {
      {9, {0x00}, "invalid compact bit array: 9 extra bits stored with 1 bytes"},
      {4000000000u, {0x00, 0x00}, "invalid compact bit array: 4000000000 extra bits stored with 2 bytes"},
      {3, {}, "invalid compact bit array: 3 extra bits stored with 0 bytes"},
  };
  for (const auto& c : cases) {
    auto refused = CompactBitArray::FromProto(ProtoOf(c.extra, c.elems));
    ASSERT_FALSE(refused.has_value()) << c.error;
    EXPECT_EQ(refused.error().text(), c.error);
  }
}

}  // namespace
}  // namespace sdk::crypto::types::bitarray
