/*
 * Drives the P-256 account keys from outside: published test vectors go through VerifySignature,
 * and generated keys go through signing, byte and JSON forms, equality, addresses, codec decoding
 * and interface registration. Most tests build a private key from one repeated byte, take its
 * public key and check one against the other. Refusals are pinned by their exact error text, so
 * rewording an error breaks these tests. The codec test relies on Init having run before the tests
 * start, since it registers the decoding checks.
 */
#include "sdk/crypto/keys/secp256r1/secp256r1.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "platform/base64.h"
#include "platform/error.h"
#include "platform/hex.h"
#include "platform/sha256.h"
#include "sdk/codec/types/marshal.h"
#include "sdk/types/address/hash.h"
#include "sdk/types/errors/errors.h"
#include "tests/support/der_signature.h"
#include "tests/support/hex.h"
#include "tests/support/high_s.h"
#include "tests/support/vectors.h"

namespace sdk::crypto::keys::secp256r1 {
namespace {

using tests::support::LoadVectors;
using tests::support::Hex;
using platform::ByteView;
using platform::Bytes;
using platform::ToBytes;

const Bytes& Order() { return platform::ecdsa::Curve::P256().Order(); }

// The secret is the fill byte repeated 32 times, so equal fills give equal keys. A fill of 0 fails
// the expectation here, because the zero secret is refused.
PrivKey KeyOf(uint8_t fill) {
  ecdsaSK sk;
  EXPECT_TRUE(sk.Unmarshal(Bytes(fieldSize, fill)).has_value());
  return PrivKey(sk);
}

// Brings a big-endian integer to 32 bytes without changing its value: 33 bytes with a leading zero
// lose that zero, and 31 bytes gain one in front. A longer value whose first byte is not zero
// comes back longer than 32.
Bytes Pad32(Bytes v) {
  while (v.size() > 32 && v.front() == 0) v.erase(v.begin());
  while (v.size() < 32) v.insert(v.begin(), 0);
  return v;
}

// The expected verdict is the vector's own verdict combined with the low-S rule, so a vector
// marked valid must still be refused when its S is in the upper half.
TEST(Secp256r1, WycheproofVerdictsWithTheLowSRule) {
  const auto vectors = LoadVectors("wycheproof_ecdsa_secp256r1_sha256_test.json");
  ASSERT_FALSE(vectors.is_null());
  const Bytes& half = internal::ecdsa::HalfOrder(platform::ecdsa::Curve::P256());
  int checked = 0;
  int refused_for_high_s = 0;
  for (const auto& group : vectors["testGroups"]) {
    const platform::ecdsa::PublicKey point{&platform::ecdsa::Curve::P256(),
                                           Pad32(Hex(group["publicKey"]["wx"].get<std::string>())),
                                           Pad32(Hex(group["publicKey"]["wy"].get<std::string>()))};
    const PubKey key{ecdsaPK(internal::ecdsa::PubKey(point))};
    for (const auto& test : group["tests"]) {
      const auto sig = vyrop::testing::CompactFromDer(Hex(test["sig"].get<std::string>()));
      // A signature without a 64-byte form cannot be put to VerifySignature as intended; it is
      // skipped and left out of the count.
      if (!sig) continue;
      SCOPED_TRACE(test["tcId"].get<int>());
      const ByteView s = ByteView(*sig).subspan(32);
      // Byte order equals numeric order here because both numbers are big-endian and of the same
      // length. S equal to half the order counts as low, since only a strictly greater S is high.
      const bool low_s = !std::lexicographical_compare(half.begin(), half.end(), s.begin(), s.end());
      const bool valid = test["result"] == "valid";
      EXPECT_EQ(key.VerifySignature(Hex(test["msg"].get<std::string>()), *sig), valid && low_s);
      if (valid && !low_s) ++refused_for_high_s;
      ++checked;
    }
  }
  // The exact count guards against silent loss of coverage, for example when the DER helper starts
  // to skip more signatures.
  EXPECT_EQ(checked, 249);
  // At least one valid signature must have been refused for its high S, or the low-S rule was
  // never put to the test.
  EXPECT_GT(refused_for_high_s, 0);
}

TEST(Secp256r1, SignaturesAreRandomisedLowSAndVerify) {
  const PrivKey priv = KeyOf(0x42);
  const auto pub = priv.PubKey();
  const Bytes a = *priv.Sign(ToBytes("message"));
  // Signing the same message twice must give different bytes, which a nonce derived from key and
  // message would not do.
  const Bytes b = *priv.Sign(ToBytes("message"));
  ASSERT_EQ(a.size(), 64u);
  EXPECT_NE(a, b);
  EXPECT_TRUE(pub->VerifySignature(ToBytes("message"), a));
  EXPECT_TRUE(pub->VerifySignature(ToBytes("message"), b));
  EXPECT_FALSE(pub->VerifySignature(ToBytes("messagE"), a));
  EXPECT_TRUE(internal::ecdsa::IsSNormalized(platform::ecdsa::Curve::P256(), ByteView(a).subspan(32)));

  // The high-S twin of a valid signature.
  const Bytes twin = vyrop::testing::HighSTwin(a, Order());
  // Replacing S by the order minus S still satisfies the plain ECDSA equation, so this refusal
  // comes from the low-S rule alone.
  EXPECT_FALSE(pub->VerifySignature(ToBytes("message"), twin));
  EXPECT_EQ(internal::ecdsa::NormalizeS(platform::ecdsa::Curve::P256(), ByteView(twin).subspan(32)),
            Bytes(a.begin() + 32, a.end()));
  // The 63-byte and 65-byte forms are refused although the signature they were made from verifies.
  EXPECT_FALSE(pub->VerifySignature(ToBytes("message"), Bytes(a.begin(), a.end() - 1)));
  Bytes longer = a;
  longer.push_back(0);
  EXPECT_FALSE(pub->VerifySignature(ToBytes("message"), longer));
}

TEST(Secp256r1, PublicKeyUnmarshalRefusals) {
  const Bytes good = KeyOf(1).PubKey()->Bytes();
  Bytes tag4 = good;
  // Only the tag changes and the size stays 33, so the size check passes and the tag check is
  // reached.
  tag4[0] = 0x04;
  struct Case {
    Bytes bytes;
    const char* error;
  };
  const Case cases[] = {
      {tag4, "wrong ECDSA PK bytes, unknown curve type: 4: invalid pubkey"},
      {Bytes(good.begin(), good.end() - 1), "wrong ECDSA PK bytes, expecting 33 bytes, got 32: invalid pubkey"},
      {Bytes{}, "wrong ECDSA PK bytes, expecting 33 bytes, got 0: invalid pubkey"},
  };
  for (const auto& c : cases) {
    ecdsaPK pk;
    auto result = pk.Unmarshal(c.bytes);
    ASSERT_FALSE(result.has_value()) << c.error;
    EXPECT_EQ(result.error().text(), c.error);
    // The text alone is not enough: callers can test for the registered error, so the wrapping
    // must keep it findable.
    EXPECT_TRUE(sdk::types::errors::Is(result.error(), sdk::types::errors::ErrInvalidPubKey));
    EXPECT_EQ(pk.Size(), 0u);
  }
  ecdsaPK pk;
  ASSERT_TRUE(pk.Unmarshal(good).has_value());
  EXPECT_EQ(pk.Size(), 33u);
  EXPECT_EQ(pk.Marshal(), good);
  Bytes buffer(10);
  // A short buffer takes as many bytes as fit, yet the return value is the full size: 10 bytes
  // written, 33 returned. The result is therefore not a count of bytes written.
  EXPECT_EQ(pk.MarshalTo(buffer), 33u);
  EXPECT_EQ(buffer, Bytes(good.begin(), good.begin() + 10));
}

TEST(Secp256r1, SecretForms) {
  ecdsaSK sk;
  auto refused = sk.Unmarshal(Bytes(31, 1));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().text(), "wrong ECDSA SK bytes, expecting 32 bytes");
  EXPECT_EQ(sk.Size(), 0u);
  EXPECT_FALSE(sk.Unmarshal(Bytes(32, 0)).has_value());  // zero has no public point

  // The JSON form is a 44-character base64 text in quotes that reads back to an equal key.
  const PrivKey priv = KeyOf(7);
  const std::string json = priv.Key().MarshalJSON();
  // 32 bytes make 11 base64 groups of 4 characters, which is 44, and the two quotes bring it to
  // 46.
  EXPECT_EQ(json.size(), 46u);
  EXPECT_EQ(json, "\"" + platform::base64::Encode(Bytes(32, 7)) + "\"");
  ecdsaSK back;
  ASSERT_TRUE(back.UnmarshalJSON(json).has_value());
  EXPECT_TRUE(PrivKey(back).Equals(priv));
  EXPECT_EQ(back.Size(), 32u);
  // The quotes are not looked at; too short a text, bad base64 and a wrong length are refused.
  EXPECT_TRUE(ecdsaSK().UnmarshalJSON("x" + json.substr(1, 44) + "y").has_value());
  EXPECT_EQ(ecdsaSK().UnmarshalJSON("\"").error().text(), "secp256r1: JSON text too short");
  EXPECT_EQ(ecdsaSK().UnmarshalJSON("\"!!!!\"").error().text(), "illegal base64 data at input byte 0");
  // "AQID" is well-formed base64 for the three bytes 1, 2, 3, so it gets past the decoder and
  // fails on length.
  EXPECT_EQ(ecdsaSK().UnmarshalJSON("\"AQID\"").error().text(), "wrong ECDSA SK bytes, expecting 32 bytes");

  const auto pub = priv.PubKey();
  ecdsaPK pk;
  // PubKey() returns the interface type, while Key() exists only on the concrete class, hence the
  // cast.
  ASSERT_TRUE(pk.UnmarshalJSON(dynamic_cast<const PubKey&>(*pub).Key().MarshalJSON()).has_value());
  EXPECT_EQ(pk.Marshal(), pub->Bytes());
  EXPECT_EQ(ecdsaPK().UnmarshalJSON("").error().text(), "secp256r1: JSON text too short");

  // A secret at or above the order is kept as it is, signing as its remainder.
  Bytes n_plus_7 = Order();
  // Adding to the last byte alone is enough because it does not overflow: the order ends in 0x51,
  // which becomes 0x58.
  n_plus_7[31] += 7;
  ecdsaSK big;
  ASSERT_TRUE(big.Unmarshal(n_plus_7).has_value());
  EXPECT_EQ(big.Marshal(), n_plus_7);
  ecdsaSK seven;
  Bytes seven_bytes(32, 0);
  seven_bytes[31] = 7;
  ASSERT_TRUE(seven.Unmarshal(seven_bytes).has_value());
  // Multiples of the base point repeat after the order, so order + 7 and 7 give the same public
  // key. Equals still tells the private keys apart, as it compares the secret bytes too.
  EXPECT_EQ(PrivKey(big).PubKey()->Bytes(), PrivKey(seven).PubKey()->Bytes());
  EXPECT_FALSE(PrivKey(big).Equals(PrivKey(seven)));
  const Bytes sig = *PrivKey(big).Sign(ToBytes("m"));
  EXPECT_TRUE(PrivKey(seven).PubKey()->VerifySignature(ToBytes("m"), sig));
}

TEST(Secp256r1, AddressStringsAndEquality) {
  const PrivKey priv = KeyOf(3);
  const auto pub = priv.PubKey();
  const Bytes expected = sdk::types::address::Hash("cosmos.crypto.secp256r1.PubKey", pub->Bytes());
  EXPECT_EQ(pub->Address().Bytes(), expected);
  // Asked again on purpose: the address is computed once, and a later call must return the same
  // value.
  EXPECT_EQ(pub->Address().Bytes(), expected);
  EXPECT_EQ(pub->Address().size(), 32u);
  EXPECT_EQ(pub->String(), "secp256r1{" + platform::hex::EncodeUpper(pub->Bytes()) + "}");
  EXPECT_EQ(priv.String(), "secp256r1{-}");
  EXPECT_EQ(pub->Type(), "secp256r1");
  EXPECT_EQ(priv.Type(), "secp256r1");

  EXPECT_TRUE(pub->Equals(*KeyOf(3).PubKey()));
  EXPECT_FALSE(pub->Equals(*KeyOf(4).PubKey()));
  EXPECT_TRUE(priv.Equals(KeyOf(3)));
  EXPECT_FALSE(priv.Equals(KeyOf(4)));

  const PubKey absent;
  EXPECT_TRUE(absent.Bytes().empty());
  EXPECT_TRUE(absent.Address().empty());
  // 64 zero bytes have the accepted length and a low S, so the refusal cannot come from those two
  // checks.
  EXPECT_FALSE(absent.VerifySignature(ToBytes("m"), Bytes(64)));
  EXPECT_FALSE(PrivKey().Sign(ToBytes("m")).has_value());
  EXPECT_TRUE(PrivKey().Bytes().empty());
}

TEST(Secp256r1, CodecDecodingChecksTheCustomTypes) {
  // Init ran at start-up: decoding runs the custom types' checks.
  cosmos::crypto::secp256r1::PubKey record;
  record.set_key(std::string(33, '\x04'));
  // The generated record serialises any bytes without checking them, which is how a bad key gets
  // into the input. The refusal must come from the codec's Unmarshal.
  const std::string bad = record.SerializeAsString();
  cosmos::crypto::secp256r1::PubKey decoded;
  auto result = codec::types::Unmarshal(platform::AsBytes(bad), decoded);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().text(), "wrong ECDSA PK bytes, unknown curve type: 4: invalid pubkey");

  record.set_key(platform::ToString(KeyOf(5).PubKey()->Bytes()));
  const std::string good = record.SerializeAsString();
  EXPECT_TRUE(codec::types::Unmarshal(platform::AsBytes(good), decoded).has_value());

  cosmos::crypto::secp256r1::PrivKey secret;
  secret.set_secret(std::string(31, '\x01'));
  const std::string short_secret = secret.SerializeAsString();
  cosmos::crypto::secp256r1::PrivKey decoded_secret;
  EXPECT_EQ(codec::types::Unmarshal(platform::AsBytes(short_secret), decoded_secret).error().text(),
            "wrong ECDSA SK bytes, expecting 32 bytes");
}

TEST(Secp256r1, RegistersThePublicKeyOnly) {
  auto registry = codec::types::InterfaceRegistry::New();
  RegisterInterfaces(*registry);
  auto resolved = registry->Resolve("/cosmos.crypto.secp256r1.PubKey");
  ASSERT_TRUE(resolved.has_value());
  // The type URL must resolve to the key class with its account methods, not just to the generated
  // record.
  EXPECT_NE(dynamic_cast<PubKey*>(resolved->get()), nullptr);
  EXPECT_FALSE(registry->Resolve("/cosmos.crypto.secp256r1.PrivKey").has_value());
}

}  // namespace
}  // namespace sdk::crypto::keys::secp256r1
