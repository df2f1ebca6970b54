// Bit arrays from outside: the first byte picks the reader (even: JSON text, odd: protobuf message) for the
// rest, then every operation runs on the array, against itself and against a fixed consistent array. Nothing
// may crash or reach past the stored words whatever bit count the input claims; a consistent array keeps
// the operations' meaning.
#include <algorithm>
#include <cstdint>

#include "consensus/libs/bits/bit_array.h"
#include "fuzz/fuzz.h"

namespace {

using consensus::libs::bits::BitArray;
using consensus::libs::bits::NewBitArray;

constexpr int64_t kMaxWalk = 4096;  // bits compared one by one per check

BitArray Fixed() {
  BitArray fixed = NewBitArray(130);
  for (int64_t i : {0, 3, 63, 64, 100, 129}) fixed.SetIndex(i, true);
  return fixed;
}

// The bits both views agree to hold, capped so that a check stays cheap.
int64_t Walk(const BitArray& array) {
  const auto words = static_cast<int64_t>(array.Elems().size());
  return std::min({array.Size(), words * 64, kMaxWalk});
}

void Operations(BitArray array) {
  const BitArray fixed = Fixed();
  const int64_t size = array.Size();
  const size_t words = array.Elems().size();
  const bool consistent = !array.IsAbsent() && array.ValidateBasic().has_value();

  (void)array.String();
  (void)array.StringIndented("  ");
  fuzz::Check(array.Bytes().size() <= words * 8, "the bytes stay within the words");
  fuzz::Check(array.MarshalJSON().size() <= words * 64 + 2 || array.IsAbsent(), "the JSON stays within the words");
  (void)array.IsEmpty();
  (void)array.IsFull();
  (void)array.GetIndex(-1);
  (void)array.GetIndex(size);
  (void)array.GetIndex(size - 1);
  (void)array.ToProto();

  const auto [picked, found] = array.PickRandom();
  if (found) fuzz::Check(consistent && array.GetIndex(picked), "a picked bit is a set bit of a consistent array");

  for (const BitArray& other : {fixed, array, BitArray()}) {
    const BitArray either = array.Or(other);
    const BitArray both = array.And(other);
    const BitArray rest = array.Sub(other);
    fuzz::Check(either.Elems().size() <= std::max(words, other.Elems().size()), "Or stays within the words");
    fuzz::Check(both.Elems().size() <= words, "And stays within this array's words");
    fuzz::Check(rest.Elems().size() == words || rest.IsAbsent(), "Sub keeps this array's words");
    if (consistent && (other.IsAbsent() || other.ValidateBasic().has_value())) {
      for (int64_t i = 0; i < std::min(Walk(array), Walk(other)); ++i) {
        const bool a = array.GetIndex(i);
        const bool b = other.GetIndex(i);
        fuzz::Check(either.GetIndex(i) == (a || b), "Or sets the bits of either");
        if (!other.IsAbsent()) {
          fuzz::Check(both.GetIndex(i) == (a && b), "And sets the bits of both");
          fuzz::Check(rest.GetIndex(i) == (a && !b), "Sub clears the other's bits");
        }
      }
    }
  }
  const BitArray inverted = array.Not();
  fuzz::Check(inverted.Elems().size() == words, "Not keeps the words");
  if (!array.IsAbsent()) {
    fuzz::Check(inverted.Size() == size, "Not keeps the size");
    for (int64_t i = 0; i < Walk(array); ++i) {
      fuzz::Check(inverted.GetIndex(i) != array.GetIndex(i), "Not inverts every bit");
    }
  }

  if (consistent) {
    BitArray back;
    fuzz::Check(back.UnmarshalJSON(array.MarshalJSON()).has_value(), "the JSON form reads back");
    // A consistent array may claim a negative size; its JSON form has no bits.
    fuzz::Check(back.Size() == std::max<int64_t>(size, 0), "the JSON form keeps the size");
    for (int64_t i = 0; i < Walk(array); ++i) fuzz::Check(back.GetIndex(i) == array.GetIndex(i), "the JSON form keeps the bits");
  }

  BitArray copy = array.Copy();
  copy.Update(fixed);
  copy.Update(copy);
  BitArray target = fixed.Copy();
  target.Update(array);
  fuzz::Check(target.Size() == 130 && target.Elems().size() == 3, "Update keeps the target's shape");
  copy.SetIndex(size - 1, true);
  copy.SetIndex(0, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const auto rest = fuzz::Text(data + 1, size - 1);
  BitArray array;
  if ((data[0] & 1) == 0) {
    BitArray present = NewBitArray(3);
    const bool read = present.UnmarshalJSON(rest).has_value();
    if (!read) {
      fuzz::Check(present.Size() == 3, "a refused text leaves the array alone");
      return 0;
    }
    array = present;
  } else {
    BitArray::Proto message;
    if (!message.ParseFromArray(rest.data(), static_cast<int>(rest.size()))) return 0;
    array.FromProto(&message);
    fuzz::Check(array.Size() == message.bits(), "the size is the message's");
  }
  Operations(array);
  return 0;
}
