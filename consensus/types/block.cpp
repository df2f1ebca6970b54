/*
 * Checks, hashes, converts and cuts up a block. Hash fills the header's unset content hashes,
 * takes the header's hash and caches it; ValidateBasic recomputes the same content hashes and
 * compares them with what the header names. ToProto is the shared base of Size and MakePartSet,
 * and BlockFromProto reverses it and ends with the block's own check. The mutex is not recursive,
 * so code that holds it must not call Hash, ValidateBasic or MakePartSet.
 */
#include "consensus/types/block.h"

#include <fmt/format.h>

#include <limits>
#include <memory>

#include "consensus/libs/protoio/protoio.h"

namespace consensus::types {
namespace {

// The expected value is the hash recomputed from the content, and the got value is the one the
// header carries.
platform::Error HashMismatch(std::string_view field, const libs::bytes::HexBytes& expected,
                             const libs::bytes::HexBytes& got) {
  return platform::Error(fmt::format("wrong Header.{}. Expected {}, got {}", field, expected.String(), got.String()));
}

}  // namespace

platform::Result<void> Block::ValidateBasic() const {
  std::lock_guard lock(mutex_);
  // The order decides which failure is reported when several are present. The nil test must also
  // stay ahead of the dereferences of last_commit below.
  if (auto checked = header.ValidateBasic(); !checked) return platform::Error::Wrap(checked.error(), "invalid header");
  if (!last_commit) return platform::Error("nil LastCommit");
  if (auto checked = last_commit->ValidateBasic(); !checked) {
    return platform::Error::WithCause("wrong LastCommit: " + checked.error().text(), checked.error());
  }
  if (const auto hash = last_commit->Hash(); header.last_commit_hash != hash) {
    return HashMismatch("LastCommitHash", hash, header.last_commit_hash);
  }
  if (const auto hash = data.Hash(); header.data_hash != hash) return HashMismatch("DataHash", hash, header.data_hash);
  // Items are checked before their combined hash, so a bad item is reported by its zero-based
  // index and not as a hash mismatch.
  for (size_t i = 0; i < evidence.evidence.size(); ++i) {
    if (auto checked = evidence.evidence[i]->ValidateBasic(); !checked) {
      return platform::Error::WithCause(fmt::format("invalid evidence (#{}): {}", i, checked.error().text()),
                                        checked.error());
    }
  }
  if (const auto hash = evidence.Hash(); header.evidence_hash != hash) {
    return HashMismatch("EvidenceHash", hash, header.evidence_hash);
  }
  return platform::Ok();
}

// Expects the caller to hold the lock and to have made sure that last_commit is present, since it
// is dereferenced here. Hash does both.
void Block::FillHeader() {
  if (header.last_commit_hash.empty()) header.last_commit_hash = last_commit->Hash();
  if (header.data_hash.empty()) header.data_hash = data.Hash();
  if (header.evidence_hash.empty()) header.evidence_hash = evidence.Hash();
}

libs::bytes::HexBytes Block::Hash() {
  std::lock_guard lock(mutex_);
  // This test comes before the cache, so a block whose last commit was removed answers empty even
  // if a hash was cached earlier.
  if (!last_commit) return {};
  if (cached_hash_) return *cached_hash_;
  FillHeader();
  auto hash = header.Hash();
  // A header without a hash leaves the cache unset, so a later call may still compute one.
  if (!hash.empty()) cached_hash_ = hash;
  return hash;
}

// Takes no lock itself because Hash does. A block without a hash yields an empty range, which
// cannot equal the non-empty argument.
bool Block::HashesTo(platform::ByteView hash) {
  if (hash.empty()) return false;
  const auto own = Hash();
  return std::ranges::equal(own.Bytes(), hash);
}

// Counts in 64 bits and narrows after the limit test. At 65536 bytes per part, 65537 bytes give 2
// parts; at 1 byte per part, 4294967296 bytes are refused.
platform::Result<uint32_t> CheckedPartCount(uint64_t size, uint32_t part_size) {
  const uint64_t count = PartCount(size, part_size);
  if (count > std::numeric_limits<uint32_t>::max()) {
    return platform::Error(fmt::format("block needs {} parts of {} bytes, more than {}", count, part_size,
                                       std::numeric_limits<uint32_t>::max()));
  }
  return static_cast<uint32_t>(count);
}

platform::Result<PartSet> Block::MakePartSet(uint32_t part_size) const {
  std::lock_guard lock(mutex_);
  // Header hashes are encoded as they stand, since this const method does not fill them. Call Hash
  // first if the parts must carry them.
  auto proto = ToProto();
  if (!proto) return proto.error();
  auto encoded = libs::protoio::MarshalDeterministic(*proto);
  if (!encoded) return encoded.error();
  // A part size of 0 goes on to the part set's own stop.
  if (part_size != 0) {
    if (auto count = CheckedPartCount(encoded->size(), part_size); !count) return count.error();
  }
  // The encoding is moved into shared ownership here, so its size has to be read before this
  // point.
  return NewPartSetFromData(std::make_shared<const platform::Bytes>(std::move(*encoded)), part_size);
}

int64_t Block::Size() const {
  auto proto = ToProto();
  if (!proto) return 0;
  return static_cast<int64_t>(proto->ByteSizeLong());
}

platform::Result<Block::Proto> Block::ToProto() const {
  Proto out;
  *out.mutable_header() = header.ToProto();
  *out.mutable_data() = data.ToProto();
  auto evidence_proto = evidence.ToProto();
  if (!evidence_proto) return evidence_proto.error();
  *out.mutable_evidence() = std::move(*evidence_proto);
  // An absent commit leaves the field unset, which lets BlockFromProto tell it from a commit with
  // default values.
  if (last_commit) *out.mutable_last_commit() = last_commit->ToProto();
  return out;
}

std::string Block::StringIndented(std::string_view indent) {
  const std::string inner = std::string(indent) + "  ";
  // In this order: the hash last, after the header's text, since computing it fills unset header hashes.
  const std::string header_text = header.StringIndented(inner);
  const std::string data_text = data.StringIndented(inner);
  const std::string evidence_text = evidence.StringIndented(inner);
  const std::string commit_text = CommitStringIndented(last_commit ? &*last_commit : nullptr, inner);
  // Hash takes the lock, so this method must not hold it.
  const std::string hash_text = Hash().String();
  return fmt::format("Block{{\n{0}  {1}\n{0}  {2}\n{0}  {3}\n{0}  {4}\n{0}}}#{5}", indent, header_text, data_text,
                     evidence_text, commit_text, hash_text);
}

std::string Block::StringShort() { return "Block#" + Hash().String(); }

Checked<std::shared_ptr<Block>> BlockFromProto(const Block::Proto* message) {
  if (message == nullptr) return {std::nullopt, platform::Error("nil block")};
  auto block = std::make_shared<Block>();
  auto header = HeaderFromProto(&message->header());
  // Tests the check and not the value, so a header that was read but failed its own check also
  // ends the conversion. The commit below is treated the same way.
  if (!header.check) return {std::nullopt, std::move(header.check)};
  block->header = std::move(*header.value);
  block->data = DataFromProto(message->data());
  if (auto read = block->evidence.FromProto(&message->evidence()); !read) return {std::nullopt, std::move(read)};
  if (message->has_last_commit()) {
    auto commit = CommitFromProto(&message->last_commit());
    if (!commit.check) return {std::nullopt, std::move(commit.check)};
    block->last_commit = std::move(*commit.value);
  }
  // The check runs before the pointer is moved into the result. If it fails, the block is still
  // handed back beside the failure.
  auto checked = block->ValidateBasic();
  return {std::move(block), std::move(checked)};
}

platform::Result<void> BlockValidateBasic(const Block* block) {
  if (block == nullptr) return platform::Error("nil block");
  return block->ValidateBasic();
}

platform::Result<Block::Proto> BlockToProto(const Block* block) {
  if (block == nullptr) return platform::Error("nil Block");
  return block->ToProto();
}

platform::Result<PartSet> BlockMakePartSet(const Block* block, uint32_t part_size) {
  if (block == nullptr) return platform::Error("nil block");
  return block->MakePartSet(part_size);
}

std::string BlockStringIndented(Block* block, std::string_view indent) {
  return block == nullptr ? "nil-Block" : block->StringIndented(indent);
}

std::string BlockStringShort(Block* block) { return block == nullptr ? "nil-Block" : block->StringShort(); }

}  // namespace consensus::types
