/*
 * Converts real keys of each accepted class and compares both the chosen protobuf member and its
 * bytes. The refusal test then feeds in keys that resemble accepted ones by type name or bytes,
 * and a hybrid key cut short. It checks the error's text and whether the error wraps
 * ErrInvalidType, which separates a wrong class from malformed bytes.
 */
#include "sdk/crypto/codec/consensus_key.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "consensus/crypto/hybrid/hybrid.h"
#include "sdk/crypto/keys/ed25519/ed25519.h"
#include "sdk/crypto/keys/hybrid/hybrid.h"
#include "sdk/crypto/keys/secp256k1/secp256k1.h"
#include "sdk/types/errors/errors.h"

namespace sdk::crypto::cryptocodec {
namespace {

namespace errors = sdk::types::errors;
using tendermint::crypto::PublicKey;

// Generates a new key on each call, so a test calls it once and uses the same bytes for the key
// and for the expected value.
platform::Bytes HybridBytes() {
  auto key = consensus::crypto::hybrid::GenerateKey();
  EXPECT_TRUE(key.has_value());
  return key->PubKey()->Bytes();
}

// A foreign class that answers "ed25519" and returns 32 bytes, the length of a real ed25519 key. A
// conversion going by type name or length would accept it.
class Impostor final : public types::PubKey {
 public:
  types::Address Address() const override { return {}; }
  platform::Bytes Bytes() const override { return platform::Bytes(32); }
  bool Equals(const types::PubKey&) const override { return false; }
  void Reset() override {}
  std::string String() const override { return "Impostor{}"; }
  std::string_view Type() const override { return "ed25519"; }
  bool VerifySignature(platform::ByteView, platform::ByteView) const override { return false; }
};

std::string AsString(const platform::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(ToCmtProtoPublicKey, ConvertsTheConsensusCapableKeys) {
  const platform::Bytes hybrid = HybridBytes();
  struct Case {
    const char* why;
    std::shared_ptr<types::PubKey> key;
    PublicKey::SumCase sum;
    platform::Bytes bytes;
  };
  const Case cases[] = {
      {"ed25519", std::make_shared<keys::ed25519::PubKey>(platform::Bytes(32, 1)), PublicKey::kEd25519, platform::Bytes(32, 1)},
      {"ed25519 bytes unchecked", std::make_shared<keys::ed25519::PubKey>(platform::Bytes(5, 1)), PublicKey::kEd25519,
       platform::Bytes(5, 1)},
      {"secp256k1", std::make_shared<keys::secp256k1::PubKey>(platform::Bytes(33, 2)), PublicKey::kSecp256K1,
       platform::Bytes(33, 2)},
      {"consensus hybrid", std::make_shared<keys::hybrid::ConsensusPubKey>(hybrid), PublicKey::kEd25519Mldsa65, hybrid},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto message = ToCmtProtoPublicKey(*c.key);
    ASSERT_TRUE(message.has_value()) << message.error().text();
    EXPECT_EQ(message->sum_case(), c.sum);
    // Reads the member that the row expects. A protobuf getter for a member that is not set
    // returns an empty string, so a wrong choice fails the comparison below. The reference points
    // into message, which lives until the end of this pass.
    const std::string& held = c.sum == PublicKey::kEd25519     ? message->ed25519()
                              : c.sum == PublicKey::kSecp256K1 ? message->secp256k1()
                                                               : message->ed25519_mldsa65();
    EXPECT_EQ(held, AsString(c.bytes));
  }
}

TEST(ToCmtProtoPublicKey, RefusesOtherKeys) {
  const platform::Bytes hybrid = HybridBytes();
  // The account key has the hybrid type name and the same bytes, but is no consensus key.
  const keys::hybrid::PubKey account(hybrid);
  auto refused = ToCmtProtoPublicKey(account);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().text(), "cannot convert " + account.String() + " to consensus public key: invalid type");
  EXPECT_TRUE(errors::Is(refused.error(), errors::ErrInvalidType));

  // Another class with the ed25519 type name is refused too.
  auto other = ToCmtProtoPublicKey(Impostor());
  ASSERT_FALSE(other.has_value());
  EXPECT_EQ(other.error().text(), "cannot convert Impostor{} to consensus public key: invalid type");

  // A consensus key must parse; its error comes through unwrapped.
  platform::Bytes short_key(hybrid.begin(), hybrid.end() - 1);
  // One byte short of a valid key: the class is accepted, so the failure comes from the parse.
  auto unparsed = ToCmtProtoPublicKey(keys::hybrid::ConsensusPubKey(short_key));
  ASSERT_FALSE(unparsed.has_value());
  EXPECT_EQ(unparsed.error().text(), "invalid hybrid public key length or version");
  // Callers can thus tell a malformed consensus key from a key of the wrong class.
  EXPECT_FALSE(errors::Is(unparsed.error(), errors::ErrInvalidType));
}

}  // namespace
}  // namespace sdk::crypto::cryptocodec
