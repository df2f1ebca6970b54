/*
 * Checks bit arrays through their public calls: sizing, single-bit access, set operations, random
 * picks, and the text, byte, JSON and protobuf forms. Three helpers carry the tests: one sets bits
 * in a consistent array, one loads a bit count and words that need not agree, and one lists the
 * set bits by index. Bit i sits in word i / 64 at position i % 64, so 69 is bit 5 of word 1. Where
 * bits above the size or missing words matter, the tests compare the stored words instead of
 * indexes.
 */
#include "consensus/libs/bits/bit_array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace consensus::libs::bits {
namespace {

using Words = std::vector<uint64_t>;

// An index outside the size makes SetIndex return false, which fails the calling test and prints
// the index, so a mistyped fixture does not pass unnoticed.
BitArray WithBits(int64_t size, std::initializer_list<int64_t> set) {
  BitArray array = NewBitArray(size);
  for (int64_t i : set) EXPECT_TRUE(array.SetIndex(i, true)) << i;
  return array;
}

// An array exactly as protobuf may deliver it: any bit count with any words.
BitArray FromMessage(int64_t bits, const Words& elems) {
  // The words go in without being checked against the bit count, which is how the tests get states
  // that NewBitArray does not produce, such as 130 bits over one word.
  BitArray::Proto message;
  message.set_bits(bits);
  message.mutable_elems()->Add(elems.begin(), elems.end());
  BitArray array;
  array.FromProto(&message);
  return array;
}

// Walks indexes below Size(), so stray bits above the size do not show. The loop runs once per
// claimed bit: do not call it on an array that claims 2^62 bits.
std::vector<int64_t> SetBits(const BitArray& array) {
  std::vector<int64_t> out;
  for (int64_t i = 0; i < array.Size(); ++i) {
    if (array.GetIndex(i)) out.push_back(i);
  }
  return out;
}

TEST(BitArray, SizesItsWordsFromTheBitCount) {
  struct Case { int64_t bits; bool absent; size_t words; };
  // The word count is the bit count divided by 64, rounded up: 64 fits one word, 65 needs two, 129
  // needs three. Zero and negative counts give an absent array, whose size reads as 0.
  const Case cases[] = {{-1, true, 0}, {0, true, 0}, {1, false, 1}, {64, false, 1}, {65, false, 2}, {129, false, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    const BitArray array = NewBitArray(c.bits);
    EXPECT_EQ(array.IsAbsent(), c.absent);
    EXPECT_EQ(array.Size(), c.absent ? 0 : c.bits);
    EXPECT_EQ(array.Elems().size(), c.words);
    EXPECT_TRUE(array.ValidateBasic().has_value());
  }
}

TEST(BitArray, ReadsAndWritesOnlyBitsInRange) {
  BitArray array = NewBitArray(65);
  EXPECT_FALSE(array.GetIndex(65));
  EXPECT_FALSE(array.SetIndex(65, true));
  EXPECT_FALSE(array.SetIndex(-1, true));
  EXPECT_FALSE(array.GetIndex(-1));
  EXPECT_TRUE(array.SetIndex(64, true));
  // Index 64 is the first bit of the second word, hence {0, 1}. The refused writes above must have
  // left no trace in either word.
  EXPECT_EQ(array.Elems(), (Words{0, 1}));
  EXPECT_TRUE(array.GetIndex(64));
  EXPECT_TRUE(array.SetIndex(64, false));
  EXPECT_EQ(array.Elems(), (Words{0, 0}));

  BitArray absent;
  EXPECT_FALSE(absent.GetIndex(0));
  EXPECT_FALSE(absent.SetIndex(0, true));
  EXPECT_EQ(absent.Size(), 0);
}

TEST(BitArray, CopiesAreIndependentButHandlesShare) {
  BitArray array = WithBits(10, {1});
  BitArray copy = array.Copy();
  // Plain C++ copying yields a second handle on the same bits, so bit 3 set through it appears in
  // the first array, while bit 2 set in the Copy() result does not.
  BitArray handle = array;
  copy.SetIndex(2, true);
  handle.SetIndex(3, true);
  EXPECT_EQ(SetBits(array), (std::vector<int64_t>{1, 3}));
  EXPECT_EQ(SetBits(copy), (std::vector<int64_t>{1, 2}));
  EXPECT_TRUE(BitArray().Copy().IsAbsent());
}

TEST(BitArray, OrCoversBothWhicheverItIsCalledOn) {
  const BitArray small = WithBits(3, {0});
  const BitArray large = WithBits(70, {69});
  // The result takes the larger size from either side, so bit 69 survives even when the 3-bit
  // array is the one called.
  for (const BitArray& result : {small.Or(large), large.Or(small)}) {
    EXPECT_EQ(result.Size(), 70);
    EXPECT_EQ(SetBits(result), (std::vector<int64_t>{0, 69}));
    EXPECT_TRUE(result.ValidateBasic().has_value());
  }
  // One side absent: an independent copy of the other.
  BitArray copy = small.Or(BitArray());
  copy.SetIndex(1, true);
  EXPECT_EQ(SetBits(small), (std::vector<int64_t>{0}));
  EXPECT_EQ(SetBits(BitArray().Or(large)), (std::vector<int64_t>{69}));
  EXPECT_TRUE(BitArray().Or(BitArray()).IsAbsent());
}

TEST(BitArray, AndAndSubKeepTheirSizes) {
  const BitArray large = WithBits(70, {0, 1, 2, 69});
  const BitArray small = WithBits(3, {1});

  const BitArray both = large.And(small);
  EXPECT_EQ(both.Size(), 3);
  // The first words are 7 (bits 0, 1, 2) and 2 (bit 1), and 7 & 2 = 2. The result has the smaller
  // size, so bit 69 is dropped with its word.
  EXPECT_EQ(both.Elems(), (Words{2}));
  EXPECT_EQ(small.And(large).Elems(), (Words{2}));

  // Sub keeps this array's size and words; only the words both have are cleared.
  const BitArray rest = large.Sub(small);
  EXPECT_EQ(rest.Size(), 70);
  EXPECT_EQ(SetBits(rest), (std::vector<int64_t>{0, 2, 69}));
  // Here the larger array is the one subtracted: 2 & ~7 = 0, and its second word has no
  // counterpart to clear.
  const BitArray none = small.Sub(large);
  EXPECT_EQ(none.Size(), 3);
  EXPECT_TRUE(none.IsEmpty());

  // Unlike Or, an absent operand on either side makes And and Sub absent; subtracting an absent
  // array does not return a copy of the left one.
  for (const BitArray& result : {large.And(BitArray()), BitArray().And(large), large.Sub(BitArray()), BitArray().Sub(large)}) {
    EXPECT_TRUE(result.IsAbsent());
  }
}

TEST(BitArray, NotInvertsWholeWords) {
  const BitArray full = WithBits(3, {0, 1, 2});
  const BitArray inverted = full.Not();
  // Bits 3 to 63 lie above the size but are inverted too. IsEmpty looks at whole words, so a full
  // array's inverse does not count as empty.
  EXPECT_EQ(inverted.Elems(), (Words{~uint64_t{7}}));
  EXPECT_FALSE(inverted.IsEmpty()) << "the inverted high bits of the word count";
  EXPECT_EQ(inverted.Size(), 3);
  EXPECT_TRUE(BitArray().Not().IsAbsent());
}

TEST(BitArray, EmptyAndFull) {
  struct Case { const char* name; BitArray array; bool empty; bool full; };
  const uint64_t all = ~uint64_t{0};
  // The two questions treat the last word differently: IsEmpty counts bits above the size, IsFull
  // ignores them. So 3 clear bits under set high bits are neither empty nor full, and {all, 1} is
  // full at 65 bits. Without words, both answers are true.
  const Case cases[] = {
      {"absent", BitArray(), true, true},
      {"no words", FromMessage(5, {}), true, true},
      {"3 bits set, word holds only them", WithBits(3, {0, 1, 2}), false, true},
      {"3 bits, one clear", WithBits(3, {0, 2}), false, false},
      {"3 bits clear, high bits set", FromMessage(3, {~uint64_t{7}}), false, false},
      {"64 bits all set", FromMessage(64, {all}), false, true},
      {"65 bits all set", FromMessage(65, {all, 1}), false, true},
      {"65 bits, a clear bit in the first word", FromMessage(65, {all - 2, 1}), false, false},
      {"fresh 130 bits", NewBitArray(130), true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.array.IsEmpty(), c.empty);
    EXPECT_EQ(c.array.IsFull(), c.full);
  }
}

TEST(BitArray, PickRandomFindsTheOnlySetBit) {
  const BitArray only = WithBits(70, {69});
  // The first word is empty here, so the repeated draws check that an empty word never makes the
  // pick fail while another word holds a set bit.
  for (int i = 0; i < 200; ++i) EXPECT_EQ(only.PickRandom(), (std::pair<int64_t, bool>{69, true}));
  const BitArray first = WithBits(70, {0});
  for (int i = 0; i < 50; ++i) EXPECT_EQ(first.PickRandom(), (std::pair<int64_t, bool>{0, true}));

  // Index 0 is also a real result, as the draws above show; the flag alone tells "nothing to pick"
  // from "bit 0 picked".
  const std::pair<int64_t, bool> none{0, false};
  EXPECT_EQ(NewBitArray(70).PickRandom(), none);
  EXPECT_EQ(BitArray().PickRandom(), none);
  // 130 bits need three words and one is stored. The pick is refused although bit 0 is set.
  EXPECT_EQ(FromMessage(130, {1}).PickRandom(), none) << "too few words";
  // Set bits above the size in the last word are not candidates.
  EXPECT_EQ(FromMessage(3, {~uint64_t{7}}).PickRandom(), none);
}

TEST(BitArray, PickRandomDrawsEverySetBitAndNothingElse) {
  // The indexes sit on both sides of the word borders (63 and 64, 127 and 128) and at the last
  // valid position, 199.
  const std::set<int64_t> set = {0, 5, 63, 64, 100, 127, 128, 199};
  BitArray array = NewBitArray(200);
  for (int64_t i : set) array.SetIndex(i, true);
  std::set<int64_t> seen;
  // With eight candidates drawn evenly, the chance that a given bit stays unseen is (7/8)^4000, so
  // a missing index points to the selection and not to bad luck.
  for (int i = 0; i < 4000; ++i) {
    const auto [index, ok] = array.PickRandom();
    ASSERT_TRUE(ok);
    ASSERT_TRUE(set.count(index)) << index;
    seen.insert(index);
  }
  EXPECT_EQ(seen, set);
}

TEST(BitArray, TextForm) {
  EXPECT_EQ(WithBits(5, {0, 2}).String(), "BA{5:x_x__}");
  EXPECT_EQ(BitArray().String(), "nil-BitArray");
  EXPECT_EQ(FromMessage(0, {}).String(), "BA{0:}");

  // The indent follows every 10th bit, again every 50th, and joins the lines of 100 bits.
  BitArray long_array = NewBitArray(120);
  for (int64_t i = 0; i < 120; i += 2) long_array.SetIndex(i, true);
  const std::string ten = "x_x_x_x_x_";
  // Bit 50 is both a 10th and a 50th bit, so two indents follow it.
  const std::string fifty = ten + "|" + ten + "|" + ten + "|" + ten + "|" + ten + "||";
  const std::string hundred = fifty + ten + "|" + ten + "|" + ten + "|" + ten + "|" + ten;
  // The line of the first 100 bits ends before their indents, which open the next line.
  EXPECT_EQ(long_array.StringIndented("|"), "BA{120:" + hundred + "|" + "||" + ten + "|" + ten + "|" + "}");
}

TEST(BitArray, BytesAreLittleEndianWords) {
  // The length is the bit count divided by 8, rounded up: 9 bits take 2 bytes, and bit 8 is the
  // lowest bit of the second.
  EXPECT_EQ(WithBits(9, {0, 8}).Bytes(), (platform::Bytes{0x01, 0x01}));
  // 70 bits take 9 of the 16 stored bytes. Bit 69 is 8 * 8 + 5, so byte 8 holds 1 << 5 = 0x20.
  EXPECT_EQ(WithBits(70, {7, 69}).Bytes(), (platform::Bytes{0x80, 0, 0, 0, 0, 0, 0, 0, 0x20}));
  EXPECT_TRUE(BitArray().Bytes().empty());
}

TEST(BitArray, JsonForm) {
  EXPECT_EQ(WithBits(5, {0, 2}).MarshalJSON(), R"("x_x__")");
  EXPECT_EQ(BitArray().MarshalJSON(), "null");

  BitArray read;
  ASSERT_TRUE(read.UnmarshalJSON(R"("x_x__")").has_value());
  EXPECT_EQ(read.Size(), 5);
  // The first character is bit 0, so x_x__ gives 1 + 4 = 5.
  EXPECT_EQ(read.Elems(), (Words{5}));

  BitArray empty;
  ASSERT_TRUE(empty.UnmarshalJSON(R"("")").has_value());
  // An empty string makes a present array of size 0, which is not the same state as absent.
  EXPECT_FALSE(empty.IsAbsent());
  EXPECT_EQ(empty.Size(), 0);
  EXPECT_TRUE(empty.Elems().empty());

  BitArray present = WithBits(70, {3});
  // Reading null drops the size and words of a present array; an absent one stays absent.
  ASSERT_TRUE(present.UnmarshalJSON("null").has_value());
  EXPECT_EQ(present.Size(), 0);
  EXPECT_TRUE(present.Elems().empty());
  BitArray absent;
  ASSERT_TRUE(absent.UnmarshalJSON("null").has_value());
  EXPECT_TRUE(absent.IsAbsent());

  // A long array round-trips word by word.
  BitArray many = WithBits(130, {0, 64, 65, 129});
  BitArray back;
  ASSERT_TRUE(back.UnmarshalJSON(many.MarshalJSON()).has_value());
  EXPECT_EQ(back.Elems(), many.Elems());
  EXPECT_EQ(back.Size(), 130);
}

TEST(BitArray, JsonRefusalsLeaveTheArrayAlone) {
  // The whole text has to match: blanks outside the quotes, a capital X, missing quotes, a cut-off
  // null and a second closing quote are each refused.
  const char* texts[] = {R"("abc")", R"("x_" )", R"( "x_")", "x_", R"("x_X")", "nul", R"("x_"")"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    BitArray array = WithBits(3, {1});
    const auto result = array.UnmarshalJSON(text);
    ASSERT_FALSE(result.has_value());
    // The expected text is a raw literal, so its doubled backslashes are part of the message as
    // written. The refused input follows unchanged.
    EXPECT_EQ(result.error().text(),
              std::string(R"(bitArray in JSON should be a string of format "\\A\"([_x]*)\"\\z" but got )") + text);
    EXPECT_EQ(SetBits(array), (std::vector<int64_t>{1}));
  }
}

TEST(BitArray, ProtobufForm) {
  const BitArray array = WithBits(70, {1, 69});
  const auto message = array.ToProto();
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(message->bits(), 70);
  ASSERT_EQ(message->elems_size(), 2);
  EXPECT_EQ(message->elems(0), 2u);
  EXPECT_EQ(message->elems(1), uint64_t{1} << 5);

  BitArray back;
  back.FromProto(&*message);
  EXPECT_EQ(SetBits(back), (std::vector<int64_t>{1, 69}));

  EXPECT_FALSE(BitArray().ToProto().has_value());
  EXPECT_FALSE(FromMessage(5, {}).ToProto().has_value()) << "no words, no message";

  // A message without words keeps the old words; an absent message changes nothing.
  BitArray kept = WithBits(3, {0, 2});
  BitArray::Proto bits_only;
  bits_only.set_bits(10);
  kept.FromProto(&bits_only);
  EXPECT_EQ(kept.Size(), 10);
  // Bits 0 and 2 give 1 + 4 = 5. The size moved from 3 to 10 while the word stayed.
  EXPECT_EQ(kept.Elems(), (Words{5}));
  kept.FromProto(nullptr);
  EXPECT_EQ(kept.Size(), 10);
}

TEST(BitArray, ValidateBasicComparesWordsWithBits) {
  struct Case { int64_t bits; Words elems; const char* error; };
  // The expected count is (bits + 63) / 64, cut toward zero: 65 gives 2, and -1000 gives -937 / 64
  // = -14. For -5 it is 58 / 64 = 0, so no words is a match. INT64_MAX must yield 2^57 although
  // adding 63 does not fit in 64 signed bits.
  const Case cases[] = {
      {65, {0}, "mismatch between specified number of bits 65, and number of elements 1, expected 2 elements"},
      {64, {0, 0}, "mismatch between specified number of bits 64, and number of elements 2, expected 1 elements"},
      {int64_t{1} << 62, {0},
       "mismatch between specified number of bits 4611686018427387904, and number of elements 1, expected "
       "72057594037927936 elements"},
      {INT64_MAX, {0},
       "mismatch between specified number of bits 9223372036854775807, and number of elements 1, expected "
       "144115188075855872 elements"},
      {-1000, {0}, "mismatch between specified number of bits -1000, and number of elements 1, expected -14 elements"},
      {64, {0}, nullptr},
      {-5, {}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    const auto result = FromMessage(c.bits, c.elems).ValidateBasic();
    if (c.error == nullptr) {
      EXPECT_TRUE(result.has_value());
    } else {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error().text(), c.error);
    }
  }
}

// The operations stay inside the stored words of an array whose size they do not back.
TEST(BitArray, InconsistentArraysStayInTheirWords) {
  const int64_t huge = int64_t{1} << 62;
  for (const int64_t bits : {huge, INT64_MAX, int64_t{-7}}) {
    SCOPED_TRACE(bits);
    BitArray array = FromMessage(bits, {0x5});
    const BitArray normal = WithBits(70, {1, 69});

    EXPECT_FALSE(array.GetIndex(huge - 1));
    // For the two huge sizes index 64 is within the bit count, but its word is not stored, so the
    // write has to be refused.
    EXPECT_FALSE(array.SetIndex(64, true));
    EXPECT_FALSE(array.GetIndex(-1));
    // A negative size has no valid index, so these writes apply to the huge sizes. Setting and
    // then clearing bit 3 restores 0x5 for the checks below.
    if (bits > 0) {
      EXPECT_TRUE(array.GetIndex(2));
      EXPECT_TRUE(array.SetIndex(3, true));
      EXPECT_TRUE(array.SetIndex(3, false));
    }
    EXPECT_EQ(array.Copy().Elems(), (Words{0x5}));
    EXPECT_LE(array.Or(normal).Elems().size(), 2u);
    EXPECT_LE(normal.Or(array).Elems().size(), 2u);
    EXPECT_LE(array.And(normal).Elems().size(), 1u);
    EXPECT_LE(normal.And(array).Elems().size(), 2u);
    EXPECT_EQ(array.Sub(normal).Elems(), (Words{0x5}));
    EXPECT_EQ(normal.Sub(array).Elems().size(), 2u);
    EXPECT_EQ(array.Not().Elems(), (Words{~uint64_t{0x5}}));
    EXPECT_FALSE(array.IsEmpty());
    EXPECT_FALSE(array.IsFull());
    EXPECT_EQ(array.PickRandom(), (std::pair<int64_t, bool>{0, false}));
    // One stored word has 64 bits, so at most 8 bytes, or 66 characters of JSON with the quotes.
    // Output sized by the claimed bit count would not fit in memory.
    EXPECT_LE(array.String().size(), 100u);
    EXPECT_LE(array.Bytes().size(), 8u);
    EXPECT_LE(array.MarshalJSON().size(), 66u);
    EXPECT_TRUE(array.ToProto().has_value());
    EXPECT_FALSE(array.ValidateBasic().has_value());
    BitArray target = NewBitArray(200);
    target.Update(array);
    EXPECT_EQ(target.Elems(), (Words{0x5, 0, 0, 0}));
    // The one stored word is replaced by the first word of the other array, 2 for bit 1; bit 69
    // has no word to go to.
    array.Update(normal);
    EXPECT_EQ(array.Elems(), (Words{2}));
  }
  // More words than the size needs: every result keeps to what is stored.
  const BitArray wide = FromMessage(3, {1, 2, 3});
  EXPECT_EQ(wide.Bytes().size(), 1u);
  EXPECT_EQ(wide.MarshalJSON(), R"("x__")");
  EXPECT_EQ(wide.Or(NewBitArray(3)).Elems(), (Words{1}));
  EXPECT_EQ(wide.Not().Elems().size(), 3u);
}

TEST(BitArray, CombinedWithItselfLocksOnce) {
  BitArray array = WithBits(70, {1, 69});
  // The array is its own argument here. An operation that took the same non-recursive lock for
  // both sides would hang instead of failing an expectation.
  EXPECT_EQ(SetBits(array.Or(array)), (std::vector<int64_t>{1, 69}));
  EXPECT_EQ(SetBits(array.And(array)), (std::vector<int64_t>{1, 69}));
  EXPECT_TRUE(array.Sub(array).IsEmpty());
  array.Update(array);
  EXPECT_EQ(SetBits(array), (std::vector<int64_t>{1, 69}));
}

TEST(BitArray, UpdateCopiesTheWordsBothHave) {
  BitArray target = WithBits(130, {0, 129});
  target.Update(WithBits(70, {5, 69}));
  EXPECT_EQ(target.Size(), 130);
  // Whole words are replaced, not merged: word 0 now holds bit 5 and loses bit 0. Bit 129 is in
  // word 2, which the 70-bit source lacks, so it stays.
  EXPECT_EQ(SetBits(target), (std::vector<int64_t>{5, 69, 129}));
  BitArray small = WithBits(3, {0});
  small.Update(WithBits(70, {1, 69}));
  EXPECT_EQ(small.Size(), 3);
  EXPECT_EQ(SetBits(small), (std::vector<int64_t>{1}));
  small.Update(BitArray());
  EXPECT_EQ(SetBits(small), (std::vector<int64_t>{1}));
}

}  // namespace
}  // namespace consensus::libs::bits
