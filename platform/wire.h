// platform/wire.h — the protobuf wire format, read and written exactly.
//
// The protobuf runtime accepts many encodings of one message (any field order, repeated scalars, unknown
// fields, over-long varints) and keeps what it does not understand. Code that must tell canonical bytes
// from merely decodable ones reads them with this reader, which reports every varint's value together
// with the number of bytes it took, and never skips or reorders anything on its own.
//
// Lengths are checked against the bytes that remain, never by adding them to a position, so a length of
// up to 2^64 - 1 cannot overflow. Failures carry the usual wire-format texts:
//   "unexpected EOF"                    a varint, fixed value or length-delimited value runs past the end
//   "variable length integer overflow"  a varint longer than 10 bytes or above 2^64 - 1
//   "invalid field number"              a tag whose field number is 0 or above 2^29 - 1
//   "cannot parse reserved wire type"   a value of wire type 6 or 7, or an end-group marker without a group
//   "mismatching end group marker"      a group closed with another field number
//   "exceeded maximum recursion depth"  groups nested deeper than kMaxGroupDepth
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/bytes.h"
#include "platform/result.h"

namespace platform::wire {

enum class WireType : uint8_t {
  kVarint = 0,
  kFixed64 = 1,
  kBytes = 2,
  kStartGroup = 3,
  kEndGroup = 4,
  kFixed32 = 5,
  // 6 and 7 are reserved: a tag may carry them, no value can be read for them.
};

inline constexpr size_t kMaxVarintSize = 10;
inline constexpr uint32_t kMaxFieldNumber = (1u << 29) - 1;
inline constexpr size_t kMaxGroupDepth = 10000;

inline constexpr std::string_view kErrTruncated = "unexpected EOF";
inline constexpr std::string_view kErrOverflow = "variable length integer overflow";
inline constexpr std::string_view kErrFieldNumber = "invalid field number";
inline constexpr std::string_view kErrReserved = "cannot parse reserved wire type";
inline constexpr std::string_view kErrEndGroup = "mismatching end group marker";
inline constexpr std::string_view kErrDepth = "exceeded maximum recursion depth";

// A decoded varint and the number of bytes it occupied (1 to 10).
struct Varint {
  uint64_t value = 0;
  size_t size = 0;
  // Whether the varint used the fewest bytes its value needs.
  bool minimal() const;
};

// A decoded field tag. `type` is the raw wire type (0 to 7).
struct Tag {
  uint32_t number = 0;
  uint8_t type = 0;
  size_t size = 0;  // bytes the tag's varint occupied
  // Whether the tag's varint used the fewest bytes its value needs.
  bool minimal() const;
};

// A length-delimited value: its length prefix and the bytes it covers.
struct Delimited {
  Varint prefix;
  ByteView content;
};

// Parses the varint at the start of `in` (no bytes: "unexpected EOF").
Result<Varint> ParseVarint(ByteView in);

// Reads one value after another from a byte string; a failed read leaves the position unchanged.
class Reader {
 public:
  explicit Reader(ByteView data) : data_(data) {}

  bool done() const { return pos_ == data_.size(); }
  size_t remaining() const { return data_.size() - pos_; }
  size_t offset() const { return pos_; }
  // The bytes not read yet.
  ByteView rest() const { return data_.subspan(pos_); }

  Result<Varint> ReadVarint();
  // A tag: a varint holding (field number << 3) | wire type, the field number within 1..2^29-1.
  Result<Tag> ReadTag();
  // Little-endian fixed-width values.
  Result<uint32_t> ReadFixed32();
  Result<uint64_t> ReadFixed64();
  // A length prefix and exactly that many bytes.
  Result<Delimited> ReadDelimited();
  // Skips the value of a field whose tag was just read (for a group: every field up to its end marker)
  // and returns the skipped value's bytes.
  Result<ByteView> SkipValue(const Tag& tag);

 private:
  ByteView data_;
  size_t pos_ = 0;
};

// The number of bytes the varint of `value` takes.
size_t VarintSize(uint64_t value);

void AppendVarint(Bytes& out, uint64_t value);
void AppendTag(Bytes& out, uint32_t number, WireType type);
void AppendFixed32(Bytes& out, uint32_t value);
void AppendFixed64(Bytes& out, uint64_t value);
// The tag, the length prefix and `content`.
void AppendDelimited(Bytes& out, uint32_t number, ByteView content);

}  // namespace platform::wire
