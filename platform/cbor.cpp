/*
 * Encodes a tree of items as deterministic CBOR. Each item writes a head through WriteHead and
 * then its content or children to the same Writer, and the first error ends the whole encoding.
 * Maps are the exception to direct writing: their keys are encoded into memory first, because
 * their order depends on the encoded bytes. The free Encode runs an item against a BufferWriter
 * and hands over the collected bytes.
 */
#include "platform/cbor.h"

#include <algorithm>
#include <array>
#include <numeric>

#include <fmt/format.h>

namespace platform::cbor {

namespace {

constexpr uint8_t kUnsigned = 0;
constexpr uint8_t kTextString = 3;
constexpr uint8_t kArray = 4;
constexpr uint8_t kMap = 5;
constexpr uint8_t kSimple = 7;
constexpr uint8_t kFalse = 20;
constexpr uint8_t kTrue = 21;

}  // namespace

Result<void> BufferWriter::Write(ByteView bytes) {
  Append(bytes_, bytes);
  return Ok();
}

Result<void> WriteHead(Writer& out, uint8_t major, uint64_t n) {
  std::array<uint8_t, 9> head{};
  const uint8_t type = static_cast<uint8_t>(major << 5);
  size_t width;  // bytes of the argument after the first byte
  // Values below 24 fit into the low five bits of the first byte; 24 to 27 there announce 1, 2, 4
  // or 8 argument bytes.
  if (n < 24) {
    head[0] = static_cast<uint8_t>(type | n);
    width = 0;
  } else if (n <= 0xFF) {
    head[0] = type | 24;
    width = 1;
  } else if (n <= 0xFFFF) {
    head[0] = type | 25;
    width = 2;
  } else if (n <= 0xFFFFFFFF) {
    head[0] = type | 26;
    width = 4;
  } else {
    head[0] = type | 27;
    width = 8;
  }
  // Fills from the end so that the argument is big-endian: for 256, head[2] gets 00 and then
  // head[1] gets 01.
  for (size_t i = 0; i < width; ++i) head[width - i] = static_cast<uint8_t>(n >> (8 * i));
  return out.Write(ByteView(head.data(), 1 + width));
}

Result<void> Uint::Encode(Writer& out) const { return WriteHead(out, kUnsigned, value_); }

Result<void> Text::Encode(Writer& out) const {
  VYROP_TRY(WriteHead(out, kTextString, value_.size()));
  return out.Write(AsBytes(value_));
}

Result<void> Bool::Encode(Writer& out) const { return WriteHead(out, kSimple, value_ ? kTrue : kFalse); }

Array Array::Append(Item item) const {
  // Copies the list of shared pointers, not the items, so the old and new arrays share their
  // elements.
  std::vector<Item> elts = elts_;
  elts.push_back(std::move(item));
  return Array(std::move(elts));
}

Result<void> Array::Encode(Writer& out) const {
  VYROP_TRY(WriteHead(out, kArray, elts_.size()));
  for (const Item& elt : elts_) VYROP_TRY(elt->Encode(out));
  return Ok();
}

Map Map::Add(Item key, Item val) const {
  std::vector<Entry> entries = entries_;
  entries.push_back(Entry{std::move(key), std::move(val)});
  return Map(std::move(entries));
}

Result<void> Map::Encode(Writer& out) const {
  VYROP_TRY(WriteHead(out, kMap, entries_.size()));
  // Each key into a buffer of its own, so the entries can be ordered by those bytes.
  std::vector<Bytes> keys;
  keys.reserve(entries_.size());
  for (const Entry& entry : entries_) {
    // The qualifier is needed: inside this method a plain Encode would find the member function
    // instead.
    auto key = cbor::Encode(*entry.key);
    // The map head is already in `out` at this point, but no entry is.
    if (!key) return key.error();
    keys.push_back(std::move(*key));
  }
  std::vector<size_t> order(entries_.size());
  std::iota(order.begin(), order.end(), size_t{0});
  // Byte-wise lexicographic order puts a prefix before the longer key.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
  for (size_t i = 0; i < order.size(); ++i) {
    const size_t idx = order[i];
    // Sorting puts equal keys side by side, so comparing neighbours finds any duplicate. Entries
    // before the pair have already been written. For keys 5, "k", 2, "k" the order is 2, 0, 1, 3
    // and the error names 3 and 1.
    if (i > 0 && keys[idx] == keys[order[i - 1]]) {
      return Error(fmt::format("duplicate map keys at {} and {}", idx, order[i - 1]));
    }
    VYROP_TRY(out.Write(keys[idx]));
    VYROP_TRY(entries_[idx].val->Encode(out));
  }
  return Ok();
}

Result<Bytes> Encode(const Cbor& item) {
  BufferWriter out;
  VYROP_TRY(item.Encode(out));
  return out.Take();
}

}  // namespace platform::cbor
