/*
 * Turns canonical votes, proposals and vote extensions into protobuf wire bytes and back. Each
 * Marshal writes its fields through the Put helpers, which drop default values, while nested
 * messages go straight to AppendDelimited so that they appear even when empty. Each Unmarshal
 * hands a switch on field numbers to ForEachField, which drives the reader and skips what the
 * switch does not know. The field numbers are spelled out separately for writing and reading, so
 * both sides must change together. Signatures cover these bytes, so a change of order or omission
 * changes what is signed.
 */
#include "consensus/proto/canonical.h"

#include <fmt/format.h>

#include "platform/wire.h"

namespace consensus::proto {
namespace {

using platform::Bytes;
using platform::ByteView;
using platform::Error;
using platform::Result;
using platform::wire::Reader;
using platform::wire::Tag;
using platform::wire::WireType;

// ---------------------------------------------------------------------------------------------------
// Writing

void PutVarint(Bytes& out, uint32_t number, uint64_t value) {
  // Zero is the default and is left out; a fresh object that never sees the field holds 0 anyway.
  if (value == 0) return;
  platform::wire::AppendTag(out, number, WireType::kVarint);
  platform::wire::AppendVarint(out, value);
}

// Negative 32- and 64-bit integers are written sign-extended, in ten bytes.
uint64_t SignExtended(int64_t value) { return static_cast<uint64_t>(value); }

// Any value but zero takes eight bytes after the tag, so a negative number costs no more than a
// positive one, unlike in PutVarint.
void PutSfixed64(Bytes& out, uint32_t number, int64_t value) {
  if (value == 0) return;
  platform::wire::AppendTag(out, number, WireType::kFixed64);
  platform::wire::AppendFixed64(out, static_cast<uint64_t>(value));
}

void PutBytes(Bytes& out, uint32_t number, ByteView value) {
  if (value.empty()) return;
  platform::wire::AppendDelimited(out, number, value);
}

void PutText(Bytes& out, uint32_t number, const std::string& value) { PutBytes(out, number, platform::AsBytes(value)); }

// Looks at the seconds first, so a value with both parts wrong reports the seconds. The limits are
// inclusive: 253402300799 passes and 253402300800, the first second of year 10000, fails.
Result<void> CheckTimestamp(const Timestamp& ts) {
  const auto text = [&](std::string_view what) {
    return Error(fmt::format("timestamp: {{seconds:{} nanos:{}}} {}", ts.seconds, ts.nanos, what));
  };
  if (ts.seconds < kMinTimestampSeconds) return text("before 0001-01-01");
  if (ts.seconds > kMaxTimestampSeconds) return text("after 10000-01-01");
  if (ts.nanos < 0 || ts.nanos > 999999999) return text("has out-of-range nanos");
  return platform::Ok();
}

// The epoch gives no bytes at all, since both parts are zero; the callers still write the field,
// with length 0. A time before 1970 has negative seconds and takes a ten-byte varint.
Result<Bytes> EncodeTimestamp(const Timestamp& ts) {
  VYROP_TRY(CheckTimestamp(ts));
  Bytes out;
  PutVarint(out, 1, SignExtended(ts.seconds));
  PutVarint(out, 2, SignExtended(ts.nanos));
  return out;
}

Bytes EncodeBlockID(const CanonicalBlockID& id) {
  Bytes header;
  PutVarint(header, 1, id.part_set_header.total);
  PutBytes(header, 2, id.part_set_header.hash);
  Bytes out;
  PutBytes(out, 1, id.hash);
  // Written even when the header is empty, where PutBytes would drop it. An empty block ID
  // therefore becomes 12 00, not nothing.
  platform::wire::AppendDelimited(out, 2, header);
  return out;
}

// ---------------------------------------------------------------------------------------------------
// Reading

Result<void> Expect(const Tag& tag, WireType type, std::string_view field) {
  if (tag.type == static_cast<uint8_t>(type)) return platform::Ok();
  return Error(fmt::format("proto: wrong wireType = {} for field {}", tag.type, field));
}

Result<uint64_t> ReadVarint(Reader& r, const Tag& tag, std::string_view field) {
  // The type is checked before reading, because reading the value as another wire type would leave
  // the reader at the wrong place.
  VYROP_TRY(Expect(tag, WireType::kVarint, field));
  auto v = r.ReadVarint();
  if (!v) return v.error();
  return v->value;
}

// 32-bit fields keep the low 32 bits of the varint, as protobuf decoders do.
Result<void> ReadInt32(Reader& r, const Tag& tag, std::string_view field, int32_t& out) {
  auto v = ReadVarint(r, tag, field);
  if (!v) return v.error();
  out = static_cast<int32_t>(static_cast<uint32_t>(*v));
  return platform::Ok();
}

// A number without an enumerator is kept as it is, so an unknown type survives decoding and
// encoding unchanged.
Result<void> ReadType(Reader& r, const Tag& tag, SignedMsgType& out) {
  int32_t value = 0;
  VYROP_TRY(ReadInt32(r, tag, "Type", value));
  out = static_cast<SignedMsgType>(value);
  return platform::Ok();
}

Result<void> ReadSfixed64(Reader& r, const Tag& tag, std::string_view field, int64_t& out) {
  VYROP_TRY(Expect(tag, WireType::kFixed64, field));
  auto v = r.ReadFixed64();
  if (!v) return v.error();
  out = static_cast<int64_t>(*v);
  return platform::Ok();
}

Result<ByteView> ReadBytes(Reader& r, const Tag& tag, std::string_view field) {
  VYROP_TRY(Expect(tag, WireType::kBytes, field));
  auto v = r.ReadDelimited();
  if (!v) return v.error();
  return v->content;
}

Result<void> ReadText(Reader& r, const Tag& tag, std::string_view field, std::string& out) {
  auto v = ReadBytes(r, tag, field);
  if (!v) return v.error();
  out = platform::ToString(*v);
  return platform::Ok();
}

Result<void> ReadBytesInto(Reader& r, const Tag& tag, std::string_view field, Bytes& out) {
  auto v = ReadBytes(r, tag, field);
  if (!v) return v.error();
  // Assigning replaces earlier content, so the last of several occurrences wins.
  out.assign(v->begin(), v->end());
  return platform::Ok();
}

Result<void> Skip(Reader& r, const Tag& tag) {
  auto v = r.SkipValue(tag);
  if (!v) return v.error();
  return platform::Ok();
}

// Calls `field(reader, tag)` for every field of `bytes`; it returns false for numbers it does not know,
// which are then skipped.
template <typename F>
Result<void> ForEachField(ByteView bytes, F&& field) {
  // The callback must consume the value when it returns true and leave the reader untouched when
  // it returns false, as Skip then reads past that value with the same tag. The first error ends
  // the loop, and fields decoded before it stay set.
  Reader r(bytes);
  while (!r.done()) {
    auto tag = r.ReadTag();
    if (!tag) return tag.error();
    auto known = field(r, *tag);
    if (!known) return known.error();
    if (!*known) VYROP_TRY(Skip(r, *tag));
  }
  return platform::Ok();
}

Result<void> DecodePartSetHeader(ByteView bytes, CanonicalPartSetHeader& out) {
  return ForEachField(bytes, [&](Reader& r, const Tag& tag) -> Result<bool> {
    switch (tag.number) {
      case 1: {
        auto v = ReadVarint(r, tag, "Total");
        if (!v) return v.error();
        // Keeps the low 32 bits: 4294967299 is read as 3.
        out.total = static_cast<uint32_t>(*v);
        return true;
      }
      case 2:
        VYROP_TRY(ReadBytesInto(r, tag, "Hash", out.hash));
        return true;
      default:
        return false;
    }
  });
}

Result<void> DecodeBlockID(ByteView bytes, CanonicalBlockID& out) {
  return ForEachField(bytes, [&](Reader& r, const Tag& tag) -> Result<bool> {
    switch (tag.number) {
      case 1:
        VYROP_TRY(ReadBytesInto(r, tag, "Hash", out.hash));
        return true;
      case 2: {
        auto v = ReadBytes(r, tag, "PartSetHeader");
        if (!v) return v.error();
        VYROP_TRY(DecodePartSetHeader(*v, out.part_set_header));
        return true;
      }
      default:
        return false;
    }
  });
}

Result<void> ReadBlockID(Reader& r, const Tag& tag, std::optional<CanonicalBlockID>& out) {
  auto v = ReadBytes(r, tag, "BlockID");
  if (!v) return v.error();
  // Created only when absent, so a second block ID field merges into the first. A field of length
  // 0 still leaves a block ID that is present but empty, which is distinct from a vote for no
  // block.
  if (!out) out.emplace();
  return DecodeBlockID(*v, *out);
}

// A timestamp replaces the one before it and must be in range.
Result<void> ReadTimestamp(Reader& r, const Tag& tag, Timestamp& out) {
  auto v = ReadBytes(r, tag, "Timestamp");
  if (!v) return v.error();
  // Starts from the epoch, so parts missing from the bytes count as 0 instead of keeping what out
  // held. out is written only after the range check and is unchanged on failure.
  Timestamp ts;
  VYROP_TRY(ForEachField(*v, [&](Reader& inner, const Tag& t) -> Result<bool> {
    switch (t.number) {
      case 1: {
        auto seconds = ReadVarint(inner, t, "Seconds");
        if (!seconds) return seconds.error();
        ts.seconds = static_cast<int64_t>(*seconds);
        return true;
      }
      case 2:
        VYROP_TRY(ReadInt32(inner, t, "Nanos", ts.nanos));
        return true;
      default:
        return false;
    }
  }));
  VYROP_TRY(CheckTimestamp(ts));
  out = ts;
  return platform::Ok();
}

}  // namespace

Result<Bytes> CanonicalVote::Marshal() const {
  // Encoded before anything is written because it is the one step that can fail.
  auto ts = EncodeTimestamp(timestamp);
  if (!ts) return ts.error();
  Bytes out;
  // A negative type is widened with its sign and takes ten bytes, as protobuf writes enums.
  PutVarint(out, 1, SignExtended(static_cast<int32_t>(type)));
  PutSfixed64(out, 2, height);
  PutSfixed64(out, 3, round);
  if (block_id) platform::wire::AppendDelimited(out, 4, EncodeBlockID(*block_id));
  platform::wire::AppendDelimited(out, 5, *ts);
  PutText(out, 6, chain_id);
  return out;
}

// Start from a fresh object to get exactly what was encoded: Marshal leaves out zeros, so decoding
// a vote of height 0 into one that holds height 5 keeps the 5.
Result<void> CanonicalVote::Unmarshal(ByteView bytes) {
  return ForEachField(bytes, [&](Reader& r, const Tag& tag) -> Result<bool> {
    switch (tag.number) {
      case 1:
        VYROP_TRY(ReadType(r, tag, type));
        return true;
      case 2:
        VYROP_TRY(ReadSfixed64(r, tag, "Height", height));
        return true;
      case 3:
        VYROP_TRY(ReadSfixed64(r, tag, "Round", round));
        return true;
      case 4:
        VYROP_TRY(ReadBlockID(r, tag, block_id));
        return true;
      case 5:
        VYROP_TRY(ReadTimestamp(r, tag, timestamp));
        return true;
      case 6:
        VYROP_TRY(ReadText(r, tag, "ChainID", chain_id));
        return true;
      default:
        return false;
    }
  });
}

Result<Bytes> CanonicalProposal::Marshal() const {
  auto ts = EncodeTimestamp(timestamp);
  if (!ts) return ts.error();
  Bytes out;
  PutVarint(out, 1, SignExtended(static_cast<int32_t>(type)));
  PutSfixed64(out, 2, height);
  PutSfixed64(out, 3, round);
  // pol_round takes number 4, which moves the block ID, timestamp and chain ID one up from their
  // numbers in a vote. A value of 0 is left out, while -1 is written.
  PutVarint(out, 4, SignExtended(pol_round));
  if (block_id) platform::wire::AppendDelimited(out, 5, EncodeBlockID(*block_id));
  platform::wire::AppendDelimited(out, 6, *ts);
  PutText(out, 7, chain_id);
  return out;
}

Result<void> CanonicalProposal::Unmarshal(ByteView bytes) {
  return ForEachField(bytes, [&](Reader& r, const Tag& tag) -> Result<bool> {
    switch (tag.number) {
      case 1:
        VYROP_TRY(ReadType(r, tag, type));
        return true;
      case 2:
        VYROP_TRY(ReadSfixed64(r, tag, "Height", height));
        return true;
      case 3:
        VYROP_TRY(ReadSfixed64(r, tag, "Round", round));
        return true;
      case 4: {
        auto v = ReadVarint(r, tag, "POLRound");
        if (!v) return v.error();
        pol_round = static_cast<int64_t>(*v);
        return true;
      }
      case 5:
        VYROP_TRY(ReadBlockID(r, tag, block_id));
        return true;
      case 6:
        VYROP_TRY(ReadTimestamp(r, tag, timestamp));
        return true;
      case 7:
        VYROP_TRY(ReadText(r, tag, "ChainID", chain_id));
        return true;
      default:
        return false;
    }
  });
}

// Has no timestamp, so no step here returns an error; an object with all defaults encodes to zero
// bytes.
Result<Bytes> CanonicalVoteExtension::Marshal() const {
  Bytes out;
  PutBytes(out, 1, extension);
  PutSfixed64(out, 2, height);
  PutSfixed64(out, 3, round);
  PutText(out, 4, chain_id);
  return out;
}

Result<void> CanonicalVoteExtension::Unmarshal(ByteView bytes) {
  return ForEachField(bytes, [&](Reader& r, const Tag& tag) -> Result<bool> {
    switch (tag.number) {
      case 1:
        VYROP_TRY(ReadBytesInto(r, tag, "Extension", extension));
        return true;
      case 2:
        VYROP_TRY(ReadSfixed64(r, tag, "Height", height));
        return true;
      case 3:
        VYROP_TRY(ReadSfixed64(r, tag, "Round", round));
        return true;
      case 4:
        VYROP_TRY(ReadText(r, tag, "ChainID", chain_id));
        return true;
      default:
        return false;
    }
  });
}

}  // namespace consensus::proto
