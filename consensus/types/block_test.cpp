/*
 * Exercises blocks, transaction data and evidence lists through hashing, validation, protobuf
 * conversion, part cutting and text output. The helpers build a small valid block at height 2 with
 * its content hashes unset, and the tests then hash it, change one or two fields and compare exact
 * error texts or hashes. A stub evidence kind supplies items that can fail their check and that
 * have no protobuf form.
 */
#include "consensus/types/block.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "consensus/crypto/merkle/tree.h"
#include "consensus/crypto/tmhash/hash.h"
#include "consensus/libs/protoio/protoio.h"
#include "platform/hex.h"
#include "tests/support/program_stop.h"

namespace consensus::types {
namespace {

using libs::bytes::HexBytes;

constexpr time::Timestamp kTime{1714979289, 500000000};

HexBytes Filled(uint8_t byte, size_t size) { return HexBytes(platform::Bytes(size, byte)); }

// Both hashes have 32 bytes and the part total is 2, so IsComplete holds and votes for this ID
// count as commit votes.
BlockID CompleteID() { return BlockID{Filled(0x11, 32), PartSetHeader{2, Filled(0x22, 32)}}; }

// One signed entry and one absent entry, so that both shapes pass through validation, hashing and
// conversion. Each call builds a fresh commit with no cached hash, which the tests use to compute
// expected values independently of the block under test.
Commit LastCommit() {
  Commit commit;
  commit.height = 1;
  commit.block_id = CompleteID();
  commit.signatures = {CommitSig{BlockIDFlag::kCommit, Filled(0xa1, 20), kTime, platform::Bytes(64, 0xa1)},
                       NewCommitSigAbsent()};
  return commit;
}

// A block at height 2 whose header leaves its three content hashes unset, to be filled.
std::unique_ptr<Block> NewBlock(std::vector<std::string> txs = {"tx-one", "tx-two"}) {
  auto block = std::make_unique<Block>();
  block->header.version = {11, 1};
  block->header.chain_id = "vyr-lab-test-1";
  block->header.height = 2;
  block->header.time = kTime;
  block->header.last_block_id = CompleteID();
  block->header.validators_hash = Filled(0x35, 32);
  block->header.next_validators_hash = Filled(0x36, 32);
  block->header.proposer_address = Filled(0x44, 20);
  for (const auto& tx : txs) block->data.txs.Append(Tx(platform::ToBytes(tx)));
  // Hash and ValidateBasic both need a last commit; tests of its absence reset it.
  block->last_commit = LastCommit();
  return block;
}

// Evidence of a fixed text that fails its check when asked to.
class StubEvidence final : public Evidence {
 public:
  StubEvidence(std::string text, bool valid) : text_(std::move(text)), valid_(valid) {}
  std::vector<tendermint::abci::Misbehavior> ABCI() const override { return {}; }
  platform::Bytes Bytes() const override { return platform::ToBytes(text_); }
  // The same bytes for each stub, whatever its text, so a list hash that depends on the texts must
  // come from Bytes.
  platform::Bytes Hash() const override { return platform::Bytes(32, 0); }
  int64_t Height() const override { return 1; }
  std::string String() const override { return text_; }
  time::Timestamp Time() const override { return kTime; }
  platform::Result<void> ValidateBasic() const override {
    if (valid_) return platform::Ok();
    return platform::Error("bad " + text_);
  }
  std::string_view TypeName() const override { return "*types.StubEvidence"; }

 private:
  std::string text_;
  bool valid_;
};

// Maps success to the empty string, so a table of cases can state "no error" and an error text in
// the same column.
std::string Text(const platform::Result<void>& result) { return result ? "" : result.error().text(); }

// Covers the three sources of a block's hash: header hashes filled on demand, header hashes set
// beforehand, and the cached result.
TEST(Block, HashFillsOnlyUnsetHeaderHashes) {
  auto block = NewBlock();
  const auto hash = block->Hash();
  ASSERT_EQ(hash.size(), 32u);
  EXPECT_EQ(block->header.last_commit_hash, LastCommit().Hash());
  EXPECT_EQ(block->header.data_hash, block->data.Hash());
  EXPECT_EQ(block->header.evidence_hash, EvidenceData{}.Hash());
  EXPECT_EQ(hash, block->header.Hash());
  EXPECT_TRUE(block->ValidateBasic());
  EXPECT_TRUE(block->HashesTo(hash.Bytes()));
  EXPECT_FALSE(block->HashesTo({}));
  // A non-empty argument gets past the early return and reaches the real comparison.
  EXPECT_FALSE(block->HashesTo(Filled(0, 32).Bytes()));

  // The cache answers later calls even after a change.
  block->header.height = 3;
  // The height has changed, so a recomputed header hash would reflect the new height. Equality
  // shows that the cached value was returned.
  EXPECT_EQ(block->Hash(), hash);

  // A hash already set stays as it is.
  auto preset = NewBlock();
  preset->header.data_hash = Filled(0x77, 32);
  preset->Hash();
  EXPECT_EQ(preset->header.data_hash, Filled(0x77, 32));
  EXPECT_EQ(preset->header.last_commit_hash, LastCommit().Hash());
}

TEST(Block, WithoutLastCommit) {
  auto block = NewBlock();
  block->last_commit.reset();
  EXPECT_TRUE(block->Hash().empty());
  // Here the block's own hash is empty, so a 32-byte argument fails on length.
  EXPECT_FALSE(block->HashesTo(Filled(0, 32).Bytes()));
  EXPECT_EQ(Text(block->ValidateBasic()), "nil LastCommit");
}

// Several cases plant two faults at once and expect the one that is checked earlier, which fixes
// the order of the checks. Case 1, for instance, has both a zero height and no last commit, and
// the header's failure must win.
TEST(Block, ValidateBasicReportsTheFirstFault) {
  using Edit = std::function<void(Block&)>;
  const std::vector<std::pair<Edit, std::string>> cases = {
      {[](Block&) {}, ""},
      {[](Block& b) { b.header.height = 0, b.last_commit.reset(); }, "invalid header: zero Height"},
      {[](Block& b) { b.last_commit.reset(); }, "nil LastCommit"},
      {[](Block& b) { b.last_commit->signatures.clear(), b.header.data_hash = Filled(2, 32); },
       "wrong LastCommit: no signatures in commit"},
      {[](Block& b) { b.header.last_commit_hash = Filled(0x01, 32), b.header.data_hash = Filled(2, 32); },
       "wrong Header.LastCommitHash. Expected " + LastCommit().Hash().String() + ", got " + Filled(0x01, 32).String()},
      {[](Block& b) { b.header.data_hash = Filled(2, 32), b.header.evidence_hash = Filled(1, 32); },
       "wrong Header.DataHash. Expected " + NewBlock()->data.Hash().String() + ", got " + Filled(2, 32).String()},
      {[](Block& b) { b.header.evidence_hash = Filled(1, 32); },
       "wrong Header.EvidenceHash. Expected " + EvidenceData{}.Hash().String() + ", got " + Filled(1, 32).String()},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    auto block = NewBlock();
    block->Hash();  // fills the header
    // The edit follows the fill so that the planted faults are the sole ones. Without the fill,
    // the header's content hashes would be empty and even the untouched case 0 would fail.
    cases[i].first(*block);
    EXPECT_EQ(Text(block->ValidateBasic()), cases[i].second) << "case " << i;
  }
  EXPECT_EQ(Text(BlockValidateBasic(nullptr)), "nil block");
}

TEST(Block, ProtoRoundTrip) {
  auto block = NewBlock();
  // Hashing first fills the header, so the message carries the content hashes and the block read
  // back passes its check.
  const auto hash = block->Hash();
  const auto proto = block->ToProto();
  ASSERT_TRUE(proto.has_value());
  EXPECT_EQ(block->Size(), static_cast<int64_t>(proto->ByteSizeLong()));
  const auto back = BlockFromProto(&*proto);
  ASSERT_TRUE(back.check) << back.check.error().text();
  // The block read back has no cached hash, so this recomputes it from the converted fields.
  EXPECT_EQ((*back.value)->Hash(), hash);
  EXPECT_EQ((*back.value)->ToProto()->SerializeAsString(), proto->SerializeAsString());

  EXPECT_EQ(BlockFromProto(nullptr).check.error().text(), "nil block");
  EXPECT_EQ(BlockToProto(nullptr).error().text(), "nil Block");
  // Conversion failures come back without a block, in header, evidence, commit order.
  auto bad = *proto;
  // Header and commit are both broken here; either one alone is enough to withhold the block.
  bad.mutable_header()->mutable_time()->set_nanos(-1);
  bad.mutable_last_commit()->set_height(-1);
  EXPECT_FALSE(BlockFromProto(&bad).value.has_value());
  bad = *proto;
  // Entry 0 is the signed one, so losing its signature breaks the entry's own check.
  // CommitFromProto treats that as a failed conversion, and its text comes through unchanged.
  bad.mutable_last_commit()->mutable_signatures(0)->clear_signature();
  const auto commit_failed = BlockFromProto(&bad);
  EXPECT_FALSE(commit_failed.value.has_value());
  EXPECT_EQ(commit_failed.check.error().text(), "signature is missing");
  bad = *proto;
  // The added entry has no evidence kind set, so there is nothing to convert it to.
  bad.mutable_evidence()->add_evidence();
  EXPECT_FALSE(BlockFromProto(&bad).value.has_value());
  // A block that converts but fails its check comes back beside the failure.
  bad = *proto;
  bad.clear_last_commit();
  const auto no_commit = BlockFromProto(&bad);
  ASSERT_TRUE(no_commit.value.has_value());
  EXPECT_EQ(no_commit.check.error().text(), "nil LastCommit");
}

TEST(Block, MakePartSetCutsTheEncoding) {
  std::vector<std::string> txs;
  // Fifty transactions of 1000 bytes make an encoding of more than 50,000 bytes, which needs at
  // least 13 parts of 4096 and so tests real cutting.
  for (int i = 0; i < 50; ++i) txs.push_back(std::string(1000, static_cast<char>('a' + i % 26)));
  auto block = NewBlock(txs);
  // The block has not been hashed, and neither this encoding nor MakePartSet fills the header, so
  // both work on the same bytes.
  const auto encoded = *libs::protoio::MarshalDeterministic(*block->ToProto());
  const auto parts = block->MakePartSet(4096);
  ASSERT_TRUE(parts.has_value());
  // Adding 4095 before dividing rounds up: 4096 bytes give 1 part and 4097 give 2.
  EXPECT_EQ(parts->Total(), (encoded.size() + 4095) / 4096);
  EXPECT_TRUE(parts->IsComplete());
  EXPECT_EQ(parts->ByteSize(), static_cast<int64_t>(encoded.size()));
  EXPECT_EQ(parts->Hash(), NewPartSetFromData(encoded, 4096).Hash());

  EXPECT_EQ(BlockMakePartSet(nullptr, 4096).error().text(), "nil block");
  // A zero size skips the part count and reaches the part set, whose message is expected here.
  EXPECT_PROGRAM_STOP(block->MakePartSet(0), "NewPartSetFromData: part size must not be zero");
}

// Walks both sides of the 32-bit limit. The largest accepted size at 65536 bytes per part is
// 4294967295 full parts, and one byte more needs another part and is refused. The ull suffix keeps
// the products in 64 bits.
TEST(Block, PartCountBeyondThirtyTwoBits) {
  EXPECT_EQ(*CheckedPartCount(0, 65536), 0u);
  EXPECT_EQ(*CheckedPartCount(65537, 65536), 2u);
  EXPECT_EQ(*CheckedPartCount(0xffffffffull, 1), 0xffffffffu);
  EXPECT_EQ(CheckedPartCount(0x100000000ull, 1).error().text(), "block needs 4294967296 parts of 1 bytes, more than 4294967295");
  EXPECT_EQ(*CheckedPartCount(0xffffffffull * 65536, 65536), 0xffffffffu);
  EXPECT_FALSE(CheckedPartCount(0xffffffffull * 65536 + 1, 65536).has_value());
}

TEST(Block, ConcurrentHashAndChecks) {
  auto block = NewBlock();
  std::vector<std::thread> threads;
  // Sized before the threads start, so the vector does not reallocate and each thread writes its
  // own element.
  std::vector<HexBytes> hashes(8);
  for (size_t i = 0; i < hashes.size(); ++i) {
    // The index is captured by value because the loop variable moves on while the threads run.
    threads.emplace_back([&, i] {
      // Hash comes first in each thread, so the header is filled by the time that thread
      // validates. Skipping it would make ValidateBasic depend on which thread ran first.
      hashes[i] = block->Hash();
      (void)block->ValidateBasic();
      (void)block->MakePartSet(65536);
    });
  }
  // The results may be read only after the joins, which order the threads' writes before the
  // comparison.
  for (auto& thread : threads) thread.join();
  for (const auto& hash : hashes) EXPECT_EQ(hash, hashes[0]);
}

TEST(Block, Texts) {
  auto block = NewBlock();
  // Must be the first call on this block, because StringIndented prints the header as it was
  // before hashing. A Hash call ahead of it would put the filled hashes into the text.
  const auto text = block->StringIndented("");
  const auto hash = block->Hash().String();
  // The header's text is taken before the hash fills its unset hashes.
  auto fresh = NewBlock();
  const std::string header_text = fresh->header.StringIndented("  ");
  EXPECT_EQ(text, "Block{\n  " + header_text + "\n  " + fresh->data.StringIndented("  ") + "\n  " +
                      EvidenceData{}.StringIndented("  ") + "\n  " + LastCommit().StringIndented("  ") + "\n}#" + hash);
  EXPECT_EQ(block->StringShort(), "Block#" + hash);
  EXPECT_EQ(BlockStringShort(nullptr), "nil-Block");
  EXPECT_EQ(BlockStringIndented(nullptr, ""), "nil-Block");
}

TEST(Block, EvidenceChecksAndHash) {
  auto block = NewBlock();
  // The first item passes and the second fails, so the reported index must be 1.
  block->evidence.evidence = {std::make_shared<StubEvidence>("e0", true), std::make_shared<StubEvidence>("e1", false)};
  // Fills the evidence hash in the header, which the expectations below read.
  block->Hash();
  const platform::Bytes e0 = platform::ToBytes("e0");
  const platform::Bytes e1 = platform::ToBytes("e1");
  const std::vector<platform::Bytes> items = {e0, e1};
  // The expected root is built from the items' Bytes, in list order.
  EXPECT_EQ(block->header.evidence_hash.Bytes(), crypto::merkle::HashFromByteSlices(std::span<const platform::Bytes>(items)));
  EXPECT_EQ(Text(block->ValidateBasic()), "invalid evidence (#1): bad e1");
  // A kind without a protobuf form keeps the block from converting.
  EXPECT_FALSE(block->ToProto().has_value());
  // Size turns the failed conversion into 0, while MakePartSet reports it and the evidence list's
  // own ByteSize stops the program.
  EXPECT_EQ(block->Size(), 0);
  EXPECT_FALSE(block->MakePartSet(65536).has_value());
  EXPECT_PROGRAM_STOP(block->evidence.ByteSize(), "toproto: evidence is not recognized: *types.StubEvidence");
  EXPECT_EQ(block->evidence.StringIndented(""), "EvidenceData{\n  Evidence:e0\n  Evidence:e1\n}#" +
                                                    block->header.evidence_hash.String());
}

TEST(Data, HashAndText) {
  Data data;
  // Transaction i has i + 1 bytes, so the size printed on a line identifies which transaction it
  // shows.
  for (int i = 0; i < 25; ++i) data.txs.Append(Tx(platform::Bytes(static_cast<size_t>(i + 1), 0x42)));
  const auto text = data.StringIndented(">");
  std::vector<std::string> lines;
  // Splits at newlines and keeps the last piece: when no newline is left, the rest is taken and
  // the position becomes npos, which ends the loop.
  for (size_t at = 0, next; at != std::string::npos; at = next == std::string::npos ? next : next + 1) {
    next = text.find('\n', at);
    lines.push_back(text.substr(at, next == std::string::npos ? next : next - at));
  }
  // One opening line, 20 transactions with one line for the rest, and the closing line make 23.
  ASSERT_EQ(lines.size(), 1 + 21 + 1u);
  EXPECT_EQ(lines[1], ">  " + platform::hex::EncodeUpper(crypto::tmhash::Sha256(platform::Bytes(1, 0x42))) + " (1 bytes)");
  EXPECT_EQ(lines[20], ">  " + platform::hex::EncodeUpper(crypto::tmhash::Sha256(platform::Bytes(20, 0x42))) + " (20 bytes)");
  EXPECT_EQ(lines[21], ">  ... (25 total)");
  // Nothing follows the # because the data has not been hashed yet. After the Hash call below, the
  // text ends in the hash.
  EXPECT_EQ(lines[22], ">}#");
  const auto hash = data.Hash();
  EXPECT_EQ(hash.Bytes(), data.txs.Hash());
  EXPECT_TRUE(data.StringIndented("").ends_with("}#" + hash.String()));
  // An empty list still leaves its indented line, here two spaces.
  EXPECT_EQ(Data{}.StringIndented(""), "Data{\n  \n}#");
  EXPECT_EQ(DataStringIndented(nullptr, ""), "nil-Data");
  EXPECT_EQ(DataFromProto(data.ToProto()).Hash(), hash);
  EXPECT_EQ(Data{}.ToProto().txs_size(), 0);
}

TEST(EvidenceData, EmptyList) {
  EvidenceData evidence;
  // The root of an empty list is the SHA-256 of empty input, so a block without evidence still has
  // a 32-byte evidence hash.
  EXPECT_EQ(platform::hex::EncodeUpper(evidence.Hash().Bytes()), platform::hex::EncodeUpper(crypto::tmhash::Sha256({})));
  EXPECT_EQ(evidence.ByteSize(), 0);
  ASSERT_TRUE(evidence.ToProto().has_value());
  EXPECT_EQ(evidence.StringIndented(""), "EvidenceData{\n  \n}#" + evidence.Hash().String());
  EXPECT_EQ(EvidenceDataStringIndented(nullptr, ""), "nil-Evidence");
  EXPECT_EQ(EvidenceDataToProto(nullptr).error().text(), "nil evidence data");
  EXPECT_EQ(Text(evidence.FromProto(nullptr)), "nil evidenceData");
  tendermint::types::EvidenceList list;
  EXPECT_TRUE(evidence.FromProto(&list));
  // One entry with no kind set is enough to turn the accepted empty list into a refused one.
  list.add_evidence();
  EXPECT_FALSE(evidence.FromProto(&list));
}

}  // namespace
}  // namespace consensus::types
