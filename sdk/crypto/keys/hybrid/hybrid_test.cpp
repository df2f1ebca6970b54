/*
 * Checks the account key and the consensus key of the hybrid scheme against the signing library
 * they wrap and against the consensus layer's own key. Both wrappers are built from the public
 * bytes of one shared key pair, so a differing result comes from the wrapper and not from the key.
 * Signatures are made under a chosen chain and purpose, over either a sign document or a
 * length-prefixed vote. The account key has to accept the first kind and the consensus key the
 * second, and each has to refuse the other's.
 */
#include "sdk/crypto/keys/hybrid/hybrid.h"

#include <gtest/gtest.h>

#include <memory>

#include "consensus/crypto/hybrid/hybrid.h"
#include "consensus/proto/canonical.h"
#include "platform/random.h"
#include "platform/sha256.h"
#include "sdk/types/tx/sign_doc.h"
#include "security/hybrid/keys.h"
#include "security/hybrid/signature.h"

namespace sdk::crypto::keys::hybrid {
namespace {

using platform::ByteView;
using platform::Bytes;
using platform::ToBytes;

constexpr std::string_view kChain = "vyr-lab-test-1";

// The key pair together with its encoded public key, the form from which both wrapper types are
// constructed.
struct Operator {
  security::hybrid::KeyPair pair;
  Bytes public_key;
};

// One key pair for the whole program: ML-DSA-65 key generation is not free.
const Operator& TheOperator() {
  static const Operator op = [] {
    auto pair = security::hybrid::GenerateKey(platform::SecureRandom());
    EXPECT_TRUE(pair.has_value());
    Operator made{std::move(*pair), {}};
    // Read from made.pair because the pair has already been moved from at this point.
    made.public_key = *made.pair.public_key.Bytes();
    return made;
  }();
  return op;
}

// The chain id is the one input that varies, so two documents from here differ in nothing else.
Bytes SignDocBytes(std::string_view chain_id) {
  return *sdk::types::tx::Marshal(sdk::types::tx::NewSignDoc(ToBytes("body"), ToBytes("auth"), chain_id, 9));
}

Bytes SignAs(std::string_view purpose, ByteView message, std::string_view chain = kChain) {
  auto signature = security::hybrid::Sign(TheOperator().pair.private_key, chain, purpose, message);
  // A failed signing has to be recorded here: the empty result would satisfy a test that expects a
  // refusal, and the failure would go unnoticed.
  EXPECT_TRUE(signature.has_value()) << signature.error().text();
  return signature ? *signature : Bytes{};
}

// A canonical prevote at height 1, round 0, for no block, in its length-delimited form.
Bytes FramedPrevote() {
  consensus::proto::CanonicalVote vote;
  vote.type = consensus::proto::SignedMsgType::SIGNED_MSG_TYPE_PREVOTE;
  vote.height = 1;
  vote.chain_id = std::string(kChain);
  Bytes encoded = *vote.Marshal();
  // Below 128 a protobuf varint length fits in one byte, which the next line relies on; 20 becomes
  // 0x14, while 128 would need the two bytes 0x80 0x01.
  EXPECT_LT(encoded.size(), 128u);
  Bytes framed{static_cast<uint8_t>(encoded.size())};
  platform::Append(framed, encoded);
  return framed;
}

TEST(HybridAccountKey, AddressIsTheHybridAccountAddress) {
  const PubKey key(TheOperator().public_key);
  // The expected address comes from the parsed key of the signing library, since a randomly
  // generated key has no fixed value to compare with.
  EXPECT_EQ(key.Address().Bytes(), *TheOperator().pair.public_key.Address());
  EXPECT_EQ(key.Address().size(), 32u);
  EXPECT_EQ(key.Type(), "ed25519_mldsa65");
  EXPECT_EQ(key.Bytes(), TheOperator().public_key);
}

TEST(HybridAccountKey, AKeyThatDoesNotParseHasNoAddressAndVerifiesNothing) {
  const Bytes doc = SignDocBytes(kChain);
  const Bytes signature = SignAs(security::hybrid::kPurposeTransaction, doc);
  // The two damaged keys fail for different reasons: this one has the wrong length, while
  // bad_version keeps the full length and changes the first byte. The signature is genuine, so a
  // refusal is due to the key bytes.
  Bytes short_key(TheOperator().public_key.begin(), TheOperator().public_key.end() - 1);
  Bytes bad_version = TheOperator().public_key;
  bad_version[0] = 0;
  for (const Bytes& bytes : {short_key, bad_version, Bytes{}}) {
    const PubKey key(bytes);
    EXPECT_TRUE(key.Address().empty());
    EXPECT_FALSE(key.VerifySignature(doc, signature));
  }
}

TEST(HybridAccountKey, VerifiesOnlyTransactionSignaturesOverASignDocWithAChain) {
  const PubKey key(TheOperator().public_key);
  const Bytes doc = SignDocBytes(kChain);
  const Bytes good = SignAs(security::hybrid::kPurposeTransaction, doc);
  // The unaltered pair must pass first; otherwise the refusals below would prove nothing about the
  // change each case makes.
  EXPECT_TRUE(key.VerifySignature(doc, good));

  Bytes flipped = good;
  // XOR with 1 is certain to change the byte and keeps the length, so this case is distinct from
  // the short signature.
  flipped[100] ^= 0x01;
  const Bytes no_chain = SignDocBytes("");
  // Both bytes have the varint continuation bit set and nothing follows, so not even a first field
  // tag can be read.
  const Bytes not_a_doc = {0xff, 0xff};
  // Signed below with the default chain, so the chain named inside the document and the chain
  // bound into the signature disagree.
  const Bytes other_chain = SignDocBytes("vyr-lab-test-2");
  struct Case {
    Bytes message;
    Bytes signature;
    const char* why;
  };
  const Case cases[] = {
      {doc, flipped, "altered signature"},
      {doc, Bytes(good.begin(), good.end() - 1), "short signature"},
      {doc, SignAs(security::hybrid::kPurposeConsensusVote, doc), "another purpose"},
      {doc, SignAs(security::hybrid::kPurposeTransaction, doc, "vyr-lab-test-2"), "signed for another chain"},
      {other_chain, SignAs(security::hybrid::kPurposeTransaction, other_chain), "document naming another chain than the one signed"},
      // Both halves are valid for the bytes, but the document names no chain.
      {no_chain, SignAs(security::hybrid::kPurposeTransaction, no_chain), "document without a chain"},
      {not_a_doc, SignAs(security::hybrid::kPurposeTransaction, not_a_doc), "not a sign document"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_FALSE(key.VerifySignature(c.message, c.signature));
  }
}

TEST(HybridAccountKey, ASignDocWithFieldsItDoesNotKnowStillVerifies) {
  Bytes doc = SignDocBytes(kChain);
  // The tag is 9 * 8 + 0 = 72 = 0x48. The bytes are added before signing, so a key that re-encoded
  // just the fields it knows before checking would refuse the signature.
  for (uint8_t byte : {0x48, 0x07}) doc.push_back(byte);  // field 9, varint 7
  EXPECT_TRUE(PubKey(TheOperator().public_key).VerifySignature(doc, SignAs(security::hybrid::kPurposeTransaction, doc)));
}

TEST(HybridConsensusKey, BehavesAsTheConsensusLayersHybridKey) {
  const ConsensusPubKey key(TheOperator().public_key);
  const consensus::crypto::hybrid::PubKey consensus_key(TheOperator().public_key);
  EXPECT_EQ(key.Address(), consensus_key.Address());
  EXPECT_EQ(key.Type(), "ed25519_mldsa65");

  // The address is hashed over the raw bytes, without parsing.
  const std::string label{"vyr/consensus-key/v1\0", 21};
  const Bytes five = {1, 2, 3, 4, 5};
  // The label is 20 characters and a zero byte; its length is given explicitly because a plain C
  // string would end before the zero.
  Bytes hashed = ToBytes(label);
  platform::Append(hashed, five);
  const platform::Sha256Digest digest = platform::Sha256(hashed);
  EXPECT_EQ(ConsensusPubKey(five).Address().Bytes(), Bytes(digest.begin(), digest.begin() + 20));

  const Bytes vote = FramedPrevote();
  const Bytes vote_signature = SignAs(security::hybrid::kPurposeConsensusVote, vote);
  EXPECT_TRUE(key.VerifySignature(vote, vote_signature));
  // Five bytes are enough for an address, as shown above, but not for a key that can verify.
  EXPECT_FALSE(ConsensusPubKey(five).VerifySignature(vote, vote_signature));
  // The account key refuses the vote: it is no sign document with that purpose.
  EXPECT_FALSE(PubKey(TheOperator().public_key).VerifySignature(vote, vote_signature));

  const Bytes doc = SignDocBytes(kChain);
  // The signature is valid for its own purpose, so the refusal shows that the consensus key does
  // not accept transaction signatures.
  EXPECT_FALSE(key.VerifySignature(doc, SignAs(security::hybrid::kPurposeTransaction, doc)));
}

TEST(HybridKeys, AccountAndConsensusKeysWithTheSameBytesDiffer) {
  const PubKey account(TheOperator().public_key);
  const ConsensusPubKey consensus(TheOperator().public_key);
  EXPECT_TRUE(account.Equals(PubKey(TheOperator().public_key)));
  EXPECT_TRUE(consensus.Equals(ConsensusPubKey(TheOperator().public_key)));
  // Checked in both directions because each class has its own Equals, and either could compare
  // bytes while ignoring the type.
  EXPECT_FALSE(account.Equals(consensus));
  EXPECT_FALSE(consensus.Equals(account));
  EXPECT_FALSE(account.Equals(PubKey(Bytes(1985, 1))));
  EXPECT_FALSE(consensus.Equals(ConsensusPubKey(Bytes(1985, 1))));
  EXPECT_EQ(account.Address().size(), 32u);
  EXPECT_EQ(consensus.Address().size(), 20u);
  EXPECT_NE(account.Address().Bytes(), consensus.Address().Bytes());
}

TEST(HybridKeys, AreTheirProtobufRecords) {
  // Two bytes are no usable key, yet the record holds them: construction does not parse. Going
  // through the base pointer makes AsProtoMessage find the protobuf side at run time.
  std::shared_ptr<types::PubKey> account = std::make_shared<PubKey>(Bytes{1, 2});
  std::shared_ptr<types::PubKey> consensus = std::make_shared<ConsensusPubKey>(Bytes{1, 2});
  auto account_message = types::AsProtoMessage(account);
  auto consensus_message = types::AsProtoMessage(consensus);
  ASSERT_NE(account_message, nullptr);
  ASSERT_NE(consensus_message, nullptr);
  EXPECT_EQ(account_message->TypeName(), "cosmos.crypto.hybrid.PubKey");
  EXPECT_EQ(consensus_message->TypeName(), "cosmos.crypto.hybrid.ConsensusPubKey");
  // 0x0a is field 1 with wire type 2 (1 * 8 + 2), 0x02 is the length, and the key bytes follow.
  EXPECT_EQ(account_message->Proto().SerializeAsString(), std::string("\x0a\x02\x01\x02", 4));
  EXPECT_FALSE(account->String().empty());
  account->Reset();
  consensus->Reset();
  EXPECT_TRUE(account->Bytes().empty());
  EXPECT_TRUE(consensus->Bytes().empty());
}

}  // namespace
}  // namespace sdk::crypto::keys::hybrid
