/*
 * Holds the precommit signatures that back a block, in a plain and an extended form, the latter
 * adding vote extensions. Votes become entries through VoteCommitSig and VoteExtendedCommitSig,
 * and entries become votes again through GetVote and GetExtendedVote, which the vote-set
 * rebuilders use. An entry's position is its validator's index, so absent validators keep a
 * placeholder and the order must not change. Bad input from messages comes back as an error, while
 * broken preconditions such as an index out of range stop the program. Commit hashes and extended
 * bit arrays are cached on first use, so a commit should not be edited after that.
 */
#include "consensus/types/commit.h"

#include <fmt/format.h>

#include "consensus/crypto/merkle/tree.h"
#include "consensus/libs/protoio/protoio.h"
#include "consensus/types/key_types.h"
#include "consensus/types/validator_set.h"
#include "consensus/types/vote_set.h"

namespace consensus::types {

using platform::ToBytes;

namespace {

void SetBytes(std::string* field, platform::ByteView value) { field->assign(value.begin(), value.end()); }

// The size is converted to signed so that both sides compare as int64_t. A size equal to the limit
// passes.
bool TooBig(size_t size, int64_t limit) { return static_cast<int64_t>(size) > limit; }

void CheckIndex(int32_t index, size_t size) {
  // The negative test comes first, so the cast sees values from 0 up. With 2 entries, 0 and 1 pass
  // and 2 stops the program.
  if (index < 0 || static_cast<size_t>(index) >= size) {
    platform::fatal(fmt::format("validator index {} outside the {} commit entries", index, size));
  }
}

// Fills the common entry fields; the time is refused out of range, as every decoder does.
platform::Result<void> CopyEntry(CommitSig& entry, int32_t flag, const std::string& address,
                                 const google::protobuf::Timestamp& timestamp, const std::string& signature) {
  auto t = time::FromProto(timestamp);
  if (!t) return t.error();
  // The number is stored without a test. An unknown flag survives until ValidateBasic, whose
  // default case refuses it.
  entry.block_id_flag = static_cast<BlockIDFlag>(flag);
  entry.validator_address = crypto::Address(ToBytes(address));
  entry.timestamp = *t;
  entry.signature = ToBytes(signature);
  return platform::Ok();
}

std::string EnsureText(std::string_view what, const CommitSig& entry) {
  return fmt::format("{}; validator addr {}, timestamp {}", what, entry.validator_address.String(),
                     time::DefaultText(entry.timestamp));
}

// Rebuilds the precommit a validator signed by joining what the commit shares (height, round,
// block ID) with what the entry holds. Extensions are left to GetExtendedVote.
Vote EntryVote(int64_t height, int32_t round, const BlockID& commit_block_id, const CommitSig& entry,
               int32_t validator_index) {
  Vote vote;
  vote.type = SignedMsgType::SIGNED_MSG_TYPE_PRECOMMIT;
  vote.height = height;
  vote.round = round;
  // Not the commit's ID as such: for a nil or absent entry this gives an empty ID, so the rebuilt
  // vote matches what was voted for.
  vote.block_id = entry.BlockID(commit_block_id);
  vote.timestamp = entry.timestamp;
  vote.validator_address = entry.validator_address;
  vote.validator_index = validator_index;
  vote.signature = entry.signature;
  return vote;
}

// The checks both commit kinds share; `kind` names the entries and the commit in the texts.
template <typename Entries>
platform::Result<void> CheckCommit(int64_t height, int32_t round, const BlockID& block_id, const Entries& entries,
                                   std::string_view nil_text, std::string_view entry_kind) {
  if (height < 0) return platform::Error("negative Height");
  if (round < 0) return platform::Error("negative Round");
  // Height 0 passes without a look at the block ID or the entries, so an empty commit at height 0
  // is valid while the same commit at height 1 is refused as being for a nil block.
  if (height == 0) return platform::Ok();
  if (block_id.IsZero()) return platform::Error(std::string(nil_text));
  if (entries.empty()) return platform::Error("no signatures in commit");
  for (size_t i = 0; i < entries.size(); ++i) {
    // The first bad entry ends the loop. Its index is its validator index, and the original error
    // is kept as the cause.
    if (auto checked = entries[i].ValidateBasic(); !checked) {
      return platform::Error::WithCause(fmt::format("wrong {} #{}: {}", entry_kind, i, checked.error().text()),
                                        checked.error());
    }
  }
  return platform::Ok();
}

// These overloads let the template below read the flag of either entry type, since the extended
// one nests it in commit_sig.
BlockIDFlag EntryFlag(const CommitSig& entry) { return entry.block_id_flag; }
BlockIDFlag EntryFlag(const ExtendedCommitSig& entry) { return entry.commit_sig.block_id_flag; }

// Adds the vote of every entry that is not absent; the two texts name the commit kind in the stops.
template <typename Entries, typename GetVote>
void RebuildVoteSet(VoteSet& set, const Entries& entries, GetVote get_vote, std::string_view invalid_text,
                    std::string_view not_added_text) {
  for (size_t i = 0; i < entries.size(); ++i) {
    // Skipping does not renumber: entries commit, absent, commit yield votes with indexes 0 and 2.
    if (EntryFlag(entries[i]) == BlockIDFlag::kAbsent) continue;
    const Vote vote = get_vote(static_cast<int32_t>(i));
    // Checked before adding so that a malformed vote is reported apart from one the set turns
    // down.
    if (auto checked = vote.ValidateBasic(); !checked) {
      platform::fatal(fmt::format("{}: {}", invalid_text, checked.error().text()));
    }
    const auto result = set.AddVote(&vote);
    // A vote that was not added stops the program even when no error came with it, for which the
    // text shows "<nil>".
    if (!result.added || result.error) {
      platform::fatal(fmt::format("{}: {}", not_added_text, result.error ? result.error->text() : "<nil>"));
    }
  }
}

}  // namespace

// Gives the block ID this entry's validator voted for, which is the commit's ID only for a commit
// flag. An unknown flag stops the program, so entries from outside need ValidateBasic first.
BlockID CommitSig::BlockID(const types::BlockID& commit_block_id) const {
  switch (block_id_flag) {
    case BlockIDFlag::kAbsent:
    case BlockIDFlag::kNil:
      return {};
    case BlockIDFlag::kCommit:
      return commit_block_id;
    default:
      platform::fatal(fmt::format("Unknown BlockIDFlag: {}", static_cast<int32_t>(block_id_flag)));
  }
}

platform::Result<void> CommitSig::ValidateBasic() const {
  switch (block_id_flag) {
    case BlockIDFlag::kAbsent:
      // An absent entry must carry nothing. The time has to equal kZeroTime exactly, which is what
      // NewCommitSigAbsent sets.
      if (!validator_address.empty()) return platform::Error("validator address is present");
      if (timestamp != kZeroTime) return platform::Error("time is present");
      if (!signature.empty()) return platform::Error("signature is present");
      return platform::Ok();
    case BlockIDFlag::kCommit:
    // A nil vote is signed too, so it needs an address and a signature just as a commit vote does.
    case BlockIDFlag::kNil:
      if (validator_address.size() != kAddressSize) {
        return platform::Error(fmt::format("expected ValidatorAddress size to be {} bytes, got {} bytes",
                                           kAddressSize, validator_address.size()));
      }
      if (signature.empty()) return platform::Error("signature is missing");
      if (TooBig(signature.size(), ConsensusSignatureSizeLimit)) {
        return platform::Error(fmt::format("signature is too big (max: {})", ConsensusSignatureSizeLimit));
      }
      return platform::Ok();
    default:
      return platform::Error(fmt::format("unknown BlockIDFlag: {}", static_cast<int32_t>(block_id_flag)));
  }
}

std::string CommitSig::String() const {
  return fmt::format("CommitSig{{{} by {} on {} @ {}}}", Fingerprint(signature), Fingerprint(validator_address.Bytes()),
                     static_cast<int32_t>(block_id_flag), time::CanonicalTime(timestamp));
}

CommitSig::Proto CommitSig::ToProto() const {
  Proto out;
  // The flag is cast by number, so the values of the two enums must stay equal.
  out.set_block_id_flag(static_cast<tendermint::types::BlockIDFlag>(block_id_flag));
  SetBytes(out.mutable_validator_address(), validator_address.Bytes());
  *out.mutable_timestamp() = time::ToProto(timestamp);
  SetBytes(out.mutable_signature(), signature);
  return out;
}

platform::Result<void> CommitSig::FromProto(const Proto& message) {
  // Reads into a local entry, so a refused timestamp leaves this object as it was. The check at
  // the end runs after the assignment, so when that fails the object already holds the new values.
  CommitSig entry;
  if (auto copied = CopyEntry(entry, message.block_id_flag(), message.validator_address(), message.timestamp(),
                              message.signature());
      !copied) {
    return copied;
  }
  *this = std::move(entry);
  return ValidateBasic();
}

CommitSig NewCommitSigAbsent() { return CommitSig{BlockIDFlag::kAbsent, {}, kZeroTime, {}}; }

platform::Result<void> ExtendedCommitSig::ValidateBasic() const {
  if (auto checked = commit_sig.ValidateBasic(); !checked) return checked;
  // For commit entries this checks sizes alone. A missing extension signature passes here, because
  // whether one is required depends on extensions being enabled, which EnsureExtension is told.
  if (commit_sig.block_id_flag == BlockIDFlag::kCommit) {
    if (extension.size() > kMaxVoteExtensionSize) {
      return platform::Error(fmt::format("vote extension is too big (max: {})", kMaxVoteExtensionSize));
    }
    if (TooBig(extension_signature.size(), ConsensusSignatureSizeLimit)) {
      return platform::Error(fmt::format("vote extension signature is too big (max: {})", ConsensusSignatureSizeLimit));
    }
    return platform::Ok();
  }
  // Outside commit entries, extension bytes without a signature are refused here.
  if (extension_signature.empty() && !extension.empty()) {
    return platform::Error("vote extension signature absent on vote with extension");
  }
  return platform::Ok();
}

// Applies the rule for whether extensions are in use. When enabled, a commit entry needs an
// extension signature, though its extension may be empty, and other entries must have neither.
// When disabled, no entry may have either.
platform::Result<void> ExtendedCommitSig::EnsureExtension(bool enabled) const {
  if (enabled) {
    if (commit_sig.block_id_flag == BlockIDFlag::kCommit) {
      if (extension_signature.empty()) return platform::Error(EnsureText("vote extension signature is missing", commit_sig));
      return platform::Ok();
    }
    if (!extension.empty()) return platform::Error(EnsureText("non-commit vote extension present", commit_sig));
    if (!extension_signature.empty()) {
      return platform::Error(EnsureText("non-commit vote extension signature present", commit_sig));
    }
    return platform::Ok();
  }
  if (!extension.empty()) {
    return platform::Error(EnsureText("vote extension present but extensions disabled", commit_sig));
  }
  if (!extension_signature.empty()) {
    return platform::Error(EnsureText("vote extension signature present but extensions disabled", commit_sig));
  }
  return platform::Ok();
}

std::string ExtendedCommitSig::String() const {
  return fmt::format("ExtendedCommitSig{{{} with {} {}}}", commit_sig.String(), Fingerprint(extension),
                     Fingerprint(extension_signature));
}

ExtendedCommitSig::Proto ExtendedCommitSig::ToProto() const {
  Proto out;
  // The message is flat: the fields of the nested commit_sig are written directly beside the
  // extension fields, and FromProto reads them back the same way.
  out.set_block_id_flag(static_cast<tendermint::types::BlockIDFlag>(commit_sig.block_id_flag));
  SetBytes(out.mutable_validator_address(), commit_sig.validator_address.Bytes());
  *out.mutable_timestamp() = time::ToProto(commit_sig.timestamp);
  SetBytes(out.mutable_signature(), commit_sig.signature);
  SetBytes(out.mutable_extension(), extension);
  SetBytes(out.mutable_extension_signature(), extension_signature);
  return out;
}

platform::Result<void> ExtendedCommitSig::FromProto(const Proto& message) {
  ExtendedCommitSig entry;
  // Works like CommitSig::FromProto: a bad time leaves the object unchanged, a failed final check
  // does not.
  if (auto copied = CopyEntry(entry.commit_sig, message.block_id_flag(), message.validator_address(),
                              message.timestamp(), message.signature());
      !copied) {
    return copied;
  }
  entry.extension = ToBytes(message.extension());
  entry.extension_signature = ToBytes(message.extension_signature());
  *this = std::move(entry);
  return ValidateBasic();
}

ExtendedCommitSig NewExtendedCommitSigAbsent() { return ExtendedCommitSig{NewCommitSigAbsent(), {}, {}}; }

// Derives the flag from the vote's block ID. A null pointer stands for a validator with no vote,
// so a list with gaps converts position by position.
CommitSig VoteCommitSig(const Vote* vote) {
  if (vote == nullptr) return NewCommitSigAbsent();
  BlockIDFlag flag;
  // An ID may be neither complete nor zero, such as a 32-byte hash with a part total of 0. No flag
  // describes that, so it stops the program.
  if (vote->block_id.IsComplete()) {
    flag = BlockIDFlag::kCommit;
  } else if (vote->block_id.IsZero()) {
    flag = BlockIDFlag::kNil;
  } else {
    platform::fatal(fmt::format("Invalid vote {} - expected BlockID to be either empty or complete", vote->String()));
  }
  return CommitSig{flag, vote->validator_address, vote->timestamp, vote->signature};
}

ExtendedCommitSig VoteExtendedCommitSig(const Vote* vote) {
  if (vote == nullptr) return NewExtendedCommitSigAbsent();
  // Both extension fields are carried over whatever the flag is; the checks above decide whether
  // they are allowed.
  return ExtendedCommitSig{VoteCommitSig(vote), vote->extension, vote->extension_signature};
}

// Asking for an absent validator is allowed and gives a vote with an empty block ID, address and
// signature, provided the entry is well formed. Callers that need real votes must look at the flag
// first, as RebuildVoteSet does.
Vote Commit::GetVote(int32_t validator_index) const {
  CheckIndex(validator_index, signatures.size());
  return EntryVote(height, round, block_id, signatures[static_cast<size_t>(validator_index)], validator_index);
}

// Rebuilds the vote because the signed bytes depend on the ID this validator voted for, which
// differs between commit and nil entries of the same commit.
platform::Bytes Commit::VoteSignBytes(std::string_view chain_id, int32_t validator_index) const {
  return types::VoteSignBytes(chain_id, GetVote(validator_index));
}

platform::Result<void> Commit::ValidateBasic() const {
  return CheckCommit(height, round, block_id, signatures, "commit cannot be for nil block", "CommitSig");
}

// Computes a Merkle root with one leaf per entry, absent ones included, so moving an entry changes
// the result. Height, round and block ID are not part of it.
libs::bytes::HexBytes Commit::Hash() const {
  // Later changes to the entries are not noticed once this is set. The cache is written from a
  // const method without a lock, so threads sharing a commit need one outside, such as the lock
  // Block holds in Hash and ValidateBasic.
  if (cached_hash) return *cached_hash;
  std::vector<platform::Bytes> leaves;
  leaves.reserve(signatures.size());
  for (const auto& entry : signatures) {
    // There is no error to return from here, so a time that cannot be encoded stops the program.
    // Entries read by FromProto have already passed a range check.
    if (!time::InRange(entry.timestamp)) {
      platform::fatal("commit entry time out of range: " + time::CanonicalTime(entry.timestamp));
    }
    auto encoded = libs::protoio::MarshalDeterministic(entry.ToProto());
    if (!encoded) platform::fatal(encoded.error().text());
    leaves.push_back(std::move(*encoded));
  }
  cached_hash = libs::bytes::HexBytes(crypto::merkle::HashFromByteSlices(std::span<const platform::Bytes>(leaves)));
  return *cached_hash;
}

// Lifts a plain commit into the extended type with empty extension fields. The result passes
// EnsureExtensions(false), but fails EnsureExtensions(true) as soon as one entry has the commit
// flag.
ExtendedCommit Commit::WrappedExtendedCommit() const {
  ExtendedCommit out;
  out.height = height;
  out.round = round;
  out.block_id = block_id;
  out.extended_signatures.reserve(signatures.size());
  for (const auto& entry : signatures) out.extended_signatures.push_back(ExtendedCommitSig{entry, {}, {}});
  return out;
}

// Prints the cached hash and does not compute one, so the text ends in a bare # until Hash has
// run.
std::string Commit::StringIndented(std::string_view indent) const {
  std::string entries;
  for (size_t i = 0; i < signatures.size(); ++i) {
    // The first entry takes its indent from the format string below, so the separator is added
    // from the second on.
    if (i > 0) entries += fmt::format("\n{}    ", indent);
    entries += signatures[i].String();
  }
  return fmt::format(
      "Commit{{\n{0}  Height:     {1}\n{0}  Round:      {2}\n{0}  BlockID:    {3}\n{0}  Signatures:\n{0}    {4}\n{0}}}#{5}",
      indent, height, round, block_id.String(), entries, cached_hash ? cached_hash->String() : "");
}

std::string CommitStringIndented(const Commit* commit, std::string_view indent) {
  return commit == nullptr ? "nil-Commit" : commit->StringIndented(indent);
}

Commit::Proto Commit::ToProto() const {
  Proto out;
  out.set_height(height);
  out.set_round(round);
  *out.mutable_block_id() = block_id.ToProto();
  for (const auto& entry : signatures) *out.add_signatures() = entry.ToProto();
  return out;
}

Checked<Commit> CommitFromProto(const Commit::Proto* message) {
  if (message == nullptr) return {std::nullopt, platform::Error("nil Commit")};
  auto block_id = BlockIDFromProto(&message->block_id());
  // A block ID that was read but fails its own check also ends the conversion without a commit.
  if (!block_id.check) return {std::nullopt, std::move(block_id.check)};
  Commit commit;
  commit.height = message->height();
  commit.round = message->round();
  commit.block_id = std::move(*block_id.value);
  commit.signatures.reserve(static_cast<size_t>(message->signatures_size()));
  for (const auto& entry : message->signatures()) {
    CommitSig sig;
    // An entry's failed check returns no commit. What can still fail beside a returned commit are
    // the commit-wide rules, such as a negative height or a missing signature list.
    if (auto read = sig.FromProto(entry); !read) return {std::nullopt, std::move(read)};
    commit.signatures.push_back(std::move(sig));
  }
  // Evaluated before the commit is moved into the result.
  auto checked = commit.ValidateBasic();
  return {std::move(commit), std::move(checked)};
}

platform::Result<void> ExtendedCommit::EnsureExtensions(bool enabled) const {
  // Returns the first failure in validator order. A commit without entries passes either way.
  for (const auto& entry : extended_signatures) {
    if (auto ensured = entry.EnsureExtension(enabled); !ensured) return ensured;
  }
  return platform::Ok();
}

// Drops the extensions and their signatures and keeps one entry per validator in place, so indexes
// stay valid. The new commit starts without a cached hash.
Commit ExtendedCommit::ToCommit() const {
  Commit out;
  out.height = height;
  out.round = round;
  out.block_id = block_id;
  out.signatures.reserve(extended_signatures.size());
  for (const auto& entry : extended_signatures) out.signatures.push_back(entry.commit_sig);
  return out;
}

// Replays the entries as precommits into a new set for the commit's height and round. A vote that
// fails its check or is not added stops the program, so the commit must fit the given validator
// set.
VoteSet Commit::ToVoteSet(std::string_view chain_id, const ValidatorSet& val_set) const {
  VoteSet set = NewVoteSet(chain_id, height, round, SignedMsgType::SIGNED_MSG_TYPE_PRECOMMIT, val_set);
  RebuildVoteSet(set, signatures, [this](int32_t i) { return GetVote(i); },
                 "failed to validate vote reconstructed from commit", "failed to reconstruct vote set from commit");
  return set;
}

VoteSet ExtendedCommit::ToExtendedVoteSet(std::string_view chain_id, const ValidatorSet& val_set) const {
  VoteSet set = NewExtendedVoteSet(chain_id, height, round, SignedMsgType::SIGNED_MSG_TYPE_PRECOMMIT, val_set);
  // Uses GetExtendedVote so that each vote reaches the set with its extension and extension
  // signature.
  RebuildVoteSet(set, extended_signatures, [this](int32_t i) { return GetExtendedVote(i); },
                 "failed to validate vote reconstructed from LastCommit",
                 "failed to reconstruct vote set from extended commit");
  return set;
}

Vote ExtendedCommit::GetExtendedVote(int32_t validator_index) const {
  CheckIndex(validator_index, extended_signatures.size());
  const auto& entry = extended_signatures[static_cast<size_t>(validator_index)];
  // The shared part comes from the nested plain entry; the extension fields are added afterwards
  // because EntryVote leaves them unset.
  Vote vote = EntryVote(height, round, block_id, entry.commit_sig, validator_index);
  vote.extension = entry.extension;
  vote.extension_signature = entry.extension_signature;
  return vote;
}

libs::bits::BitArray ExtendedCommit::BitArray() const {
  // The cached array is returned as it was first built, so flags changed later do not show.
  if (!cached_bit_array.IsAbsent()) return cached_bit_array;
  auto bits = libs::bits::NewBitArray(static_cast<int64_t>(extended_signatures.size()));
  for (size_t i = 0; i < extended_signatures.size(); ++i) {
    // A nil vote counts as present: entries commit, absent, nil give the bits 1, 0, 1.
    bits.SetIndex(static_cast<int64_t>(i), extended_signatures[i].commit_sig.block_id_flag != BlockIDFlag::kAbsent);
  }
  cached_bit_array = bits;
  return cached_bit_array;
}

platform::Result<void> ExtendedCommit::ValidateBasic() const {
  // Shares its rules with Commit, including the pass at height 0. Whether extensions are required
  // is left to EnsureExtensions, which callers run separately.
  return CheckCommit(height, round, block_id, extended_signatures, "extended commit cannot be for nil block",
                     "ExtendedCommitSig");
}

ExtendedCommit::Proto ExtendedCommit::ToProto() const {
  Proto out;
  out.set_height(height);
  out.set_round(round);
  *out.mutable_block_id() = block_id.ToProto();
  for (const auto& entry : extended_signatures) *out.add_extended_signatures() = entry.ToProto();
  return out;
}

std::string ErrInvalidCommitHeight::Error() const {
  // The expected height is printed first and the actual one second; the set-size error below keeps
  // the same order.
  return fmt::format("Invalid commit -- wrong height: {} vs {}", expected, actual);
}

std::string ErrInvalidCommitSignatures::Error() const {
  return fmt::format("Invalid commit -- wrong set size: {} vs {}", expected, actual);
}

}  // namespace consensus::types
