// consensus/types/vote_set.h — the votes of one height, round and type from one validator set: each
// verified and counted once per validator, tallied per block, with the first block to gather more than two
// thirds of the voting power, the blocks peers claim such a majority for, and the extended commit that a
// precommit majority makes.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "consensus/libs/bits/bit_array.h"
#include "consensus/types/block_id.h"
#include "consensus/types/commit.h"
#include "consensus/types/params.h"
#include "consensus/types/validator_set.h"
#include "consensus/types/vote.h"
#include "platform/bytes.h"
#include "platform/error.h"
#include "platform/result.h"

namespace consensus::types {

// A peer's identifier.
using P2PID = std::string;

// What AddVote answers.
struct AddVoteResult {
  bool added = false;
  // Why the vote was refused, or the conflict it showed; the fixed vote errors stay recognisable in it.
  std::optional<platform::Error> error;
  // The held vote and the new one, when the error is "conflicting votes from validator <address>".
  std::optional<ErrVoteConflictingVotes> conflict;
};

// A handle to a shared vote set, like a pointer: copies of a handle name the same set, and the default
// handle is the absent set. The set only grows: slots fill, tallies appear, the majority is set once.
//
// Every operation that reads or changes the votes holds the set's lock for its whole run, and takes the
// bit arrays' own locks only while holding it. ChainID, GetHeight, GetRound, Type and Size read what is
// fixed at construction and take no lock.
class VoteSet {
 public:
  VoteSet() = default;  // absent

  bool IsAbsent() const { return state_ == nullptr; }

  // Empty for the absent set.
  std::string ChainID() const;
  // 0 for the absent set.
  int64_t GetHeight() const;
  // -1 for the absent set.
  int32_t GetRound() const;
  // The type as one byte; 0 for the absent set.
  uint8_t Type() const;
  // The number of validators; 0 for the absent set.
  int Size() const;

  // Checks `vote` against the set and the validator's key and counts it. Expects a vote that passed
  // ValidateBasic. Not added and no error for a repeat of a held vote. A second vote of a validator for
  // another block gives the conflict, and is counted only in the tally of a block some peer claimed.
  // The absent set stops the program with "AddVote() on nil VoteSet".
  AddVoteResult AddVote(const Vote* vote);

  // Records `peer`'s claim that `block_id` has a two-thirds majority; once per peer. A second, different
  // claim fails with "setPeerMaj23: Received conflicting blockID from peer ..." and changes nothing.
  // The absent set stops the program with "SetPeerMaj23() on nil VoteSet".
  platform::Result<void> SetPeerMaj23(const P2PID& peer, const BlockID& block_id);

  // A copy of the bits of the held votes; absent for the absent set.
  libs::bits::BitArray BitArray() const;
  // A copy of the bits of the votes tallied for `block_id`; absent when there is no such tally.
  libs::bits::BitArray BitArrayByBlockID(const BlockID& block_id) const;

  // The vote in slot `index`, or none. An index outside the slots stops the program.
  std::shared_ptr<const Vote> GetByIndex(int32_t index) const;
  // The vote of the validator with `address`, or none (also for an address outside the validator set).
  std::shared_ptr<const Vote> GetByAddress(platform::ByteView address) const;
  // Copies of the held votes in index order.
  std::vector<Vote> List() const;

  bool HasTwoThirdsMajority() const;
  // A precommit set with a majority.
  bool IsCommit() const;
  // Whether the held votes weigh more than two thirds, whatever blocks they are for.
  bool HasTwoThirdsAny() const;
  bool HasAll() const;
  // The block ID with the majority and true, or the zero ID and false.
  std::pair<types::BlockID, bool> TwoThirdsMajority() const;

  // One entry per validator: its held precommit, the absent entry where it has none or its vote is for
  // another block than the majority's. Stops the program for a set that is not of precommits, without a
  // majority, or whose extension data does not suit `params` at its height.
  ExtendedCommit MakeExtendedCommit(const ABCIParams& params) const;

  // "nil-VoteSet" for the absent set.
  std::string String() const;
  std::string StringIndented(std::string_view indent) const;
  // "VoteSet{H:.. R:.. T:.. +2/3:<majority>(<fraction>) <bits> <peer claims>}".
  std::string StringShort() const;
  // "Votes:<sum>/<total>(<fraction to three places>)".
  std::string LogString() const;
  // "<bits> <sum>/<total> = <fraction to two places>".
  std::string BitArrayString() const;
  // One text per slot, "nil-Vote" for an empty one.
  std::vector<std::string> VoteStrings() const;
  // {"votes":[...],"votes_bit_array":"...","peer_maj_23s":{...}}; null for the absent set.
  platform::Result<std::string> MarshalJSON() const;

 private:
  struct State;
  friend VoteSet MakeVoteSet(std::string_view chain_id, int64_t height, int32_t round, SignedMsgType type,
                             const ValidatorSet& val_set, bool extensions_enabled);

  std::shared_ptr<State> state_;
};

// A vote set over a copy of `val_set`, with vote extensions refused. Height 0 stops the program.
VoteSet NewVoteSet(std::string_view chain_id, int64_t height, int32_t round, SignedMsgType type,
                   const ValidatorSet& val_set);
// The same, with each non-nil precommit's extension signature verified with the vote.
VoteSet NewExtendedVoteSet(std::string_view chain_id, int64_t height, int32_t round, SignedMsgType type,
                           const ValidatorSet& val_set);

}  // namespace consensus::types
