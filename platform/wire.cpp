/*
 * Reads and writes the protobuf wire format over byte strings. Reader takes a view and a position;
 * its reads parse from the unread rest and move the position only after their checks pass, so a
 * caller can retry or report the offset. ParseVarint underlies tags, lengths and varint values,
 * and SkipValue combines the other reads to walk a whole value. The append functions produce the
 * same layouts, with varints in their shortest form.
 */
#include "platform/wire.h"

#include <string>
#include <vector>

namespace platform::wire {
namespace {

Error Fail(std::string_view text) { return Error(std::string(text)); }

}  // namespace

bool Varint::minimal() const { return size == VarintSize(value); }

// Rebuilds the number the tag was decoded from. The bytes 88 00 give field 1, type 0, so 8, which
// needs one byte; with size 2 the tag is not minimal.
bool Tag::minimal() const { return size == VarintSize((uint64_t{number} << 3) | type); }

Result<Varint> ParseVarint(ByteView in) {
  uint64_t value = 0;
  for (size_t i = 0; i < kMaxVarintSize; ++i) {
    // Tested before the byte is read, so input that ends on a continuation byte is truncated
    // rather than read past its end.
    if (i == in.size()) return Fail(kErrTruncated);
    const uint8_t byte = in[i];
    // The tenth byte holds only bit 63.
    if (i == kMaxVarintSize - 1 && byte > 1) return Fail(kErrOverflow);
    // Groups come lowest first: AC 02 gives 0x2C, then 2 << 7, together 300.
    value |= uint64_t{byte & 0x7fu} << (7 * i);
    if (byte < 0x80) return Varint{value, i + 1};
  }
  return Fail(kErrOverflow);
}

Result<Varint> Reader::ReadVarint() {
  auto varint = ParseVarint(rest());
  if (!varint) return varint.error();
  pos_ += varint->size;
  return varint;
}

Result<Tag> Reader::ReadTag() {
  // Parsed without ReadVarint, which would already have moved the position when the field number
  // turns out to be out of range.
  auto varint = ParseVarint(rest());
  if (!varint) return varint.error();
  const uint64_t number = varint->value >> 3;
  if (number == 0 || number > kMaxFieldNumber) return Fail(kErrFieldNumber);
  pos_ += varint->size;
  return Tag{static_cast<uint32_t>(number), static_cast<uint8_t>(varint->value & 7), varint->size};
}

Result<uint32_t> Reader::ReadFixed32() {
  if (remaining() < 4) return Fail(kErrTruncated);
  uint32_t value = 0;
  // Widened before the shift, so a high top byte is not shifted into the sign bit of an int.
  for (size_t i = 0; i < 4; ++i) value |= uint32_t{data_[pos_ + i]} << (8 * i);
  pos_ += 4;
  return value;
}

Result<uint64_t> Reader::ReadFixed64() {
  if (remaining() < 8) return Fail(kErrTruncated);
  uint64_t value = 0;
  for (size_t i = 0; i < 8; ++i) value |= uint64_t{data_[pos_ + i]} << (8 * i);
  pos_ += 8;
  return value;
}

Result<Delimited> Reader::ReadDelimited() {
  auto prefix = ParseVarint(rest());
  if (!prefix) return prefix.error();
  // Compared with what is left, so no length can wrap the position around.
  if (prefix->value > remaining() - prefix->size) return Fail(kErrTruncated);
  // The check above bounds the value by the bytes left, so the cast loses nothing.
  const size_t length = static_cast<size_t>(prefix->value);
  Delimited value{*prefix, data_.subspan(pos_ + prefix->size, length)};
  pos_ += prefix->size + length;
  return value;
}

// Handles one value per round and, while a group is open, reads the next tag for the following
// round. After tag 0B, the bytes 10 01 0C push field 1, skip a varint and pop field 1; the three
// bytes returned include the end marker.
Result<ByteView> Reader::SkipValue(const Tag& tag) {
  const size_t start = pos_;
  // A failed read undoes only its own step; this also takes back the values and tags skipped
  // before it.
  auto fail = [&](const Error& err) -> Result<ByteView> {
    pos_ = start;
    return err;
  };
  // Groups are walked with an explicit stack of the open field numbers, so nesting costs no recursion.
  std::vector<uint32_t> open;
  Tag current = tag;
  for (;;) {
    switch (static_cast<WireType>(current.type)) {
      case WireType::kVarint:
        if (auto v = ReadVarint(); !v) return fail(v.error());
        break;
      case WireType::kFixed64:
        if (auto v = ReadFixed64(); !v) return fail(v.error());
        break;
      case WireType::kFixed32:
        if (auto v = ReadFixed32(); !v) return fail(v.error());
        break;
      case WireType::kBytes:
        if (auto v = ReadDelimited(); !v) return fail(v.error());
        break;
      case WireType::kStartGroup:
        // Tested before the push, so exactly kMaxGroupDepth groups may be open at once.
        if (open.size() == kMaxGroupDepth) return fail(Fail(kErrDepth));
        open.push_back(current.number);
        break;
      case WireType::kEndGroup:
        // Only reachable inside a group: an end marker read as a value of its own has no group to close.
        if (open.empty()) return fail(Fail(kErrReserved));
        if (open.back() != current.number) return fail(Fail(kErrEndGroup));
        open.pop_back();
        break;
      default:
        return fail(Fail(kErrReserved));
    }
    // A value outside any group ends here after the first round.
    if (open.empty()) return data_.subspan(start, pos_ - start);
    auto next = ReadTag();
    if (!next) return fail(next.error());
    current = *next;
  }
}

size_t VarintSize(uint64_t value) {
  size_t size = 1;
  while (value >= 0x80) {
    value >>= 7;
    ++size;
  }
  return size;
}

void AppendVarint(Bytes& out, uint64_t value) {
  while (value >= 0x80) {
    // The cast keeps the low seven bits plus the continuation bit: 300 is written as AC 02.
    out.push_back(static_cast<uint8_t>(value | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<uint8_t>(value));
}

void AppendTag(Bytes& out, uint32_t number, WireType type) {
  AppendVarint(out, (uint64_t{number} << 3) | static_cast<uint8_t>(type));
}

void AppendFixed32(Bytes& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void AppendFixed64(Bytes& out, uint64_t value) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void AppendDelimited(Bytes& out, uint32_t number, ByteView content) {
  AppendTag(out, number, WireType::kBytes);
  AppendVarint(out, content.size());
  Append(out, content);
}

}  // namespace platform::wire
