/*
 * Exercises the sr25519 keys and the batch verifier through their public interface, with keys
 * built from one repeated byte. The key tests sign, verify, compare and round-trip through JSON,
 * and pin which misuses return an error and which stop the program. The batch tests hold
 * BatchVerifier's answer for each entry to that of VerifySignature, then check which entries Add
 * refuses.
 */
#include "consensus/crypto/sr25519/sr25519.h"

#include <gtest/gtest.h>

#include "consensus/libs/json/json.h"
#include "platform/base64.h"
#include "platform/hex.h"
#include "platform/sha256.h"

namespace consensus::crypto::sr25519 {
namespace {

using platform::Bytes;
using platform::ToBytes;

// A key of another type. Its Bytes has the 32-byte length of an sr25519 key, so a refusal by Add
// must come from the type and not from the size.
class OtherKey final : public crypto::PubKey {
 public:
  crypto::Address Address() const override { return {}; }
  platform::Bytes Bytes() const override { return platform::Bytes(32); }
  bool Equals(const crypto::PubKey&) const override { return false; }
  std::string_view Type() const override { return "other"; }
  bool VerifySignature(platform::ByteView, platform::ByteView) const override { return false; }
  std::string_view TypeName() const override { return "OtherKey"; }
};

// The length is always kPrivKeySize, so the result holds a key. Equal fills give the same key
// pair, which lets a test rebuild a key instead of keeping it.
PrivKey Key(uint8_t fill) { return *PrivKey::FromMiniSecret(Bytes(kPrivKeySize, fill)); }

TEST(Sr25519Key, SignaturesAreRandomisedAndVerify) {
  const PrivKey priv = Key(1);
  const auto pub = priv.PubKey();
  const Bytes a = *priv.Sign(ToBytes("vote"));
  const Bytes b = *priv.Sign(ToBytes("vote"));
  EXPECT_EQ(a.size(), kSignatureSize);
  // Signing draws fresh randomness, so signature bytes cannot be compared with a fixed value.
  EXPECT_NE(a, b);
  EXPECT_TRUE(pub->VerifySignature(ToBytes("vote"), a));
  EXPECT_TRUE(pub->VerifySignature(ToBytes("vote"), b));
  EXPECT_FALSE(pub->VerifySignature(ToBytes("votes"), a));
  EXPECT_FALSE(Key(2).PubKey()->VerifySignature(ToBytes("vote"), a));
  EXPECT_FALSE(pub->VerifySignature(ToBytes("vote"), Bytes(a.begin(), a.end() - 1)));
  Bytes unmarked = a;
  // The top bit of the last byte marks a signature as sr25519; with it cleared the signature no
  // longer decodes.
  unmarked[63] &= 0x7F;
  EXPECT_FALSE(pub->VerifySignature(ToBytes("vote"), unmarked));
  // Key bytes that are no ristretto255 encoding never verify.
  EXPECT_FALSE(PubKey(Bytes(32, 0xFF)).VerifySignature(ToBytes("vote"), a));
  // A key of the wrong length only yields false here, whereas Address on such a key stops the
  // program.
  EXPECT_FALSE(PubKey(Bytes(31)).VerifySignature(ToBytes("vote"), a));
}

TEST(Sr25519Key, Forms) {
  const auto pub = Key(1).PubKey();
  const auto digest = platform::Sha256(pub->Bytes());
  EXPECT_EQ(pub->Address().Bytes(), Bytes(digest.begin(), digest.begin() + 20));
  EXPECT_EQ(pub->Type(), "sr25519");
  EXPECT_EQ(dynamic_cast<const PubKey&>(*pub).String(), "PubKeySr25519{" + platform::hex::EncodeUpper(pub->Bytes()) + "}");
  EXPECT_THROW((void)PubKey(Bytes(33)).Address(), platform::ProgramStop);
  EXPECT_TRUE(pub->Equals(PubKey(pub->Bytes())));
  EXPECT_FALSE(pub->Equals(PubKey(Key(2).PubKey()->Bytes())));
  EXPECT_EQ(Key(1).Bytes(), Bytes(32, 1));
  EXPECT_EQ(Key(1).Type(), "sr25519");
  EXPECT_FALSE(PrivKey::FromMiniSecret(Bytes(31)).has_value());
}

TEST(Sr25519Key, UninitialisedKeys) {
  const PrivKey empty;
  EXPECT_TRUE(empty.Bytes().empty());
  // Without a key pair Sign reports an error the caller can handle, while PubKey, whose return
  // type carries no error, stops the program.
  auto sig = empty.Sign(ToBytes("m"));
  ASSERT_FALSE(sig.has_value());
  EXPECT_EQ(sig.error().text(), "sr25519: uninitialized private key");
  EXPECT_THROW((void)empty.PubKey(), platform::ProgramStop);
  EXPECT_TRUE(empty.Equals(PrivKey()));  // both mini secret keys are zero
  EXPECT_TRUE(empty.Equals(Key(0)));
  EXPECT_FALSE(empty.Equals(Key(1)));
  EXPECT_TRUE(Key(1).Equals(Key(1)));
}

TEST(Sr25519Key, JsonForm) {
  const PrivKey key = Key(7);
  const std::string json = key.MarshalJSON();
  EXPECT_EQ(json, "\"" + platform::base64::Encode(Bytes(32, 7)) + "\"");
  EXPECT_EQ(PrivKey().MarshalJSON(), "null");

  PrivKey back;
  ASSERT_TRUE(back.UnmarshalJSON(json).has_value());
  EXPECT_TRUE(back.Equals(key));
  // The JSON carries the mini secret alone, so a matching public key shows that reading also
  // rebuilt the key pair.
  EXPECT_EQ(back.PubKey()->Bytes(), key.PubKey()->Bytes());

  // Reading resets first: null and the empty string leave an uninitialised key.
  for (const char* text : {"null", R"("")"}) {
    // Starts from a usable key: without the reset the old mini secret would remain and the checks
    // below would fail.
    PrivKey reset = Key(7);
    ASSERT_TRUE(reset.UnmarshalJSON(text).has_value()) << text;
    EXPECT_TRUE(reset.Bytes().empty()) << text;
    EXPECT_FALSE(reset.Sign(ToBytes("m")).has_value());
  }

  struct Case {
    const char* text;
    const char* error;
  };
  // The inputs fail at different stages: 5 is not a string, !!!! is not base64, and AQID decodes
  // to the bytes 1, 2, 3, too few for a mini secret. The last error comes without the JSON prefix.
  const Case cases[] = {
      {"5", "sr25519: failed to deserialize JSON: "},
      {R"("!!!!")", "sr25519: failed to deserialize JSON: illegal base64 data at input byte 0"},
      {R"("AQID")", "mini secret key is not 32 bytes"},
  };
  for (const auto& c : cases) {
    PrivKey reset = Key(7);
    auto result = reset.UnmarshalJSON(c.text);
    ASSERT_FALSE(result.has_value()) << c.text;
    // rfind from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(result.error().text().rfind(c.error, 0), 0u) << result.error().text();
    EXPECT_TRUE(reset.Bytes().empty());
  }

  const std::shared_ptr<const crypto::PrivKey> held = std::make_shared<PrivKey>(key);
  EXPECT_EQ(*libs::json::Marshal(held), R"({"type":"tendermint/PrivKeySr25519","value":)" + json + "}");
}

TEST(Sr25519BatchVerifier, AgreesWithSingleForEveryBadPosition) {
  constexpr size_t kEntries = 6;
  std::vector<std::shared_ptr<const crypto::PubKey>> keys;
  std::vector<Bytes> sigs;
  for (size_t i = 0; i < kEntries; ++i) {
    const PrivKey priv = Key(static_cast<uint8_t>(10 + i));
    keys.push_back(priv.PubKey());
    sigs.push_back(*priv.Sign(ToBytes("m" + std::to_string(i))));
  }
  BatchVerifier good;
  for (size_t i = 0; i < kEntries; ++i) ASSERT_TRUE(good.Add(keys[i], ToBytes("m" + std::to_string(i)), sigs[i]).has_value());
  EXPECT_EQ(good.Verify(), std::make_pair(true, std::vector<bool>(kEntries, true)));

  for (size_t bad = 0; bad < kEntries; ++bad) {
    BatchVerifier batch;
    std::vector<bool> single;
    for (size_t i = 0; i < kEntries; ++i) {
      // Only the message changes, so the signature still decodes and Add accepts it; the mismatch
      // shows in Verify. With bad = 2 the third answer is false and the other five are true.
      const Bytes message = ToBytes(i == bad ? "tampered" : "m" + std::to_string(i));
      ASSERT_TRUE(batch.Add(keys[i], message, sigs[i]).has_value());
      single.push_back(keys[i]->VerifySignature(message, sigs[i]));
    }
    auto [ok, each] = batch.Verify();
    EXPECT_FALSE(ok) << bad;
    EXPECT_EQ(each, single) << bad;
  }
  EXPECT_FALSE(BatchVerifier().Verify().first);
}

TEST(Sr25519BatchVerifier, AddRefusals) {
  BatchVerifier batch;
  const Bytes sig = *Key(1).Sign(ToBytes("m"));
  Bytes unmarked = sig;
  unmarked[63] &= 0x7F;
  struct Case {
    std::shared_ptr<const crypto::PubKey> key;
    Bytes signature;
    const char* error;
  };
  // Each row spoils either the key or the signature, not both, which ties the expected error to
  // one check.
  const Case cases[] = {
      {std::make_shared<OtherKey>(), sig, "sr25519: pubkey is not sr25519"},
      {nullptr, sig, "sr25519: pubkey is not sr25519"},
      {std::make_shared<PubKey>(Bytes(32, 0xFF)), sig,
       "sr25519: invalid public key: public key is not a canonical ristretto255 encoding"},
      {Key(1).PubKey(), unmarked, "sr25519: unable to decode signature: signature is not marked as sr25519"},
      {Key(1).PubKey(), Bytes(63), "sr25519: unable to decode signature: signature is not 64 bytes"},
  };
  for (const auto& c : cases) {
    auto result = batch.Add(c.key, ToBytes("m"), c.signature);
    ASSERT_FALSE(result.has_value()) << c.error;
    EXPECT_EQ(result.error().text(), c.error);
  }
}

}  // namespace
}  // namespace consensus::crypto::sr25519
