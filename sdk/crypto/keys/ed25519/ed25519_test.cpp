/*
 * Checks ed25519 account keys against published vectors and against malformed input. The seed,
 * public key and signature constants are shared by the tests, with Concat joining seed and public
 * half into the 64-byte private form. Two small key classes with a free choice of type name and
 * bytes exercise equality through the interfaces. Cases that must stop the program expect a
 * platform::ProgramStop exception, so the test process survives them.
 */
#include "sdk/crypto/keys/ed25519/ed25519.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "platform/error.h"
#include "platform/hex.h"
#include "platform/sha256.h"
#include "sdk/types/errors/errors.h"
#include "tests/support/hex.h"
#include "tests/support/program_stop.h"
#include "tests/support/vectors.h"

namespace sdk::crypto::keys::ed25519 {
namespace {

using tests::support::LoadVectors;
using tests::support::Hex;
using platform::ByteView;
using platform::Bytes;

// The first test vector of RFC 8032, section 7.1.
const Bytes kSeed = Hex("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60");
const Bytes kPub = Hex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
const Bytes kSig = Hex(
    "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24"
    "655141438e7a100b");

Bytes Concat(ByteView a, ByteView b) {
  Bytes out(a.begin(), a.end());
  platform::Append(out, b);
  return out;
}

// A key of another class: equality must look only at the type name and the bytes.
class OtherPubKey final : public types::PubKey {
 public:
  OtherPubKey(std::string_view type, platform::Bytes bytes) : type_(type), bytes_(std::move(bytes)) {}
  types::Address Address() const override { return {}; }
  platform::Bytes Bytes() const override { return bytes_; }
  bool Equals(const types::PubKey&) const override { return false; }
  void Reset() override {}
  std::string String() const override { return "other"; }
  std::string_view Type() const override { return type_; }
  bool VerifySignature(ByteView, ByteView) const override { return false; }

 private:
  std::string type_;
  platform::Bytes bytes_;
};

// The private counterpart of OtherPubKey. It derives from LedgerPrivKey, the parameter type of
// PrivKey::Equals, and only Type and Bytes return anything that comparison uses.
class OtherPrivKey final : public types::LedgerPrivKey {
 public:
  OtherPrivKey(std::string_view type, platform::Bytes bytes) : type_(type), bytes_(std::move(bytes)) {}
  platform::Bytes Bytes() const override { return bytes_; }
  bool Equals(const types::LedgerPrivKey&) const override { return false; }
  std::shared_ptr<types::PubKey> PubKey() const override { return nullptr; }
  platform::Result<platform::Bytes> Sign(ByteView) const override { return platform::Bytes{}; }
  std::string_view Type() const override { return type_; }

 private:
  std::string type_;
  platform::Bytes bytes_;
};

TEST(Ed25519AccountKey, SignsAndVerifiesTheRfc8032Vector) {
  const PrivKey priv(Concat(kSeed, kPub));
  auto pub = priv.PubKey();
  ASSERT_NE(pub, nullptr);
  EXPECT_EQ(pub->Bytes(), kPub);
  EXPECT_EQ(pub->Type(), "ed25519");
  EXPECT_EQ(priv.Type(), "ed25519");

  // The vector's message is empty. Ed25519 signing is deterministic, so the result can be compared
  // byte for byte with the published signature.
  auto sig = priv.Sign({});
  ASSERT_TRUE(sig.has_value());
  EXPECT_EQ(*sig, kSig);
  EXPECT_TRUE(pub->VerifySignature({}, *sig));

  const Bytes message = platform::ToBytes("account message");
  auto other = priv.Sign(message);
  ASSERT_TRUE(other.has_value());
  EXPECT_TRUE(pub->VerifySignature(message, *other));
  // Only the case of the last letter differs, which is enough to make the signature invalid.
  EXPECT_FALSE(pub->VerifySignature(platform::ToBytes("account messagE"), *other));
}

TEST(Ed25519AccountKey, VerifyAnswersNoForWrongSizesAndAlteredSignatures) {
  const PubKey pub(kPub);
  Bytes longer = kSig;
  longer.push_back(0);
  Bytes flipped = kSig;
  // Flips one bit in the first half of the signature; the length stays 64, so the refusal has to
  // come from the verification itself and not from the size test.
  flipped[10] ^= 0x01;
  struct Case {
    Bytes key;
    Bytes sig;
    const char* why;
  };
  const Case cases[] = {
      {kPub, Bytes(kSig.begin(), kSig.end() - 1), "63-byte signature"},
      {kPub, longer, "65-byte signature"},
      {kPub, flipped, "altered signature"},
      {Bytes(kPub.begin(), kPub.end() - 1), kSig, "31-byte key"},
      {Concat(kPub, Bytes{0}), kSig, "33-byte key"},
  };
  // The unaltered triple must pass first; otherwise the refusals below could have some cause other
  // than the change each case makes.
  EXPECT_TRUE(pub.VerifySignature({}, kSig));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_FALSE(PubKey(c.key).VerifySignature({}, c.sig));
  }
}

// Compares the verifier with a recorded verdict for each vector, looked up by the vector's number.
// The inputs probe encodings on which ed25519 verifiers are known to disagree, so a change of
// verification rules shows up here.
TEST(Ed25519AccountKey, VerificationFollowsZip215OnTheEdgeCaseVectors) {
  const auto vectors = LoadVectors("cctv_ed25519vectors.json");
  const auto verdicts = LoadVectors("cctv_ed25519vectors_zip215_verdicts.json");
  // Stops here if either set did not load, since the loop would have nothing valid to compare.
  ASSERT_FALSE(vectors.is_null() || verdicts.is_null());
  int accepted = 0;
  for (const auto& v : vectors) {
    const std::string number = std::to_string(v["number"].get<int>());
    SCOPED_TRACE(number);
    const bool expected = verdicts.at(number).get<bool>();
    const PubKey pub(Hex(v["key"].get<std::string>()));
    // The message is used as plain text bytes, while key and signature are hexadecimal.
    EXPECT_EQ(pub.VerifySignature(platform::ToBytes(v["msg"].get<std::string>()), Hex(v["sig"].get<std::string>())),
              expected);
    accepted += expected;
  }
  // Both verdicts must occur among the vectors; with only one of them, a verifier that always gave
  // the same answer would pass.
  EXPECT_GT(accepted, 0);
  EXPECT_LT(accepted, static_cast<int>(vectors.size()));
}

TEST(Ed25519AccountKey, AddressIsTheFirstTwentyBytesOfTheKeyHash) {
  const platform::Sha256Digest digest = platform::Sha256(kPub);
  EXPECT_EQ(PubKey(kPub).Address().Bytes(), Bytes(digest.begin(), digest.begin() + 20));
  // A key one byte short and a default-built key with no bytes both have no address, though
  // neither is an error.
  EXPECT_TRUE(PubKey(Bytes(31, 1)).Address().empty());
  EXPECT_TRUE(PubKey().Address().empty());
}

TEST(Ed25519AccountKey, TextForms) {
  std::string ones;
  for (int i = 0; i < 32; ++i) ones += "01";
  EXPECT_EQ(PubKey(Bytes(32, 0x01)).String(), "PubKeyEd25519{" + ones + "}");
  // Printing the bytes in hexadecimal would give a run of 01 pairs, so the absence of "0101" shows
  // they were left out.
  EXPECT_EQ(PubKey().String(), "PubKeyEd25519{}");
  // The private key's text never carries the secret.
  EXPECT_EQ(PrivKey(Bytes(64, 0x01)).String().find("0101"), std::string::npos);
}

TEST(Ed25519AccountKey, PublicKeyOfAPrivateKeyWithoutOneStopsTheProgram) {
  // The length is the full 64 bytes, so this key gets past the size test and is stopped by the
  // all-zero test on its second half.
  const PrivKey zero_half(Concat(kSeed, Bytes(32, 0)));
  EXPECT_THROW(zero_half.PubKey(), platform::ProgramStop);
  // With 31 bytes the length test stops the program before anything is copied.
  EXPECT_THROW(PrivKey(Bytes(31, 7)).PubKey(), platform::ProgramStop);
  EXPECT_PROGRAM_STOP(zero_half.PubKey(), "Expected ed25519 PrivKey to include concatenated pubkey bytes");
}

TEST(Ed25519AccountKey, SigningWithAnInconsistentKeyStopsTheProgram) {
  Bytes altered = Concat(kSeed, kPub);
  // Byte 40 lies in the public half (bytes 32 to 63). The seed stays valid and the size is right,
  // so only the comparison with the key derived from the seed can catch it.
  altered[40] ^= 0x01;
  EXPECT_THROW((void)PrivKey(altered).Sign(platform::ToBytes("m")), platform::ProgramStop);
  // A bare 32-byte seed, and below it a 65-byte key, fail the exact size test in Sign.
  EXPECT_THROW((void)PrivKey(kSeed).Sign(platform::ToBytes("m")), platform::ProgramStop);
  EXPECT_THROW((void)PrivKey(Concat(kSeed, Concat(kPub, Bytes{1}))).Sign(platform::ToBytes("m")),
               platform::ProgramStop);
}

TEST(Ed25519AccountKey, EqualityLooksAtTheTypeNameAndTheBytesOnly) {
  const PubKey pub(kPub);
  EXPECT_TRUE(pub.Equals(PubKey(kPub)));
  EXPECT_FALSE(pub.Equals(PubKey(Bytes(32, 1))));
  // The first 31 bytes agree, so the length alone decides.
  EXPECT_FALSE(pub.Equals(PubKey(Bytes(kPub.begin(), kPub.end() - 1))));
  EXPECT_TRUE(pub.Equals(OtherPubKey("ed25519", kPub)));
  EXPECT_FALSE(pub.Equals(OtherPubKey("secp256k1", kPub)));

  const PrivKey priv(Concat(kSeed, kPub));
  EXPECT_TRUE(priv.Equals(PrivKey(Concat(kSeed, kPub))));
  // Swapping the halves keeps the length and the set of bytes, so their order must count.
  EXPECT_FALSE(priv.Equals(PrivKey(Concat(kPub, kSeed))));
  EXPECT_TRUE(priv.Equals(OtherPrivKey("ed25519", Concat(kSeed, kPub))));
  EXPECT_FALSE(priv.Equals(OtherPrivKey("sr25519", Concat(kSeed, kPub))));
  EXPECT_FALSE(priv.Equals(OtherPrivKey("ed25519", kSeed)));
}

TEST(Ed25519AccountKey, LegacyFormsAreTheRawBytesOfTheExactSize) {
  PubKey pub;
  auto short_key = pub.UnmarshalAmino(Bytes(31, 1));
  ASSERT_FALSE(short_key.has_value());
  EXPECT_EQ(short_key.error().text(), "invalid pubkey size: invalid pubkey");
  EXPECT_TRUE(sdk::types::errors::Is(short_key.error(), sdk::types::errors::ErrInvalidPubKey));
  EXPECT_FALSE(pub.UnmarshalAminoJSON(Bytes(33, 1)).has_value());
  // Both rejected inputs left the key untouched, here still empty.
  EXPECT_TRUE(pub.Bytes().empty());
  ASSERT_TRUE(pub.UnmarshalAmino(kPub).has_value());
  EXPECT_EQ(pub.MarshalAmino(), kPub);
  EXPECT_EQ(pub.MarshalAminoJSON(), kPub);

  PrivKey priv;
  // A 32-byte seed is refused too: the legacy form must carry the public half.
  for (size_t size : {0, 32, 63, 65}) {
    auto result = priv.UnmarshalAmino(Bytes(size, 1));
    ASSERT_FALSE(result.has_value()) << size;
    EXPECT_EQ(result.error().text(), "invalid privkey size");
  }
  ASSERT_TRUE(priv.UnmarshalAminoJSON(Concat(kSeed, kPub)).has_value());
  EXPECT_EQ(priv.MarshalAmino(), Concat(kSeed, kPub));
  priv.Reset();
  EXPECT_TRUE(priv.Bytes().empty());
}

TEST(Ed25519AccountKey, KeysAreTheirProtobufRecords) {
  auto pub = PrivKey(Concat(kSeed, kPub)).PubKey();
  const auto* message = types::AsProtoMessage(*pub);
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->TypeName(), "cosmos.crypto.ed25519.PubKey");
  // The prefix is the protobuf header of field 1: (1 << 3) | 2 = 0x0a for a length-delimited
  // value, then 0x20 for its 32 bytes.
  EXPECT_EQ(message->Proto().SerializeAsString(), "\x0a\x20" + platform::ToString(kPub));
  // Reset is called through the interface pointer and must clear the record behind it.
  pub->Reset();
  EXPECT_TRUE(pub->Bytes().empty());
}

}  // namespace
}  // namespace sdk::crypto::keys::ed25519
