/*
 * Pins the exact bytes and JSON text the codec produces for hand-built Value trees. The key tests
 * take a codec from KeyCodec, build values with Ed, Secp and MultisigOf, marshal them and compare
 * the output, as uppercase hex from Hex, with literals. Record tests use an empty codec, since
 * plain structs need no registration. ASSERT_TRUE guards each dereference of a result.
 */
#include "platform/legacy_amino.h"

#include <gtest/gtest.h>


namespace platform::amino {
namespace {

struct EdKey {};
struct SecpKey {};
struct Multisig {};
struct KeyInterface {};
struct Unregistered {};

std::string Hex(ByteView bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (uint8_t b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 0xf];
  }
  return out;
}

// Returned by value, so a test that registers further types, as the duplicate test does, changes
// only its own codec.
Codec KeyCodec() {
  Codec cdc;
  cdc.RegisterInterface(typeid(KeyInterface), "PubKey");
  cdc.RegisterConcrete(typeid(EdKey), "ed25519.PubKey", "tendermint/PubKeyEd25519");
  cdc.RegisterConcrete(typeid(SecpKey), "secp256k1.PubKey", "tendermint/PubKeySecp256k1");
  cdc.RegisterConcrete(typeid(Multisig), "multisig.LegacyAminoPubKey", "tendermint/PubKeyMultisigThreshold");
  return cdc;
}

Value Ed(uint8_t fill) { return Value::Concrete(typeid(EdKey), "ed25519.PubKey", Value::Bytes(Bytes(32, fill))); }
// The fill covers 33 bytes and then the first becomes 0x02, so Secp(0xAA) is 02 followed by 32
// bytes of AA.
Value Secp(uint8_t fill) {
  Bytes key(33, fill);
  key[0] = 0x02;
  return Value::Concrete(typeid(SecpKey), "secp256k1.PubKey", Value::Bytes(key));
}

TEST(LegacyAmino, NamePrefixes) {
  struct Case { const char* name; const char* prefix; };
  const Case cases[] = {
      {"tendermint/PubKeyEd25519", "1624DE64"},
      {"tendermint/PubKeySecp256k1", "EB5AE987"},
      {"tendermint/PubKeyMultisigThreshold", "22C1F7E2"},
  };
  for (const auto& c : cases) EXPECT_EQ(Hex(NameToDisfix(c.name).prefix), c.prefix) << c.name;
}

TEST(LegacyAmino, KeysArePrefixedLengthPrefixedBytes) {
  const Codec cdc = KeyCodec();
  auto ed = cdc.MarshalBinaryBare(Ed(0x01));
  ASSERT_TRUE(ed);
  std::string ones;
  for (int i = 0; i < 32; ++i) ones += "01";
  EXPECT_EQ(Hex(*ed), "1624DE6420" + ones);
  auto secp = cdc.MarshalBinaryBare(Secp(0xAA));
  ASSERT_TRUE(secp);
  // Twelve hex digits are six bytes: the four-byte prefix, 0x21 for the length 33, and the leading
  // 02 of the key.
  EXPECT_EQ(Hex(*secp).substr(0, 12), "EB5AE9872102");
  EXPECT_EQ(secp->size(), 4u + 1 + 33);

  auto json = cdc.MarshalJSON(Ed(0x00));
  ASSERT_TRUE(json);
  EXPECT_EQ(*json, R"({"type":"tendermint/PubKeyEd25519","value":"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA="})");
}

Value MultisigOf(uint64_t threshold, std::vector<Value> keys) {
  return Value::Concrete(typeid(Multisig), "multisig.LegacyAminoPubKey",
                         Value::Struct({{"threshold", Value::Uint(threshold)}, {"pubkeys", Value::List(std::move(keys))}}));
}

TEST(LegacyAmino, MultisigLayout) {
  const Codec cdc = KeyCodec();
  auto bytes = cdc.MarshalBinaryBare(MultisigOf(2, {Secp(0xAA), Ed(0x01)}));
  ASSERT_TRUE(bytes);
  const std::string hex = Hex(*bytes);
  // prefix, threshold, then each member length-delimited with its own prefix and length-prefixed key
  EXPECT_EQ(hex.substr(0, 12), "22C1F7E20802");
  // 12 tags field 2 as length-delimited, and 0x26 is 38: 4 prefix bytes, 1 length byte and 33 key
  // bytes.
  EXPECT_EQ(hex.substr(12, 16), "1226EB5AE9872102");
  // Skips 12 digits of head, 4 of tag and length, and 76 for the 38-byte first member. The second
  // member repeats the tag, then 0x25, which is 37 = 4 + 1 + 32.
  EXPECT_EQ(hex.substr(12 + 4 + 76, 16), "12251624DE642001");
  EXPECT_EQ(bytes->size(), 4u + 2 + 2 + 38 + 2 + 37);

  // A zero threshold and an empty list are both left out of the binary form, so just the type
  // prefix remains.
  auto zero = cdc.MarshalBinaryBare(MultisigOf(0, {}));
  ASSERT_TRUE(zero);
  EXPECT_EQ(Hex(*zero), "22C1F7E2");

  auto json = cdc.MarshalJSON(MultisigOf(1, {Ed(0x00)}));
  ASSERT_TRUE(json);
  EXPECT_EQ(*json, R"({"type":"tendermint/PubKeyMultisigThreshold","value":{"threshold":"1","pubkeys":)"
                   R"([{"type":"tendermint/PubKeyEd25519","value":"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA="}]}})");
}

TEST(LegacyAmino, RecordsFieldByField) {
  const Codec cdc;
  // Field numbers follow position, and an omitted field still uses up its number: nums is fifth,
  // so its tag is 2A (5 * 8 + 2), although empty before it writes nothing.
  const Value record = Value::Struct({
      {"flag", Value::Bool(true)},
      {"small", Value::Int(-1, 32)},
      {"name", Value::String("a<b")},
      {"empty", Value::String(""), true},
      {"nums", Value::List({Value::Uint(1), Value::Uint(300)})},
      {"none", Value::Nil()},
      {"when", Value::Time(1, 500000000)},
      {"list", Value::NilList()},
      {"big", Value::Int(-2)},
  });
  auto bytes = cdc.MarshalBinaryBare(record);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(Hex(*bytes), "0801"                     // flag
                         "10FFFFFFFFFFFFFFFFFF01"   // small, as its two's complement
                         "1A03613C62"               // name; empty, none and the nil list left out
                         "2A0301AC02"               // nums, packed
                         "3A0808011080CAB5EE01"     // when
                         "48FEFFFFFFFFFFFFFFFF01");  // big
  auto json = cdc.MarshalJSON(record);
  ASSERT_TRUE(json);
  // The 64-bit integers are quoted while the 32-bit one is a bare number. The string field marked
  // true vanishes when empty, whereas the nil value and nil list stay as null.
  EXPECT_EQ(*json, R"({"flag":true,"small":-1,"name":"a\u003cb","nums":["1","300"],"none":null,)"
                   R"("when":"1970-01-01T00:00:01.5Z","list":null,"big":"-2"})");
}

TEST(LegacyAmino, Failures) {
  const Codec cdc = KeyCodec();
  const Value unregistered = Value::Concrete(typeid(Unregistered), "x.Unregistered", Value::Bytes({1}));
  auto binary = cdc.MarshalBinaryBare(unregistered);
  ASSERT_FALSE(binary);
  EXPECT_EQ(binary.error().text(), "amino: unregistered concrete type x.Unregistered");
  auto json = cdc.MarshalJSON(Value::List({unregistered}));
  ASSERT_FALSE(json);
  EXPECT_EQ(json.error().text(), "amino: unregistered concrete type x.Unregistered");
  // A packed value may hold just one of its two forms; marshalling to the form it lacks must fail.
  EXPECT_FALSE(cdc.MarshalJSON(Value::Encoded(Bytes{1}, std::nullopt)));
  EXPECT_FALSE(cdc.MarshalBinaryBare(Value::Encoded(std::nullopt, "{}")));
}

TEST(LegacyAmino, PackedFormsAreCopied) {
  const Codec cdc;
  const Value record = Value::Struct({{"key", Value::Encoded(Bytes{0xAB, 0xCD}, R"({"type":"t","value":"x"})")}});
  auto binary = cdc.MarshalBinaryBare(record);
  ASSERT_TRUE(binary);
  EXPECT_EQ(Hex(*binary), "0A02ABCD");
  auto json = cdc.MarshalJSON(record);
  ASSERT_TRUE(json);
  EXPECT_EQ(*json, R"({"key":{"type":"t","value":"x"}})");
  auto prefixed = cdc.MarshalBinaryLengthPrefixed(record);
  ASSERT_TRUE(prefixed);
  // The leading 04 counts the four bytes of the bare encoding.
  EXPECT_EQ(Hex(*prefixed), "040A02ABCD");
}

TEST(LegacyAmino, DuplicateRegistrationsStop) {
  struct Other {};
  struct Another {};
  Codec cdc = KeyCodec();
  // Three separate clashes follow: a name taken by another type, a type already registered under
  // another name, and an interface type registered twice.
  EXPECT_THROW(cdc.RegisterConcrete(typeid(Other), "Other", "tendermint/PubKeyEd25519"), ProgramStop);
  EXPECT_THROW(cdc.RegisterConcrete(typeid(EdKey), "ed25519.PubKey", "tendermint/Other"), ProgramStop);
  EXPECT_THROW(cdc.RegisterInterface(typeid(KeyInterface), "PubKey"), ProgramStop);
  // Interfaces may share the empty name.
  cdc.RegisterInterface(typeid(Other), "Msg");
  cdc.RegisterInterface(typeid(Another), "Tx");
  EXPECT_EQ(cdc.NameOf(typeid(SecpKey)), "tendermint/PubKeySecp256k1");
  // Neither the refused concrete registration nor the later interface registration gives Other a
  // name.
  EXPECT_EQ(cdc.NameOf(typeid(Other)), std::nullopt);
}

}  // namespace
}  // namespace platform::amino
