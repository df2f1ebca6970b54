// consensus/libs/protoio/protoio.h — deterministic protobuf encoding of consensus records, alone or in a
// length-delimited frame: a varint length, then the message.
#pragma once
#include <google/protobuf/message_lite.h>

#include <concepts>
#include <cstdint>

#include "platform/bytes.h"
#include "platform/result.h"

namespace consensus::libs::protoio {

// A message with a hand-written codec (the canonical consensus messages): Marshal gives the
// deterministic encoding, Unmarshal fills the message from one.
template <typename M>
concept SelfCoding = requires(const M& message, M& target, platform::ByteView bytes) {
  { message.Marshal() } -> std::same_as<platform::Result<platform::Bytes>>;
  { target.Unmarshal(bytes) } -> std::same_as<platform::Result<void>>;
};

// The frame around an encoding: the unsigned varint of its length, then the bytes.
platform::Bytes Frame(platform::ByteView encoding);

// The message's deterministic encoding (map entries in key order), the form consensus records are
// hashed and signed in. Fails only for a message of 2 GiB or more.
platform::Result<platform::Bytes> MarshalDeterministic(const google::protobuf::MessageLite& message);

// The frame of the message's deterministic encoding.
platform::Result<platform::Bytes> MarshalDelimited(const google::protobuf::MessageLite& message);
template <SelfCoding M>
platform::Result<platform::Bytes> MarshalDelimited(const M& message) {
  auto encoding = message.Marshal();
  if (!encoding) return encoding.error();
  return Frame(*encoding);
}

// Reads the frame at the start of `in` and returns the message bytes it holds, refusing a length
// above `max_size`. Failures: "EOF" (no input), "unexpected EOF" (a cut-off varint, or fewer bytes than
// the length when some follow it), "binary: varint overflows a 64-bit integer", "invalid out-of-range
// message length N" (N >= 2^63 - 1), "message exceeds max size (N > MAX)", and "EOF" when nothing follows
// the length. Bytes after the frame are not looked at.
platform::Result<platform::ByteView> ReadDelimited(platform::ByteView in, uint64_t max_size);

// Fills `message` from the frame at the start of `in`, the maximum message size being in.size().
// Bytes after the frame are ignored: a caller that needs the frame to be all of `in` compares `in`
// with a re-encoding.
platform::Result<void> UnmarshalDelimited(platform::ByteView in, google::protobuf::MessageLite& message);
template <SelfCoding M>
platform::Result<void> UnmarshalDelimited(platform::ByteView in, M& message) {
  auto bytes = ReadDelimited(in, in.size());
  if (!bytes) return bytes.error();
  return message.Unmarshal(*bytes);
}

}  // namespace consensus::libs::protoio
