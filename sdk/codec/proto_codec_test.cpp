/*
 * Drives ProtoCodec end to end over a small registry: binary, length-prefixed, JSON, amino JSON
 * and interface-value forms, signer lookup and the gRPC adapter. MsgPing is the registered message
 * and t::Send the unregistered one in the shared registry, so pairs of checks show what depends on
 * registration. Error texts are mostly compared in full, so a change of wording fails here. The
 * last two tests push the same records through several decoding and encoding paths and expect one
 * outcome from all of them.
 */
#include "sdk/codec/proto_codec.h"

#include <google/protobuf/any.pb.h>
#include <gtest/gtest.h>

#include "cosmos/base/v1beta1/coin.pb.h"
#include "cosmos/staking/v1beta1/tx.pb.h"
#include "platform/int256.h"
#include "vyrop/test/aminojson.pb.h"
#include "vyrop/test/msgservice.pb.h"

namespace sdk::codec {
namespace {

namespace t = vyrop::test::aminojson;
namespace basepb = cosmos::base::v1beta1;
namespace stakingpb = cosmos::staking::v1beta1;
using vyrop::test::msgservice::MsgPing;

// Builds a fresh registry on each call, with MsgPing as the one implementation of Msg.
// InterfaceRegistry::New gives it an address codec that refuses every conversion, which the signer
// test relies on.
std::shared_ptr<types::InterfaceRegistry> Registry() {
  std::shared_ptr<types::InterfaceRegistry> registry = types::InterfaceRegistry::New();
  registry->RegisterInterface<types::Msg, MsgPing>("cosmos.base.v1beta1.Msg");
  return registry;
}

// A holder whose Any field unpacks as a Msg.
class HolderValue : public types::ProtoValue<t::Holder>, public types::UnpackInterfacesMessage {
 public:
  // Runs once the record itself is decoded. The wire Any is copied into packed first, because
  // unpacking rewrites the Any it is handed and leaves the typed value cached there; the record's
  // own field stays as decoded.
  Result<void> UnpackInterfaces(const types::AnyUnpacker& unpacker) override {
    packed = types::Any::FromProto(record().packed());
    return unpacker.Unpack<types::Msg>(&packed, &msg);
  }
  types::Any packed;
  std::shared_ptr<ProtoMessage> msg;
};

// Packs with protobuf's own serialiser instead of Any::New, so nothing is normalised and malformed
// number texts go in exactly as set. No registry is asked, so unregistered types can be packed
// too.
google::protobuf::Any Pack(const google::protobuf::Message& message) {
  google::protobuf::Any any;
  any.set_type_url("/" + message.GetDescriptor()->full_name());
  any.set_value(message.SerializeAsString());
  return any;
}

// Folds both outcomes into one string, so a single comparison covers a success and a failure, and
// an unexpected error shows its text in the test output.
std::string Text(const Result<Bytes>& bytes) {
  return bytes ? platform::ToString(*bytes) : "error: " + bytes.error().text();
}

TEST(ProtoCodec, EmptyMessagesEncodeToNothing) {
  const ProtoCodec cdc(Registry());
  EXPECT_EQ(Text(cdc.Marshal(t::Send())), "");
  // The cast gives the null pointer a type, which selects the pointer overload. A null message
  // encodes like an empty one, to no bytes and no error; MarshalJSON treats null as an error
  // instead.
  EXPECT_EQ(Text(cdc.Marshal(static_cast<const google::protobuf::Message*>(nullptr))), "");
  // Binding the temporary to a const reference makes it an lvalue whose address can be taken. It
  // lives until the end of the full expression, so the pointer is good for the whole call.
  auto prefixed = cdc.MarshalLengthPrefixed(&static_cast<const google::protobuf::Message&>(t::Send()));
  ASSERT_TRUE(prefixed);
  // Nothing to encode still leaves the prefix: a single zero byte for length 0.
  EXPECT_EQ(*prefixed, Bytes{0x00});
}

TEST(ProtoCodec, LengthPrefixedRoundTripAndRefusals) {
  const ProtoCodec cdc(Registry());
  MsgPing ping;
  ping.set_sender("s");
  auto prefixed = cdc.MarshalLengthPrefixed(&static_cast<const google::protobuf::Message&>(ping));
  ASSERT_TRUE(prefixed);
  // The prefix 0x03 counts the three bytes after it: 0x0a is field 1 with wire type 2, 0x01 is the
  // string's length, then the letter itself.
  EXPECT_EQ(*prefixed, (Bytes{0x03, 0x0a, 0x01, 's'}));
  MsgPing back;
  ASSERT_TRUE(cdc.UnmarshalLengthPrefixed(*prefixed, back));
  EXPECT_EQ(back.sender(), "s");

  // Input without even a prefix succeeds as an empty message. The sender left from the decode
  // above must be gone, so decoding replaces the old contents rather than merging into them.
  EXPECT_TRUE(cdc.UnmarshalLengthPrefixed(Bytes{}, back));
  EXPECT_EQ(back.sender(), "");

  struct Case { Bytes input; const char* text; };
  // The length is a base-128 varint, seven bits a byte, with the top bit meaning more follows. A
  // lone 0x80 never ends, so it reads as length 0 using no bytes, and the one byte present is too
  // many. Ten bytes leave one bit for the last: ending in 0x01 gives 2^64 - 1, ending in 0x02
  // overflows. A negative count in the text is the number of bytes looked at before the overflow
  // was found, ten or eleven.
  const Case cases[] = {
      {{0x80}, "too many bytes to read; want: 0, got: 1"},
      {{0x05, 1, 2, 3}, "not enough bytes to read; want: 5, got: 3"},
      {{0x01, 0x08, 0x01}, "too many bytes to read; want: 1, got: 2"},
      {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x02}, "invalid number of bytes read from length-prefixed encoding: -10"},
      {Bytes(11, 0x80), "invalid number of bytes read from length-prefixed encoding: -11"},
      {Bytes(10, 0x80), "too many bytes to read; want: 0, got: 10"},
      {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01}, "not enough bytes to read; want: 18446744073709551615, got: 0"},
  };
  for (const auto& c : cases) {
    auto done = cdc.UnmarshalLengthPrefixed(c.input, back);
    ASSERT_FALSE(done) << c.text;
    EXPECT_EQ(done.error().text(), c.text);
  }
}

TEST(ProtoCodec, UnmarshalUnpacksAnyFields) {
  const ProtoCodec cdc(Registry());
  MsgPing ping;
  ping.set_sender("s");
  t::Holder holder;
  *holder.mutable_packed() = Pack(ping);
  auto bytes = cdc.Marshal(holder);
  ASSERT_TRUE(bytes);
  HolderValue value;
  // One call does both steps: it fills the record, then unpacks its Any into msg through the
  // codec's registry.
  ASSERT_TRUE(cdc.Unmarshal(*bytes, value));
  ASSERT_TRUE(value.msg);
  EXPECT_EQ(value.msg->TypeName(), "vyrop.test.msgservice.MsgPing");

  *holder.mutable_packed() = Pack(t::Send());
  bytes = cdc.Marshal(holder);
  ASSERT_TRUE(bytes);
  auto done = cdc.Unmarshal(*bytes, value);
  // The outer bytes are well formed, yet the whole decode fails because the packed type is not
  // registered for Msg. The star in the text comes from InterfaceSlot::TypeName.
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().text(),
            "no concrete type registered for type URL /vyrop.test.aminojson.Send against interface *cosmos.base.v1beta1.Msg");
}

TEST(ProtoCodec, JSON) {
  const ProtoCodec cdc(Registry());
  t::Send send;
  send.set_from_address("a");
  // Unset fields are written out, as an empty string or an empty list, in the order of the schema.
  EXPECT_EQ(Text(cdc.MarshalJSON(&send)), R"({"from_address":"a","to_address":"","amount":[]})");
  EXPECT_EQ(Text(cdc.MarshalJSON(nullptr)), "error: cannot protobuf JSON encode nil");

  types::ProtoValue<t::Send> back;
  // Reading stops after the first JSON value, so trailing text is ignored, while an unknown field
  // inside the object is refused below.
  ASSERT_TRUE(cdc.UnmarshalJSON(platform::ToBytes(R"({"to_address":"b"} garbage)"), &back));
  EXPECT_EQ(back.record().to_address(), "b");
  EXPECT_FALSE(cdc.UnmarshalJSON(platform::ToBytes(R"({"to_address":"b","other":1})"), &back));
  auto nil = cdc.UnmarshalJSON(platform::ToBytes("{}"), nullptr);
  ASSERT_FALSE(nil);
  EXPECT_EQ(nil.error().text(), "cannot protobuf JSON decode unsupported type: <nil>");

  // Any values resolve through the registry only.
  t::Holder holder;
  *holder.mutable_packed() = Pack(send);
  // Send is compiled into this program, but with a registry at hand that does not help: its URL
  // was never registered, so the nested Any cannot be rendered.
  EXPECT_NE(Text(cdc.MarshalJSON(&holder)).find("unable to resolve type URL /vyrop.test.aminojson.Send"), std::string::npos);
  MsgPing ping;
  ping.set_sender("s");
  *holder.mutable_packed() = Pack(ping);
  EXPECT_NE(Text(cdc.MarshalJSON(&holder)).find(R"("packed":{"@type":"/vyrop.test.msgservice.MsgPing","sender":"s"})"),
            std::string::npos);

  auto yaml = MarshalYAML(cdc, send);
  ASSERT_TRUE(yaml);
  // The YAML keys come out in alphabetical order, unlike the JSON above, which keeps schema order.
  EXPECT_EQ(*yaml, "amount: []\nfrom_address: a\nto_address: \"\"\n");
}

TEST(ProtoCodec, InterfaceValues) {
  const ProtoCodec cdc(Registry());
  EXPECT_EQ(Text(cdc.MarshalInterface(nullptr)), "error: can't marshal <nil> value");
  // The binary form demands that the type be registered for some interface. The JSON form below
  // does not, and renders the same unregistered type at top level.
  EXPECT_EQ(Text(cdc.MarshalInterface(types::MakeMsg(t::Send()))),
            "error: vyrop.test.aminojson.Send does not have a registered interface");
  t::Send send;
  send.set_to_address("b");
  EXPECT_EQ(Text(cdc.MarshalInterfaceJSON(types::MakeMsg(send))),
            R"({"@type":"/vyrop.test.aminojson.Send","from_address":"","to_address":"b","amount":[]})");
  // This text is the one Any::New gives for a null value, so the two null cases differ in wording.
  EXPECT_EQ(Text(cdc.MarshalInterfaceJSON(nullptr)),
            "error: expecting non nil value to create a new Any, failed packing protobuf message to Any");

  EXPECT_EQ(Text(cdc.MarshalInterfaceJSON(types::MakeMsg(MsgPing()))), R"({"@type":"/vyrop.test.msgservice.MsgPing","sender":""})");

  MsgPing ping;
  ping.set_sender("s");
  auto bytes = cdc.MarshalInterface(types::MakeMsg(ping));
  ASSERT_TRUE(bytes) << bytes.error().text();
  std::shared_ptr<ProtoMessage> msg;
  ASSERT_TRUE(cdc.UnmarshalInterface<types::Msg>(*bytes, &msg));
  ASSERT_TRUE(msg);
  EXPECT_EQ(types::RecordAs<MsgPing>(*msg)->sender(), "s");

  auto json = cdc.MarshalInterfaceJSON(types::MakeMsg(ping));
  ASSERT_TRUE(json);
  // Cleared so that the value from the binary round trip cannot satisfy the checks on the JSON
  // one.
  msg.reset();
  ASSERT_TRUE(cdc.UnmarshalInterfaceJSON<types::Msg>(*json, &msg));
  ASSERT_TRUE(msg);
  EXPECT_EQ(types::RecordAs<MsgPing>(*msg)->sender(), "s");
}

TEST(ProtoCodec, SignersThroughTheRegistrysContext) {
  const ProtoCodec cdc(Registry());
  MsgPing ping;
  ping.set_sender("cosmos1x");
  auto signers = cdc.GetMsgV2Signers(ping);
  ASSERT_FALSE(signers);
  // Reaching the address codec's error shows that the signer field was found first; only turning
  // its text into bytes failed.
  EXPECT_EQ(signers.error().text(), "InterfaceRegistry requires a proper address codec implementation to do address conversion");
  auto any = cdc.GetMsgAnySigners(types::Any::FromProto(Pack(t::Send())));
  ASSERT_FALSE(any);
  // Send declares no signer option, so the lookup fails before any address is read. The unknown
  // type below fails earlier still, when its descriptor is looked up.
  EXPECT_EQ(any.error().text(),
            "no cosmos.msg.v1.signer option found for message vyrop.test.aminojson.Send; use DefineCustomGetSigners to specify a custom getter");
  auto unknown = cdc.GetMsgAnySigners(types::Any("/vyrop.test.Nope", {}));
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().text(), "proto: not found");
}

TEST(ProtoCodec, AminoJSONAndTheGRPCAdapter) {
  const ProtoCodec cdc(Registry());
  t::Send send;
  send.set_from_address("a");
  // Amino JSON leaves out the empty to_address but keeps the empty amount list, and its keys are
  // sorted.
  EXPECT_EQ(Text(cdc.MarshalAminoJSON(send)), R"({"type":"cosmos-sdk/MsgSend","value":{"amount":[],"from_address":"a"}})");

  // The adapter keeps a reference to cdc, so the codec has to outlive it.
  const auto grpc = cdc.GRPCCodec();
  EXPECT_EQ(grpc.Name(), "cosmos-sdk-grpc-codec");
  EXPECT_EQ(Text(grpc.Marshal(std::string("text"))), "error: codec: unknown proto type: cannot marshal type string");
  // std::any matches on the exact stored type, so the cast to a base message pointer matters: a
  // plain &send would be stored as a pointer to t::Send. Unmarshal gets a non-const pointer
  // because it writes through it.
  auto wire = grpc.Marshal(static_cast<const google::protobuf::Message*>(&send));
  ASSERT_TRUE(wire);
  t::Send back;
  ASSERT_TRUE(grpc.Unmarshal(*wire, static_cast<google::protobuf::Message*>(&back)));
  EXPECT_EQ(back.from_address(), "a");
  auto refused = grpc.Unmarshal(*wire, std::string("text"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), "codec: unknown proto type: cannot unmarshal type string");
}

// Returns 2^bits + plus in decimal, so Pow2Text(256, -1) is the largest integer accepted and
// Pow2Text(256, 0) the first one refused.
std::string Pow2Text(unsigned bits, int64_t plus) {
  return platform::int256::FormatDecimal((platform::int256::BigInt(1) << bits) + plus);
}

// 2^256 · 10^18 + plus: one past the largest decimal's wire form for plus = 0.
std::string DecLimitText(int64_t plus) {
  // A decimal travels as a whole number scaled by 10^18, with no point: one half is
  // 500000000000000000. The limit on the value is therefore scaled the same way.
  return platform::int256::FormatDecimal((platform::int256::BigInt(1) << 256) * platform::int256::Pow10(18) + plus);
}

TEST(ProtoCodec, EveryDecoderRefusesIntegersAndDecimalsThatDoNotRead) {
  std::shared_ptr<types::InterfaceRegistry> registry = types::InterfaceRegistry::New();
  // Both types are registered as bare records, so they unpack into DynamicValue.
  registry->RegisterImplementations<types::Msg, stakingpb::MsgDelegate, stakingpb::MsgCreateValidator>();
  const ProtoCodec cdc(registry);

  // A null error means the text must be accepted on every path.
  struct Case { const char* why; std::shared_ptr<google::protobuf::Message> msg; const char* error; };
  auto delegate = [](const std::string& amount) {
    auto msg = std::make_shared<stakingpb::MsgDelegate>();
    msg->mutable_amount()->set_denom("uvyr");
    msg->mutable_amount()->set_amount(amount);
    return msg;
  };
  auto rate = [](const std::string& wire) {
    auto msg = std::make_shared<stakingpb::MsgCreateValidator>();
    msg->mutable_commission()->set_max_rate(wire);
    return msg;
  };
  auto self_delegation = [](const std::string& amount) {
    auto msg = std::make_shared<stakingpb::MsgCreateValidator>();
    msg->set_min_self_delegation(amount);
    return msg;
  };
  // The integer limit is on the bits of the magnitude: 2^256 needs 257 and fails with either sign,
  // 2^256 - 1 needs 256 and passes. An empty text counts as unset and is accepted. Decimals are
  // refused in their readable form, since the wire form has no point.
  const Case cases[] = {
      {"no number", delegate("abc"), "invalid integer: abc"},
      {"a fraction", delegate("1.5"), "invalid integer: 1.5"},
      {"a plus sign", delegate("+1"), "invalid integer: +1"},
      {"2^256", delegate(Pow2Text(256, 0)), "integer out of range; got: 257, max: 256"},
      {"-2^256", delegate("-" + Pow2Text(256, 0)), "integer out of range; got: 257, max: 256"},
      {"2^256 - 1", delegate(Pow2Text(256, -1)), nullptr},
      {"leading zeros", delegate("007"), nullptr},
      {"unset", delegate(""), nullptr},
      {"an integer field of its own", self_delegation("1x"), "invalid integer: 1x"},
      {"a decimal beyond the range", rate(DecLimitText(0)), "decimal out of range"},
      {"a negative decimal beyond the range", rate("-" + DecLimitText(0)), "decimal out of range"},
      {"the largest decimal", rate(DecLimitText(-1)), nullptr},
      {"a decimal in its text form", rate("0.5"), "invalid decimal string: 0.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // ASSERT_FALSE returns from this lambda only, so one failing path does not stop the others.
    // The text after << is evaluated just when the check fails, hence error() is not called on a
    // success.
    auto expect = [&](const Result<void>& result, const char* how) {
      SCOPED_TRACE(how);
      if (c.error == nullptr) {
        EXPECT_TRUE(result.has_value()) << result.error().text();
      } else {
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().text(), c.error);
      }
    };
    const std::string wire = c.msg->SerializeAsString();
    // New() on a message gives an empty one of the same type, which DynamicValue then owns.
    types::DynamicValue out(std::unique_ptr<google::protobuf::Message>(c.msg->New()));
    expect(cdc.Unmarshal(platform::AsBytes(wire), out), "Unmarshal");

    // Inside an Any: unpacked after the codec decoded its holder, or on its own.
    t::Holder holder;
    *holder.mutable_packed() = Pack(*c.msg);
    HolderValue value;
    expect(cdc.Unmarshal(platform::AsBytes(holder.SerializeAsString()), value), "Unmarshal of a holder");
    types::Any any = types::Any::FromProto(Pack(*c.msg));
    std::shared_ptr<ProtoMessage> msg;
    // Starting from FromProto means there is no cached value, so the bytes really are decoded.
    expect(cdc.UnpackAny(&any, types::InterfaceSlot::For<types::Msg>(&msg)), "UnpackAny");

    // The JSON mapping reads the same texts.
    auto json = cdc.MarshalJSON(c.msg.get());
    // Encoding has to succeed even for malformed numbers: the text is passed on as it is, and
    // refusing it is left to the decoder.
    ASSERT_TRUE(json) << json.error().text();
    types::DynamicValue from_json(std::unique_ptr<google::protobuf::Message>(c.msg->New()));
    expect(cdc.UnmarshalJSON(*json, &from_json), "UnmarshalJSON");
    // DynamicValue takes ownership of its message, while c.msg belongs to the table, so it gets a
    // copy.
    std::unique_ptr<google::protobuf::Message> copy(c.msg->New());
    copy->CopyFrom(*c.msg);
    auto any_json = cdc.MarshalInterfaceJSON(std::make_shared<types::DynamicValue>(std::move(copy)));
    ASSERT_TRUE(any_json) << any_json.error().text();
    msg.reset();
    expect(cdc.UnmarshalInterfaceJSON<types::Msg>(*any_json, &msg), "UnmarshalInterfaceJSON");
  }
}

TEST(ProtoCodec, JSONFormsShowTheRecordAsTheBinaryEncoderWritesIt) {
  const ProtoCodec cdc(Registry());
  // A non-nullable coin stays in, with an amount of "0"; an unset decimal is zero.
  const stakingpb::MsgDelegate empty;
  EXPECT_EQ(Text(cdc.MarshalJSON(&empty)),
            R"({"delegator_address":"","validator_address":"","amount":{"denom":"","amount":"0"}})");
  // The empty denom and addresses drop out, but the coin and its "0" amount stay because they are
  // non-nullable.
  EXPECT_EQ(Text(cdc.MarshalAminoJSON(empty)), R"({"type":"cosmos-sdk/MsgDelegate","value":{"amount":{"amount":"0"}}})");
  EXPECT_EQ(Text(cdc.MarshalInterfaceJSON(types::MakeMsg(empty))),
            R"({"@type":"/cosmos.staking.v1beta1.MsgDelegate","delegator_address":"","validator_address":"","amount":{"denom":"","amount":"0"}})");
  const basepb::DecProto dec;
  EXPECT_EQ(Text(cdc.MarshalJSON(&dec)), R"({"dec":"0"})");
  EXPECT_EQ(Text(cdc.MarshalAminoJSON(dec)), R"({"dec":"0.000000000000000000"})");
  // The record given is not changed.
  EXPECT_FALSE(empty.has_amount());
  EXPECT_TRUE(dec.dec().empty());

  // Built, decoded from the encoder's bytes, or decoded from bytes that leave the amount out: one JSON.
  stakingpb::MsgDelegate built;
  built.set_delegator_address("a");
  built.mutable_amount()->set_denom("uvyr");
  types::ProtoValue<stakingpb::MsgDelegate> decoded;
  ASSERT_TRUE(cdc.Unmarshal(*cdc.Marshal(built), decoded));
  types::ProtoValue<stakingpb::MsgDelegate> sparse;
  // Field 1 is the string "a". 0x1a opens field 3, the coin, with six bytes: field 1, length 4,
  // "uvyr". The coin's own field 2, the amount, is absent.
  ASSERT_TRUE(cdc.Unmarshal(Bytes{0x0a, 0x01, 'a', 0x1a, 0x06, 0x0a, 0x04, 'u', 'v', 'y', 'r'}, sparse));
  // Decoding does not fill the gap, so the "0" expected below must come from the JSON encoders.
  ASSERT_TRUE(sparse.record().amount().amount().empty());
  const std::string want = R"({"delegator_address":"a","validator_address":"","amount":{"denom":"uvyr","amount":"0"}})";
  const std::string want_amino = R"({"type":"cosmos-sdk/MsgDelegate","value":{"amount":{"amount":"0","denom":"uvyr"},"delegator_address":"a"}})";
  for (const google::protobuf::Message* message : {static_cast<const google::protobuf::Message*>(&built), &decoded.Proto(), &sparse.Proto()}) {
    EXPECT_EQ(Text(cdc.MarshalJSON(message)), want);
    EXPECT_EQ(Text(cdc.MarshalAminoJSON(*message)), want_amino);
  }
}

}  // namespace
}  // namespace sdk::codec
