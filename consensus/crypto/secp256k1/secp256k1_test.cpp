/*
 * Exercises the secp256k1 keys: signing with refused variants of a good signature, the address,
 * text and JSON forms, and secrets at or above the group order. Keys come from fixed bytes, so
 * each run sees the same values.
 */
#include "consensus/crypto/secp256k1/secp256k1.h"

#include <gtest/gtest.h>

#include "consensus/crypto/sr25519/sr25519.h"
#include "consensus/libs/json/json.h"
#include "platform/hex.h"
#include "platform/ripemd160.h"
#include "platform/sha256.h"
#include "tests/support/high_s.h"

namespace consensus::crypto::secp256k1 {
namespace {

using platform::Bytes;
using platform::ToBytes;

const Bytes& kOrder = vyrop::testing::kSecp256k1Order;

TEST(Secp256k1Key, SignAndVerify) {
  const PrivKey priv(Bytes(32, 0x2A));
  const auto pub = priv.PubKey();
  ASSERT_EQ(pub->Bytes().size(), kPubKeySize);
  const Bytes message = ToBytes("proposal");
  const Bytes sig = *priv.Sign(message);
  ASSERT_EQ(sig.size(), kSignatureSize);
  EXPECT_EQ(*priv.Sign(message), sig);  // deterministic
  EXPECT_TRUE(pub->VerifySignature(message, sig));
  EXPECT_FALSE(pub->VerifySignature(ToBytes("proposals"), sig));

  // Replacing S by n - S still satisfies the ECDSA equation, so only the low-S rule can refuse
  // this signature.
  const Bytes high_s = vyrop::testing::HighSTwin(sig, kOrder);
  EXPECT_FALSE(pub->VerifySignature(message, high_s));
  // One byte in front makes 65 and the cut below leaves 63; both fail the length check before any
  // curve arithmetic.
  Bytes with_recovery{0x01};
  platform::Append(with_recovery, sig);
  EXPECT_FALSE(pub->VerifySignature(message, with_recovery));
  EXPECT_FALSE(pub->VerifySignature(message, Bytes(sig.begin(), sig.end() - 1)));

  // R = n reads as zero once reduced and is refused.
  Bytes r_is_n = kOrder;
  // Bytes 32 to 63 are the S of the good signature, so R is the only part that changed.
  platform::Append(r_is_n, platform::ByteView(sig).subspan(32));
  EXPECT_FALSE(pub->VerifySignature(message, r_is_n));
}

TEST(Secp256k1Key, Forms) {
  const PrivKey priv(Bytes(32, 0x2A));
  const auto pub = priv.PubKey();
  // The address is rebuilt from the platform hashes, which pins their order: SHA-256 first,
  // RIPEMD-160 over its digest.
  const auto sha = platform::Sha256(pub->Bytes());
  const auto ripemd = platform::Ripemd160(sha);
  EXPECT_EQ(pub->Address().Bytes(), Bytes(ripemd.begin(), ripemd.end()));
  EXPECT_EQ(pub->Address().size(), 20u);
  EXPECT_EQ(pub->Type(), "secp256k1");
  EXPECT_EQ(priv.Type(), "secp256k1");
  const auto& typed = dynamic_cast<const PubKey&>(*pub);
  EXPECT_EQ(typed.String(), "PubKeySecp256k1{" + platform::hex::EncodeUpper(pub->Bytes()) + "}");
  // The constructor accepts 32 bytes, one short of a public key; the stop comes from Address and
  // appears here as an exception.
  EXPECT_THROW((void)PubKey(Bytes(32, 2)).Address(), platform::ProgramStop);

  EXPECT_TRUE(pub->Equals(PubKey(pub->Bytes())));
  // The bytes are identical, so only the difference in type can make these unequal.
  EXPECT_FALSE(pub->Equals(sr25519::PubKey(pub->Bytes())));
  EXPECT_TRUE(priv.Equals(PrivKey(Bytes(32, 0x2A))));
  EXPECT_FALSE(priv.Equals(PrivKey(Bytes(32, 0x2B))));
  // The 31 bytes agree with the start of the longer key, so this fails on length alone.
  EXPECT_FALSE(priv.Equals(PrivKey(Bytes(31, 0x2A))));

  const std::shared_ptr<const crypto::PrivKey> held = std::make_shared<PrivKey>(Bytes(32, 0));
  // Marshalling goes through a pointer to the base class, so the output must carry the registered
  // type name beside the value.
  EXPECT_EQ(*libs::json::Marshal(held),
            R"({"type":"tendermint/PrivKeySecp256k1","value":"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA="})");
  const std::shared_ptr<const crypto::PubKey> pub_held = pub;
  // rfind with position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(libs::json::Marshal(pub_held)->rfind(R"({"type":"tendermint/PubKeySecp256k1","value":")", 0), 0u);
}

TEST(Secp256k1Key, SecretReducedModuloTheOrder) {
  // n + 1 is the key 1, whose public key is the generator.
  Bytes n_plus_one = kOrder;
  // The order is big-endian and ends in 0x41, so adding one to the last byte needs no carry.
  n_plus_one[31] += 1;
  EXPECT_EQ(platform::hex::EncodeUpper(PrivKey(n_plus_one).PubKey()->Bytes()),
            "0279BE667EF9DCBBAC55A06295CE870B07029BFCDB2DCE28D959F2815B16F81798");
  // Zero modulo n has no public key and cannot sign.
  EXPECT_THROW((void)PrivKey(kOrder).PubKey(), platform::ProgramStop);
  auto refused = PrivKey(Bytes(32, 0)).Sign(ToBytes("m"));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().text(), "secp256k1: private key is zero");
}

}  // namespace
}  // namespace consensus::crypto::secp256k1
