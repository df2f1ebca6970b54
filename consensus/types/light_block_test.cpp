/*
 * Checks signed headers and light blocks: validation and the order in which faults surface,
 * protobuf conversion both ways, hashing, text and JSON. The fault tests start from a good value
 * taken from one shared fixture, damage chosen fields and compare the exact error text, so wording
 * and prefixes are pinned too. Conversion and validation are tested apart: a value with missing or
 * contradictory parts may convert, and ValidateBasic is the step that judges the whole.
 */
#include "consensus/types/light_block.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>
#include <string>
#include <vector>

#include "consensus/libs/json/json.h"
#include "consensus/libs/protoio/protoio.h"
#include "consensus/types/commit_fixture_test.h"
#include "platform/hex.h"

namespace consensus::types {
namespace {

using libs::bytes::HexBytes;
using testing::kChainID;

// Maps success to the empty string, so one table column can hold both the good case and the
// expected errors.
std::string Text(const platform::Result<void>& result) { return result ? "" : result.error().text(); }
std::string Upper(platform::ByteView bytes) { return platform::hex::EncodeUpper(bytes); }

// Built on the first call and then shared by the tests here. Callers get a const reference and
// must copy what they want to damage.
const testing::CommitFixture& Fixture() {
  static const auto fixture = testing::MakeCommitFixture({{"ed25519", 10}, {"ed25519", 20}, {"ed25519", 30}});
  return fixture;
}

SignedHeader GoodSignedHeader() { return SignedHeader{Fixture().header, Fixture().FullCommit()}; }

// The header and commit are copies, but the validator set is the fixture's own object behind a
// shared pointer. Tests may replace that pointer; changing the set through it would leak into
// other tests.
LightBlock GoodLightBlock() { return LightBlock{GoodSignedHeader(), Fixture().set}; }

TEST(SignedHeader, ValidateBasicReportsTheFirstFault) {
  using Edit = std::function<void(SignedHeader&)>;
  const auto header_hash = Upper(Fixture().header.Hash().Bytes());
  struct Case {
    Edit edit;
    std::string error;
  };
  // Entries with two faults pin the order: with both parts gone the header is named, and a
  // negative round is reported before the foreign chain. The fixture's header is at height 3, so a
  // commit moved to 4 gives "3 vs 4".
  const std::vector<Case> cases = {
      {[](SignedHeader&) {}, ""},
      {[](SignedHeader& s) { s.header.reset(), s.commit.reset(); }, "missing header"},
      {[](SignedHeader& s) { s.header.reset(); }, "missing header"},
      {[](SignedHeader& s) { s.commit.reset(); }, "missing commit"},
      // The header's own fault comes before the commit's and before the pairing of the two.
      {[](SignedHeader& s) { s.header->height = 0, s.commit->round = -1; }, "invalid header: zero Height"},
      {[](SignedHeader& s) { s.commit->round = -1, s.header->chain_id = "other"; }, "invalid commit: negative Round"},
      {[](SignedHeader& s) { s.header->chain_id = "other\"chain"; },
       R"(header belongs to another chain "other\"chain", not "vyr-lab-test-1")"},
      {[](SignedHeader& s) { s.commit->height = 4; }, "header and commit height mismatch: 3 vs 4"},
      {[](SignedHeader& s) { s.commit->block_id.hash = HexBytes(platform::Bytes(32, 0xab)); },
       "commit signs block " + Upper(platform::Bytes(32, 0xab)) + ", header is block " + header_hash},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    auto signed_header = GoodSignedHeader();
    cases[i].edit(signed_header);
    EXPECT_EQ(Text(signed_header.ValidateBasic(kChainID)), cases[i].error) << "case " << i;
  }
}

TEST(SignedHeader, WrapsTheCauseOfAFailedPart) {
  auto signed_header = GoodSignedHeader();
  signed_header.commit->signatures[0].signature.clear();
  const auto checked = signed_header.ValidateBasic(kChainID);
  // The lines below read the error, so an unexpected success must end the test here.
  ASSERT_FALSE(checked);
  EXPECT_EQ(checked.error().text(), "invalid commit: wrong CommitSig #0: signature is missing");
  ASSERT_EQ(checked.error().causes().size(), 1u);
}

TEST(SignedHeader, IsEmptyAndHash) {
  EXPECT_TRUE(SignedHeader{}.IsEmpty());
  // The extra parentheses keep the macro from splitting its argument at the comma inside the
  // braces. One present part is enough to make the value non-empty.
  EXPECT_FALSE((SignedHeader{std::nullopt, Fixture().FullCommit()}.IsEmpty()));
  EXPECT_FALSE((SignedHeader{Fixture().header, std::nullopt}.IsEmpty()));
  EXPECT_TRUE(SignedHeader{}.Hash().empty());
  EXPECT_EQ(GoodSignedHeader().Hash(), Fixture().header.Hash());
  EXPECT_EQ(GoodLightBlock().Hash(), Fixture().header.Hash());
  EXPECT_TRUE(LightBlock{}.Hash().empty());
}

TEST(LightBlock, ValidateBasicReportsTheFirstFault) {
  using Edit = std::function<void(LightBlock&)>;
  struct Case {
    Edit edit;
    std::string error;
  };
  const auto set_hash = Upper(Fixture().set->Hash());
  const auto other_hash = Upper(platform::Bytes(32, 0x99));
  // A block lacking its commit and holding an empty set reports the signed header, which shows
  // that it is checked before the set. The foreign set is built separately for the edit and for
  // the expected text, so the case relies on equal fixture input giving an equal set hash.
  const std::vector<Case> cases = {
      {[](LightBlock&) {}, ""},
      {[](LightBlock& b) { b.signed_header.reset(), b.validator_set.reset(); }, "missing signed header"},
      {[](LightBlock& b) { b.validator_set.reset(); }, "missing validator set"},
      {[](LightBlock& b) { b.signed_header->commit.reset(), b.validator_set = std::make_shared<ValidatorSet>(); },
       "invalid signed header: missing commit"},
      {[](LightBlock& b) { b.validator_set = std::make_shared<ValidatorSet>(); },
       "invalid validator set: validator set is nil or empty"},
      // A set that is not the header's: the header still hashes to the block the commit signs.
      {[](LightBlock& b) { b.validator_set = testing::MakeCommitFixture({{"ed25519", 5}}).set; },
       fmt::format("expected validator hash of header to match validator set hash ({} != {})",
                   Upper(Fixture().header.validators_hash.Bytes()),
                   Upper(testing::MakeCommitFixture({{"ed25519", 5}}).set->Hash()))},
      {[&](LightBlock& b) {
         b.signed_header->header->validators_hash = HexBytes(platform::Bytes(32, 0x99));
         // Must follow the edit above, because the header's hash covers validators_hash. With the
         // old block id the signed header would already fail with "commit signs block", and the
         // comparison with the set would not be reached.
         b.signed_header->commit->block_id.hash = b.signed_header->header->Hash();
       },
       fmt::format("expected validator hash of header to match validator set hash ({} != {})", other_hash, set_hash)},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    auto block = GoodLightBlock();
    cases[i].edit(block);
    EXPECT_EQ(Text(block.ValidateBasic(kChainID)), cases[i].error) << "case " << i;
  }
}

TEST(LightBlock, ProtoRoundTrip) {
  const auto block = GoodLightBlock();
  auto message = block.ToProto();
  ASSERT_TRUE(message.has_value()) << message.error().text();
  ASSERT_TRUE(message->has_signed_header());
  ASSERT_TRUE(message->has_validator_set());
  auto back = LightBlockFromProto(&*message);
  ASSERT_TRUE(back.has_value()) << back.error().text();
  EXPECT_EQ(Text(back->ValidateBasic(kChainID)), "");
  auto again = back->ToProto();
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(*libs::protoio::MarshalDeterministic(*again), *libs::protoio::MarshalDeterministic(*message));
  // A field dropped by the first ToProto would be missing from both messages and go unnoticed
  // above, so the hashes are compared with the original block as well.
  EXPECT_EQ(back->Hash(), block.Hash());
  EXPECT_EQ(back->validator_set->Hash(), block.validator_set->Hash());
}

TEST(LightBlock, ProtoOfAbsentParts) {
  EXPECT_FALSE(SignedHeaderToProto(nullptr).has_value());
  // The result has two layers: the outer one tells failure, the inner one absence. A null light
  // block is a success holding nothing.
  auto none = LightBlockToProto(nullptr);
  ASSERT_TRUE(none.has_value());
  EXPECT_FALSE(none->has_value());

  // Absent parts stay absent both ways, and conversion does not check the whole.
  const LightBlock empty;
  auto message = LightBlockToProto(&empty);
  ASSERT_TRUE(message.has_value());
  ASSERT_TRUE(message->has_value());
  EXPECT_FALSE((*message)->has_signed_header());
  EXPECT_FALSE((*message)->has_validator_set());
  auto back = LightBlockFromProto(&**message);
  ASSERT_TRUE(back.has_value()) << back.error().text();
  EXPECT_FALSE(back->signed_header.has_value());
  EXPECT_EQ(back->validator_set, nullptr);

  const SignedHeader header_only{Fixture().header, std::nullopt};
  const auto header_message = header_only.ToProto();
  EXPECT_TRUE(header_message.has_header());
  EXPECT_FALSE(header_message.has_commit());
  auto header_back = SignedHeaderFromProto(&header_message);
  ASSERT_TRUE(header_back.has_value()) << header_back.error().text();
  EXPECT_TRUE(header_back->header.has_value());
  EXPECT_FALSE(header_back->commit.has_value());
}

TEST(LightBlock, FromProtoRefusals) {
  EXPECT_EQ(SignedHeaderFromProto(nullptr).error().text(), "nil SignedHeader");
  EXPECT_EQ(LightBlockFromProto(nullptr).error().text(), "nil light block");

  // The parts' own conversions and checks report unchanged.
  auto bad_header = GoodSignedHeader().ToProto();
  // A fault found during conversion has no "invalid header: " in front, unlike the same fault
  // found by SignedHeader::ValidateBasic.
  bad_header.mutable_header()->set_height(0);
  EXPECT_EQ(SignedHeaderFromProto(&bad_header).error().text(), "zero Height");
  auto bad_commit = GoodSignedHeader().ToProto();
  bad_commit.mutable_commit()->set_round(-1);
  EXPECT_EQ(SignedHeaderFromProto(&bad_commit).error().text(), "negative Round");

  auto block = *GoodLightBlock().ToProto();
  block.mutable_signed_header()->mutable_commit()->set_height(-1);
  EXPECT_EQ(LightBlockFromProto(&block).error().text(), "negative Height");
  // The message is built anew before the next edit, since the fault planted earlier would
  // otherwise still be there and could be reported instead.
  block = *GoodLightBlock().ToProto();
  block.mutable_validator_set()->clear_proposer();
  EXPECT_EQ(LightBlockFromProto(&block).error().text(), "fromProto: validatorSet proposer error: nil validator");
  block = *GoodLightBlock().ToProto();
  block.mutable_validator_set()->clear_validators();
  EXPECT_EQ(LightBlockFromProto(&block).error().text(), "validator set is nil or empty");

  // A light block whose parts disagree still converts; only its check refuses it.
  block = *GoodLightBlock().ToProto();
  // The changed chain name also changes the header's hash, but the chain is compared before the
  // block id, so only the chain is named.
  block.mutable_signed_header()->mutable_header()->set_chain_id("other");
  auto converted = LightBlockFromProto(&block);
  ASSERT_TRUE(converted.has_value()) << converted.error().text();
  EXPECT_EQ(Text(converted->ValidateBasic(kChainID)),
            R"(invalid signed header: header belongs to another chain "other", not "vyr-lab-test-1")");
}

TEST(LightBlock, Texts) {
  EXPECT_EQ(SignedHeader{}.String(), "SignedHeader{\n  nil-Header\n  nil-Commit\n}");
  // The opening line carries no indent, since the caller has already placed it; later lines get
  // the indent, and the fields two more spaces.
  EXPECT_EQ(SignedHeader{}.StringIndented("\t"), "SignedHeader{\n\t  nil-Header\n\t  nil-Commit\n\t}");
  EXPECT_EQ(SignedHeaderStringIndented(nullptr, ""), "nil-SignedHeader");
  EXPECT_EQ(LightBlock{}.String(), "LightBlock{\n  nil-SignedHeader\n  nil-ValidatorSet\n}");
  EXPECT_EQ(LightBlockStringIndented(nullptr, ""), "nil-LightBlock");

  const auto block = GoodLightBlock();
  const auto& sh = *block.signed_header;
  // The nested values receive the outer indent plus two spaces, so their own later lines stay
  // aligned. Doubled braces are literal ones to fmt.
  EXPECT_EQ(sh.StringIndented("> "),
            fmt::format("SignedHeader{{\n>   {}\n>   {}\n> }}", sh.header->StringIndented(">   "),
                        sh.commit->StringIndented(">   ")));
  EXPECT_EQ(block.String(), fmt::format("LightBlock{{\n  {}\n  {}\n}}", sh.StringIndented("  "),
                                        block.validator_set->StringIndented("  ")));
}

TEST(LightBlock, Json) {
  const LightBlock empty;
  EXPECT_EQ(*libs::json::Marshal(empty), R"({"signed_header":null,"validator_set":null})");
  const SignedHeader no_commit{std::nullopt, std::nullopt};
  EXPECT_EQ(*libs::json::Marshal(no_commit), R"({"header":null,"commit":null})");
  const auto block = GoodLightBlock();
  auto json = libs::json::Marshal(block);
  ASSERT_TRUE(json.has_value()) << json.error().text();
  // Searching backwards from position 0 can only match at the very start, which makes this a
  // prefix test.
  EXPECT_EQ(json->rfind(R"({"signed_header":{"header":{"version":)", 0), 0u) << *json;
  EXPECT_NE(json->find(R"(,"commit":{"height":"3","round":1,)"), std::string::npos) << *json;
  EXPECT_NE(json->find(R"(},"validator_set":{"validators":[)"), std::string::npos) << *json;
}

}  // namespace
}  // namespace consensus::types
