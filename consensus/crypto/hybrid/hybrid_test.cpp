/*
 * Checks that the hybrid consensus key signs and verifies only canonical consensus messages, and
 * reads chain and purpose from them. Builder functions give valid votes, proposals and extensions;
 * tests frame them, change a struct field or the encoded bytes, and pass the result to ContextFor,
 * Sign or VerifySignature. Struct edits reach the rules on values, byte edits the rules on
 * encoding. One generated key, shared through Key() and Public() and never changed, serves the
 * tests that sign.
 */
#include "consensus/crypto/hybrid/hybrid.h"

#include <gtest/gtest.h>

#include "consensus/libs/json/json.h"
#include "consensus/libs/protoio/protoio.h"
#include "consensus/proto/canonical.h"
#include "platform/base64.h"
#include "platform/sha256.h"
#include "platform/wire.h"
#include "security/hybrid/keys.h"
#include "security/hybrid/signature.h"
#include "tests/support/program_stop.h"

namespace consensus::crypto::hybrid {
namespace {

using platform::Bytes;
using proto::CanonicalBlockID;
using proto::CanonicalProposal;
using proto::CanonicalVote;
using proto::CanonicalVoteExtension;
using proto::SignedMsgType;

// ASSERT macros return void and cannot be used in a helper with a result, so a marshalling error
// is recorded with ADD_FAILURE and empty bytes come back. The record matters: among the refused
// messages, empty bytes would be refused too and the case would seem to pass.
template <typename M>
Bytes Framed(const M& message) {
  auto framed = libs::protoio::MarshalDelimited(message);
  if (!framed) ADD_FAILURE() << framed.error().text();
  return framed ? *framed : Bytes{};
}

template <typename M>
Bytes Encoded(const M& message) {
  auto encoded = message.Marshal();
  if (!encoded) ADD_FAILURE() << encoded.error().text();
  return encoded ? *encoded : Bytes{};
}

// Round, block ID and timestamp stay at their defaults. The encoding is 29 bytes: type at 0 to 1,
// height at 2 to 10, an empty timestamp at 11 to 12, chain ID at 13 to 28. The byte-level cases
// cut at these offsets, so setting another field here would move their cut points.
CanonicalVote Prevote() {
  CanonicalVote vote;
  vote.type = SignedMsgType::SIGNED_MSG_TYPE_PREVOTE;
  vote.height = 1;
  vote.chain_id = "vyr-lab-test-1";
  return vote;
}

CanonicalVote Precommit() {
  CanonicalVote vote;
  vote.type = SignedMsgType::SIGNED_MSG_TYPE_PRECOMMIT;
  vote.height = 1000;
  vote.round = 3;
  vote.block_id = CanonicalBlockID{Bytes(32, 1), {2, Bytes(32, 3)}};
  vote.timestamp = {1767225600, 42};
  vote.chain_id = "vyr-lab-test-1";
  return vote;
}

// The pol_round of -1 is still canonical: unlike round, this field may be negative.
CanonicalProposal Proposal() {
  CanonicalProposal proposal;
  proposal.type = SignedMsgType::SIGNED_MSG_TYPE_PROPOSAL;
  proposal.height = 7;
  proposal.round = 1;
  proposal.pol_round = -1;
  proposal.block_id = CanonicalBlockID{Bytes(32, 9), {1, Bytes(32, 8)}};
  proposal.timestamp = {1767225600, 0};
  proposal.chain_id = "vyr-lab-test-1";
  return proposal;
}

CanonicalVoteExtension Extension() {
  CanonicalVoteExtension extension;
  extension.height = 5;
  extension.chain_id = "vyr-lab-test-1";
  return extension;
}

// One key for the whole suite: generation and the envelope's self-test are slow.
const PrivKey& Key() {
  // Initialised on the first call only. A failed generation stops the program, since no test that
  // signs could go on without a key.
  static const PrivKey key = [] {
    auto generated = GenerateKey();
    if (!generated) platform::fatal(generated.error().text());
    return *generated;
  }();
  return key;
}

// The static shared pointer keeps the key alive, so the returned reference stays valid for the
// whole run. One object also serves the suite's verifications, so its parsed form is reused.
const crypto::PubKey& Public() {
  static const std::shared_ptr<const crypto::PubKey> key = Key().PubKey();
  return *key;
}

TEST(ConsensusContext, RecognisesCanonicalMessages) {
  struct Case {
    const char* why;
    Bytes message;
    std::string_view purpose;
  };
  CanonicalVoteExtension with_bytes = Extension();
  with_bytes.extension = Bytes(100, 0xee);
  with_bytes.round = 2;
  CanonicalProposal no_block = Proposal();
  no_block.block_id.reset();
  no_block.pol_round = 0;
  // The purposes are literals here, not the kPurpose constants, so a changed constant fails this
  // test. Both vote types share one purpose.
  const Case cases[] = {
      {"prevote for no block", Framed(Prevote()), "consensus-vote"},
      {"precommit for a block", Framed(Precommit()), "consensus-vote"},
      {"proposal", Framed(Proposal()), "consensus-proposal"},
      {"proposal for no block", Framed(no_block), "consensus-proposal"},
      {"extension without bytes", Framed(Extension()), "consensus-extension"},
      {"extension with bytes", Framed(with_bytes), "consensus-extension"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto context = ContextFor(c.message);
    ASSERT_TRUE(context.has_value()) << context.error().text();
    EXPECT_EQ(context->purpose, c.purpose);
    EXPECT_EQ(context->chain_id, "vyr-lab-test-1");
  }
  // The prevote at round 0 for no block carries neither a round nor a block ID field.
  const Bytes prevote = Encoded(Prevote());
  std::vector<uint32_t> numbers;
  platform::wire::Reader reader(prevote);
  while (!reader.done()) {
    auto tag = reader.ReadTag();
    ASSERT_TRUE(tag.has_value());
    numbers.push_back(tag->number);
    ASSERT_TRUE(reader.SkipValue(*tag).has_value());
  }
  // These are type, height, timestamp and chain ID. The timestamp is written even when empty (2a
  // 00), while round (3) and block ID (4) are left out.
  EXPECT_EQ(numbers, (std::vector<uint32_t>{1, 2, 5, 6}));
}

// After the two empty inputs, each case alters an accepted message, either in a value or in the
// way the same value is written. The error text is the same throughout, so it cannot tell callers
// which rule was broken; the case's own label does that here.
TEST(ConsensusContext, RefusesEverythingElse) {
  struct Case {
    const char* why;
    Bytes message;
  };
  auto vote_with = [](auto change) {
    CanonicalVote vote = Precommit();
    change(vote);
    return Framed(vote);
  };
  auto proposal_with = [](auto change) {
    CanonicalProposal proposal = Proposal();
    change(proposal);
    return Framed(proposal);
  };
  auto extension_with = [](auto change) {
    CanonicalVoteExtension extension = Extension();
    change(extension);
    return Framed(extension);
  };
  const Bytes prevote = Encoded(Prevote());  // 08 01 | 11 <8> | 2a 00 | 32 0e <chain>
  // Inserts bytes into the 29-byte encoding and frames the result, so the length prefix covers
  // them. The offset must fall on a field boundary (0, 2, 11, 13 or 29), or the insert would land
  // inside a field and test something else.
  auto splice = [&](size_t at, Bytes insert) {
    Bytes out(prevote.begin(), prevote.begin() + static_cast<long>(at));
    platform::Append(out, insert);
    out.insert(out.end(), prevote.begin() + static_cast<long>(at), prevote.end());
    return libs::protoio::Frame(out);
  };
  Bytes appended = Framed(Prevote());
  appended.push_back(0x00);
  // The length 29 is 0x1d, written here as 9d 00: the same value in two varint bytes where one is
  // enough. Setting the top bit this way works only for an encoding shorter than 128 bytes.
  Bytes long_frame = {static_cast<uint8_t>(0x80 | prevote.size()), 0x00};
  platform::Append(long_frame, prevote);
  Bytes reordered(prevote.begin() + 2, prevote.begin() + 11);  // height first, then type
  reordered.insert(reordered.end(), prevote.begin(), prevote.begin() + 2);
  reordered.insert(reordered.end(), prevote.begin() + 11, prevote.end());
  // The varint 81 00 is 1 with a needless second byte. The type still decodes to prevote, so it
  // takes the comparison with the canonical encoding to tell the difference.
  Bytes long_type = {0x08, 0x81, 0x00};
  long_type.insert(long_type.end(), prevote.begin() + 2, prevote.end());

  const Case cases[] = {
      {"empty input", {}},
      {"a bare frame of nothing", {0x00}},
      {"vote of type unknown", vote_with([](CanonicalVote& v) { v.type = SignedMsgType::SIGNED_MSG_TYPE_UNKNOWN; })},
      {"vote of type 3", vote_with([](CanonicalVote& v) { v.type = static_cast<SignedMsgType>(3); })},
      {"vote of type proposal", vote_with([](CanonicalVote& v) { v.type = SignedMsgType::SIGNED_MSG_TYPE_PROPOSAL; })},
      {"vote at height 0", vote_with([](CanonicalVote& v) { v.height = 0; })},
      {"vote at a negative round", vote_with([](CanonicalVote& v) { v.round = -1; })},
      {"proposal of type prevote",
       proposal_with([](CanonicalProposal& p) { p.type = SignedMsgType::SIGNED_MSG_TYPE_PREVOTE; })},
      {"proposal at height 0", proposal_with([](CanonicalProposal& p) { p.height = 0; })},
      {"proposal at a negative round", proposal_with([](CanonicalProposal& p) { p.round = -2; })},
      {"extension at height 0", extension_with([](CanonicalVoteExtension& e) { e.height = 0; })},
      {"extension at a negative round", extension_with([](CanonicalVoteExtension& e) { e.round = -1; })},
      {"a second copy of the height", splice(11, Bytes{0x11, 1, 0, 0, 0, 0, 0, 0, 0})},
      {"a byte after the frame", appended},
      {"an unknown field", splice(prevote.size(), Bytes{0x38, 0x01})},
      {"an unknown field before the known ones", splice(0, Bytes{0x78, 0x01})},
      {"the round written at its default", splice(11, Bytes{0x19, 0, 0, 0, 0, 0, 0, 0, 0})},
      {"nanos written at their default", [&] {
         // Puts 2a 02 10 00 in place of the empty timestamp 2a 00, which states nanos 0
         // explicitly. It decodes to the same vote, but the canonical form leaves the default out.
         Bytes out(prevote.begin(), prevote.begin() + 11);
         platform::Append(out, Bytes{0x2a, 0x02, 0x10, 0x00});
         out.insert(out.end(), prevote.begin() + 13, prevote.end());
         return libs::protoio::Frame(out);
       }()},
      {"fields out of order", libs::protoio::Frame(reordered)},
      {"a type varint longer than needed", libs::protoio::Frame(long_type)},
      {"a frame length longer than needed", long_frame},
      {"a timestamp before year 1", [&] {
         // Protobuf writes a negative int64 as the varint of its unsigned 64-bit form, hence the
         // cast; it takes ten bytes. The encoding is in order here, and the value is what is out
         // of range.
         Bytes out(prevote.begin(), prevote.begin() + 11);
         Bytes ts;
         platform::wire::AppendTag(ts, 1, platform::wire::WireType::kVarint);
         platform::wire::AppendVarint(ts, static_cast<uint64_t>(proto::kMinTimestampSeconds - 1));
         platform::wire::AppendDelimited(out, 5, ts);
         out.insert(out.end(), prevote.begin() + 13, prevote.end());
         return libs::protoio::Frame(out);
       }()},
      {"the encoding without its frame", prevote},
  };
  // The last case, without its frame, begins with 08: read as a length that is 8, while 28 bytes
  // follow.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto context = ContextFor(c.message);
    ASSERT_FALSE(context.has_value());
    EXPECT_EQ(context.error().text(), "unsupported canonical consensus message");
  }
}

TEST(ConsensusContext, BoundsTheMessageSize) {
  // An extension whose frame is exactly the limit is still recognised; one byte more is too large.
  CanonicalVoteExtension extension = Extension();
  // The empty extension's encoding, then a tag and a 3-byte length for the bytes, in a 3-byte frame length.
  const size_t overhead = (Framed(extension).size() - 1) + 1 + 3 + 3;
  // A 3-byte varint covers 16384 to 2097151, so the extension's length and the frame length both
  // take three bytes at this size. The ASSERT below catches a wrong count before the boundary is
  // tested.
  extension.extension = Bytes(kMaxMessageSize - overhead, 0x5a);
  const Bytes at_limit = Framed(extension);
  ASSERT_EQ(at_limit.size(), kMaxMessageSize);
  EXPECT_TRUE(ContextFor(at_limit).has_value());
  auto signature = Key().Sign(at_limit);
  ASSERT_TRUE(signature.has_value()) << signature.error().text();
  EXPECT_TRUE(Public().VerifySignature(at_limit, *signature));

  // A byte after the frame would otherwise give the "unsupported" text, so the text expected here
  // shows that the size is checked first.
  Bytes over = at_limit;
  over.push_back(0);
  auto context = ContextFor(over);
  ASSERT_FALSE(context.has_value());
  EXPECT_EQ(context.error().text(), "consensus message too large");
  EXPECT_EQ(Key().Sign(over).error().text(), "consensus message too large");
}

TEST(ConsensusKey, SignsAndVerifiesCanonicalMessages) {
  struct Case {
    const char* why;
    Bytes message;
    std::string_view purpose;
  };
  const Case cases[] = {
      {"prevote", Framed(Prevote()), security::hybrid::kPurposeConsensusVote},
      {"precommit", Framed(Precommit()), security::hybrid::kPurposeConsensusVote},
      {"proposal", Framed(Proposal()), security::hybrid::kPurposeConsensusProposal},
      {"extension", Framed(Extension()), security::hybrid::kPurposeConsensusExtension},
  };
  // The consensus key takes its purpose from the message, so trying a wrong one needs the scheme's
  // own key type and Verify.
  auto scheme_key = security::hybrid::ParsePublicKey(Public().Bytes());
  ASSERT_TRUE(scheme_key.has_value());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto signature = Key().Sign(c.message);
    ASSERT_TRUE(signature.has_value()) << signature.error().text();
    EXPECT_EQ(signature->size(), security::hybrid::kSignatureSize);
    EXPECT_TRUE(Public().VerifySignature(c.message, *signature));
    // The purpose and chain come from the message itself.
    EXPECT_TRUE(security::hybrid::Verify(*scheme_key, "vyr-lab-test-1", c.purpose, c.message, *signature));
    // Key, chain, message and signature are unchanged; the purpose alone differs, and that is
    // enough to fail.
    EXPECT_FALSE(security::hybrid::Verify(*scheme_key, "vyr-lab-test-1", security::hybrid::kPurposeTransaction,
                                          c.message, *signature));
    Bytes flipped = *signature;
    flipped[1] ^= 1;
    EXPECT_FALSE(Public().VerifySignature(c.message, flipped));
  }
}

TEST(ConsensusKey, RefusesNonCanonicalBytesEvenWithAValidSignature) {
  // Signatures made by the scheme directly, over bytes that decode to a valid vote but are not its
  // canonical form: the key must not accept them.
  auto scheme_key = security::hybrid::ParsePrivate(Key().Bytes());
  ASSERT_TRUE(scheme_key.has_value());
  const Bytes prevote = Encoded(Prevote());
  Bytes unknown = prevote;
  platform::Append(unknown, Bytes{0x38, 0x01});
  Bytes reordered(prevote.begin() + 2, prevote.begin() + 11);
  reordered.insert(reordered.end(), prevote.begin(), prevote.begin() + 2);
  reordered.insert(reordered.end(), prevote.begin() + 11, prevote.end());
  Bytes long_varint = {0x08, 0x81, 0x00};
  long_varint.insert(long_varint.end(), prevote.begin() + 2, prevote.end());
  for (const Bytes& inner : {unknown, reordered, long_varint}) {
    const Bytes message = libs::protoio::Frame(inner);
    // Calling the scheme's Sign passes by the canonical check in PrivKey::Sign, which refuses
    // these bytes. The signature itself is good, so a false from VerifySignature must come from
    // its check of the message.
    auto signature =
        security::hybrid::Sign(*scheme_key, "vyr-lab-test-1", security::hybrid::kPurposeConsensusVote, message);
    ASSERT_TRUE(signature.has_value());
    EXPECT_FALSE(Public().VerifySignature(message, *signature));
    EXPECT_EQ(Key().Sign(message).error().text(), "unsupported canonical consensus message");
  }
}

TEST(ConsensusKey, TakesItsChainFromTheMessage) {
  CanonicalVote vote = Prevote();
  // ContextFor accepts this one-letter chain ID and Sign refuses it: its form is checked when
  // signing, not when the message is recognised.
  vote.chain_id = "x";
  const Bytes message = Framed(vote);
  ASSERT_TRUE(ContextFor(message).has_value());
  auto signature = Key().Sign(message);
  ASSERT_FALSE(signature.has_value());
  EXPECT_EQ(signature.error().text(), "invalid chain ID");

  // A signature for one chain does not carry over to the same vote on another.
  const Bytes ours = Framed(Prevote());
  vote.chain_id = "other-chain";
  const Bytes theirs = Framed(vote);
  auto signed_ours = Key().Sign(ours);
  ASSERT_TRUE(signed_ours.has_value());
  EXPECT_FALSE(Public().VerifySignature(theirs, *signed_ours));
}

// A key of another type that carries the hybrid key's exact bytes. The hybrid Equals must refuse
// it although the bytes match, so comparing bytes alone is not enough.
class OtherKey final : public crypto::PubKey {
 public:
  explicit OtherKey(platform::Bytes b) : bytes_(std::move(b)) {}
  crypto::Address Address() const override { return {}; }
  platform::Bytes Bytes() const override { return bytes_; }
  bool Equals(const crypto::PubKey&) const override { return false; }
  std::string_view Type() const override { return "ed25519"; }
  bool VerifySignature(platform::ByteView, platform::ByteView) const override { return false; }
  std::string_view TypeName() const override { return "test.OtherKey"; }

 private:
  platform::Bytes bytes_;
};

TEST(ConsensusKey, PublicKeyBasics) {
  const Bytes bytes = Public().Bytes();
  ASSERT_EQ(bytes.size(), security::hybrid::kPublicKeySize);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(Public().Type(), "ed25519_mldsa65");

  // Rebuilds the address by hand: 21 label bytes, the zero byte included, then the 1985 key bytes,
  // hashed to 32 bytes of which the first 20 are kept. Dropping the zero would change the address.
  Bytes labelled = platform::ToBytes(ConsensusAddressLabel);
  platform::Append(labelled, bytes);
  const auto digest = platform::Sha256(labelled);
  EXPECT_EQ(Public().Address().Bytes(), Bytes(digest.begin(), digest.begin() + 20));

  // A key that is no hybrid key still has an address, but verifies nothing.
  const PubKey short_key(Bytes{1, 2, 3, 4, 5});
  EXPECT_EQ(short_key.Address().size(), 20u);
  auto signature = Key().Sign(Framed(Prevote()));
  ASSERT_TRUE(signature.has_value());
  EXPECT_FALSE(short_key.VerifySignature(Framed(Prevote()), *signature));
  EXPECT_FALSE(PubKey().VerifySignature(Framed(Prevote()), *signature));

  EXPECT_TRUE(Public().Equals(PubKey(bytes)));
  EXPECT_FALSE(Public().Equals(short_key));
  EXPECT_FALSE(PubKey(bytes).Equals(OtherKey(bytes)));
}

TEST(ConsensusKey, PrivateKeyBasics) {
  const Bytes envelope = Key().Bytes();
  ASSERT_EQ(envelope.size(), security::hybrid::kPrivateKeySize);
  EXPECT_TRUE(Key().Equals(PrivKey(envelope)));
  Bytes other = envelope;
  // The constructor does not parse, so an altered envelope can be held and compared. Changing the
  // last byte, then removing it, checks that Equals reaches the end of the envelope and its
  // length.
  other.back() ^= 1;
  EXPECT_FALSE(Key().Equals(PrivKey(other)));
  EXPECT_FALSE(Key().Equals(PrivKey(Bytes(envelope.begin(), envelope.end() - 1))));
  EXPECT_EQ(Key().Type(), "ed25519_mldsa65");

  auto parsed = ParsePrivKey(envelope);
  ASSERT_TRUE(parsed.has_value());
  EXPECT_TRUE(parsed->PubKey()->Equals(Public()));
  auto refused = ParsePrivKey(Bytes(envelope.begin(), envelope.end() - 1));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().text(), "invalid private key envelope");

  // Holding a broken envelope is a programming error once anything asks for its public key.
  EXPECT_PROGRAM_STOP(PrivKey(Bytes(10, 1)).PubKey(), "invalid hybrid consensus key: invalid private key envelope");
  // Sign returns the parse error as a result, where PubKey has no way to report one and stops the
  // program. The message is canonical, so the envelope is the only thing to refuse.
  EXPECT_EQ(PrivKey(Bytes(10, 1)).Sign(Framed(Prevote())).error().text(), "invalid private key envelope");
}

// Both fields point to the base interfaces, so the type name must come from the key object itself.
// This test registers nothing: the names from RegisterJsonNames must be in place before it runs.
TEST(ConsensusKey, WritesItsAminoStyleJson) {
  struct Holder {
    std::shared_ptr<const crypto::PubKey> pub_key;
    std::shared_ptr<const crypto::PrivKey> priv_key;
    static auto JsonFields() {
      return std::tuple{libs::json::Field("pub_key", &Holder::pub_key), libs::json::Field("priv_key", &Holder::priv_key)};
    }
  };
  const Holder holder{Key().PubKey(), std::make_shared<PrivKey>(Key())};
  auto json = libs::json::Marshal(holder);
  ASSERT_TRUE(json.has_value()) << json.error().text();
  EXPECT_EQ(*json, R"({"pub_key":{"type":"vyr/PubKeyEd25519MLDSA65","value":")" +
                       platform::base64::Encode(Public().Bytes()) +
                       R"("},"priv_key":{"type":"vyr/PrivKeyEd25519MLDSA65","value":")" +
                       platform::base64::Encode(Key().Bytes()) + R"("}})");
}

}  // namespace
}  // namespace consensus::crypto::hybrid
