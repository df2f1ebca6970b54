/*
 * Checks the hand-written codec against fixed bytes and against the protobuf library, which serves
 * as the reference. Runtime builds matching schemas while the tests run and fills dynamic messages
 * through reflection; its Encode overloads take the same structs that Marshal is called on. The
 * comparison test also decodes each result into a fresh object and expects the original back. The
 * other tests feed the decoder out-of-range times, malformed bytes and an unknown field.
 */
#include "consensus/proto/canonical.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/timestamp.pb.h>
#include <gtest/gtest.h>

#include <limits>

#include "platform/wire.h"

namespace consensus::proto {
namespace {

using platform::Bytes;
namespace pb = google::protobuf;

// ---------------------------------------------------------------------------------------------------
// The same schemas for the protobuf runtime, in a pool of their own, to compare encodings with.

void AddField(pb::DescriptorProto* message, const char* name, int number, pb::FieldDescriptorProto::Type type,
              const char* type_name = nullptr) {
  auto* field = message->add_field();
  field->set_name(name);
  field->set_number(number);
  field->set_type(type);
  // With proto3 syntax this label gives a scalar no presence, so a value set to its default is
  // left out, as Marshal does.
  field->set_label(pb::FieldDescriptorProto::LABEL_OPTIONAL);
  if (type_name != nullptr) field->set_type_name(type_name);
}

// Owns the schemas and turns canonical structs into the bytes the library writes. Fields are found
// by name, so a name used while filling a message must match one given to AddField in the
// constructor.
class Runtime {
 public:
  // The generated pool serves as underlay, so the new file can depend on timestamp.proto without
  // adding it here. The descriptor call makes sure that Timestamp is registered before BuildFile
  // looks for it.
  Runtime() : pool_(pb::DescriptorPool::generated_pool()) {
    (void)pb::Timestamp::descriptor();
    pb::FileDescriptorProto file;
    file.set_name("canonical_test_schema.proto");
    file.set_package("canonicaltest");
    // proto3 also makes enums open, so the type -7 used below is kept and written like any other
    // number.
    file.set_syntax("proto3");
    file.add_dependency("google/protobuf/timestamp.proto");
    auto* enum_type = file.add_enum_type();
    enum_type->set_name("SignedMsgType");
    for (auto [name, number] : {std::pair{"UNKNOWN", 0}, {"PREVOTE", 1}, {"PRECOMMIT", 2}, {"PROPOSAL", 32}}) {
      auto* value = enum_type->add_value();
      value->set_name(name);
      value->set_number(number);
    }
    using T = pb::FieldDescriptorProto;
    auto* psh = file.add_message_type();
    psh->set_name("PSH");
    AddField(psh, "total", 1, T::TYPE_UINT32);
    AddField(psh, "hash", 2, T::TYPE_BYTES);
    auto* bid = file.add_message_type();
    bid->set_name("BID");
    AddField(bid, "hash", 1, T::TYPE_BYTES);
    AddField(bid, "psh", 2, T::TYPE_MESSAGE, ".canonicaltest.PSH");
    auto* vote = file.add_message_type();
    vote->set_name("Vote");
    AddField(vote, "type", 1, T::TYPE_ENUM, ".canonicaltest.SignedMsgType");
    // Numbers and types must follow the structs in canonical.h: a height declared as int64 instead
    // of sfixed64 would give different bytes for the same value.
    AddField(vote, "height", 2, T::TYPE_SFIXED64);
    AddField(vote, "round", 3, T::TYPE_SFIXED64);
    AddField(vote, "block_id", 4, T::TYPE_MESSAGE, ".canonicaltest.BID");
    AddField(vote, "timestamp", 5, T::TYPE_MESSAGE, ".google.protobuf.Timestamp");
    AddField(vote, "chain_id", 6, T::TYPE_STRING);
    auto* proposal = file.add_message_type();
    proposal->set_name("Proposal");
    AddField(proposal, "type", 1, T::TYPE_ENUM, ".canonicaltest.SignedMsgType");
    AddField(proposal, "height", 2, T::TYPE_SFIXED64);
    AddField(proposal, "round", 3, T::TYPE_SFIXED64);
    AddField(proposal, "pol_round", 4, T::TYPE_INT64);
    AddField(proposal, "block_id", 5, T::TYPE_MESSAGE, ".canonicaltest.BID");
    AddField(proposal, "timestamp", 6, T::TYPE_MESSAGE, ".google.protobuf.Timestamp");
    AddField(proposal, "chain_id", 7, T::TYPE_STRING);
    auto* extension = file.add_message_type();
    extension->set_name("Extension");
    AddField(extension, "extension", 1, T::TYPE_BYTES);
    AddField(extension, "height", 2, T::TYPE_SFIXED64);
    AddField(extension, "round", 3, T::TYPE_SFIXED64);
    AddField(extension, "chain_id", 4, T::TYPE_STRING);
    file_ = pool_.BuildFile(file);
  }

  Bytes Encode(const CanonicalVote& v) {
    auto m = New("Vote");
    SetCommon(*m, v.type, v.height, v.round, v.chain_id, "chain_id");
    // Sub creates the nested message just by asking for it. An absent block ID must therefore not
    // touch it, while a timestamp at the epoch is touched and comes out as an empty field.
    if (v.block_id) SetBlockID(Sub(*m, "block_id"), *v.block_id);
    SetTimestamp(Sub(*m, "timestamp"), v.timestamp);
    return Serialize(*m);
  }
  Bytes Encode(const CanonicalProposal& p) {
    auto m = New("Proposal");
    SetCommon(*m, p.type, p.height, p.round, p.chain_id, "chain_id");
    m->GetReflection()->SetInt64(m.get(), Field(*m, "pol_round"), p.pol_round);
    if (p.block_id) SetBlockID(Sub(*m, "block_id"), *p.block_id);
    SetTimestamp(Sub(*m, "timestamp"), p.timestamp);
    return Serialize(*m);
  }
  Bytes Encode(const CanonicalVoteExtension& e) {
    auto m = New("Extension");
    const auto* r = m->GetReflection();
    r->SetString(m.get(), Field(*m, "extension"), platform::ToString(e.extension));
    r->SetInt64(m.get(), Field(*m, "height"), e.height);
    r->SetInt64(m.get(), Field(*m, "round"), e.round);
    r->SetString(m.get(), Field(*m, "chain_id"), e.chain_id);
    return Serialize(*m);
  }

 private:
  // The message depends on the factory and on descriptors of pool_, so it must not outlive this
  // object; the Encode overloads drop it before they return.
  std::unique_ptr<pb::Message> New(const char* name) {
    const auto* d = pool_.FindMessageTypeByName(std::string("canonicaltest.") + name);
    return std::unique_ptr<pb::Message>(factory_.GetPrototype(d)->New());
  }
  static const pb::FieldDescriptor* Field(const pb::Message& m, const char* name) {
    return m.GetDescriptor()->FindFieldByName(name);
  }
  static pb::Message& Sub(pb::Message& m, const char* name) {
    return *m.GetReflection()->MutableMessage(&m, Field(m, name));
  }
  static void SetCommon(pb::Message& m, SignedMsgType type, int64_t height, int64_t round, const std::string& chain,
                        const char* chain_field) {
    const auto* r = m.GetReflection();
    r->SetEnumValue(&m, Field(m, "type"), static_cast<int>(type));
    r->SetInt64(&m, Field(m, "height"), height);
    r->SetInt64(&m, Field(m, "round"), round);
    r->SetString(&m, Field(m, chain_field), chain);
  }
  static void SetBlockID(pb::Message& m, const CanonicalBlockID& id) {
    const auto* r = m.GetReflection();
    r->SetString(&m, Field(m, "hash"), platform::ToString(id.hash));
    pb::Message& psh = Sub(m, "psh");
    psh.GetReflection()->SetUInt32(&psh, Field(psh, "total"), id.part_set_header.total);
    psh.GetReflection()->SetString(&psh, Field(psh, "hash"), platform::ToString(id.part_set_header.hash));
  }
  static void SetTimestamp(pb::Message& m, const Timestamp& ts) {
    m.GetReflection()->SetInt64(&m, Field(m, "seconds"), ts.seconds);
    m.GetReflection()->SetInt32(&m, Field(m, "nanos"), ts.nanos);
  }
  static Bytes Serialize(const pb::Message& m) {
    std::string out;
    {
      // The inner scope matters: the coded stream hands over its last buffered bytes when
      // destroyed, so out is complete only after the closing brace.
      pb::io::StringOutputStream stream(&out);
      pb::io::CodedOutputStream coded(&stream);
      coded.SetSerializationDeterministic(true);
      m.SerializeToCodedStream(&coded);
    }
    return platform::ToBytes(out);
  }

  // Declared before the factory, so it is destroyed after it; the factory's prototypes refer to
  // descriptors that the pool owns.
  pb::DescriptorPool pool_;
  pb::DynamicMessageFactory factory_;
  const pb::FileDescriptor* file_ = nullptr;
};

Runtime& TheRuntime() {
  static Runtime runtime;
  return runtime;
}

// The two hashes hold different bytes, so mixing them up would change the encoding.
CanonicalBlockID SomeBlockID() {
  CanonicalBlockID id;
  id.hash = Bytes(32, 0xab);
  id.part_set_header.total = 3;
  id.part_set_header.hash = Bytes(32, 0xcd);
  return id;
}

// ---------------------------------------------------------------------------------------------------

TEST(Canonical, EncodesAPrevoteForNoBlock) {
  // Round and block ID stay unset to show that they leave no trace. The result has 25 bytes: 2 for
  // the type, 9 for the height, 2 for the timestamp and 12 for the chain ID.
  CanonicalVote vote;
  vote.type = SignedMsgType::SIGNED_MSG_TYPE_PREVOTE;
  vote.height = 1;
  vote.chain_id = "test-chain";
  auto bytes = vote.Marshal();
  ASSERT_TRUE(bytes.has_value());
  // type 1; height 1 as sfixed64; no round, no block ID; the epoch as an empty timestamp; the chain.
  const Bytes want = {0x08, 0x01, 0x11, 1, 0, 0, 0, 0, 0, 0, 0, 0x2a, 0x00, 0x32, 0x0a,
                      't',  'e',  's',  't', '-', 'c', 'h', 'a', 'i', 'n'};
  EXPECT_EQ(*bytes, want);
}

TEST(Canonical, EncodesLikeTheProtobufRuntime) {
  // votes[0] stays all default and encodes to just 2a 00, the empty timestamp.
  std::vector<CanonicalVote> votes(5);
  votes[1].type = SignedMsgType::SIGNED_MSG_TYPE_PRECOMMIT;
  votes[1].height = std::numeric_limits<int64_t>::max();
  votes[1].round = -1;
  votes[1].block_id = SomeBlockID();
  votes[1].timestamp = {1700000000, 123456789};
  votes[1].chain_id = "chain-1";
  votes[2].block_id = CanonicalBlockID{};  // present but empty: the part-set header is still written
  votes[2].timestamp = {kMinTimestampSeconds, 0};
  // Not an enumerator; it takes a ten-byte varint and must come back as -7 through the low 32
  // bits.
  votes[3].type = static_cast<SignedMsgType>(-7);
  votes[3].timestamp = {kMaxTimestampSeconds, 999999999};
  // Nanos count forward even before 1970: this is 5 nanoseconds after 23:59:59 on the last day of
  // 1969.
  votes[4].timestamp = {-1, 5};
  for (const auto& vote : votes) {
    auto mine = vote.Marshal();
    ASSERT_TRUE(mine.has_value());
    EXPECT_EQ(*mine, TheRuntime().Encode(vote));
    // A fresh object each time, since Unmarshal merges and would carry over fields of the vote
    // before.
    CanonicalVote back;
    ASSERT_TRUE(back.Unmarshal(*mine).has_value());
    EXPECT_EQ(back, vote);
  }

  std::vector<CanonicalProposal> proposals(3);
  proposals[1].type = SignedMsgType::SIGNED_MSG_TYPE_PROPOSAL;
  proposals[1].height = 12;
  proposals[1].round = 2;
  proposals[1].pol_round = -1;
  proposals[1].block_id = SomeBlockID();
  proposals[1].timestamp = {1, 1};
  proposals[1].chain_id = "c-1";
  // 300 takes two varint bytes, ac 02, besides the ten of -1 above.
  proposals[2].pol_round = 300;
  for (const auto& proposal : proposals) {
    auto mine = proposal.Marshal();
    ASSERT_TRUE(mine.has_value());
    EXPECT_EQ(*mine, TheRuntime().Encode(proposal));
    CanonicalProposal back;
    ASSERT_TRUE(back.Unmarshal(*mine).has_value());
    EXPECT_EQ(back, proposal);
  }

  std::vector<CanonicalVoteExtension> extensions(2);
  // 200 bytes make the length itself a two-byte varint, c8 01.
  extensions[1].extension = Bytes(200, 7);
  extensions[1].height = 5;
  extensions[1].round = 1;
  extensions[1].chain_id = "chain";
  for (const auto& extension : extensions) {
    auto mine = extension.Marshal();
    ASSERT_TRUE(mine.has_value());
    EXPECT_EQ(*mine, TheRuntime().Encode(extension));
    CanonicalVoteExtension back;
    ASSERT_TRUE(back.Unmarshal(*mine).has_value());
    EXPECT_EQ(back, extension);
  }
}

TEST(Canonical, RefusesTimestampsOutOfRange) {
  // Each entry lies one step outside a limit, with the other part valid.
  const Timestamp bad[] = {{kMinTimestampSeconds - 1, 0}, {kMaxTimestampSeconds + 1, 0}, {0, -1}, {0, 1000000000}};
  for (const auto& ts : bad) {
    CanonicalVote vote;
    vote.timestamp = ts;
    EXPECT_FALSE(vote.Marshal().has_value()) << ts.seconds << " " << ts.nanos;
    CanonicalProposal proposal;
    proposal.timestamp = ts;
    EXPECT_FALSE(proposal.Marshal().has_value());
    // The same timestamp arriving on the wire does not decode either.
    Bytes inner;
    platform::wire::AppendTag(inner, 1, platform::wire::WireType::kVarint);
    platform::wire::AppendVarint(inner, static_cast<uint64_t>(ts.seconds));
    platform::wire::AppendTag(inner, 2, platform::wire::WireType::kVarint);
    // Widened with its sign, so -1 travels as ten bytes and ReadInt32 brings it back to -1.
    platform::wire::AppendVarint(inner, static_cast<uint64_t>(int64_t{ts.nanos}));
    // 2a is field 5 as a length-delimited value. One length byte is enough below 128, and two
    // one-byte tags with two varints of at most ten bytes make 22 at most.
    Bytes wire = {0x2a, static_cast<uint8_t>(inner.size())};
    platform::Append(wire, inner);
    CanonicalVote decoded;
    EXPECT_FALSE(decoded.Unmarshal(wire).has_value());
  }
}

TEST(Canonical, DecodingRefusesMalformedInput) {
  struct Case {
    const char* why;
    Bytes in;
    const char* error;
  };
  // The first byte is a tag, number times 8 plus wire type: 0a is field 1 with type 2, 10 is field
  // 2 with type 0, and 3f is field 7 with type 7. In the last case the block ID has its 2 bytes,
  // but the header inside claims 1 byte and none follows.
  const Case cases[] = {
      {"type as bytes", {0x0a, 0x00}, "proto: wrong wireType = 2 for field Type"},
      {"height as varint", {0x10, 0x01}, "proto: wrong wireType = 0 for field Height"},
      {"cut-off height", {0x11, 1, 2}, "unexpected EOF"},
      {"block ID longer than the input", {0x22, 0x05, 0x0a}, "unexpected EOF"},
      {"field number 0", {0x00}, "invalid field number"},
      {"unknown field with a reserved wire type", {0x3f}, "cannot parse reserved wire type"},
      {"bad part-set header inside the block ID", {0x22, 0x02, 0x12, 0x01}, "unexpected EOF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    CanonicalVote vote;
    auto result = vote.Unmarshal(c.in);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().text(), c.error);
  }
}

TEST(Canonical, DecodingSkipsUnknownFieldsAndReencodingDropsThem) {
  CanonicalVoteExtension extension;
  extension.height = 2;
  auto bytes = extension.Marshal();
  ASSERT_TRUE(bytes.has_value());
  Bytes with_unknown = *bytes;
  // A vote extension ends at field 4, so 7 is unknown. The 9 bytes of height 2 grow to 11, and
  // encoding gives the 9 again.
  for (uint8_t b : {0x38, 0x01}) with_unknown.push_back(b);  // field 7 = 1
  CanonicalVoteExtension back;
  ASSERT_TRUE(back.Unmarshal(with_unknown).has_value());
  EXPECT_EQ(back, extension);
  EXPECT_EQ(*back.Marshal(), *bytes);
}

}  // namespace
}  // namespace consensus::proto
