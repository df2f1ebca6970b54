/*
 * Checks length-delimited message frames: a varint byte count followed by the message's encoding.
 * Messages are framed and compared with hand-computed bytes, then read back, and malformed input
 * goes to the reader to pin its exact error texts. Generated protobuf messages and a struct with
 * its own Marshal and Unmarshal both take part, so the two routes are held to the same bytes.
 */
#include "consensus/libs/protoio/protoio.h"

#include <google/protobuf/wrappers.pb.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/wire.h"
#include "vyrop/test/aminojson.pb.h"

namespace consensus::libs::protoio {
namespace {

using platform::Bytes;

// A hand-coded message: its encoding is its payload.
struct Raw {
  Bytes payload;
  platform::Result<Bytes> Marshal() const { return payload; }
  platform::Result<void> Unmarshal(platform::ByteView bytes) {
    payload.assign(bytes.begin(), bytes.end());
    return platform::Ok();
  }
};

// For n from 128 to 16383 the encoding is n + 3 bytes, because the content length then needs a
// two-byte varint.
google::protobuf::BytesValue Value(size_t n) {
  google::protobuf::BytesValue value;
  value.set_value(std::string(n, 'x'));
  return value;
}

TEST(Protoio, FramesWithAVarintLength) {
  // 297 bytes of content make a 300-byte encoding: tag, two length bytes, content.
  auto frame = MarshalDelimited(Value(297));
  ASSERT_TRUE(frame.has_value());
  ASSERT_EQ(frame->size(), 302u);
  // 300 is 2 * 128 + 44: the low seven bits, 44 or 0x2c, come first with the continuation bit set,
  // giving 0xac, and the 2 follows.
  EXPECT_EQ((*frame)[0], 0xac);
  EXPECT_EQ((*frame)[1], 0x02);

  auto empty = MarshalDelimited(google::protobuf::BytesValue());
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(*empty, Bytes{0x00});
  // Starts out non-empty, so the check below shows that decoding a zero-length frame clears old
  // content.
  google::protobuf::BytesValue back = Value(3);
  ASSERT_TRUE(UnmarshalDelimited(*empty, back).has_value());
  EXPECT_EQ(back.value(), "");
}

TEST(Protoio, BothWritingPathsGiveTheSameFrame) {
  const auto message = Value(200);
  auto generated = MarshalDelimited(message);
  auto hand = MarshalDelimited(Raw{platform::ToBytes(message.SerializeAsString())});
  ASSERT_TRUE(generated.has_value() && hand.has_value());
  EXPECT_EQ(*generated, *hand);
}

TEST(Protoio, EncodesMapsInKeyOrderWithOrWithoutAFrame) {
  vyrop::test::aminojson::Mapped message;
  // Inserted out of order, so sorted output cannot come from insertion order.
  for (const char* key : {"zeta", "alpha", "mid"}) (*message.mutable_counts())[key] = 1;
  auto encoding = MarshalDeterministic(message);
  ASSERT_TRUE(encoding.has_value());
  // Each entry: field 1, length 1 + 1 + key, key field 1, value field 2 holding 1.
  Bytes expected;
  for (std::string_view key : {"alpha", "mid", "zeta"}) {
    Bytes entry;
    platform::wire::AppendDelimited(entry, 1, platform::AsBytes(key));
    // 0x10 is the tag of field 2 as a varint (2 << 3 | 0), and 0x01 is the count.
    entry.insert(entry.end(), {0x10, 0x01});
    platform::wire::AppendDelimited(expected, 1, entry);
  }
  EXPECT_EQ(*encoding, expected);

  auto frame = MarshalDelimited(message);
  ASSERT_TRUE(frame.has_value());
  EXPECT_EQ(*frame, Frame(*encoding));
  EXPECT_EQ(MarshalDeterministic(google::protobuf::BytesValue()).value(), Bytes{});
}

TEST(Protoio, ReadsBackWhatItWrote) {
  // 130 bytes of content encode to 133, which is above 127, so the frame has a two-byte length and
  // 135 bytes in all.
  auto frame = MarshalDelimited(Value(130));
  ASSERT_TRUE(frame.has_value());
  google::protobuf::BytesValue back;
  ASSERT_TRUE(UnmarshalDelimited(*frame, back).has_value());
  EXPECT_EQ(back.value(), std::string(130, 'x'));

  // Whatever follows the frame is left alone.
  Bytes longer = *frame;
  longer.push_back(0xff);
  longer.push_back(0xff);
  Raw raw;
  ASSERT_TRUE(UnmarshalDelimited(longer, raw).has_value());
  EXPECT_EQ(raw.payload.size(), frame->size() - 2);
}

TEST(Protoio, RefusesBrokenFrames) {
  struct Case {
    const char* why;
    Bytes in;
    const char* error;
  };
  // With UnmarshalDelimited the maximum is the size of the whole input, length prefix included. So
  // {0x02, 0x08} passes the size check (2 is not above 2) and fails only when the second content
  // byte is absent. 2^63 - 2 is the largest length that gets past the range check to the size
  // check.
  const Case cases[] = {
      {"no input", {}, "EOF"},
      {"cut-off varint", {0x80}, "unexpected EOF"},
      {"varint past 64 bits", {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x02}, "binary: varint overflows a 64-bit integer"},
      {"length 2^63 - 1", {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f},
       "invalid out-of-range message length 9223372036854775807"},
      {"length 2^64 - 1", {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01},
       "invalid out-of-range message length 18446744073709551615"},
      {"length above the input", {0x05, 0x01, 0x02}, "message exceeds max size (5 > 3)"},
      {"one byte of two", {0x02, 0x08}, "unexpected EOF"},
      {"nothing after the length", {0x01}, "EOF"},
      {"length 2^63 - 2", {0xfe, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f},
       "message exceeds max size (9223372036854775806 > 9)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    google::protobuf::BytesValue message;
    auto result = UnmarshalDelimited(c.in, message);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().text(), c.error);
  }
}

TEST(Protoio, ReportsAMessageThatDoesNotDecode) {
  // A frame around field 1 with wire type 7.
  const Bytes in = {0x01, 0x0f};
  google::protobuf::BytesValue message;
  auto result = UnmarshalDelimited(in, message);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().text(), "proto: cannot parse invalid wire-format data");
}

TEST(Protoio, ReaderHonoursItsMaximum) {
  const Bytes in = {0x03, 1, 2, 3};
  // The maximum is inclusive and counts the content alone: 3 bytes pass a limit of 3.
  EXPECT_TRUE(ReadDelimited(in, 3).has_value());
  auto refused = ReadDelimited(in, 2);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().text(), "message exceeds max size (3 > 2)");
}

}  // namespace
}  // namespace consensus::libs::protoio
