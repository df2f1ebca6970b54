// Length-delimited framing: reading a frame from arbitrary bytes, into the protobuf runtime's messages and
// on its own. A frame read re-frames to bytes that read back the same.
#include <algorithm>

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include "consensus/libs/protoio/protoio.h"
#include "cosmos/tx/v1beta1/tx.pb.h"
#include "fuzz/fuzz.h"
#include "platform/wire.h"

namespace {

namespace protoio = consensus::libs::protoio;

// Protobuf may write map entries in varying order, so deterministic mode is set to make equal
// messages give equal bytes, which is how RoundTrip compares them.
std::string Deterministic(const google::protobuf::Message& message) {
  std::string out;
  google::protobuf::io::StringOutputStream stream(&out);
  google::protobuf::io::CodedOutputStream coded(&stream);
  coded.SetSerializationDeterministic(true);
  message.SerializeToCodedStream(&coded);
  return out;
}

template <typename M>
void RoundTrip(platform::ByteView in) {
  M message;
  if (!protoio::UnmarshalDelimited(in, message)) return;
  auto framed = protoio::MarshalDelimited(message);
  fuzz::Check(framed.has_value(), "a read message frames");
  auto payload = protoio::ReadDelimited(*framed, framed->size());
  // The bound given above is the whole frame, larger than the message in it, so it cannot be the
  // cause of a refusal. A 300-byte message needs a 2-byte length, making a frame of 302.
  fuzz::Check(payload && payload->size() + platform::wire::VarintSize(payload->size()) == framed->size(),
              "a frame is its length and the message");
  M again;
  fuzz::Check(protoio::UnmarshalDelimited(*framed, again).has_value(), "a frame reads back");
  // The comparison is with the message first read, not with the input: protobuf accepts fields in
  // any order and overlong varints, so the input may differ from its re-encoding.
  fuzz::Check(Deterministic(again) == Deterministic(message), "a frame reads back as the same message");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const platform::ByteView in = fuzz::Input(data, size);

  // The frame alone, under both a generous and a tight size bound.
  auto payload = protoio::ReadDelimited(in, in.size());
  if (payload) {
    fuzz::Check(payload->data() >= in.data() && payload->data() + payload->size() <= in.data() + in.size(),
                "the message lies inside the input");
    const platform::Bytes framed = protoio::Frame(*payload);
    auto again = protoio::ReadDelimited(framed, framed.size());
    fuzz::Check(again && std::equal(again->begin(), again->end(), payload->begin(), payload->end()),
                "a re-framed message reads back");
    // An empty message is left out because size() - 1 would wrap to the largest size_t and bound
    // nothing. A 5-byte message is read with a bound of 4 and must be refused.
    if (!payload->empty()) {
      fuzz::Check(!protoio::ReadDelimited(in, payload->size() - 1).has_value(), "the size bound holds");
    }
  } else {
    fuzz::Check(!payload.error().text().empty(), "every refusal says why");
  }

  // Each type tries the same bytes and returns early when they do not parse as it.
  RoundTrip<cosmos::tx::v1beta1::Tx>(in);
  RoundTrip<cosmos::tx::v1beta1::TxRaw>(in);
  RoundTrip<cosmos::tx::v1beta1::AuthInfo>(in);
  return 0;
}
