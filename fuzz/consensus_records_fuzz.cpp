// Consensus records from outside: the first byte picks the record, the rest is read as its protobuf form,
// converted, checked and hashed. Whatever the bytes say, nothing may crash, a converted record carries
// its fields back to protobuf, and its hash is stable.
#include <string>

#include "consensus/types/block.h"
#include "consensus/types/commit.h"
#include "consensus/types/header.h"
#include "consensus/types/vote.h"
#include "fuzz/fuzz.h"

namespace {

using consensus::types::Header;

// A missing value ends the run quietly, while a refusal by ValidateBasic does not: its answer is
// dropped, so headers that fail their own rules are still hashed, printed and converted.
void FuzzHeader(platform::ByteView bytes) {
  Header::Proto message;
  if (!message.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) return;
  auto header = consensus::types::HeaderFromProto(&message);
  if (!header.value) return;
  (void)header.value->ValidateBasic();
  const auto hash = header.value->Hash();
  fuzz::Check(hash == header.value->Hash(), "the header hash is stable");
  // An empty hash is an accepted answer tied to one field: with no validators_hash the header
  // hashes to nothing, and with one the hash must be non-empty.
  fuzz::Check(hash.empty() == header.value->validators_hash.empty(), "a decoded header has a hash with validators");
  (void)header.value->StringIndented("  ");
  const auto proto = header.value->ToProto();
  const auto back = consensus::types::HeaderFromProto(&proto);
  // The round trip is judged by hash, not field by field. For a header without validators_hash
  // both hashes are empty, so there it shows only that the field is still empty.
  fuzz::Check(back.value && back.value->Hash() == hash, "the protobuf form carries the header back");
}

void FuzzVote(platform::ByteView bytes) {
  consensus::types::Vote::Proto message;
  if (!message.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) return;
  auto vote = consensus::types::VoteFromProto(&message);
  if (!vote) return;
  const auto proto = vote->ToProto();
  // This comes before ValidateBasic so that votes failing that check must convert back too. Only
  // success is asked here, with no comparison of the two votes.
  fuzz::Check(consensus::types::VoteFromProto(&proto).has_value(), "the protobuf form carries the vote back");
  if (!vote->ValidateBasic()) return;
  // A vote that passed its check has sign bytes, a text and a key it does not verify under.
  (void)vote->String();
  (void)vote->EnsureExtension();
  const auto sign_bytes = consensus::types::VoteSignBytes("vyr-lab-test-1", proto);
  fuzz::Check(!sign_bytes.empty(), "sign bytes are never empty");
  (void)consensus::types::VoteExtensionSignBytes("vyr-lab-test-1", proto);
}

void FuzzCommit(platform::ByteView bytes) {
  consensus::types::Commit::Proto message;
  if (!message.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) return;
  auto commit = consensus::types::CommitFromProto(&message);
  if (!commit.value) return;
  // Every decoded entry passed its check, so every one has a block ID, a vote and a text.
  const auto hash = commit.value->Hash();
  // Hashing a clone instead of the same object twice also shows that Clone carries over what the
  // hash depends on.
  fuzz::Check(hash == commit.value->Clone().Hash(), "the commit hash is stable");
  (void)commit.value->StringIndented("  ");
  for (int i = 0; i < commit.value->Size(); ++i) {
    const auto vote = commit.value->GetVote(i);
    fuzz::Check(vote.validator_index == i, "a vote keeps its entry's index");
    (void)commit.value->VoteSignBytes("vyr-lab-test-1", i);
  }
  const auto extended = commit.value->WrappedExtendedCommit();
  (void)extended.ValidateBasic();
  (void)extended.EnsureExtensions(true);
  (void)extended.EnsureExtensions(false);
  fuzz::Check(extended.BitArray().Size() == commit.value->Size(), "one bit per entry");
  fuzz::Check(extended.ToCommit().Hash() == hash, "the extended form carries the commit back");
  const auto proto = commit.value->ToProto();
  const auto back = consensus::types::CommitFromProto(&proto);
  fuzz::Check(back.value && back.value->Hash() == hash, "the protobuf form carries the commit back");
}

void FuzzBlock(platform::ByteView bytes) {
  consensus::types::Block::Proto message;
  if (!message.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) return;
  auto converted = consensus::types::BlockFromProto(&message);
  if (!converted.value) return;
  // The first star reaches the held pointer, the second the block itself. The reference owns
  // nothing, so converted has to stay alive and unchanged while block is in use.
  auto& block = **converted.value;
  (void)block.ValidateBasic();
  const auto hash = block.Hash();
  fuzz::Check(hash == block.Hash(), "the block hash is stable");
  fuzz::Check(hash.empty() || block.HashesTo(hash.Bytes()), "a block hashes to its hash");
  (void)block.StringShort();
  const auto parts = block.MakePartSet(consensus::types::kBlockPartSizeBytes);
  // The next check dereferences parts, so this one has to come first.
  fuzz::Check(parts.has_value() && parts->IsComplete(), "a decoded block cuts into a complete part set");
  fuzz::Check(parts->ByteSize() == block.Size(), "the parts hold the whole encoding");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Without a first byte there is no record to pick, and size - 1 would wrap around to a huge
  // length.
  if (size == 0) return 0;
  const auto rest = fuzz::Input(data + 1, size - 1);
  // The remainder picks the reader: a first byte of 6 gives 2 and goes to FuzzBlock. Renumbering
  // the cases changes which reader a saved input reaches.
  switch (data[0] % 4) {
    case 0:
      FuzzHeader(rest);
      break;
    case 1:
      FuzzVote(rest);
      break;
    case 2:
      FuzzBlock(rest);
      break;
    case 3:
      FuzzCommit(rest);
      break;
  }
  return 0;
}
