// platform/cbor.h — a writer of deterministic CBOR (RFC 8949) for the few data items screens need.
//
// Every head takes its shortest form and map entries are ordered by the bytes of their encoded keys. The
// writer never reads CBOR.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "platform/result.h"

namespace platform::cbor {

// Where encoded bytes go; its errors pass through the encoders unchanged.
class Writer {
 public:
  virtual ~Writer() = default;
  virtual Result<void> Write(ByteView bytes) = 0;
};

// A writer that collects the bytes in memory.
class BufferWriter final : public Writer {
 public:
  Result<void> Write(ByteView bytes) override;
  const Bytes& bytes() const { return bytes_; }
  Bytes Take() { return std::move(bytes_); }

 private:
  Bytes bytes_;
};

// One data item. A failed Encode may leave part of the item written: the caller discards that output.
class Cbor {
 public:
  virtual ~Cbor() = default;
  virtual Result<void> Encode(Writer& out) const = 0;
};

using Item = std::shared_ptr<const Cbor>;

// Writes the shortest head of major type `major` (0 to 7) with argument `n`.
Result<void> WriteHead(Writer& out, uint8_t major, uint64_t n);

// An unsigned integer (major type 0).
class Uint final : public Cbor {
 public:
  explicit Uint(uint64_t value) : value_(value) {}
  Result<void> Encode(Writer& out) const override;

 private:
  uint64_t value_;
};

// A text string (major type 3); its bytes are written as they are, UTF-8 or not.
class Text final : public Cbor {
 public:
  explicit Text(std::string value) : value_(std::move(value)) {}
  Result<void> Encode(Writer& out) const override;

 private:
  std::string value_;
};

// false (F4) or true (F5).
class Bool final : public Cbor {
 public:
  explicit Bool(bool value) : value_(value) {}
  Result<void> Encode(Writer& out) const override;

 private:
  bool value_;
};

// An array (major type 4): the items in order; the first failing item ends the encoding.
class Array final : public Cbor {
 public:
  Array() = default;
  explicit Array(std::vector<Item> elts) : elts_(std::move(elts)) {}
  // A new array with `item` added at the end.
  Array Append(Item item) const;
  Result<void> Encode(Writer& out) const override;

 private:
  std::vector<Item> elts_;
};

struct Entry {
  Item key;
  Item val;
};

// A map (major type 5), written with its entries ordered stably by the bytes of their encoded keys (a key
// that is a prefix of another first). Two equal encoded keys fail with "duplicate map keys at %d and %d":
// the positions, in the order entries were added, of the later one in sorted order and the one before it.
class Map final : public Cbor {
 public:
  Map() = default;
  explicit Map(std::vector<Entry> entries) : entries_(std::move(entries)) {}
  // A new map with the entry added at the end.
  Map Add(Item key, Item val) const;
  Result<void> Encode(Writer& out) const override;

 private:
  std::vector<Entry> entries_;
};

// The encoding of `item` in memory; nothing when it fails.
Result<Bytes> Encode(const Cbor& item);

}  // namespace platform::cbor
