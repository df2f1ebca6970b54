/*
 * Exercises the secp256k1 account keys against a published signature, edge-case secrets and the
 * legacy byte forms. Expected values come from fixed constants or are recomputed with the platform
 * hash functions. Secrets of odd length or above the group order are compared through the public
 * key they yield, which shows how they are padded, cut or reduced.
 */
#include "sdk/crypto/keys/secp256k1/secp256k1.h"

#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/hex.h"
#include "platform/ripemd160.h"
#include "platform/sha256.h"
#include "sdk/types/errors/errors.h"
#include "tests/support/high_s.h"

namespace sdk::crypto::keys::secp256k1 {
namespace {

using platform::Bytes;
using platform::ToBytes;

const Bytes& kOrder = vyrop::testing::kSecp256k1Order;

// A key of another class: equality looks only at the type name and the bytes.
class OtherKey final : public types::PubKey {
 public:
  explicit OtherKey(platform::Bytes bytes) : bytes_(std::move(bytes)) {}
  types::Address Address() const override { return {}; }
  platform::Bytes Bytes() const override { return bytes_; }
  // Answers no on purpose: the equality test below can succeed only if the real key's own Equals
  // decides.
  bool Equals(const types::PubKey&) const override { return false; }
  void Reset() override {}
  std::string String() const override { return ""; }
  std::string_view Type() const override { return keyType; }
  bool VerifySignature(platform::ByteView, platform::ByteView) const override { return false; }

 private:
  platform::Bytes bytes_;
};

TEST(Secp256k1AccountKey, SignsDeterministicallyInLowS) {
  // Private key 1 and "Satoshi Nakamoto": a published RFC 6979 case with a low S.
  Bytes one(32, 0);
  // Secrets are big-endian, so setting the last of the 32 bytes gives the number 1.
  one[31] = 1;
  const PrivKey priv(one);
  const Bytes sig = *priv.Sign(ToBytes("Satoshi Nakamoto"));
  EXPECT_EQ(platform::hex::EncodeUpper(sig),
            "934B1EA10A4B3C1757E2B0C017D0B6143CE3C9A7E6A4A49860D7A6AB210EE3D8"
            "2442CE9D2B916064108014783E923EC36B49743E2FFA1C4496F01A512AAFD9E5");
  EXPECT_EQ(*priv.Sign(ToBytes("Satoshi Nakamoto")), sig);
  const auto pub = priv.PubKey();
  // For secret 1 the public key is the curve's generator point itself, in compressed form with tag
  // 02.
  EXPECT_EQ(platform::hex::EncodeUpper(pub->Bytes()),
            "0279BE667EF9DCBBAC55A06295CE870B07029BFCDB2DCE28D959F2815B16F81798");
  EXPECT_TRUE(pub->VerifySignature(ToBytes("Satoshi Nakamoto"), sig));
  EXPECT_FALSE(pub->VerifySignature(ToBytes("Satoshi Nakamoto!"), sig));

  // Replacing S by the order minus S still satisfies the plain ECDSA equation, so only the low-S
  // rule can turn this one down.
  const Bytes high_s = vyrop::testing::HighSTwin(sig, kOrder);
  EXPECT_FALSE(pub->VerifySignature(ToBytes("Satoshi Nakamoto"), high_s));
  // One leading byte makes the signature 65 bytes long, which the length check refuses although
  // the R and S within are valid.
  Bytes with_recovery{0x1B};
  platform::Append(with_recovery, sig);
  EXPECT_FALSE(pub->VerifySignature(ToBytes("Satoshi Nakamoto"), with_recovery));
}

TEST(Secp256k1AccountKey, SecretsShorterLongerOrAboveTheOrder) {
  // A one-byte secret is padded in front to 32 bytes, so 0x01 means the number 1 and yields the
  // generator.
  const auto generator = PrivKey(Bytes{0x01}).PubKey()->Bytes();
  Bytes n_plus_one = kOrder;
  // The order plus one is reduced modulo the order to 1, hence the generator again. The addition
  // stays within the last byte, as the order does not end in 0xFF.
  n_plus_one[31] += 1;
  EXPECT_EQ(PrivKey(n_plus_one).PubKey()->Bytes(), generator);
  Bytes longer(32, 0);
  longer[31] = 1;
  // The 33rd byte is ignored, since only the first 32 count.
  longer.push_back(0x77);
  EXPECT_EQ(PrivKey(longer).PubKey()->Bytes(), generator);
  // The order itself reduces to zero, which has no public key; the stop shows up in the test as an
  // exception.
  EXPECT_THROW((void)PrivKey(kOrder).PubKey(), platform::ProgramStop);
  auto refused = PrivKey(Bytes(32, 0)).Sign(ToBytes("m"));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().text(), "secp256k1: private key is zero");
}

TEST(Secp256k1AccountKey, AddressStringAndEquality) {
  const auto pub = PrivKey(Bytes(32, 0x33)).PubKey();
  const auto ripemd = platform::Ripemd160(platform::Sha256(pub->Bytes()));
  EXPECT_EQ(pub->Address().Bytes(), Bytes(ripemd.begin(), ripemd.end()));
  // One byte short of a compressed key, so there is no address.
  EXPECT_TRUE(PubKey(Bytes(32, 2)).Address().empty());
  EXPECT_EQ(pub->String(), "PubKeySecp256k1{" + platform::hex::EncodeUpper(pub->Bytes()) + "}");
  EXPECT_EQ(pub->Type(), "secp256k1");
  EXPECT_TRUE(pub->Equals(OtherKey(pub->Bytes())));
  EXPECT_FALSE(pub->Equals(PubKey(Bytes(33, 2))));

  const PrivKey priv(Bytes(32, 0x33));
  EXPECT_TRUE(priv.Equals(PrivKey(Bytes(32, 0x33))));
  EXPECT_FALSE(priv.Equals(PrivKey(Bytes(32, 0x34))));
  // The 31 bytes match the start of the longer secret, so only the length tells the two apart.
  EXPECT_FALSE(priv.Equals(PrivKey(Bytes(31, 0x33))));
  // Each byte of this secret is 0x33, so a hexadecimal dump of any part of it would contain "33".
  EXPECT_EQ(priv.String().find("33"), std::string::npos);
  EXPECT_EQ(priv.Type(), "secp256k1");
}

TEST(Secp256k1AccountKey, LegacyForms) {
  struct Case {
    Bytes bytes;
    const char* error;  // null: accepted
  };
  // Has the right length of 33, so it gets as far as the tag check. The 65-byte row also starts
  // with 0x04 but already fails on its size.
  Bytes uncompressed_tag(33, 0);
  uncompressed_tag[0] = 0x04;
  const Case cases[] = {
      {Bytes(33, 0x02), nullptr},
      {Bytes(33, 0x03), nullptr},
      {Bytes(32, 0x02), "invalid pubkey size: invalid pubkey"},
      {Bytes(65, 0x04), "invalid pubkey size: invalid pubkey"},
      {uncompressed_tag, "invalid pubkey SEC1 tag: invalid pubkey"},
  };
  for (const auto& c : cases) {
    PubKey key;
    auto result = key.UnmarshalAmino(c.bytes);
    if (c.error == nullptr) {
      EXPECT_TRUE(result.has_value());
      EXPECT_EQ(key.MarshalAmino(), c.bytes);
      continue;
    }
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().text(), c.error);
    // The wrapped error must still be recognised as ErrInvalidPubKey, not merely carry the right
    // text.
    EXPECT_TRUE(sdk::types::errors::Is(result.error(), sdk::types::errors::ErrInvalidPubKey));
  }
  PrivKey priv;
  EXPECT_EQ(priv.UnmarshalAminoJSON(Bytes(31)).error().text(), "invalid privkey size");
  // The same object accepts a valid secret after a refused one.
  EXPECT_TRUE(priv.UnmarshalAminoJSON(Bytes(32, 9)).has_value());
  EXPECT_EQ(priv.MarshalAminoJSON(), Bytes(32, 9));
}

}  // namespace
}  // namespace sdk::crypto::keys::secp256k1
