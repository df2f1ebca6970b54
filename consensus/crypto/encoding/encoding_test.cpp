/*
 * Tests the conversion of public keys to protobuf and back, and the JSON form of the message.
 * Conversions are checked in each direction alone, with a table of refusals and their exact error
 * texts, and then as a round trip with a generated hybrid key. The JSON test relies on the type
 * names having been registered before it runs.
 */
#include "consensus/crypto/encoding/encoding.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "consensus/crypto/ed25519/ed25519.h"
#include "consensus/crypto/hybrid/hybrid.h"
#include "consensus/crypto/secp256k1/secp256k1.h"
#include "consensus/crypto/sr25519/sr25519.h"
#include "consensus/libs/json/json.h"

namespace consensus::crypto::encoding {
namespace {

using platform::Bytes;
using tendermint::crypto::PublicKey;

// The default byte is arbitrary; tests that look at the contents pass their own value.
Bytes Filled(size_t n, uint8_t value = 0x42) { return Bytes(n, value); }

// Another class that answers the ed25519 type name.
class Impostor final : public crypto::PubKey {
 public:
  crypto::Address Address() const override { return crypto::Address(platform::Bytes(20)); }
  // 32 bytes, the correct ed25519 length, so that only the class can be the ground for refusing
  // this key.
  platform::Bytes Bytes() const override { return Filled(32); }
  bool Equals(const crypto::PubKey&) const override { return false; }
  std::string_view Type() const override { return ed25519::kKeyType; }
  bool VerifySignature(platform::ByteView, platform::ByteView) const override { return false; }
  std::string_view TypeName() const override { return "test.Impostor"; }
};

// A new random key on each call, so callers compare against the returned object and not against
// fixed bytes.
std::shared_ptr<const crypto::PubKey> HybridKey() {
  auto key = hybrid::GenerateKey();
  EXPECT_TRUE(key.has_value());
  return key->PubKey();
}

// Covers the three supported classes' rules on the way out: the first two are copied without a
// look at the bytes, and the hybrid one must parse.
TEST(PubKeyToProto, ChoosesTheCaseByTheKeysClass) {
  auto ed = PubKeyToProto(ed25519::PubKey(Filled(32, 1)));
  ASSERT_TRUE(ed.has_value());
  EXPECT_EQ(ed->sum_case(), PublicKey::kEd25519);
  EXPECT_EQ(ed->ed25519(), std::string(32, '\x01'));

  auto secp = PubKeyToProto(secp256k1::PubKey(Filled(33, 2)));
  ASSERT_TRUE(secp.has_value());
  EXPECT_EQ(secp->sum_case(), PublicKey::kSecp256K1);
  EXPECT_EQ(secp->secp256k1(), std::string(33, '\x02'));

  // Bytes go across as they are: a short ed25519 key converts, but does not come back.
  auto short_ed = PubKeyToProto(ed25519::PubKey(Filled(31)));
  ASSERT_TRUE(short_ed.has_value());
  EXPECT_EQ(short_ed->ed25519().size(), 31u);
  // Proves that the length rule sits on the incoming side only, with the 31 bytes carried over
  // unchanged.
  EXPECT_EQ(PubKeyFromProto(*short_ed).error().text(), "invalid size for PubKeyEd25519. Got 31, expected 32");

  struct Case {
    const char* why;
    std::shared_ptr<const crypto::PubKey> key;
    const char* text;
  };
  // The two hybrid rows separate the two reasons for refusal: one byte short of 1985 with a usable
  // first byte, then the full length with a wrong version. Both give the same text.
  const Case cases[] = {
      {"sr25519", std::make_shared<sr25519::PubKey>(Filled(32)), "toproto: key type sr25519 is not supported"},
      {"another class with the ed25519 name", std::make_shared<Impostor>(), "toproto: key type ed25519 is not supported"},
      {"hybrid of 1984 bytes", std::make_shared<hybrid::PubKey>(Filled(1984, 1)), "invalid hybrid public key length or version"},
      {"hybrid of the wrong version", std::make_shared<hybrid::PubKey>(Filled(1985, 2)),
       "invalid hybrid public key length or version"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto result = PubKeyToProto(*c.key);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().text(), c.text);
  }
}

// Tries sizes next to the accepted ones, then the accepted sizes themselves, and checks that the
// class and bytes of the key come back as sent.
TEST(PubKeyFromProto, ChecksEachCasesSize) {
  struct Case {
    const char* why;
    PublicKey message;
    const char* text;
  };
  // Builds a message inside an expression, so each table row can state its own case. The setter
  // works on a local message that is then returned.
  auto with = [](auto set) {
    PublicKey message;
    set(message);
    return message;
  };
  // Ed25519 is tried at 31 and 33 around the accepted 32. Setting an empty string still selects
  // the case, which is why that row expects "Got 0" while the last row, with nothing set, expects
  // the <nil> error.
  const Case cases[] = {
      {"ed25519 of 31", with([](PublicKey& m) { m.set_ed25519(std::string(31, 'x')); }),
       "invalid size for PubKeyEd25519. Got 31, expected 32"},
      {"ed25519 of 33", with([](PublicKey& m) { m.set_ed25519(std::string(33, 'x')); }),
       "invalid size for PubKeyEd25519. Got 33, expected 32"},
      {"empty ed25519 case", with([](PublicKey& m) { m.set_ed25519(""); }),
       "invalid size for PubKeyEd25519. Got 0, expected 32"},
      {"secp256k1 of 32", with([](PublicKey& m) { m.set_secp256k1(std::string(32, 'x')); }),
       "invalid size for PubKeySecp256k1. Got 32, expected 33"},
      {"hybrid of 1984", with([](PublicKey& m) { m.set_ed25519_mldsa65(std::string(1984, '\x01')); }),
       "invalid hybrid public key length or version"},
      {"no case", PublicKey(), "fromproto: key type <nil> is not supported"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto result = PubKeyFromProto(c.message);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().text(), c.text);
  }

  PublicKey ed;
  ed.set_ed25519(std::string(32, '\x07'));
  auto key = PubKeyFromProto(ed);
  ASSERT_TRUE(key.has_value());
  // The cast checks the concrete class, since PubKeyToProto goes by class and a mere type name
  // would not let the key convert again.
  EXPECT_NE(dynamic_cast<const ed25519::PubKey*>(key->get()), nullptr);
  EXPECT_EQ((*key)->Bytes(), Filled(32, 7));
  PublicKey secp;
  secp.set_secp256k1(std::string(33, '\x03'));
  auto secp_key = PubKeyFromProto(secp);
  ASSERT_TRUE(secp_key.has_value());
  EXPECT_EQ((*secp_key)->Type(), secp256k1::kKeyType);
  EXPECT_EQ((*secp_key)->Bytes(), Filled(33, 3));
}

// Goes from key to message to key. Equality and address must survive the trip, and the returned
// key must not share storage with the message.
TEST(PubKeyFromProto, GivesBackAnEqualHybridKeyWithItsOwnBytes) {
  const auto key = HybridKey();
  auto message = PubKeyToProto(*key);
  ASSERT_TRUE(message.has_value());
  ASSERT_EQ(message->sum_case(), PublicKey::kEd25519Mldsa65);
  EXPECT_EQ(message->ed25519_mldsa65().size(), 1985u);

  auto back = PubKeyFromProto(*message);
  ASSERT_TRUE(back.has_value());
  EXPECT_NE(dynamic_cast<const hybrid::PubKey*>(back->get()), nullptr);
  EXPECT_TRUE((*back)->Equals(*key));
  // Changing the message afterwards leaves the key alone.
  (*message->mutable_ed25519_mldsa65())[5] ^= 1;
  EXPECT_TRUE((*back)->Equals(*key));
  // The address is derived from the key bytes, so it would also differ had the flipped byte
  // reached the key.
  EXPECT_EQ((*back)->Address(), key->Address());
}

// First the registry, then the output that uses its names.
TEST(PublicKeyJson, RegistersTheFourNamesAndWritesTheChosenCase) {
  // The registry is searched by C++ type, so the pairs tie each record to the name expected in the
  // JSON.
  const std::pair<std::type_index, const char*> names[] = {
      {typeid(PublicKey_Ed25519Mldsa65), "tendermint.crypto.PublicKey_Ed25519Mldsa65"},
      {typeid(PublicKey), "tendermint.crypto.PublicKey"},
      {typeid(PublicKey_Ed25519), "tendermint.crypto.PublicKey_Ed25519"},
      {typeid(PublicKey_Secp256K1), "tendermint.crypto.PublicKey_Secp256K1"},
  };
  for (const auto& [type, name] : names) {
    const auto* info = libs::json::LookupType(type);
    // Stops the test on a missing entry, because the next line dereferences the pointer.
    ASSERT_NE(info, nullptr) << name;
    EXPECT_EQ(info->name, name);
  }
  PublicKey message;
  // Two bytes are far too short for a real key, which shows that writing JSON does not check the
  // length. They encode as "AQI=".
  message.set_ed25519(std::string("\x01\x02", 2));
  EXPECT_EQ(libs::json::Marshal(message).value(),
            R"({"type":"tendermint.crypto.PublicKey","value":{"sum":{"type":"tendermint.crypto.PublicKey_Ed25519","value":{"ed25519":"AQI="}}}})");
  EXPECT_EQ(libs::json::Marshal(PublicKey()).value(), R"({"type":"tendermint.crypto.PublicKey","value":{"sum":null}})");
}

}  // namespace
}  // namespace consensus::crypto::encoding
