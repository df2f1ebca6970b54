// consensus/types/part_set.h — an encoded block cut into parts with Merkle proofs, or collected back part
// by part, and the reader that joins a complete set into bytes again.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "consensus/libs/bits/bit_array.h"
#include "consensus/types/part.h"
#include "platform/bytes.h"
#include "platform/result.h"

namespace consensus::types {

// Joins the parts of a complete set into one stream of bytes. Used by one thread.
class PartSetReader {
 public:
  explicit PartSetReader(std::vector<std::shared_ptr<const Part>> parts);

  struct ReadResult {
    size_t n = 0;     // bytes written to the front of the buffer
    bool end = false; // the data ended during this read
  };
  // Fills the buffer from the parts in order. A read that reaches the end returns the last bytes
  // together with the end; a read after it returns 0 bytes and the end.
  ReadResult Read(std::span<uint8_t> buffer);

 private:
  size_t i_ = 0;       // the part being read
  size_t offset_ = 0;  // bytes of it already read
  std::vector<std::shared_ptr<const Part>> parts_;
};

// A handle to a shared set, like a pointer: copies name the same set, and the default handle is the
// absent set. The set's slots only fill: a part, once added, stays.
//
// Locks: the set's own, then its bit array's. Header, HasHeader, Hash, HashesTo and Total read fields
// fixed at construction; everything else that reads the slots or counters takes the set's lock.
class PartSet {
 public:
  PartSet() = default;  // absent

  bool IsAbsent() const { return state_ == nullptr; }

  // The zero header when absent.
  PartSetHeader Header() const;
  bool HasHeader(const PartSetHeader& header) const;
  // The root; for an absent set the root of no items.
  platform::Bytes Hash() const;
  bool HashesTo(platform::ByteView hash) const;

  // 0 when absent.
  uint32_t Count() const;
  uint32_t Total() const;
  int64_t ByteSize() const;
  // Count == Total.
  bool IsComplete() const;

  // A copy of the bits of the present parts; absent when the set or its bit array is.
  libs::bits::BitArray BitArray() const;

  // Whether the part was added. Not added, without error: an absent set, a slot already filled. Errors:
  // "error part set unexpected index" for an index not below the total; "error part set invalid proof"
  // for a proof of another total, of another index than the part's, or that does not verify.
  platform::Result<bool> AddPart(Part part);
  // The part in slot i; none when not yet added, when i is outside the set or when the set is absent.
  std::shared_ptr<const Part> GetPart(int64_t i) const;

  // A reader over all parts' bytes in order; an incomplete set stops the program with "Cannot
  // GetReader() on incomplete PartSet". An absent set gives an empty reader.
  PartSetReader GetReader() const;

  // "nil-PartSet" when absent, otherwise "(count of total)".
  std::string StringShort() const;
  // "{}" when absent; otherwise {"count/total":"c/t","parts_bit_array":<the bit array's JSON>}.
  platform::Result<std::string> MarshalJSON() const;

 private:
  struct State {
    State(uint32_t total, platform::Bytes hash) : total(total), hash(std::move(hash)) {}
    const uint32_t total;
    const platform::Bytes hash;
    mutable std::mutex mutex;
    std::vector<std::shared_ptr<const Part>> parts;
    libs::bits::BitArray parts_bit_array;
    uint32_t count = 0;
    int64_t byte_size = 0;
  };
  friend PartSet NewPartSetFromData(std::shared_ptr<const platform::Bytes> data, uint32_t part_size);
  friend PartSet NewPartSetFromHeader(const PartSetHeader& header);

  std::shared_ptr<State> state_;
};

// The number of parts of `part_size` bytes that `size` bytes need, counted in 64 bits; callers that
// must refuse data beyond 2^32 - 1 parts compare it first. `part_size` must not be zero.
uint64_t PartCount(uint64_t size, uint32_t part_size);

// Cuts `data` into parts of `part_size` bytes (the last may be shorter) that view the same buffer, each
// with its proof; the set is complete. Empty data gives zero parts and the root of no items. A part
// size of 0, or more than 2^32 - 1 parts, stops the program.
PartSet NewPartSetFromData(std::shared_ptr<const platform::Bytes> data, uint32_t part_size);
PartSet NewPartSetFromData(platform::Bytes data, uint32_t part_size);

// An empty set that collects the parts of `header`.
PartSet NewPartSetFromHeader(const PartSetHeader& header);

}  // namespace consensus::types
