// sdk/crypto/types/bitarray/compact_bit_array.h — the bit marks of a multisignature (which members
// signed): a plain value with protobuf, JSON, compact binary and diagnostic text forms.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cosmos/crypto/multisig/v1beta1/multisig.pb.h"
#include "platform/bytes.h"
#include "platform/result.h"

namespace sdk::crypto::types::bitarray {

// Bit i is bit 7 - i % 8 of byte i / 8 (most significant first). An array can be absent (the default
// value), which every operation treats as 0 bits, or present; a present array never declares more
// bits than its bytes hold.
class CompactBitArray {
 public:
  using Proto = cosmos::crypto::multisig::v1beta1::CompactBitArray;

  CompactBitArray() = default;  // absent

  // A present array from its protobuf form. Refused when it declares bits its bytes do not hold:
  // `extra_bits_stored` above 8, or extra bits with no byte to put them in.
  static platform::Result<CompactBitArray> FromProto(const Proto& message);
  // The protobuf form; none for an absent array.
  std::optional<Proto> ToProto() const;

  bool IsAbsent() const { return !present_; }
  uint32_t ExtraBitsStored() const { return extra_bits_stored_; }
  const platform::Bytes& Elems() const { return elems_; }

  // The number of bits; 0 when absent.
  int64_t Count() const;
  // Bit i; false when absent or i is out of range.
  bool GetIndex(int64_t i) const;
  // Sets or clears bit i; false (nothing changed) when absent or i is out of range.
  bool SetIndex(int64_t i, bool value);
  // Set bits among bits 0 .. index - 1, index capped at Count.
  int64_t NumTrueBitsBefore(int64_t index) const;
  // An independent copy (absent for absent).
  CompactBitArray Copy() const { return *this; }
  // Both absent, or both present with the same extra bits and bytes.
  bool Equal(const CompactBitArray& other) const;

  // "nil-BitArray" when absent, otherwise "BA{count:bits}" with an "x" or "_" per bit, a line per 100
  // bits, the indent after every 10th bit and again after every 50th, the lines joined by the indent.
  std::string String() const { return StringIndented(""); }
  std::string StringIndented(std::string_view indent) const;

  // null when absent; otherwise a JSON string of one "x" or "_" per bit.
  std::string MarshalJSON() const;
  // null gives a present empty array, as does the empty string; otherwise the text must be a JSON string
  // of "x" and "_" only: "bitArray in JSON should be a string of format %q but got %s". On failure the
  // array is unchanged.
  platform::Result<void> UnmarshalJSON(std::string_view text);

  // "null" when Count <= 0; otherwise the varint of Count, then the bytes.
  platform::Bytes CompactMarshal() const;

 private:
  friend CompactBitArray NewCompactBitArray(int64_t bits);
  CompactBitArray(platform::Bytes elems, uint32_t extra) : present_(true), extra_bits_stored_(extra), elems_(std::move(elems)) {}

  bool present_ = false;
  uint32_t extra_bits_stored_ = 0;  // bits used in the last byte; 0 means all 8
  platform::Bytes elems_;
};

// A present array of `bits` clear bits; absent when bits <= 0 or it would need more than 2^31 - 1 bytes.
CompactBitArray NewCompactBitArray(int64_t bits);

// Compiles the JSON pattern; start-up calls it so that a failure stops the program there.
void CompileCompactBitArrayPattern();

}  // namespace sdk::crypto::types::bitarray
