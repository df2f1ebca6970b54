// consensus/libs/bits/bit_array.h — a fixed-size set of bits in 64-bit words with its own lock: which
// block parts a node holds, which validators have voted.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/bytes.h"
#include "platform/result.h"
#include "tendermint/libs/bits/types.pb.h"

namespace consensus::libs::bits {

// A handle to a shared array, like a pointer: copies of a handle name the same array, and the default
// handle is the absent array. `Copy` makes an independent array. Bit i is bit i % 64 (least significant
// first) of word i / 64; a consistent array has exactly (Bits + 63) / 64 words.
//
// Every operation holds the array's lock while it reads or writes it. Arrays read from protobuf may be
// inconsistent; every operation stays within the stored words (a missing word reads as zero) and sizes
// its results by the bits those words back, never by `Bits` alone.
//
// Reassigning a handle (FromProto or UnmarshalJSON on an absent one) is not synchronised: a handle that
// several threads share must be present first.
class BitArray {
 public:
  using Proto = tendermint::libs::bits::BitArray;

  BitArray() = default;  // absent

  bool IsAbsent() const { return state_ == nullptr; }

  // The number of bits; 0 when absent.
  int64_t Size() const;
  // A copy of the stored words; none when absent.
  std::vector<uint64_t> Elems() const;

  // Bit i; false when absent, for a negative i, for i >= Size or beyond the stored words.
  bool GetIndex(int64_t i) const;
  // Sets bit i to `value` and returns true; false (nothing changed) in the cases GetIndex answers false.
  bool SetIndex(int64_t i, bool value);

  // An independent array with the same bits and words; absent when absent.
  BitArray Copy() const;
  // max(Size) bits, each word the OR of both arrays' words. One absent: a copy of the other.
  BitArray Or(const BitArray& other) const;
  // Absent when either is; otherwise min(Size) bits over this array's first words ANDed with the other's.
  BitArray And(const BitArray& other) const;
  // Absent when either is; otherwise a copy of this array with the other's bits cleared, over the words
  // both have.
  BitArray Sub(const BitArray& other) const;
  // Absent when absent; otherwise a copy with every word inverted, all 64 bits of the last one included.
  BitArray Not() const;
  // Copies the other's words over this array's, as many as both have; Size stays. Nothing when either
  // is absent.
  void Update(const BitArray& other);

  // True when absent or every word is zero, all 64 bits of each word tested.
  bool IsEmpty() const;
  // True when absent or without words; otherwise every word but the last is all ones and the last has
  // its lowest ((Size + 63) % 64) + 1 bits set.
  bool IsFull() const;

  // A set bit drawn uniformly with the consensus layer's shared random source, and true; 0 and false
  // when absent, inconsistent or without a set bit.
  std::pair<int64_t, bool> PickRandom() const;

  // "nil-BitArray" when absent, otherwise "BA{" Size ":" an "x" or "_" per bit "}"; a new line after
  // every 100th bit, the indent after every 10th bit and again after every 50th, lines joined by the indent.
  std::string String() const { return StringIndented(""); }
  std::string StringIndented(std::string_view indent) const;

  // (Size + 7) / 8 bytes, the words in little-endian order; none when absent.
  platform::Bytes Bytes() const;

  // null when absent, otherwise a JSON string of one "x" or "_" per bit.
  std::string MarshalJSON() const;
  // null empties the array (an absent one stays absent), a JSON string of "x" and "_" replaces its
  // contents; anything else fails with "bitArray in JSON should be a string of format %q but got %s"
  // and changes nothing.
  platform::Result<void> UnmarshalJSON(std::string_view text);

  // None when absent or without words.
  std::optional<Proto> ToProto() const;
  // Nothing for an absent message; otherwise Size takes the message's bits and, only when the message
  // has words, the words take them. An absent handle becomes a new array.
  void FromProto(const Proto* message);

  // Fails with "mismatch between specified number of bits %d, and number of elements %d, expected %d
  // elements" when the words are not (Size + 63) / 64; none when absent.
  platform::Result<void> ValidateBasic() const;

 private:
  struct State {
    mutable std::mutex mutex;
    int64_t bits = 0;
    std::vector<uint64_t> elems;
  };
  friend BitArray NewBitArray(int64_t bits);

  static BitArray Make(int64_t bits, std::vector<uint64_t> elems);

  std::shared_ptr<State> state_;
};

// n clear bits; the absent array for n <= 0.
BitArray NewBitArray(int64_t bits);

// Compiles the JSON pattern; start-up calls it so that a failure stops the program there.
void CompileBitArrayPattern();

}  // namespace consensus::libs::bits
