// consensus/types/block.h — the unit the engine agrees on: header, transactions, evidence and the
// previous block's commit, with its check, its hash and its cutting into parts.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "consensus/libs/bytes/hex_bytes.h"
#include "consensus/libs/json/json.h"
#include "consensus/types/checked.h"
#include "consensus/types/commit.h"
#include "consensus/types/data.h"
#include "consensus/types/header.h"
#include "consensus/types/part_set.h"
#include "platform/result.h"
#include "tendermint/types/block.pb.h"

namespace consensus::types {

// ValidateBasic, Hash and MakePartSet hold the block's own lock for their whole run; other operations
// take none, and their callers must not change a block another thread reads.
class Block {
 public:
  using Proto = tendermint::types::Block;

  Header header;
  Data data;
  EvidenceData evidence;
  std::optional<Commit> last_commit;

  Block() = default;
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;

  // The header's check, then the last commit's, then the hashes the header names against those of
  // the commit, the data and the evidence. Fills their cached hashes.
  platform::Result<void> ValidateBasic() const;
  // The header hash once the header's unset hashes are filled in; empty without a last commit or while
  // the header has none. Once computed it answers every later call.
  libs::bytes::HexBytes Hash();
  // No for an empty hash.
  bool HashesTo(platform::ByteView hash);
  // The deterministic encoding cut into parts of `part_size` bytes. Refuses an encoding that would need
  // more than 2^32 - 1 parts; a part size of 0 stops the program.
  platform::Result<PartSet> MakePartSet(uint32_t part_size) const;
  // The encoded size; 0 when the block does not convert.
  int64_t Size() const;
  platform::Result<Proto> ToProto() const;

  // The texts end in the block hash, so they compute it as Hash does.
  std::string String() { return StringIndented(""); }
  std::string StringIndented(std::string_view indent);
  // "Block#" and the block hash.
  std::string StringShort();

  static auto JsonFields() {
    return std::tuple{libs::json::Field("header", &Block::header), libs::json::Field("data", &Block::data),
                      libs::json::Field("evidence", &Block::evidence),
                      libs::json::Field("last_commit", &Block::last_commit)};
  }

 private:
  // Sets the last-commit, data and evidence hashes of the header where they are unset.
  void FillHeader();

  mutable std::mutex mutex_;
  std::optional<libs::bytes::HexBytes> cached_hash_;
};

// The parts `size` bytes need at `part_size` bytes each; "block needs %d parts of %d bytes, more than
// 4294967295" beyond 32 bits. `part_size` must not be 0.
platform::Result<uint32_t> CheckedPartCount(uint64_t size, uint32_t part_size);

// The header, data, evidence and last commit converted in this order, the first failure returned
// without a block; otherwise the block with its own check.
Checked<std::shared_ptr<Block>> BlockFromProto(const Block::Proto* message);

// The forms of a block that may be absent: "nil block", "nil Block", "nil-Block".
platform::Result<void> BlockValidateBasic(const Block* block);
platform::Result<Block::Proto> BlockToProto(const Block* block);
platform::Result<PartSet> BlockMakePartSet(const Block* block, uint32_t part_size);
std::string BlockStringIndented(Block* block, std::string_view indent);
std::string BlockStringShort(Block* block);

}  // namespace consensus::types
