#include "consensus/types/vote_set.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <unordered_map>

#include "consensus/libs/json/json.h"
#include "consensus/libs/protoio/protoio.h"
#include "consensus/types/signed_msg_type.h"
#include "platform/shortest_decimal.h"

namespace consensus::types {
namespace {

// The tally of the votes for one block.
struct BlockVotes {
  BlockVotes(bool claimed, int size)
      : peer_maj23(claimed), bit_array(libs::bits::NewBitArray(size)), votes(static_cast<size_t>(size)) {}

  bool peer_maj23;
  libs::bits::BitArray bit_array;
  std::vector<std::shared_ptr<const Vote>> votes;
  int64_t sum = 0;

  // Fills slot i unless it is filled already.
  void AddVerifiedVote(const std::shared_ptr<const Vote>& vote, size_t i, int64_t voting_power) {
    if (votes[i]) return;
    bit_array.SetIndex(static_cast<int64_t>(i), true);
    votes[i] = vote;
    sum += voting_power;
  }
};

// A held vote with the key of its block ID, which the repeat check compares.
struct Slot {
  std::shared_ptr<const Vote> vote;
  std::string block_key;
};

// A float64 as the %v verb prints it: the shortest digits that read back, in exponent form when the
// exponent is below -4 or at least 6.
std::string ShortestFloat(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
  const platform::ShortestDecimal decimal = platform::Shortest(value);
  if (decimal.exponent < -4 || decimal.exponent >= 6) return platform::ExponentNotation(decimal, 2);
  return platform::FixedNotation(decimal);
}

// A float64 with `places` fraction digits, as %.Nf prints it (NaN and the infinities in Go's spelling).
std::string FixedFloat(double value, int places) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
  char buffer[512];
  const int n = std::snprintf(buffer, sizeof buffer, "%.*f", places, value);
  if (n < 0 || static_cast<size_t>(n) >= sizeof buffer) platform::fatal("cannot format a fraction");
  return std::string(buffer, static_cast<size_t>(n));
}

// "map[peer:blockID ...]" in peer order.
std::string PeerClaimsText(const std::map<P2PID, BlockID>& claims) {
  std::string out = "map[";
  bool first = true;
  for (const auto& [peer, block_id] : claims) {
    if (!first) out += ' ';
    first = false;
    out += peer + ":" + block_id.String();
  }
  return out + "]";
}

// The JSON form of a vote set.
struct VoteSetJSON {
  std::vector<std::string> votes;
  std::string votes_bit_array;
  std::map<P2PID, BlockID> peer_maj23s;

  static auto JsonFields() {
    return std::tuple{libs::json::Field("votes", &VoteSetJSON::votes),
                      libs::json::Field("votes_bit_array", &VoteSetJSON::votes_bit_array),
                      libs::json::Field("peer_maj_23s", &VoteSetJSON::peer_maj23s)};
  }
};

}  // namespace

struct VoteSet::State {
  State(std::string_view chain_id, int64_t height, int32_t round, SignedMsgType type, const ValidatorSet& set,
        bool extensions)
      : chain_id(chain_id),
        height(height),
        round(round),
        type(type),
        val_set(set.Copy()),
        extensions_enabled(extensions),
        votes_bit_array(libs::bits::NewBitArray(val_set.Size())),
        votes(static_cast<size_t>(val_set.Size())) {
    votes_by_block.reserve(static_cast<size_t>(val_set.Size()));
  }

  // Fixed at construction, read without the lock.
  const std::string chain_id;
  const int64_t height;
  const int32_t round;
  const SignedMsgType type;
  const ValidatorSet val_set;
  const bool extensions_enabled;

  mutable std::mutex mutex;
  libs::bits::BitArray votes_bit_array;
  std::vector<Slot> votes;
  int64_t sum = 0;
  std::optional<BlockID> maj23;
  std::string maj23_key;  // the majority's Key once it is set
  std::unordered_map<std::string, BlockVotes> votes_by_block;
  std::map<P2PID, BlockID> peer_maj23s;

  // The reads below assume the lock is held.

  int64_t Total() const { return val_set.TotalVotingPower(); }
  int64_t Quorum() const { return Total() * 2 / 3 + 1; }
  double Fraction() const { return static_cast<double>(sum) / static_cast<double>(Total()); }

  // The held vote of validator i for the block of `block_key`: its slot when that is for this block,
  // else the block's tally.
  const Vote* FindVote(size_t i, const std::string& block_key) const {
    if (votes[i].vote && votes[i].block_key == block_key) return votes[i].vote.get();
    auto tally = votes_by_block.find(block_key);
    if (tally != votes_by_block.end() && tally->second.votes[i]) return tally->second.votes[i].get();
    return nullptr;
  }

  // Counts a verified vote; answers whether it was added and the held vote it conflicts with.
  std::pair<bool, std::shared_ptr<const Vote>> AddVerifiedVote(const std::shared_ptr<const Vote>& vote,
                                                               const std::string& block_key, int64_t voting_power) {
    const auto i = static_cast<size_t>(vote->validator_index);
    std::shared_ptr<const Vote> conflicting;
    if (auto& slot = votes[i]; slot.vote) {
      if (slot.vote->block_id.Equals(vote->block_id)) {
        platform::fatal("addVerifiedVote does not expect duplicate votes");
      }
      conflicting = slot.vote;
      // A vote for the majority takes the validator's place; its power is counted already.
      if (maj23 && maj23_key == block_key) slot = Slot{vote, block_key};
    } else {
      slot = Slot{vote, block_key};
      votes_bit_array.SetIndex(static_cast<int64_t>(i), true);
      sum += voting_power;
    }

    auto tally = votes_by_block.find(block_key);
    if (tally == votes_by_block.end()) {
      if (conflicting) return {false, conflicting};
      tally = votes_by_block.try_emplace(block_key, false, val_set.Size()).first;
    } else if (conflicting && !tally->second.peer_maj23) {
      return {false, conflicting};
    }

    BlockVotes& block_votes = tally->second;
    const int64_t before = block_votes.sum;
    const int64_t quorum = Quorum();
    block_votes.AddVerifiedVote(vote, i, voting_power);
    // Only the first block to cross the quorum becomes the majority.
    if (before < quorum && quorum <= block_votes.sum && !maj23) {
      maj23 = vote->block_id;
      maj23_key = block_key;
      for (size_t j = 0; j < block_votes.votes.size(); ++j) {
        if (block_votes.votes[j]) votes[j] = Slot{block_votes.votes[j], block_key};
      }
    }
    return {true, conflicting};
  }

  std::vector<std::string> VoteStrings() const {
    std::vector<std::string> out;
    out.reserve(votes.size());
    for (const auto& slot : votes) out.push_back(VoteString(slot.vote.get()));
    return out;
  }

  std::string BitArrayString() const {
    return fmt::format("{} {}/{} = {}", votes_bit_array.StringIndented(""), sum, Total(), FixedFloat(Fraction(), 2));
  }
};

VoteSet MakeVoteSet(std::string_view chain_id, int64_t height, int32_t round, SignedMsgType type,
                    const ValidatorSet& val_set, bool extensions_enabled) {
  if (height == 0) platform::fatal("Cannot make VoteSet for height == 0, doesn't make sense.");
  VoteSet out;
  out.state_ = std::make_shared<VoteSet::State>(chain_id, height, round, type, val_set, extensions_enabled);
  return out;
}

VoteSet NewVoteSet(std::string_view chain_id, int64_t height, int32_t round, SignedMsgType type,
                   const ValidatorSet& val_set) {
  return MakeVoteSet(chain_id, height, round, type, val_set, false);
}

VoteSet NewExtendedVoteSet(std::string_view chain_id, int64_t height, int32_t round, SignedMsgType type,
                           const ValidatorSet& val_set) {
  return MakeVoteSet(chain_id, height, round, type, val_set, true);
}

std::string VoteSet::ChainID() const { return state_ ? state_->chain_id : std::string(); }
int64_t VoteSet::GetHeight() const { return state_ ? state_->height : 0; }
int32_t VoteSet::GetRound() const { return state_ ? state_->round : -1; }
uint8_t VoteSet::Type() const { return state_ ? static_cast<uint8_t>(state_->type) : 0; }
int VoteSet::Size() const { return state_ ? state_->val_set.Size() : 0; }

AddVoteResult VoteSet::AddVote(const Vote* vote) {
  if (!state_) platform::fatal("AddVote() on nil VoteSet");
  State& s = *state_;
  std::lock_guard lock(s.mutex);
  auto refuse = [](platform::Error error) { return AddVoteResult{false, std::move(error), std::nullopt}; };

  if (vote == nullptr) return refuse(ErrVoteNil());
  const std::string block_key = vote->block_id.Key();
  const int32_t index = vote->validator_index;
  if (index < 0) return refuse(platform::Error::Wrap(ErrVoteInvalidValidatorIndex(), "index < 0"));
  if (vote->validator_address.empty()) {
    return refuse(platform::Error::Wrap(ErrVoteInvalidValidatorAddress(), "empty address"));
  }
  if (vote->height != s.height || vote->round != s.round || vote->type != s.type) {
    return refuse(platform::Error::Wrap(
        ErrVoteUnexpectedStep(),
        fmt::format("expected {}/{}/{}, but got {}/{}/{}", s.height, s.round, static_cast<int32_t>(s.type),
                    vote->height, vote->round, static_cast<int32_t>(vote->type))));
  }
  if (index >= s.val_set.Size()) {
    return refuse(platform::Error::Wrap(
        ErrVoteInvalidValidatorIndex(),
        fmt::format("cannot find validator {} in valSet of size {}", index, s.val_set.Size())));
  }
  const auto i = static_cast<size_t>(index);
  const Validator& validator = *s.val_set.Validators()[i];
  if (vote->validator_address != validator.address) {
    return refuse(platform::Error::Wrap(
        ErrVoteInvalidValidatorAddress(),
        fmt::format("vote.ValidatorAddress ({}) does not match address ({}) for vote.ValidatorIndex ({})\n"
                    "Ensure the genesis file is correct across all validators",
                    vote->validator_address, validator.address, index)));
  }

  if (const Vote* existing = s.FindVote(i, block_key)) {
    if (existing->signature == vote->signature) return {};
    return refuse(platform::Error::Wrap(
        ErrVoteNonDeterministicSignature(),
        fmt::format("existing vote: {}; new vote: {}", existing->String(), vote->String())));
  }

  const crypto::PubKey& key = *validator.pub_key;
  if (s.extensions_enabled) {
    if (auto verified = vote->VerifyVoteAndExtension(s.chain_id, key); !verified) {
      return refuse(platform::Error::Wrap(
          verified.error(), fmt::format("failed to verify extended vote with ChainID {} and PubKey {}", s.chain_id,
                                        PubKeyText(&key))));
    }
  } else {
    if (auto verified = vote->Verify(s.chain_id, key); !verified) {
      return refuse(platform::Error::Wrap(
          verified.error(),
          fmt::format("failed to verify vote with ChainID {} and PubKey {}", s.chain_id, PubKeyText(&key))));
    }
    if (!vote->extension.empty() || !vote->extension_signature.empty()) {
      return refuse(platform::Error(
          fmt::format("unexpected vote extension data present in vote; ext_len {}, sig_len {}", vote->extension.size(),
                      vote->extension_signature.size())));
    }
  }

  auto held = std::make_shared<const Vote>(*vote);
  auto [added, conflicting] = s.AddVerifiedVote(held, block_key, validator.voting_power);
  if (conflicting) {
    ErrVoteConflictingVotes conflict{*conflicting, *held};
    platform::Error error(conflict.Error());
    return AddVoteResult{added, std::move(error), std::move(conflict)};
  }
  if (!added) platform::fatal("Expected to add non-conflicting vote");
  return AddVoteResult{true, std::nullopt, std::nullopt};
}

platform::Result<void> VoteSet::SetPeerMaj23(const P2PID& peer, const BlockID& block_id) {
  if (!state_) platform::fatal("SetPeerMaj23() on nil VoteSet");
  State& s = *state_;
  std::lock_guard lock(s.mutex);
  const std::string block_key = block_id.Key();
  if (auto claim = s.peer_maj23s.find(peer); claim != s.peer_maj23s.end()) {
    if (claim->second.Equals(block_id)) return platform::Ok();
    return platform::Error(fmt::format("setPeerMaj23: Received conflicting blockID from peer {}. Got {}, expected {}",
                                       peer, block_id.String(), claim->second.String()));
  }
  s.peer_maj23s.emplace(peer, block_id);
  if (auto tally = s.votes_by_block.find(block_key); tally != s.votes_by_block.end()) {
    tally->second.peer_maj23 = true;
  } else {
    s.votes_by_block.try_emplace(block_key, true, s.val_set.Size());
  }
  return platform::Ok();
}

libs::bits::BitArray VoteSet::BitArray() const {
  if (!state_) return {};
  std::lock_guard lock(state_->mutex);
  return state_->votes_bit_array.Copy();
}

libs::bits::BitArray VoteSet::BitArrayByBlockID(const BlockID& block_id) const {
  if (!state_) return {};
  std::lock_guard lock(state_->mutex);
  auto tally = state_->votes_by_block.find(block_id.Key());
  if (tally == state_->votes_by_block.end()) return {};
  return tally->second.bit_array.Copy();
}

std::shared_ptr<const Vote> VoteSet::GetByIndex(int32_t index) const {
  if (!state_) return nullptr;
  std::lock_guard lock(state_->mutex);
  if (index < 0 || static_cast<size_t>(index) >= state_->votes.size()) {
    platform::fatal(
        fmt::format("GetByIndex: validator index {} outside a vote set of {}", index, state_->votes.size()));
  }
  return state_->votes[static_cast<size_t>(index)].vote;
}

std::shared_ptr<const Vote> VoteSet::GetByAddress(platform::ByteView address) const {
  if (!state_) return nullptr;
  std::lock_guard lock(state_->mutex);
  const auto [index, validator] = state_->val_set.GetByAddress(address);
  if (index < 0) return nullptr;
  return state_->votes[static_cast<size_t>(index)].vote;
}

std::vector<Vote> VoteSet::List() const {
  if (!state_) return {};
  std::lock_guard lock(state_->mutex);
  std::vector<Vote> out;
  out.reserve(state_->votes.size());
  for (const auto& slot : state_->votes) {
    if (slot.vote) out.push_back(*slot.vote);
  }
  return out;
}

bool VoteSet::HasTwoThirdsMajority() const {
  if (!state_) return false;
  std::lock_guard lock(state_->mutex);
  return state_->maj23.has_value();
}

bool VoteSet::IsCommit() const {
  if (!state_) return false;
  std::lock_guard lock(state_->mutex);
  return state_->type == SignedMsgType::SIGNED_MSG_TYPE_PRECOMMIT && state_->maj23.has_value();
}

bool VoteSet::HasTwoThirdsAny() const {
  if (!state_) return false;
  std::lock_guard lock(state_->mutex);
  return state_->sum > state_->Total() * 2 / 3;
}

bool VoteSet::HasAll() const {
  if (!state_) return false;
  std::lock_guard lock(state_->mutex);
  return state_->sum == state_->Total();
}

std::pair<BlockID, bool> VoteSet::TwoThirdsMajority() const {
  if (!state_) return {BlockID{}, false};
  std::lock_guard lock(state_->mutex);
  if (!state_->maj23) return {BlockID{}, false};
  return {*state_->maj23, true};
}

ExtendedCommit VoteSet::MakeExtendedCommit(const ABCIParams& params) const {
  if (Type() != static_cast<uint8_t>(SignedMsgType::SIGNED_MSG_TYPE_PRECOMMIT)) {
    platform::fatal("Cannot MakeExtendCommit() unless VoteSet.Type is PrecommitType");
  }
  const State& s = *state_;
  std::lock_guard lock(s.mutex);
  if (!s.maj23) platform::fatal("Cannot MakeExtendCommit() unless a blockhash has +2/3");
  ExtendedCommit commit;
  commit.height = s.height;
  commit.round = s.round;
  commit.block_id = *s.maj23;
  commit.extended_signatures.reserve(s.votes.size());
  for (const auto& slot : s.votes) {
    ExtendedCommitSig entry = VoteExtendedCommitSig(slot.vote.get());
    // A precommit for another block than the majority's does not enter the commit.
    if (entry.commit_sig.block_id_flag == BlockIDFlag::kCommit && !slot.vote->block_id.Equals(*s.maj23)) {
      entry = NewExtendedCommitSigAbsent();
    }
    commit.extended_signatures.push_back(std::move(entry));
  }
  if (auto ensured = commit.EnsureExtensions(params.VoteExtensionsEnabled(s.height)); !ensured) {
    platform::fatal(fmt::format("problem with vote extension data when making extended commit of height {}; {}",
                                s.height, ensured.error().text()));
  }
  return commit;
}

std::string VoteSet::String() const { return state_ ? StringIndented("") : "nil-VoteSet"; }

std::string VoteSet::StringIndented(std::string_view indent) const {
  if (!state_) return "nil-VoteSet";
  const State& s = *state_;
  std::lock_guard lock(s.mutex);
  std::string separator = fmt::format("\n{}  ", indent);
  std::string slots;
  const auto texts = s.VoteStrings();
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) slots += separator;
    slots += texts[i];
  }
  return fmt::format("VoteSet{{\n{0}  H:{1} R:{2} T:{3}\n{0}  {4}\n{0}  {5}\n{0}  {6}\n{0}}}", indent, s.height,
                     s.round, SignedMsgTypeName(s.type), slots, s.votes_bit_array.StringIndented(""),
                     PeerClaimsText(s.peer_maj23s));
}

std::string VoteSet::StringShort() const {
  if (!state_) return "nil-VoteSet";
  const State& s = *state_;
  std::lock_guard lock(s.mutex);
  return fmt::format("VoteSet{{H:{} R:{} T:{} +2/3:{}({}) {} {}}}", s.height, s.round, SignedMsgTypeName(s.type),
                     s.maj23 ? s.maj23->String() : "<nil>", ShortestFloat(s.Fraction()),
                     s.votes_bit_array.StringIndented(""), PeerClaimsText(s.peer_maj23s));
}

std::string VoteSet::LogString() const {
  if (!state_) return "nil-VoteSet";
  const State& s = *state_;
  std::lock_guard lock(s.mutex);
  return fmt::format("Votes:{}/{}({})", s.sum, s.Total(), FixedFloat(s.Fraction(), 3));
}

std::string VoteSet::BitArrayString() const {
  if (!state_) return "nil-VoteSet";
  std::lock_guard lock(state_->mutex);
  return state_->BitArrayString();
}

std::vector<std::string> VoteSet::VoteStrings() const {
  if (!state_) return {};
  std::lock_guard lock(state_->mutex);
  return state_->VoteStrings();
}

platform::Result<std::string> VoteSet::MarshalJSON() const {
  if (!state_) return std::string("null");
  const State& s = *state_;
  std::lock_guard lock(s.mutex);
  return libs::json::Marshal(VoteSetJSON{s.VoteStrings(), s.BitArrayString(), s.peer_maj23s});
}

}  // namespace consensus::types
