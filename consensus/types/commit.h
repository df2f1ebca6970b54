// consensus/types/commit.h — the proof that a block was decided: one entry per validator of the set,
// with or without vote extensions, the votes they stand for, and the commit hash.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "consensus/crypto/crypto.h"
#include "consensus/libs/bits/bit_array.h"
#include "consensus/libs/bytes/hex_bytes.h"
#include "consensus/libs/json/json.h"
#include "consensus/types/block_id.h"
#include "consensus/types/checked.h"
#include "consensus/types/time/time.h"
#include "consensus/types/vote.h"
#include "platform/bytes.h"
#include "platform/result.h"
#include "tendermint/types/types.pb.h"

namespace consensus::types {

inline constexpr size_t kMaxVoteExtensionSize = 1048576;

// What an entry says of its validator's precommit. Held in 32 bits, as the protobuf field is, so that no
// value read from outside turns into a valid flag by truncation.
enum class BlockIDFlag : int32_t {
  kUnknown = 0,
  kAbsent = 1,  // no vote received
  kCommit = 2,  // voted for the commit's block
  kNil = 3,     // voted for nil
};

// The time of an entry without a vote: 0001-01-01T00:00:00Z.
inline constexpr time::Timestamp kZeroTime{proto::kMinTimestampSeconds, 0};

struct CommitSig {
  using Proto = tendermint::types::CommitSig;

  BlockIDFlag block_id_flag = BlockIDFlag::kUnknown;
  crypto::Address validator_address;
  time::Timestamp timestamp;
  platform::Bytes signature;

  // The zero ID for an absent or nil entry, the commit's for a commit entry; any other flag stops the
  // program with "Unknown BlockIDFlag: %v".
  types::BlockID BlockID(const types::BlockID& commit_block_id) const;
  platform::Result<void> ValidateBasic() const;
  // "CommitSig{signature by address on flag @ time}", fingerprints for the byte strings.
  std::string String() const;
  Proto ToProto() const;
  // Copies the entry (refusing a time out of range) and runs ValidateBasic.
  platform::Result<void> FromProto(const Proto& message);

  static auto JsonFields() {
    return std::tuple{libs::json::Field("block_id_flag", &CommitSig::block_id_flag),
                      libs::json::Field("validator_address", &CommitSig::validator_address),
                      libs::json::Field("timestamp", &CommitSig::timestamp),
                      libs::json::Field("signature", &CommitSig::signature)};
  }
};

// Flag absent, no address or signature, the zero time.
CommitSig NewCommitSigAbsent();

struct ExtendedCommitSig {
  using Proto = tendermint::types::ExtendedCommitSig;

  CommitSig commit_sig;
  platform::Bytes extension;
  platform::Bytes extension_signature;

  types::BlockID BlockID(const types::BlockID& commit_block_id) const { return commit_sig.BlockID(commit_block_id); }
  platform::Result<void> ValidateBasic() const;
  // Whether the entry's extension fields suit extensions being `enabled` or not.
  platform::Result<void> EnsureExtension(bool enabled) const;
  std::string String() const;
  Proto ToProto() const;
  platform::Result<void> FromProto(const Proto& message);
};

ExtendedCommitSig NewExtendedCommitSigAbsent();

// The commit sig of a vote: the absent entry for no vote; flag commit for a complete block ID, nil for
// the zero one, and any other block ID stops the program.
CommitSig VoteCommitSig(const Vote* vote);
ExtendedCommitSig VoteExtendedCommitSig(const Vote* vote);

struct ExtendedCommit;
class ValidatorSet;
class VoteSet;

// Built once and not changed afterwards; used by one thread at a time until its hash is cached.
struct Commit {
  using Proto = tendermint::types::Commit;

  int64_t height = 0;
  int32_t round = 0;
  types::BlockID block_id;
  std::vector<CommitSig> signatures;

  // A copy with its own entries; the cached hash is taken over.
  Commit Clone() const { return *this; }
  // The precommit entry i stands for. An index outside the entries stops the program.
  Vote GetVote(int32_t validator_index) const;
  platform::Bytes VoteSignBytes(std::string_view chain_id, int32_t validator_index) const;
  int Size() const { return static_cast<int>(signatures.size()); }
  platform::Result<void> ValidateBasic() const;
  // The Merkle root of the entries' encodings, computed once. An entry time out of range stops the program.
  libs::bytes::HexBytes Hash() const;
  ExtendedCommit WrappedExtendedCommit() const;
  std::string StringIndented(std::string_view indent) const;
  Proto ToProto() const;
  // The precommit vote set (extensions refused) the entries' votes make over `val_set`. For a commit that
  // did not pass verification against that set: height 0, or a vote that fails its check or is not
  // added, stops the program.
  VoteSet ToVoteSet(std::string_view chain_id, const ValidatorSet& val_set) const;

  // Not serialised: unset until Hash fills it, never cleared.
  mutable std::optional<libs::bytes::HexBytes> cached_hash;

  static auto JsonFields() {
    return std::tuple{libs::json::Field("height", &Commit::height), libs::json::Field("round", &Commit::round),
                      libs::json::Field("block_id", &Commit::block_id),
                      libs::json::Field("signatures", &Commit::signatures)};
  }
};

// "nil Commit"; the block ID's conversion error; the first entry's; otherwise the commit with its check.
Checked<Commit> CommitFromProto(const Commit::Proto* message);

// "nil-Commit" for an absent commit.
std::string CommitStringIndented(const Commit* commit, std::string_view indent);

struct ExtendedCommit {
  using Proto = tendermint::types::ExtendedCommit;

  int64_t height = 0;
  int32_t round = 0;
  types::BlockID block_id;
  std::vector<ExtendedCommitSig> extended_signatures;

  // A copy with its own entries; the cached bit array is taken over.
  ExtendedCommit Clone() const { return *this; }
  // ToVoteSet of Commit with an extended vote set, the entries' extensions verified with their votes.
  VoteSet ToExtendedVoteSet(std::string_view chain_id, const ValidatorSet& val_set) const;
  // Each entry's EnsureExtension in order; the first failure.
  platform::Result<void> EnsureExtensions(bool enabled) const;
  Commit ToCommit() const;
  // GetVote with the extension and its signature. An index outside the entries stops the program.
  Vote GetExtendedVote(int32_t validator_index) const;
  Vote GetByIndex(int32_t validator_index) const { return GetExtendedVote(validator_index); }
  SignedMsgType Type() const { return SignedMsgType::SIGNED_MSG_TYPE_PRECOMMIT; }
  int64_t GetHeight() const { return height; }
  int32_t GetRound() const { return round; }
  int Size() const { return static_cast<int>(extended_signatures.size()); }
  // Bit i set for each entry that is not absent, computed once; absent for no entries.
  libs::bits::BitArray BitArray() const;
  bool IsCommit() const { return !extended_signatures.empty(); }
  platform::Result<void> ValidateBasic() const;
  Proto ToProto() const;

  // Not serialised: absent until BitArray fills it, never cleared.
  mutable libs::bits::BitArray cached_bit_array;
};

// Wrong height of a commit under verification; kept beside the error so callers can read the two.
struct ErrInvalidCommitHeight {
  int64_t expected = 0;
  int64_t actual = 0;
  // "Invalid commit -- wrong height: %v vs %v".
  std::string Error() const;
};

// Wrong number of entries of a commit under verification.
struct ErrInvalidCommitSignatures {
  int64_t expected = 0;
  int64_t actual = 0;
  // "Invalid commit -- wrong set size: %v vs %v".
  std::string Error() const;
};

}  // namespace consensus::types
