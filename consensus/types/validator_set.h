// consensus/types/validator_set.h — the ordered set of validators: membership, the bounded total
// voting power, proposer rotation by weighted priorities, change sets, hashes and the protobuf form.
//
// A set has no lock: reads that fill its caches (the total, the proposer, the text forms) write it.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "consensus/libs/json/json.h"
#include "consensus/libs/math/fraction.h"
#include "consensus/types/checked.h"
#include "consensus/types/validator.h"
#include "consensus/types/voting_power.h"
#include "platform/bytes.h"
#include "platform/result.h"
#include "tendermint/types/validator.pb.h"

namespace consensus::types {

using ValidatorList = std::vector<std::shared_ptr<Validator>>;

struct BlockID;
struct Commit;

// Voting power descending, then address ascending.
class ValidatorsByVotingPower {
 public:
  explicit ValidatorsByVotingPower(ValidatorList& list) : list_(list) {}
  size_t Len() const { return list_.size(); }
  bool Less(size_t i, size_t j) const { return Before(*list_[i], *list_[j]); }
  void Swap(size_t i, size_t j) { std::swap(list_[i], list_[j]); }
  static bool Before(const Validator& a, const Validator& b);

 private:
  ValidatorList& list_;
};

// Address ascending, byte-wise.
class ValidatorsByAddress {
 public:
  explicit ValidatorsByAddress(ValidatorList& list) : list_(list) {}
  size_t Len() const { return list_.size(); }
  bool Less(size_t i, size_t j) const { return Before(*list_[i], *list_[j]); }
  void Swap(size_t i, size_t j) { std::swap(list_[i], list_[j]); }
  static bool Before(const Validator& a, const Validator& b);

 private:
  ValidatorList& list_;
};

class ValidatorSet {
 public:
  // The empty set, which UpdateWithChangeSet fills.
  ValidatorSet() = default;
  // Copies share records; Copy makes a set of its own.
  ValidatorSet(const ValidatorSet&) = delete;
  ValidatorSet& operator=(const ValidatorSet&) = delete;
  ValidatorSet(ValidatorSet&&) = default;
  ValidatorSet& operator=(ValidatorSet&&) = default;

  // First failure of: "validator set is nil or empty", "invalid validator #<i>: <cause>", "proposer
  // failed validate basic, error: <cause>", "proposer not in validator set", "duplicate validator
  // address <address> in validator set".
  platform::Result<void> ValidateBasic() const;
  bool IsNilOrEmpty() const { return validators_.empty(); }
  int Size() const { return static_cast<int>(validators_.size()); }

  const ValidatorList& Validators() const { return validators_; }
  // The stored proposer record, possibly shared with the set this one was copied from; null when none.
  const std::shared_ptr<Validator>& Proposer() const { return proposer_; }

  bool HasAddress(platform::ByteView address) const;
  // The first position holding `address` and a copy of its validator; -1 and none when absent.
  std::pair<int32_t, std::optional<Validator>> GetByAddress(platform::ByteView address) const;
  // The address and a copy of the validator at `index`; none and none outside 0 .. Size() - 1.
  std::pair<std::optional<crypto::Address>, std::optional<Validator>> GetByIndex(int32_t index) const;
  // Calls `fn` with each position and a copy of its validator, in order, until it answers true.
  void Iterate(const std::function<bool(int, Validator)>& fn) const;

  // The cached total, computed first when the cache holds 0; a total over the limit stops the program.
  int64_t TotalVotingPower() const;
  // The same, with "total voting power <sum> exceeds maximum <limit>" returned instead.
  platform::Result<int64_t> TotalVotingPowerSafe() const;

  // A copy of the proposer, chosen and stored first when there is none; none for an empty set.
  std::optional<Validator> GetProposer() const;

  // Rescales, centres, then moves the priorities on `times` rounds; the last round's choice becomes the
  // proposer. An empty set or `times` below 1 stops the program.
  void IncrementProposerPriority(int32_t times);
  ValidatorSet CopyIncrementProposerPriority(int32_t times) const;
  // Divides every priority by the same rounded-up ratio so that max - min fits in `window`; a window
  // below 1 changes nothing. An empty set stops the program.
  void RescalePriorities(int64_t window);

  // Applies additions, power changes and removals (power 0). On any error the set is unchanged; the
  // stored proposer is never changed.
  platform::Result<void> UpdateWithChangeSet(std::span<const Validator> changes);

  // The Merkle root of the validators' Bytes in list order.
  platform::Bytes Hash() const;
  // SHA-256 over the priorities as zig-zag varints in list order; empty for an empty set.
  platform::Bytes ProposerPriorityHash() const;

  // Every record copied; the proposer record, the total and the same-type flag taken over as they are.
  ValidatorSet Copy() const;
  bool AllKeysHaveSameType() const { return all_keys_have_same_type_; }

  // An empty message for an empty set; total_voting_power is never written.
  platform::Result<tendermint::types::ValidatorSet> ToProto() const;

  std::string String() const { return StringIndented(""); }
  std::string StringIndented(std::string_view indent) const;

  // The commit checks of consensus/types/validation.h with this set as the validator set.
  platform::Result<void> VerifyCommit(std::string_view chain_id, const BlockID& block_id, int64_t height,
                                      const Commit* commit) const;
  platform::Result<void> VerifyCommitLight(std::string_view chain_id, const BlockID& block_id, int64_t height,
                                           const Commit* commit) const;
  platform::Result<void> VerifyCommitLightAllSignatures(std::string_view chain_id, const BlockID& block_id,
                                                        int64_t height, const Commit* commit) const;
  platform::Result<void> VerifyCommitLightTrusting(std::string_view chain_id, const Commit* commit,
                                                   libs::math::Fraction trust_level) const;
  platform::Result<void> VerifyCommitLightTrustingAllSignatures(std::string_view chain_id, const Commit* commit,
                                                                libs::math::Fraction trust_level) const;

  // The cached total and the same-type flag are not written.
  static auto JsonFields() {
    return std::tuple{libs::json::Field("validators", &ValidatorSet::validators_),
                      libs::json::Field("proposer", &ValidatorSet::proposer_)};
  }

 private:
  friend Checked<ValidatorSet> ValidatorSetFromProto(const tendermint::types::ValidatorSet* message);

  platform::Result<int64_t> SumVotingPower() const;
  void ShiftByAvgProposerPriority();
  std::shared_ptr<Validator> IncrementOneRound();
  void CheckAllKeysHaveSameType();

  ValidatorList validators_;
  mutable std::shared_ptr<Validator> proposer_;
  // 0 means not yet computed.
  mutable int64_t total_voting_power_ = 0;
  bool all_keys_have_same_type_ = true;
};

// The set a message holds, returned together with the set's own check. Without a set: "nil validator
// set", a validator's conversion error, "fromProto: validatorSet proposer error: <cause>" or the
// total's error. The wire's total_voting_power is ignored.
Checked<ValidatorSet> ValidatorSetFromProto(const tendermint::types::ValidatorSet* message);

}  // namespace consensus::types
