/*
 * Builds sample votes and checks how they are encoded for signing, validated, verified, converted
 * and printed. NilPrevote is the base record, and BlockPrecommit extends it with a block, a
 * position and an extension; tests copy one of them and edit single fields, so a failure points at
 * one change. The expected hex and text spell out those sample values, so changing a builder or
 * constant means recomputing them. The HybridVote tests sign with a real key that is generated
 * once and shared by the suite, and they must set the validator address from that key before
 * verifying.
 */
#include "consensus/types/vote.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "consensus/crypto/hybrid/hybrid.h"
#include "consensus/libs/json/json.h"
#include "consensus/types/key_types.h"
#include "platform/hex.h"
#include "tests/support/program_stop.h"

namespace consensus::types {
namespace {

using libs::bytes::HexBytes;

// These 14 characters close the expected sign bytes as 0e (the length) followed by 7679...2d31, so
// a different name changes the framing lengths as well.
constexpr char kChainID[] = "vyr-lab-test-1";
// In UTC this is 2024-05-06T07:08:09.5, the form the JSON and text tests expect; the half second
// makes the nanos field appear in the encodings.
constexpr time::Timestamp kTime{1714979289, 500000000};

// Repeated bytes are easy to spot in expected output: Filled(0x11, 32) prints as 64 ones.
HexBytes Filled(uint8_t byte, size_t size) { return HexBytes(platform::Bytes(size, byte)); }

// Both hashes have the full 32 bytes and the part count is not zero, which is what ValidateBasic
// needs to treat the ID as complete.
BlockID CompleteID() { return BlockID{Filled(0x11, 32), PartSetHeader{2, Filled(0x22, 32)}}; }

// Round, validator index, block ID and extension keep their defaults, so the vote passes
// ValidateBasic and its sign bytes leave out the round and block ID fields. The signature is
// filler that meets the size check but was not made by a key.
Vote NilPrevote() {
  Vote v;
  v.type = SignedMsgType::SIGNED_MSG_TYPE_PREVOTE;
  v.height = 1;
  v.timestamp = kTime;
  v.validator_address = Filled(0xaa, 20);
  v.signature = platform::Bytes(64, 0x5a);
  return v;
}

// Height 5, round 3 and index 4 differ from one another, so a swapped field shows in the expected
// text. Only a precommit for a block may carry an extension, which is why the type and the block
// ID are set together with it.
Vote BlockPrecommit() {
  Vote v = NilPrevote();
  v.type = SignedMsgType::SIGNED_MSG_TYPE_PRECOMMIT;
  v.height = 5;
  v.round = 3;
  v.block_id = CompleteID();
  v.validator_index = 4;
  v.extension = platform::ToBytes("abc");
  v.extension_signature = platform::Bytes(64, 0x6b);
  return v;
}

// The cast to unsigned char is needed because std::tolower has undefined behaviour for negative
// char values other than EOF.
std::string Lower(platform::ByteView bytes) {
  std::string text = platform::hex::EncodeUpper(bytes);
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Turns either outcome into a string, so a single EXPECT_EQ can pin success or the exact error
// message.
std::string Text(const platform::Result<void>& result) { return result ? "" : result.error().text(); }

// The first byte is the length of what follows: 0x29 is 41, made of 2 bytes for the type, 9 for
// the height, 14 for the time and 16 for the chain ID. Height and round are fixed eight-byte
// little-endian values, so their size does not depend on the number.
TEST(Vote, SignBytesAreTheFramedCanonicalMessages) {
  // Height 1, round 0 and no block: no round field, no block ID field.
  EXPECT_EQ(Lower(VoteSignBytes(kChainID, NilPrevote().ToProto())),
            "2908011101000000000000002a0c08d983e2b1061080cab5ee01320e7679722d6c61622d746573742d31");
  // Round -1 widened with its sign.
  auto negative = NilPrevote();
  // A non-zero round adds a tag and eight bytes, taking the length from 41 to 50 (0x32).
  negative.round = -1;
  EXPECT_EQ(Lower(VoteSignBytes(kChainID, negative.ToProto())),
            "32080111010000000000000019ffffffffffffffff2a0c08d983e2b1061080cab5ee01320e7679722d6c61622d746573742d31");
  // A vote for a block writes the hash and the part-set header; signatures and extensions do not enter.
  EXPECT_EQ(Lower(VoteSignBytes(kChainID, BlockPrecommit().ToProto())),
            "7c080211050000000000000019030000000000000022480a20" + std::string(64, '1') + "122408021220" +
                std::string(64, '2') + "2a0c08d983e2b1061080cab5ee01320e7679722d6c61622d746573742d31");
  // The extension message holds the extension, height, round and chain ID: 5 + 9 + 9 + 16 = 39,
  // which is 0x27.
  EXPECT_EQ(Lower(VoteExtensionSignBytes(kChainID, BlockPrecommit().ToProto())),
            "270a03616263110500000000000000190300000000000000220e7679722d6c61622d746573742d31");

  // The extension's bytes ignore type, block ID, time and signatures.
  auto other = BlockPrecommit();
  other.type = SignedMsgType::SIGNED_MSG_TYPE_PREVOTE;
  other.block_id = BlockID{};
  other.timestamp = {1, 0};
  other.signature.clear();
  other.extension_signature.clear();
  EXPECT_EQ(VoteExtensionSignBytes(kChainID, other.ToProto()), VoteExtensionSignBytes(kChainID, BlockPrecommit().ToProto()));
  // Round is part of the extension's message, so an extension signature cannot be moved to another
  // round of the same height.
  other.round = -1;
  EXPECT_NE(VoteExtensionSignBytes(kChainID, other.ToProto()), VoteExtensionSignBytes(kChainID, BlockPrecommit().ToProto()));
}

// VoteSignBytes and VoteExtensionSignBytes accept either a Vote or its protobuf form. Signer and
// verifier may use different overloads, so both must give identical bytes.
TEST(Vote, SignBytesOfTheRecordEqualThoseOfItsProtobufForm) {
  auto negative = NilPrevote();
  negative.round = -1;
  // This prevote still carries an extension, which ValidateBasic would refuse; the sign-bytes
  // functions encode it without that check.
  auto prevote_for_block = BlockPrecommit();
  prevote_for_block.type = SignedMsgType::SIGNED_MSG_TYPE_PREVOTE;
  for (const Vote& vote : {NilPrevote(), negative, BlockPrecommit(), prevote_for_block}) {
    EXPECT_EQ(VoteSignBytes(kChainID, vote), VoteSignBytes(kChainID, vote.ToProto())) << vote.String();
    EXPECT_EQ(VoteExtensionSignBytes(kChainID, vote), VoteExtensionSignBytes(kChainID, vote.ToProto()))
        << vote.String();
  }
}

// A zero ID gives no value, which is how a nil vote's sign bytes come to lack the block ID field.
// A malformed hash stops the program instead of returning an error, so IDs have to be validated
// before they get here.
TEST(Vote, CanonicalizeBlockID) {
  EXPECT_FALSE(CanonicalizeBlockID(BlockID{}.ToProto()).has_value());
  const auto canonical = CanonicalizeBlockID(CompleteID().ToProto());
  ASSERT_TRUE(canonical.has_value());
  EXPECT_EQ(canonical->hash, platform::Bytes(32, 0x11));
  EXPECT_EQ(canonical->part_set_header.total, 2u);
  EXPECT_EQ(canonical->part_set_header.hash, platform::Bytes(32, 0x22));
  EXPECT_PROGRAM_STOP(CanonicalizeBlockID(BlockID{Filled(1, 5), {}}.ToProto()), "wrong Hash");
}

// The order of the checks is part of the expected behaviour. Many cases carry two faults and
// expect the earlier one: height 0 with round -1 reports the height. The order runs type, height,
// round, block ID, address size, index, signature, then extension rules.
TEST(Vote, ValidateBasicReportsTheFirstFault) {
  using Edit = std::function<void(Vote&)>;
  struct Case {
    Vote base;
    Edit edit;
    std::string error;  // empty: passes
  };
  // Cases use exactly this size, which passes, and one byte more, which fails. The expected
  // messages spell the limit out as 3374, so they must change along with the constant.
  const auto limit = static_cast<size_t>(ConsensusSignatureSizeLimit);
  const std::vector<Case> cases = {
      {NilPrevote(), [](Vote&) {}, ""},
      {BlockPrecommit(), [](Vote&) {}, ""},
      {NilPrevote(), [&](Vote& v) { v.signature.assign(limit, 1); }, ""},
      // Whether an extension is required is not this check's business.
      {BlockPrecommit(), [](Vote& v) { v.extension.clear(), v.extension_signature.clear(); }, ""},
      {BlockPrecommit(), [&](Vote& v) { v.extension_signature.assign(limit, 1); }, ""},
      {NilPrevote(), [](Vote& v) { v.type = SignedMsgType::SIGNED_MSG_TYPE_PROPOSAL, v.height = 0; }, "invalid Type"},
      {NilPrevote(), [](Vote& v) { v.type = SignedMsgType::SIGNED_MSG_TYPE_UNKNOWN; }, "invalid Type"},
      {NilPrevote(), [](Vote& v) { v.height = 0, v.round = -1; }, "negative or zero Height"},
      {NilPrevote(), [](Vote& v) { v.height = -3; }, "negative or zero Height"},
      {NilPrevote(), [](Vote& v) { v.round = -1, v.block_id.hash = Filled(1, 5); }, "negative Round"},
      {NilPrevote(), [](Vote& v) { v.block_id.hash = Filled(1, 5), v.validator_address = HexBytes(); },
       "wrong BlockID: wrong Hash"},
      // A 32-byte hash with no parts is well formed but neither zero nor complete.
      {NilPrevote(), [](Vote& v) { v.block_id.hash = Filled(0x11, 32), v.validator_address = HexBytes(); },
       "blockID must be either empty or complete, got: " + std::string(64, '1') + ":0:000000000000"},
      {NilPrevote(), [](Vote& v) { v.validator_address = Filled(1, 19), v.validator_index = -1; },
       "expected ValidatorAddress size to be 20 bytes, got 19 bytes"},
      {NilPrevote(), [](Vote& v) { v.validator_index = -1, v.signature.clear(); }, "negative ValidatorIndex"},
      {NilPrevote(), [](Vote& v) { v.signature.clear(), v.extension = {1}; }, "signature is missing"},
      {NilPrevote(), [&](Vote& v) { v.signature.assign(limit + 1, 1), v.extension = {1}; },
       "signature is too big (max: 3374)"},
      {BlockPrecommit(), [](Vote& v) { v.block_id = BlockID{}; }, "unexpected vote extension; vote type 2, isNil true"},
      {BlockPrecommit(), [](Vote& v) { v.type = SignedMsgType::SIGNED_MSG_TYPE_PREVOTE; },
       "unexpected vote extension; vote type 1, isNil false"},
      {BlockPrecommit(), [](Vote& v) { v.block_id = BlockID{}, v.extension.clear(); },
       "unexpected vote extension signature"},
      {BlockPrecommit(), [&](Vote& v) { v.extension_signature.assign(limit + 1, 1); },
       "vote extension signature is too big (max: 3374)"},
      {BlockPrecommit(), [](Vote& v) { v.extension_signature.clear(); },
       "vote extension signature absent on vote with extension"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    // The edit works on a copy, and the index in the failure message identifies the row.
    auto vote = cases[i].base;
    cases[i].edit(vote);
    EXPECT_EQ(Text(vote.ValidateBasic()), cases[i].error) << "case " << i;
  }
}

// Only a precommit for a block must have an extension; prevotes and nil precommits pass without
// one.
TEST(Vote, EnsureExtension) {
  auto vote = BlockPrecommit();
  EXPECT_TRUE(vote.EnsureExtension());
  vote.extension.clear();
  vote.extension_signature.clear();
  // The stripped vote is still valid in itself, so callers that require extensions must call
  // EnsureExtension as well.
  ASSERT_TRUE(vote.ValidateBasic());
  const auto absent = vote.EnsureExtension();
  ASSERT_FALSE(absent);
  EXPECT_TRUE(platform::Is(absent.error(), *ErrVoteExtensionAbsent().kind()));
  EXPECT_TRUE(NilPrevote().EnsureExtension());
  auto nil_precommit = NilPrevote();
  nil_precommit.type = SignedMsgType::SIGNED_MSG_TYPE_PRECOMMIT;
  EXPECT_TRUE(nil_precommit.EnsureExtension());
}

// Callers match these errors by kind, not by text, so wrapping may add context without hiding the
// cause.
TEST(Vote, FixedErrorsStayRecognisableThroughWrapping) {
  const std::vector<std::pair<const platform::Error*, std::string>> errors = {
      {&ErrVoteUnexpectedStep(), "unexpected step"},
      {&ErrVoteInvalidValidatorIndex(), "invalid validator index"},
      {&ErrVoteInvalidValidatorAddress(), "invalid validator address"},
      {&ErrVoteInvalidSignature(), "invalid signature"},
      {&ErrVoteNonDeterministicSignature(), "non-deterministic signature"},
      {&ErrVoteNil(), "nil vote"},
      {&ErrVoteExtensionAbsent(), "vote extension absent"},
  };
  for (const auto& [error, text] : errors) {
    EXPECT_EQ(error->text(), text);
    const auto wrapped = platform::Error::Wrap(platform::Error::Wrap(*error, "inner"), "outer");
    EXPECT_EQ(wrapped.text(), "outer: inner: " + text);
    for (const auto& [other, other_text] : errors) {
      // Compares every pair, so an error must match its own kind and none of the other six.
      EXPECT_EQ(platform::Is(wrapped, *other->kind()), other == error) << text << " / " << other_text;
    }
  }
}

class HybridVote : public ::testing::Test {
 protected:
  // One key serves the whole suite, so tests must not modify it. The suite owns the raw pointer
  // and deletes it in TearDownTestSuite.
  static void SetUpTestSuite() {
    auto generated = crypto::hybrid::GenerateKey();
    ASSERT_TRUE(generated.has_value());
    key_ = new crypto::hybrid::PrivKey(std::move(*generated));
  }
  static void TearDownTestSuite() {
    delete key_;
    key_ = nullptr;
  }

  // A precommit for a block by the key's validator, signed with its extension.
  static Vote Signed() {
    Vote vote = BlockPrecommit();
    vote.validator_address = key_->PubKey()->Address();
    vote.signature.clear();
    vote.extension_signature.clear();
    // Neither signed message contains the address or the signatures, so both can be signed before
    // the signatures are filled in.
    auto signature = key_->Sign(VoteSignBytes(kChainID, vote.ToProto()));
    auto extension_signature = key_->Sign(VoteExtensionSignBytes(kChainID, vote.ToProto()));
    EXPECT_TRUE(signature.has_value() && extension_signature.has_value());
    vote.signature = *signature;
    vote.extension_signature = *extension_signature;
    return vote;
  }

  static inline crypto::hybrid::PrivKey* key_ = nullptr;
};

// Verify covers the vote's own message, VerifyExtension the extension's, and
// VerifyVoteAndExtension both.
TEST_F(HybridVote, VerifiesAndFailsAfterAnyChange) {
  const auto vote = Signed();
  const auto pub = key_->PubKey();
  ASSERT_TRUE(vote.ValidateBasic());
  EXPECT_TRUE(vote.Verify(kChainID, *pub));
  EXPECT_TRUE(vote.VerifyVoteAndExtension(kChainID, *pub));
  EXPECT_TRUE(vote.VerifyExtension(kChainID, *pub));

  using Edit = std::function<void(Vote&)>;
  // Every edit here changes the vote's sign bytes while the signature stays the same, so Verify
  // must fail with the invalid-signature kind.
  const std::vector<std::pair<std::string, Edit>> signed_fields = {
      {"type", [](Vote& v) { v.type = SignedMsgType::SIGNED_MSG_TYPE_PREVOTE; }},
      {"height", [](Vote& v) { v.height += 1; }},
      {"round", [](Vote& v) { v.round += 1; }},
      {"block hash", [](Vote& v) { v.block_id.hash = Filled(0x12, 32); }},
      {"part count", [](Vote& v) { v.block_id.part_set_header.total = 3; }},
      {"part-set hash", [](Vote& v) { v.block_id.part_set_header.hash = Filled(0x23, 32); }},
      {"seconds", [](Vote& v) { v.timestamp.seconds += 1; }},
      {"nanos", [](Vote& v) { v.timestamp.nanos += 1; }},
  };
  for (const auto& [name, edit] : signed_fields) {
    auto changed = vote;
    edit(changed);
    const auto verified = changed.Verify(kChainID, *pub);
    ASSERT_FALSE(verified) << name;
    EXPECT_TRUE(platform::Is(verified.error(), *ErrVoteInvalidSignature().kind())) << name;
  }
  // The chain ID is signed too, so a vote from one chain does not verify on another.
  EXPECT_EQ(Text(vote.Verify("vyr-lab-test-2", *pub)), "invalid signature");

  // The signature still matches here, because the address is not in the sign bytes; only the
  // comparison with the key's address catches the change.
  auto moved = vote;
  moved.validator_address = Filled(0xaa, 20);
  EXPECT_EQ(Text(moved.Verify(kChainID, *pub)), "invalid validator address");
  EXPECT_EQ(Text(moved.VerifyVoteAndExtension(kChainID, *pub)), "invalid validator address");
  // The extension check alone compares no address.
  EXPECT_TRUE(moved.VerifyExtension(kChainID, *pub));

  // The extension and its signature: fields outside the vote's own sign bytes.
  auto other_extension = vote;
  other_extension.extension = platform::ToBytes("abd");
  EXPECT_TRUE(other_extension.Verify(kChainID, *pub));
  EXPECT_EQ(Text(other_extension.VerifyVoteAndExtension(kChainID, *pub)), "invalid signature");
  EXPECT_EQ(Text(other_extension.VerifyExtension(kChainID, *pub)), "invalid signature");
  // A missing extension signature gets its own message, distinct from one that is present but
  // wrong.
  auto no_extension_signature = vote;
  no_extension_signature.extension_signature.clear();
  EXPECT_EQ(Text(no_extension_signature.VerifyVoteAndExtension(kChainID, *pub)), "expected vote extension signature");
}

TEST_F(HybridVote, PrevotesAndNilPrecommitsCarryNoExtensionCheck) {
  const auto pub = key_->PubKey();
  for (const auto type : {SignedMsgType::SIGNED_MSG_TYPE_PREVOTE, SignedMsgType::SIGNED_MSG_TYPE_PRECOMMIT}) {
    Vote vote = NilPrevote();
    vote.type = type;
    vote.validator_address = pub->Address();
    // The type is part of the sign bytes, so each vote type needs its own signature.
    auto signature = key_->Sign(VoteSignBytes(kChainID, vote.ToProto()));
    ASSERT_TRUE(signature.has_value());
    vote.signature = *signature;
    // This junk would fail any real check, so passing shows that extension signatures are ignored
    // for these votes.
    vote.extension_signature = platform::ToBytes("anything");
    EXPECT_TRUE(vote.VerifyVoteAndExtension(kChainID, *pub));
    EXPECT_TRUE(vote.VerifyExtension(kChainID, *pub));
  }
}

TEST_F(HybridVote, LargestExtensionTheKeySigns) {
  // The key signs framed messages of at most 1 MiB, so a hybrid validator's largest extension is a
  // little below the 1 MiB an extended commit entry allows.
  auto vote = BlockPrecommit();
  vote.extension.assign(crypto::hybrid::kMaxMessageSize, 0x61);
  // Overhead is measured at full size because length prefixes grow with the content. Here it is 41
  // bytes, whereas a three-byte extension would give 37 and leave the message four bytes over the
  // limit.
  const size_t overhead = VoteExtensionSignBytes(kChainID, vote.ToProto()).size() - vote.extension.size();
  vote.extension.resize(crypto::hybrid::kMaxMessageSize - overhead);
  const auto largest = VoteExtensionSignBytes(kChainID, vote.ToProto());
  ASSERT_EQ(largest.size(), crypto::hybrid::kMaxMessageSize);
  const auto signature = key_->Sign(largest);
  ASSERT_TRUE(signature.has_value()) << signature.error().text();
  vote.extension_signature = *signature;
  vote.validator_address = key_->PubKey()->Address();
  EXPECT_TRUE(vote.VerifyExtension(kChainID, *key_->PubKey()));

  // One byte more makes the message 1 MiB plus one; the sign bytes are still built, and it is Sign
  // that refuses.
  vote.extension.push_back(0x61);
  const auto too_large = key_->Sign(VoteExtensionSignBytes(kChainID, vote.ToProto()));
  ASSERT_FALSE(too_large.has_value());
  EXPECT_EQ(too_large.error().text(), "consensus message too large");
}

TEST(Vote, ProtoRoundTripAndRefusals) {
  const auto vote = BlockPrecommit();
  const auto proto = vote.ToProto();
  const auto back = VoteFromProto(&proto);
  ASSERT_TRUE(back.has_value());
  // Comparing encodings covers the protobuf fields without listing them one by one.
  EXPECT_EQ(back->ToProto().SerializeAsString(), proto.SerializeAsString());
  EXPECT_EQ(back->String(), vote.String());

  const auto nil = VoteFromProto(nullptr);
  ASSERT_FALSE(nil.has_value());
  EXPECT_TRUE(platform::Is(nil.error(), *ErrVoteNil().kind()));

  auto bad_id = proto;
  bad_id.mutable_block_id()->set_hash("short");
  EXPECT_EQ(VoteFromProto(&bad_id).error().text(), "wrong Hash");
  auto bad_parts = proto;
  bad_parts.mutable_block_id()->mutable_part_set_header()->set_hash("short");
  EXPECT_EQ(VoteFromProto(&bad_parts).error().text(), "wrong Hash: expected size to be 32 bytes, got 5 bytes");
  auto bad_time = proto;
  // Nanos must lie between 0 and 999999999, so -1 cannot become a timestamp.
  bad_time.mutable_timestamp()->set_nanos(-1);
  EXPECT_FALSE(VoteFromProto(&bad_time).has_value());

  // Nothing else is checked on the way in.
  auto odd = proto;
  odd.set_type(tendermint::types::SIGNED_MSG_TYPE_PROPOSAL);
  odd.set_height(-1);
  odd.clear_signature();
  const auto kept = VoteFromProto(&odd);
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->height, -1);
  // VoteFromProto accepts this vote, so code that receives votes must call ValidateBasic itself.
  // The type is reported first although the height and signature are wrong too.
  EXPECT_EQ(Text(kept->ValidateBasic()), "invalid Type");
}

TEST(Vote, Json) {
  auto vote = NilPrevote();
  // These two bytes encode to +/8= in base64, which pins the standard alphabet and the padding;
  // the URL-safe alphabet would give -_8= instead.
  vote.signature = {0xfb, 0xff};
  EXPECT_EQ(*libs::json::Marshal(vote),
            "{\"type\":1,\"height\":\"1\",\"round\":0,\"block_id\":{\"hash\":\"\",\"parts\":{\"total\":0,\"hash\":\"\"}},"
            "\"timestamp\":\"2024-05-06T07:08:09.5Z\",\"validator_address\":\"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\","
            "\"validator_index\":0,\"signature\":\"+/8=\",\"extension\":\"\",\"extension_signature\":\"\"}");
}

TEST(Vote, Text) {
  // Byte fields print as their first six bytes, padded with zeros when shorter: the extension abc
  // becomes 616263000000. The round is padded to two digits.
  EXPECT_EQ(BlockPrecommit().String(),
            "Vote{4:AAAAAAAAAAAA 5/03/SIGNED_MSG_TYPE_PRECOMMIT(Precommit) 111111111111 5A5A5A5A5A5A 616263000000 @ "
            "2024-05-06T07:08:09.5Z}");
  auto prevote = NilPrevote();
  // With zero nanos the printed time drops its fraction altogether.
  prevote.timestamp.nanos = 0;
  prevote.signature = {0xab};
  EXPECT_EQ(prevote.String(),
            "Vote{0:AAAAAAAAAAAA 1/00/SIGNED_MSG_TYPE_PREVOTE(Prevote) 000000000000 AB0000000000 000000000000 @ "
            "2024-05-06T07:08:09Z}");
  EXPECT_EQ(VoteString(nullptr), "nil-Vote");
  auto proposal = NilPrevote();
  proposal.type = SignedMsgType::SIGNED_MSG_TYPE_PROPOSAL;
  EXPECT_PROGRAM_STOP(proposal.String(), "Unknown vote type");

  auto held = NilPrevote();
  // The two votes have different addresses, which shows that the message takes the first one's.
  held.validator_address = Filled(0xab, 20);
  EXPECT_EQ((ErrVoteConflictingVotes{held, NilPrevote()}.Error()),
            "conflicting votes from validator ABABABABABABABABABABABABABABABABABABABAB");
}

}  // namespace
}  // namespace consensus::types
