/*
 * Encodes protobuf messages deterministically, bare or behind a varint length, and reads such
 * frames back. Both Marshal functions go through Encode, and UnmarshalDelimited parses what
 * ReadDelimited finds. ReadDelimited returns a view into its input, so the input must outlive the
 * result.
 */
#include "consensus/libs/protoio/protoio.h"

#include <fmt/format.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include <limits>

#include "platform/wire.h"

namespace consensus::libs::protoio {

using platform::Bytes;
using platform::ByteView;
using platform::Error;
using platform::Result;

Bytes Frame(ByteView encoding) {
  Bytes out;
  // Room for the longest possible varint, so the appends need not reallocate.
  out.reserve(encoding.size() + platform::wire::kMaxVarintSize);
  platform::wire::AppendVarint(out, encoding.size());
  platform::Append(out, encoding);
  return out;
}

namespace {

// The deterministic encoding, after its length when `delimited`. The size is known first, so everything
// goes into one buffer.
Result<Bytes> Encode(const google::protobuf::MessageLite& message, bool delimited) {
  // This call also caches the sizes that SerializeWithCachedSizes relies on, so the message must
  // not change in between.
  const size_t size = message.ByteSizeLong();
  if (size > static_cast<size_t>(std::numeric_limits<int>::max())) {
    return Error(fmt::format("{} exceeds the maximum protobuf size of 2GiB: {}", message.GetTypeName(), size));
  }
  // For example, 300 bytes need a two-byte length, making a delimited buffer of 302.
  Bytes out(size + (delimited ? platform::wire::VarintSize(size) : 0));
  {
    google::protobuf::io::ArrayOutputStream array(out.data(), static_cast<int>(out.size()));
    google::protobuf::io::CodedOutputStream stream(&array);
    // Without this, map entries may come in varying order, and equal messages could encode
    // differently.
    stream.SetSerializationDeterministic(true);
    if (delimited) stream.WriteVarint64(size);
    message.SerializeWithCachedSizes(&stream);
    stream.Trim();
    // A short count would leave unwritten bytes at the end of the buffer.
    if (stream.HadError() || static_cast<size_t>(stream.ByteCount()) != out.size()) {
      return Error(fmt::format("failed to encode {}", message.GetTypeName()));
    }
  }
  return out;
}

}  // namespace

Result<Bytes> MarshalDeterministic(const google::protobuf::MessageLite& message) { return Encode(message, false); }

Result<Bytes> MarshalDelimited(const google::protobuf::MessageLite& message) { return Encode(message, true); }

Result<ByteView> ReadDelimited(ByteView in, uint64_t max_size) {
  if (in.empty()) return Error("EOF");
  auto length = platform::wire::ParseVarint(in);
  if (!length) {
    // A varint fails either by running out of bytes or, with all ten present, by overflowing.
    if (in.size() >= platform::wire::kMaxVarintSize) return Error("binary: varint overflows a 64-bit integer");
    return Error("unexpected EOF");
  }
  if (length->value >= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
    return Error(fmt::format("invalid out-of-range message length {}", length->value));
  }
  // Judged on the declared length alone, before counting the bytes present.
  if (length->value > max_size) {
    return Error(fmt::format("message exceeds max size ({} > {})", length->value, max_size));
  }
  const ByteView rest = in.subspan(length->size);
  if (length->value > rest.size()) return Error(rest.empty() ? "EOF" : "unexpected EOF");
  return rest.first(static_cast<size_t>(length->value));
}

Result<void> UnmarshalDelimited(ByteView in, google::protobuf::MessageLite& message) {
  // The input 05 01 02 fails as too large (5 > 3), while 03 01 02 passes the limit and fails with
  // "unexpected EOF".
  auto bytes = ReadDelimited(in, in.size());
  if (!bytes) return bytes.error();
  // The size check must come first, because ParseFromArray takes an int.
  if (bytes->size() > static_cast<size_t>(std::numeric_limits<int>::max()) ||
      !message.ParseFromArray(bytes->data(), static_cast<int>(bytes->size()))) {
    return Error("proto: cannot parse invalid wire-format data");
  }
  return platform::Ok();
}

}  // namespace consensus::libs::protoio
