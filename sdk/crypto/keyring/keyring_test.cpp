/*
 * Covers the keyring's current protobuf records and its older amino records, with one fixed
 * secp256k1 key as the usual public key. Current records are built as wire messages, wrapped in
 * Record and unpacked through a registry before their keys are read. The older ones are filled
 * field by field and written through the shared legacy codec, whose names, prefixes and JSON are
 * compared with fixed values. A change in those values means that the stored format has changed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/hex.h"
#include "platform/legacy_amino.h"
#include "sdk/codec/legacy/legacy.h"
#include "sdk/codec/types/interface_registry.h"
#include "sdk/crypto/codec/codec.h"
#include "sdk/crypto/keyring/legacy_info.h"
#include "sdk/crypto/keyring/record.h"
#include "sdk/crypto/keys/ed25519/ed25519.h"
#include "sdk/crypto/keys/multisig/multisig.h"
#include "sdk/crypto/keys/secp256k1/secp256k1.h"
#include "tests/support/hex.h"
#include "tests/support/program_stop.h"

namespace sdk::crypto::keyring {
namespace {

using tests::support::Hex;

// The group generator, compressed: a valid secp256k1 public key.
std::shared_ptr<types::PubKey> GeneratorKey() {
  // Makes a new object on each call, so the tests compare keys with Equals and not by pointer. The
  // hex is a constant, hence the unchecked dereference.
  return std::make_shared<keys::secp256k1::PubKey>(
      *platform::hex::Decode("0279BE667EF9DCBBAC55A06295CE870B07029BFCDB2DCE28D959F2815B16F81798"));
}
// The legacy JSON of GeneratorKey(): its registered name and its bytes in base64. The JSON tests
// splice it in wherever that key is expected.
constexpr const char* kGeneratorJSON = R"({"type":"tendermint/PubKeySecp256k1","value":"Anm+Zn753LusVaBilc6HCwcCm/zbLc4o2VnygVsW+BeY"})";

std::shared_ptr<codec::types::InterfaceRegistry> KeyRegistry() {
  std::shared_ptr<codec::types::InterfaceRegistry> registry = codec::types::NewInterfaceRegistry();
  cryptocodec::RegisterInterfaces(*registry);
  return registry;
}

// Leaves the record's item unset. Each test chooses one itself, and GetType() stops the program on
// a record without one.
pb::Record RecordWithKey() {
  pb::Record record;
  record.set_name("alice");
  auto packed = codec::types::Any::New(types::AsProtoMessage(GeneratorKey()));
  *record.mutable_pub_key() = packed->ToProto();
  return record;
}

TEST(KeyType, Texts) {
  struct Case {
    uint32_t value;
    const char* text;
  };
  // 4 and 7 lie outside the four named kinds and give an empty text, not a stop.
  const Case cases[] = {{0, "local"}, {1, "ledger"}, {2, "offline"}, {3, "multi"}, {4, ""}, {7, ""}};
  for (const auto& c : cases) EXPECT_EQ(KeyTypeString(static_cast<KeyType>(c.value)), c.text) << c.value;
}

TEST(Record, PubKeyNeedsUnpacking) {
  Record record(RecordWithKey());
  // Building a Record from its wire form does not decode the packed key, so both getters fail
  // until UnpackInterfaces has run.
  EXPECT_EQ(record.GetPubKey().error().text(), "PubKey: unable to cast to cryptotypes");
  EXPECT_EQ(record.GetAddress().error().text(), "PubKey: unable to cast to cryptotypes");

  ASSERT_TRUE(record.UnpackInterfaces(*KeyRegistry()).has_value());
  auto key = record.GetPubKey();
  ASSERT_TRUE(key.has_value());
  EXPECT_TRUE((*key)->Equals(*GeneratorKey()));
  EXPECT_EQ(*record.GetAddress(), GeneratorKey()->Address());
}

TEST(Record, PubKeyOfAnotherInterfaceIsNoAccountKey) {
  // A private key where the public key should be: the registry refuses it for the interface.
  pb::Record wire;
  // The private key's type URL is registered, but under the private-key interface, so looking it
  // up as a public key fails.
  auto packed = codec::types::Any::New(std::make_shared<keys::secp256k1::PrivKey>(platform::Bytes(32, 1)));
  *wire.mutable_pub_key() = packed->ToProto();
  Record record(wire);
  EXPECT_FALSE(record.UnpackInterfaces(*KeyRegistry()).has_value());
  // After a failed unpacking the record behaves as if it had never been unpacked.
  EXPECT_EQ(record.GetPubKey().error().text(), "PubKey: unable to cast to cryptotypes");
}

TEST(Record, TypeByItem) {
  pb::Record local = RecordWithKey();
  // Calling the mutable accessor is enough to select the item, even though its fields stay empty.
  local.mutable_local();
  pb::Record multi = RecordWithKey();
  multi.mutable_multi();
  pb::Record offline = RecordWithKey();
  offline.mutable_offline();
  pb::Record ledger = RecordWithKey();
  *ledger.mutable_ledger()->mutable_path() = hd::BIP44Params(44, 118, 3, true, 9).record();

  EXPECT_EQ(Record(local).GetType(), KeyType::kLocal);
  EXPECT_EQ(Record(multi).GetType(), KeyType::kMulti);
  EXPECT_EQ(Record(offline).GetType(), KeyType::kOffline);
  EXPECT_EQ(Record(ledger).GetType(), KeyType::kLedger);
  // The path comes back from the ledger item complete, with the true change flag shown as 1.
  EXPECT_EQ(GetPath(Record(ledger).record().ledger()).String(), "m/44'/118'/3'/1/9");
  EXPECT_PROGRAM_STOP(Record(RecordWithKey()).GetType(), "unrecognized record type");
}

TEST(Record, LocalItemUnpacksItsPrivateKey) {
  pb::Record wire = RecordWithKey();
  auto secret = codec::types::Any::New(std::make_shared<keys::secp256k1::PrivKey>(platform::Bytes(32, 1)));
  *wire.mutable_local()->mutable_priv_key() = secret->ToProto();
  // Each check wraps the current wire message in a new Record, so no unpacked key carries over
  // from one check to the next.
  EXPECT_TRUE(Record(wire).UnpackInterfaces(*KeyRegistry()).has_value());

  // A public key where the private key should be is the unpacker's error.
  *wire.mutable_local()->mutable_priv_key() = wire.pub_key();
  EXPECT_FALSE(Record(wire).UnpackInterfaces(*KeyRegistry()).has_value());
  // Other items carry no private key to unpack.
  wire.mutable_offline();
  // Selecting the offline item clears the local one, as they share a oneof, and the misplaced key
  // goes with it.
  EXPECT_TRUE(Record(wire).UnpackInterfaces(*KeyRegistry()).has_value());
}

TEST(LegacyInfo, Accessors) {
  LegacyLocalInfo local;
  local.name = "a";
  local.pub_key = GeneratorKey();
  local.priv_key_armor = "armor";
  local.algo = "secp256k1";
  LegacyLedgerInfo ledger;
  ledger.pub_key = GeneratorKey();
  ledger.path = hd::BIP44Params(44, 118, 0, false, 4);
  ledger.algo = "secp256k1";
  LegacyOfflineInfo offline;
  // This record gets no public key, which the address check at the end of the test relies on.
  offline.algo = "ed25519";
  // No algo is set: a multi record reports "multi" by itself.
  LegacyMultiInfo multi;

  struct Case {
    const LegacyInfo* info;
    KeyType type;
    const char* algo;
    const char* path;  // the path's text, or the error's
  };
  const char* none = "BIP44 Paths are not available for this type";
  const Case cases[] = {{&local, KeyType::kLocal, "secp256k1", none},
                        {&ledger, KeyType::kLedger, "secp256k1", "m/44'/118'/0'/0/4"},
                        {&offline, KeyType::kOffline, "ed25519", none},
                        {&multi, KeyType::kMulti, "multi", none}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.algo);
    EXPECT_EQ(c.info->GetType(), c.type);
    EXPECT_EQ(c.info->GetAlgo(), c.algo);
    auto path = c.info->GetPath();
    // Folds success and failure into one text, so each row needs a single expected string.
    EXPECT_EQ(path ? path->String() : path.error().text(), c.path);
  }
  EXPECT_EQ(local.GetAddress(), GeneratorKey()->Address());
  EXPECT_EQ(local.GetPrivKeyArmor(), "armor");
  EXPECT_EQ(local.GetName(), "a");
  // No key: no address, rather than a crash.
  EXPECT_TRUE(offline.GetAddress().empty());
}

TEST(LegacyInfo, SharedCodecJSON) {
  const auto& cdc = codec::legacy::Cdc();
  // Takes the base class, so one helper serves all four kinds; the codec finds the registered name
  // from the object's own class.
  auto json = [&](const codec::LegacyAminoMarshaler& info) { return platform::ToString(cdc.MustMarshalJSON(info)); };

  LegacyLocalInfo local;
  local.name = "alice";
  local.pub_key = GeneratorKey();
  local.priv_key_armor = "-----BEGIN-----";
  local.algo = "secp256k1";
  EXPECT_EQ(json(local), std::string(R"({"type":"crypto/keys/localInfo","value":{"name":"alice","pubkey":)") +
                             kGeneratorJSON + R"(,"privkey.armor":"-----BEGIN-----","algo":"secp256k1"}})");

  LegacyLedgerInfo ledger;
  ledger.name = "nano";
  ledger.pub_key = GeneratorKey();
  ledger.path = hd::BIP44Params(44, 118, 0, false, 0);
  ledger.algo = "secp256k1";
  // The path stands without a type name because its field has a concrete type, whereas the key
  // sits in an interface field and needs one. The path's zero fields are left out.
  EXPECT_EQ(json(ledger), std::string(R"({"type":"crypto/keys/ledgerInfo","value":{"name":"nano","pubkey":)") +
                              kGeneratorJSON + R"(,"path":{"purpose":44,"coin_type":118},"algo":"secp256k1"}})");

  // Every field is written, an absent key as null.
  LegacyOfflineInfo offline;
  EXPECT_EQ(json(offline), R"({"type":"crypto/keys/offlineInfo","value":{"name":"","pubkey":null,"algo":""}})");

  auto multisig = keys::multisig::NewLegacyAminoPubKey(1, {GeneratorKey()});
  ASSERT_TRUE(multisig.has_value());
  LegacyMultiInfo multi;
  multi.name = "team";
  multi.pub_key = *multisig;
  multi.threshold = 1;
  // One member with weight 1, matching the 1-of-1 multisig key built above.
  multi.pub_keys = {{GeneratorKey(), 1}};
  // Threshold and weight are 64-bit numbers, which amino JSON writes as quoted strings; the 32-bit
  // numbers of a path stand unquoted. The generator key appears twice, inside the multisig key and
  // in the record's own member list.
  EXPECT_EQ(json(multi), std::string(R"({"type":"crypto/keys/multiInfo","value":{"name":"team","pubkey":)") +
                             R"({"type":"tendermint/PubKeyMultisigThreshold","value":{"threshold":"1","pubkeys":[)" +
                             kGeneratorJSON + R"(]}},"threshold":"1","pubkeys":[{"pubkey":)" + kGeneratorJSON +
                             R"(,"weight":"1"}]}})");
}

TEST(LegacyInfo, NamesAndPrefixes) {
  struct Case {
    const char* name;
    const char* prefix;
  };
  // Amino derives the four prefix bytes from the name alone. Renaming a type therefore changes the
  // start of its binary form, and data written under the old name no longer matches.
  const Case cases[] = {{"crypto/keys/hd/BIP44Params", "6AA5C5B3"},
                        {"crypto/keys/localInfo", "0DAD153D"},
                        {"crypto/keys/ledgerInfo", "A08CB0FB"},
                        {"crypto/keys/offlineInfo", "1F4D3ED6"},
                        {"crypto/keys/multiInfo", "34878FB8"}};
  for (const auto& c : cases) {
    const auto prefix = platform::amino::NameToDisfix(c.name).prefix;
    EXPECT_EQ(platform::Bytes(prefix.begin(), prefix.end()), Hex(c.prefix)) << c.name;
  }

  // The shared codec writes each kind under its own name.
  const auto& amino = codec::legacy::Cdc().Amino;
  EXPECT_EQ(amino.NameOf(typeid(hd::BIP44Params)), "crypto/keys/hd/BIP44Params");
  EXPECT_EQ(amino.NameOf(typeid(LegacyLocalInfo)), "crypto/keys/localInfo");
  EXPECT_EQ(amino.NameOf(typeid(LegacyLedgerInfo)), "crypto/keys/ledgerInfo");
  EXPECT_EQ(amino.NameOf(typeid(LegacyOfflineInfo)), "crypto/keys/offlineInfo");
  EXPECT_EQ(amino.NameOf(typeid(LegacyMultiInfo)), "crypto/keys/multiInfo");
  const auto binary = codec::legacy::Cdc().MustMarshal(LegacyOfflineInfo{});
  ASSERT_GE(binary.size(), 4u);
  // Even an empty record starts with its prefix, the one listed for offlineInfo in the table
  // above.
  EXPECT_EQ(platform::Bytes(binary.begin(), binary.begin() + 4), Hex("1F4D3ED6"));
  // Registering the records again is a contradiction that stops the program.
  codec::LegacyAmino fresh;
  // Uses a codec of its own, so the shared one stays untouched. The second call stops at its first
  // step, the interface, which is why the message speaks of an interface and not of a name.
  RegisterLegacyAminoCodec(fresh);
  EXPECT_PROGRAM_STOP(RegisterLegacyAminoCodec(fresh), "amino: type interface is already registered");
}

TEST(LegacyMultiInfo, UnpackingWantsAMultisigKey) {
  auto registry = KeyRegistry();
  LegacyMultiInfo multi;
  // A single key is a valid public key but not a multisig one, so unpacking must refuse it.
  multi.pub_key = GeneratorKey();
  EXPECT_EQ(multi.UnpackInterfaces(*registry).error().text(),
            "expected cosmos.crypto.multisig.LegacyAminoPubKey, got cosmos.crypto.secp256k1.PubKey: invalid type");
  multi.pub_key = nullptr;
  EXPECT_EQ(multi.UnpackInterfaces(*registry).error().text(),
            "expected cosmos.crypto.multisig.LegacyAminoPubKey, got <nil>: invalid type");

  // A multisig key as decoded: its members unpack through the registry.
  auto built = keys::multisig::NewLegacyAminoPubKey(1, {GeneratorKey()});
  ASSERT_TRUE(built.has_value());
  // Rebuilt from the protobuf record alone, the key has its members still packed, as after
  // decoding. The test keeps its own pointer to the object so that it can see the members that
  // unpacking fills in.
  auto decoded = std::make_shared<keys::multisig::LegacyAminoPubKey>((*built)->record());
  multi.pub_key = decoded;
  ASSERT_TRUE(multi.UnpackInterfaces(*registry).has_value());
  ASSERT_EQ(decoded->GetPubKeys().size(), 1u);
  EXPECT_TRUE(decoded->GetPubKeys()[0]->Equals(*GeneratorKey()));
}

}  // namespace
}  // namespace sdk::crypto::keyring
