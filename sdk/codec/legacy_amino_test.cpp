/*
 * Pins the legacy encodings to exact bytes and JSON texts, using a key written as its bytes and a
 * multisig that holds packed keys. Each test builds its own codec, so a registration in one cannot
 * clash with another. A refused registration shows up as a thrown ProgramStop.
 */
#include "sdk/codec/legacy_amino.h"

#include <gtest/gtest.h>

#include "consensus/types/evidence.h"
#include "vyrop/test/aminojson.pb.h"

namespace sdk::codec {
namespace {

using platform::Bytes;
using platform::Result;

// A key whose legacy form is its bytes.
class TestKey : public types::ProtoValue<vyrop::test::aminojson::Key>, public LegacyAminoMarshaler {
 public:
  TestKey() = default;
  explicit TestKey(Bytes key) { mutable_record().set_key(platform::ToString(key)); }
  Result<amino::Value> AminoRepr() const override { return amino::Value::Bytes(platform::ToBytes(record().key())); }
};

// A record holding packed keys, written as its threshold and its members.
class TestMultisig : public types::ProtoValue<vyrop::test::aminojson::Holder>, public LegacyAminoMarshaler {
 public:
  Result<amino::Value> AminoRepr() const override {
    std::vector<amino::Value> keys;
    for (const auto& member : members) {
      auto form = AminoForm(member);
      // One member without a legacy form fails the whole record, and its error reaches the caller
      // of Marshal.
      if (!form) return form.error();
      keys.push_back(std::move(*form));
    }
    // Order matters: in the binary form threshold comes out as field 1 and pubkeys as field 2.
    return amino::Value::Struct({{"threshold", amino::Value::Uint(threshold)}, {"pubkeys", amino::Value::List(std::move(keys))}});
  }
  uint64_t threshold = 0;
  std::vector<types::Any> members;
};

struct KeyInterface {
  static constexpr std::string_view kInterfaceName = "test.PubKey";
};

LegacyAmino Codec() {
  LegacyAmino cdc;
  cdc.RegisterInterface<KeyInterface>();
  cdc.RegisterConcrete<TestKey>("tendermint/PubKeyEd25519");
  cdc.RegisterConcrete<TestMultisig>("tendermint/PubKeyMultisigThreshold");
  return cdc;
}

TEST(LegacyAmino, RegisteredTypesCarryTheirPrefixAndName) {
  const LegacyAmino cdc = Codec();
  const TestKey key(Bytes(32, 0x01));
  const Bytes bytes = cdc.MustMarshal(key);
  // 4 prefix bytes, 1 length byte (0x20 is 32) and the 32 key bytes.
  ASSERT_EQ(bytes.size(), 4u + 1 + 32);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 5), (Bytes{0x16, 0x24, 0xDE, 0x64, 0x20}));
  EXPECT_EQ(platform::ToString(cdc.MustMarshalJSON(TestKey(Bytes{0xAB}))), R"({"type":"tendermint/PubKeyEd25519","value":"qw=="})");

  // Unregistered: the bare form.
  const LegacyAmino empty;
  EXPECT_EQ(empty.MustMarshal(TestKey(Bytes{0xAB})), (Bytes{0x01, 0xAB}));
}

TEST(LegacyAmino, AnyMembersAreWrittenAsTheirPackedValues) {
  const LegacyAmino cdc = Codec();
  TestMultisig multisig;
  multisig.threshold = 1;
  auto member = types::Any::New(std::make_shared<TestKey>(Bytes{0xAB}));
  ASSERT_TRUE(member);
  multisig.members.push_back(*member);
  // The multisig's 4 prefix bytes, then 0x08 0x01 for threshold 1, then 0x12 0x06 for a member of
  // 6 bytes: the key's own 4 prefix bytes, its length 0x01 and 0xAB.
  EXPECT_EQ(cdc.MustMarshal(multisig), (Bytes{0x22, 0xC1, 0xF7, 0xE2, 0x08, 0x01, 0x12, 0x06, 0x16, 0x24, 0xDE, 0x64, 0x01, 0xAB}));
  EXPECT_EQ(platform::ToString(cdc.MustMarshalJSON(multisig)),
            R"({"type":"tendermint/PubKeyMultisigThreshold","value":{"threshold":"1","pubkeys":)"
            R"([{"type":"tendermint/PubKeyEd25519","value":"qw=="}]}})");

  // This Any has only a type URL and no packed value, so it fails although the key type itself is
  // registered.
  multisig.members.push_back(types::Any("/vyrop.test.aminojson.Key", {}));
  auto failed = cdc.Marshal(multisig);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().text(), "amino: /vyrop.test.aminojson.Key has no legacy form");
}

TEST(LegacyAmino, DuplicateNamesStop) {
  LegacyAmino cdc = Codec();
  struct Other : TestKey {};
  // Other is a new type, so only the name clashes here; the next line is the reverse, a new name
  // for a type already taken.
  EXPECT_THROW(cdc.RegisterConcrete<Other>("tendermint/PubKeyEd25519"), platform::ProgramStop);
  EXPECT_THROW(cdc.RegisterConcrete<TestKey>("tendermint/Other"), platform::ProgramStop);
}

TEST(LegacyAmino, RegisterEvidencesNamesTheDuplicateVoteEvidence) {
  LegacyAmino cdc;
  RegisterEvidences(cdc);
  EXPECT_EQ(cdc.Amino.NameOf(typeid(consensus::types::DuplicateVoteEvidence)), "tendermint/DuplicateVoteEvidence");
  // The interface was registered without a name, so none is found for it.
  EXPECT_FALSE(cdc.Amino.NameOf(typeid(consensus::types::Evidence)).has_value());
  // Both are taken now.
  EXPECT_THROW(cdc.RegisterInterface<consensus::types::Evidence>(), platform::ProgramStop);
  EXPECT_THROW(RegisterEvidences(cdc), platform::ProgramStop);
}

}  // namespace
}  // namespace sdk::codec
