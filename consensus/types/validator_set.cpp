/*
 * Keeps a validator set: its members in order of falling power, the rotation of the proposer,
 * changes of membership, and its hashes and wire form. Each round adds every member's power to its
 * priority and takes the total from the winner, so turns follow power. UpdateWithChangeSet checks
 * a whole change list before it replaces the member list, then recomputes the total, rescales and
 * centres the priorities and sorts again. The total and the proposer are remembered between calls,
 * so code that changes the members must reset the total. Commit verification is passed on to free
 * functions.
 */
#include "consensus/types/validator_set.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "consensus/crypto/merkle/tree.h"
#include "consensus/types/errors.h"
#include "consensus/types/validation.h"
#include "platform/hex.h"
#include "platform/sha256.h"

namespace consensus::types {
namespace {

// Wide enough for any sum or difference of 64-bit values.
__extension__ typedef __int128 Int128;

constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();

// Saturating addition. Overflow needs two operands of the same sign, so the sign of `b` tells
// which end was passed: the maximum plus 1 stays the maximum.
int64_t SafeAddClip(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? kInt64Max : kInt64Min;
  return sum;
}

// Saturating subtraction. Taking away a negative number can only overflow upward: 0 minus the
// minimum gives the maximum.
int64_t SafeSubClip(int64_t a, int64_t b) {
  int64_t difference = 0;
  if (__builtin_sub_overflow(a, b, &difference)) return b < 0 ? kInt64Max : kInt64Min;
  return difference;
}

int64_t Clip(Int128 value) {
  if (value > kInt64Max) return kInt64Max;
  if (value < kInt64Min) return kInt64Min;
  return static_cast<int64_t>(value);
}

// Identity is the address alone; key and power may differ, as they do between a member and its
// update.
bool SameAddress(const Validator& a, const Validator& b) { return a.address == b.address; }

std::string ListText(std::span<const Validator> list) {
  std::string text = "[";
  for (size_t i = 0; i < list.size(); ++i) {
    if (i > 0) text += ' ';
    text += list[i].String();
  }
  return text + "]";
}

platform::Result<void> CheckValidator(const Validator* validator) {
  if (validator == nullptr) return platform::Error("nil validator");
  return validator->ValidateBasic();
}

// The set's records in address order (list order among equal addresses), for lookups by address in
// logarithmic time: change sets look up every entry several times.
class AddressIndex {
 public:
  // Holds plain pointers into the list's records, so it is usable only while those records live.
  // The stable sort keeps list order among equal addresses, which is what lets Find return the
  // first.
  explicit AddressIndex(const ValidatorList& list) {
    sorted_.reserve(list.size());
    for (const auto& v : list) sorted_.push_back(v.get());
    std::stable_sort(sorted_.begin(), sorted_.end(),
                     [](const Validator* a, const Validator* b) { return ValidatorsByAddress::Before(*a, *b); });
  }

  // The first record in list order with this address, or null.
  const Validator* Find(const crypto::Address& address) const {
    // Lands on the first record not ordered before the address, which may belong to someone else,
    // hence the equality test below.
    auto it = std::lower_bound(sorted_.begin(), sorted_.end(), address,
                               [](const Validator* v, const crypto::Address& a) { return v->address.Bytes() < a.Bytes(); });
    return it != sorted_.end() && (*it)->address == address ? *it : nullptr;
  }

 private:
  std::vector<const Validator*> sorted_;
};

// The change list split into updates and removals, both in address order, each entry a copy.
struct Changes {
  std::vector<Validator> updates;
  std::vector<Validator> removals;
};

// Checks each entry by itself, before anything is compared with the set. The first fault in
// address order is the one returned.
platform::Result<Changes> ProcessChanges(std::span<const Validator> original) {
  std::vector<Validator> sorted(original.begin(), original.end());
  // Sorting puts entries of equal address side by side, so one look back finds a duplicate, and it
  // gives both lists the order that the later merge relies on.
  std::stable_sort(sorted.begin(), sorted.end(), ValidatorsByAddress::Before);
  Changes changes;
  crypto::Address previous;
  for (const auto& change : sorted) {
    if (change.address == previous) {
      return platform::Error(fmt::format("duplicate entry {} in {}", change.String(), ListText(sorted)));
    }
    if (change.voting_power < 0) {
      return platform::Error(fmt::format("voting power can't be negative: {}", change.voting_power));
    }
    if (change.voting_power > TotalVotingPowerLimit) {
      return platform::Error(fmt::format("to prevent clipping/overflow, voting power can't be higher than {}, got {}",
                                         TotalVotingPowerLimit, change.voting_power));
    }
    // Power 0 asks for removal. Only the address matters then, so the key is not checked.
    if (change.voting_power == 0) {
      changes.removals.push_back(change);
    } else {
      // A key that is missing or not the address's own would only fail later, in Hash or the set's check.
      if (auto checked = change.ValidateBasic(); !checked) {
        return platform::Error::Wrap(checked.error(), fmt::format("invalid validator update {}", change.address));
      }
      changes.updates.push_back(change);
    }
    previous = change.address;
  }
  return changes;
}

}  // namespace

// The order in which the set keeps its members: higher power first, and the smaller address first
// among equals.
bool ValidatorsByVotingPower::Before(const Validator& a, const Validator& b) {
  if (a.voting_power != b.voting_power) return a.voting_power > b.voting_power;
  return a.address.Bytes() < b.address.Bytes();
}

bool ValidatorsByAddress::Before(const Validator& a, const Validator& b) {
  return a.address.Bytes() < b.address.Bytes();
}

// Checks every member, then the proposer, then that the proposer belongs to the set, then that no
// address repeats. The proposer must already have been chosen; this method does not pick one.
platform::Result<void> ValidatorSet::ValidateBasic() const {
  if (IsNilOrEmpty()) return platform::Error("validator set is nil or empty");
  for (size_t i = 0; i < validators_.size(); ++i) {
    if (auto checked = CheckValidator(validators_[i].get()); !checked) {
      return platform::Error::WithCause(fmt::format("invalid validator #{}: {}", i, checked.error().text()),
                                        checked.error());
    }
  }
  if (auto checked = CheckValidator(proposer_.get()); !checked) {
    return platform::Error::WithCause(
        fmt::format("proposer failed validate basic, error: {}", checked.error().text()), checked.error());
  }
  // Membership is judged by the address alone, not by the other fields of the record.
  if (!HasAddress(proposer_->address.Bytes())) return platform::Error("proposer not in validator set");
  // A repeated address would later stop the program when two such validators tie on priority.
  std::vector<const Validator*> by_address;
  // Sorts pointers, so the set's own order stays as it is while equal addresses become neighbours.
  by_address.reserve(validators_.size());
  for (const auto& v : validators_) by_address.push_back(v.get());
  std::stable_sort(by_address.begin(), by_address.end(),
                   [](const Validator* a, const Validator* b) { return ValidatorsByAddress::Before(*a, *b); });
  for (size_t i = 1; i < by_address.size(); ++i) {
    if (SameAddress(*by_address[i - 1], *by_address[i])) {
      return platform::Error(fmt::format("duplicate validator address {} in validator set", by_address[i]->address));
    }
  }
  return platform::Ok();
}

bool ValidatorSet::HasAddress(platform::ByteView address) const { return GetByAddress(address).first >= 0; }

// Searches the list from the front, because it is ordered by power and not by address. The caller
// gets a copy, so changing it does not touch the set; -1 means not found.
std::pair<int32_t, std::optional<Validator>> ValidatorSet::GetByAddress(platform::ByteView address) const {
  for (size_t i = 0; i < validators_.size(); ++i) {
    const auto& bytes = validators_[i]->address.Bytes();
    // The four-iterator form compares lengths too, so a prefix of an address does not match.
    if (std::equal(bytes.begin(), bytes.end(), address.begin(), address.end())) {
      return {static_cast<int32_t>(i), validators_[i]->Copy()};
    }
  }
  return {-1, std::nullopt};
}

std::pair<std::optional<crypto::Address>, std::optional<Validator>> ValidatorSet::GetByIndex(int32_t index) const {
  // The sign is tested before the cast, which would turn a negative index into a huge one.
  if (index < 0 || static_cast<size_t>(index) >= validators_.size()) return {std::nullopt, std::nullopt};
  const auto& validator = *validators_[static_cast<size_t>(index)];
  return {validator.address, validator.Copy()};
}

// The callback gets copies and ends the walk by returning true.
void ValidatorSet::Iterate(const std::function<bool(int, Validator)>& fn) const {
  for (size_t i = 0; i < validators_.size(); ++i) {
    if (fn(static_cast<int>(i), validators_[i]->Copy())) return;
  }
}

platform::Result<int64_t> ValidatorSet::SumVotingPower() const {
  int64_t sum = 0;
  for (const auto& v : validators_) {
    // Saturating, because a wrapped sum would turn negative and slip under the limit test that
    // follows.
    sum = SafeAddClip(sum, v->voting_power);
    if (sum > TotalVotingPowerLimit) {
      return platform::Error(fmt::format("total voting power {} exceeds maximum {}", sum, TotalVotingPowerLimit));
    }
  }
  return sum;
}

// A cached 0 means "not computed yet". A failed sum leaves the cache at 0, so the next call tries
// again.
platform::Result<int64_t> ValidatorSet::TotalVotingPowerSafe() const {
  if (total_voting_power_ == 0) {
    auto sum = SumVotingPower();
    if (!sum) return sum.error();
    total_voting_power_ = *sum;
  }
  return total_voting_power_;
}

// For callers with no way to report an error: a total above the limit stops the program.
int64_t ValidatorSet::TotalVotingPower() const {
  auto total = TotalVotingPowerSafe();
  if (!total) platform::fatal(total.error().text());
  return *total;
}

std::optional<Validator> ValidatorSet::GetProposer() const {
  if (validators_.empty()) return std::nullopt;
  // Chosen on first demand and then remembered, even though the method is const.
  if (!proposer_) {
    std::shared_ptr<Validator> best;
    for (const auto& v : validators_) {
      // Comparing two records of the same address and priority would stop the program.
      if (best && SameAddress(*best, *v)) continue;
      // The comparison returns a reference to the winner, so a match with `v` means that `v` goes
      // ahead of the best so far.
      if (!best || &best->CompareProposerPriority(*v) == v.get()) best = v;
    }
    proposer_ = best;
  }
  return proposer_->Copy();
}

// Rescales and centres the priorities once, then runs the rounds. Only the winner of the last
// round becomes the proposer, but each earlier winner has paid for its turn.
void ValidatorSet::IncrementProposerPriority(int32_t times) {
  if (validators_.empty()) platform::fatal("empty validator set");
  if (times <= 0) platform::fatal("Cannot call IncrementProposerPriority with non-positive times");
  // The window of twice the total keeps the distance between the first and the last in check.
  RescalePriorities(2 * TotalVotingPower());
  ShiftByAvgProposerPriority();
  std::shared_ptr<Validator> proposer;
  for (int32_t i = 0; i < times; ++i) proposer = IncrementOneRound();
  // The proposer shares its record with the member list; it is not a copy.
  proposer_ = std::move(proposer);
}

// With powers 1 and 3 and priorities 0 and 0, the addition gives 1 and 3, the second wins and pays
// the total of 4, leaving 1 and -1. Unless a value is clipped, the sum of priorities stays the
// same, since the total is added once and taken away once.
std::shared_ptr<Validator> ValidatorSet::IncrementOneRound() {
  for (auto& v : validators_) v->proposer_priority = SafeAddClip(v->proposer_priority, v->voting_power);
  std::shared_ptr<Validator> most;
  for (const auto& v : validators_) {
    if (!most || &most->CompareProposerPriority(*v) == v.get()) most = v;
  }
  most->proposer_priority = SafeSubClip(most->proposer_priority, TotalVotingPower());
  return most;
}

// Works on a copy, whose member records are its own, so the priorities in this set do not move.
ValidatorSet ValidatorSet::CopyIncrementProposerPriority(int32_t times) const {
  ValidatorSet copy = Copy();
  copy.IncrementProposerPriority(times);
  return copy;
}

// Divides all priorities by one ratio when their spread is wider than `window`; relative standing
// is kept apart from rounding.
void ValidatorSet::RescalePriorities(int64_t window) {
  if (validators_.empty()) platform::fatal("empty validator set");
  if (window <= 0) return;
  // The extremes start at the opposite ends, so the first member sets both.
  int64_t max = kInt64Min;
  int64_t min = kInt64Max;
  for (const auto& v : validators_) {
    max = std::max(max, v->proposer_priority);
    min = std::min(min, v->proposer_priority);
  }
  // Priorities read from outside may lie further apart than an int64 can express.
  const Int128 diff = static_cast<Int128>(max) - min;
  if (diff <= window) return;
  // Rounds up, or the spread could stay too wide: a spread of 20 in a window of 8 gives (20 + 7) /
  // 8 = 3, and priorities 12 and -8 become 4 and -2.
  const Int128 ratio = (diff + window - 1) / window;
  // The quotient is never larger in size than the priority itself, so it fits the int64 again.
  for (auto& v : validators_) v->proposer_priority = static_cast<int64_t>(v->proposer_priority / ratio);
}

// Centres the priorities near zero, so they do not drift toward the int64 limits as members come
// and go.
void ValidatorSet::ShiftByAvgProposerPriority() {
  if (validators_.empty()) platform::fatal("empty validator set");
  Int128 sum = 0;
  for (const auto& v : validators_) sum += v->proposer_priority;
  const auto n = static_cast<Int128>(validators_.size());
  Int128 avg = sum / n;
  // Round toward minus infinity: -7 / 2 is -4.
  if (sum % n != 0 && sum < 0) avg -= 1;
  if (avg > kInt64Max || avg < kInt64Min) {
    platform::fatal(fmt::format("Cannot represent avg ProposerPriority as an int64 {}", static_cast<int64_t>(avg)));
  }
  const auto shift = static_cast<int64_t>(avg);
  // Priorities -3 and -4 have the sum -7 and the average -4, so they become 1 and 0: the sum left
  // over lies between 0 and the member count minus 1.
  for (auto& v : validators_) v->proposer_priority = SafeSubClip(v->proposer_priority, shift);
}

// Starts from true, so an empty set, or one without a single key, counts as uniform.
void ValidatorSet::CheckAllKeysHaveSameType() {
  all_keys_have_same_type_ = true;
  std::string_view first;
  bool have_first = false;
  for (const auto& v : validators_) {
    if (!have_first) {
      if (!v->pub_key) continue;
      first = v->pub_key->Type();
      have_first = true;
      continue;
    }
    // A key-less validator after the first key counts as another type.
    if (!v->pub_key || v->pub_key->Type() != first) {
      all_keys_have_same_type_ = false;
      return;
    }
  }
}

// Applies additions, changes of power and removals (power 0) as one step. Each error return comes
// before the member list is replaced, so a refused change leaves members and priorities as they
// were. The proposer is not chosen anew here.
platform::Result<void> ValidatorSet::UpdateWithChangeSet(std::span<const Validator> change_list) {
  if (change_list.empty()) return platform::Ok();

  // Split the changes into updates and removals.
  auto changes = ProcessChanges(change_list);
  if (!changes) return changes.error();
  auto& [updates, removals] = *changes;

  // Points at the current records, so it may be used only until the member list is replaced near
  // the end.
  const AddressIndex index(validators_);

  // Refuse to leave an empty set.
  size_t new_validators = 0;
  // Newcomers are counted because they can make up for a full removal: two members may both leave
  // if at least one validator joins in the same change.
  for (const auto& u : updates) {
    if (index.Find(u.address) == nullptr) ++new_validators;
  }
  if (new_validators == 0 && removals.size() == validators_.size()) {
    return platform::Error("applying the validator changes would result in empty set");
  }

  // Every removal must name a member; their power leaves the total. Sums are exact: a set read from
  // outside may hold powers whose sums leave 64 bits.
  if (removals.size() > validators_.size()) platform::fatal("more deletes than validators");
  Int128 removed_power = 0;
  for (const auto& r : removals) {
    const Validator* current = index.Find(r.address);
    if (current == nullptr) {
      return platform::Error(fmt::format("failed to find validator {} to remove", r.address));
    }
    // The power comes from the set's own record, as the removal entry carries 0.
    removed_power += current->voting_power;
  }

  // The total may not pass the limit at any point, the largest decreases counted first.
  struct Delta {
    const Validator* update;
    Int128 delta;
  };
  std::vector<Delta> deltas;
  deltas.reserve(updates.size());
  for (const auto& u : updates) {
    const Validator* current = index.Find(u.address);
    // A newcomer adds its full power, a member only the difference: from 10 to 4 counts as -6.
    deltas.push_back({&u, static_cast<Int128>(u.voting_power) - (current != nullptr ? current->voting_power : 0)});
  }
  // With decreases first, an increase that fits thanks to a decrease elsewhere is not refused
  // because of its place in the list.
  std::stable_sort(deltas.begin(), deltas.end(), [](const Delta& a, const Delta& b) { return a.delta < b.delta; });
  // Removals are taken off before any update, so power that leaves makes room for power that
  // joins.
  Int128 running = static_cast<Int128>(TotalVotingPower()) - removed_power;
  for (const auto& d : deltas) {
    running += d.delta;
    if (running > TotalVotingPowerLimit) return ErrTotalVotingPowerOverflow();
  }
  // The total after the updates, before the removals.
  const Int128 after_updates = running + removed_power;

  // Members keep their priority; newcomers start behind everyone, at about -1.125 times the total.
  const Int128 p = after_updates;
  // With a total of 80 this gives -(80 + 10) = -90. The total here still includes members about to
  // be removed. A validator therefore gains nothing by leaving and joining again to shed a low
  // priority.
  const int64_t newcomer_priority = Clip(-(p + (p >> 3)));
  for (auto& u : updates) {
    const Validator* current = index.Find(u.address);
    // Whatever priority the change entry carried is overwritten.
    u.proposer_priority = current != nullptr ? current->proposer_priority : newcomer_priority;
  }

  // Merge the updates into the address-ordered list; an updated member is replaced by its update.
  ValidatorList existing = validators_;
  std::stable_sort(existing.begin(), existing.end(),
                   [](const auto& a, const auto& b) { return ValidatorsByAddress::Before(*a, *b); });
  ValidatorList merged;
  merged.reserve(existing.size() + updates.size());
  size_t i = 0;
  size_t j = 0;
  while (i < existing.size() && j < updates.size()) {
    if (ValidatorsByAddress::Before(*existing[i], updates[j])) {
      merged.push_back(existing[i++]);
      continue;
    }
    // On equal addresses the old record is passed over and the update takes its place; if the
    // update is smaller, it is a newcomer and the member waits.
    if (SameAddress(*existing[i], updates[j])) ++i;
    // A new record rather than an edit in place, since the remembered proposer may still point to
    // the old one.
    merged.push_back(std::make_shared<Validator>(std::move(updates[j++])));
  }
  // At most one of the two lists has entries left; they already follow everything merged.
  for (; i < existing.size(); ++i) merged.push_back(existing[i]);
  for (; j < updates.size(); ++j) merged.push_back(std::make_shared<Validator>(std::move(updates[j])));

  // Drop the removed validators, walking both address-ordered lists together.
  ValidatorList kept;
  kept.reserve(merged.size());
  size_t r = 0;
  // One pass is enough because each removal was found in the set above, so it turns up here in the
  // same order.
  for (auto& v : merged) {
    if (r < removals.size() && SameAddress(*v, removals[r])) {
      ++r;
      continue;
    }
    kept.push_back(std::move(v));
  }

  validators_ = std::move(kept);
  CheckAllKeysHaveSameType();
  // Without the reset the next line would get the old cached total back.
  total_voting_power_ = 0;
  total_voting_power_ = TotalVotingPower();

  // Needs the new total for its window and must run before the shift, since dividing after
  // centring could move the average again.
  RescalePriorities(2 * total_voting_power_);
  ShiftByAvgProposerPriority();
  // Back from address order to the order by power, which is also the order of the leaves in Hash.
  std::stable_sort(validators_.begin(), validators_.end(),
                   [](const auto& a, const auto& b) { return ValidatorsByVotingPower::Before(*a, *b); });
  return platform::Ok();
}

// The leaves are the encodings of key and power in list order. Priorities are not part of them, so
// a change of proposer leaves the hash alone.
platform::Bytes ValidatorSet::Hash() const {
  // Keeps the encodings alive while the views in `leaves` point into them.
  std::vector<std::shared_ptr<const platform::Bytes>> held;
  std::vector<platform::ByteView> leaves;
  held.reserve(validators_.size());
  leaves.reserve(validators_.size());
  for (const auto& v : validators_) {
    held.push_back(v->Encoded());
    leaves.emplace_back(*held.back());
  }
  return crypto::merkle::HashFromByteSlices(std::span<const platform::ByteView>(leaves));
}

platform::Bytes ValidatorSet::ProposerPriorityHash() const {
  // An empty set gives empty bytes, not the digest of empty input.
  if (validators_.empty()) return {};
  platform::Bytes buffer;
  // A 64-bit varint takes at most ten bytes.
  buffer.reserve(validators_.size() * 10);
  for (const auto& v : validators_) {
    const int64_t p = v->proposer_priority;
    // Zig-zag: the sign moves to the lowest bit; the shift of a negative value is arithmetic.
    uint64_t zigzag = (static_cast<uint64_t>(p) << 1) ^ static_cast<uint64_t>(p >> 63);
    // Zig-zag turns -1 into 1 and 1 into 2; the varint then writes seven bits at a time, so
    // priority 64 becomes 128 and is stored as 0x80 0x01.
    while (zigzag >= 0x80) {
      buffer.push_back(static_cast<uint8_t>(zigzag | 0x80));
      zigzag >>= 7;
    }
    buffer.push_back(static_cast<uint8_t>(zigzag));
  }
  const auto digest = platform::Sha256(buffer);
  return platform::Bytes(digest.begin(), digest.end());
}

ValidatorSet ValidatorSet::Copy() const {
  ValidatorSet copy;
  copy.validators_.reserve(validators_.size());
  // Each member gets a record of its own, so priorities can move in one set without moving in the
  // other. The proposer below stays shared.
  for (const auto& v : validators_) copy.validators_.push_back(std::make_shared<Validator>(v->Copy()));
  copy.proposer_ = proposer_;
  copy.total_voting_power_ = total_voting_power_;
  copy.all_keys_have_same_type_ = all_keys_have_same_type_;
  return copy;
}

platform::Result<tendermint::types::ValidatorSet> ValidatorSet::ToProto() const {
  tendermint::types::ValidatorSet message;
  // An empty set becomes an empty message without a proposer, which ValidatorSetFromProto does not
  // accept back.
  if (IsNilOrEmpty()) return message;
  for (const auto& v : validators_) {
    auto converted = v->ToProto();
    if (!converted) return converted.error();
    *message.add_validators() = std::move(*converted);
  }
  if (!proposer_) return platform::Error("toProto: validatorSet proposer error: nil validator");
  auto proposer = proposer_->ToProto();
  if (!proposer) return platform::Error::Wrap(proposer.error(), "toProto: validatorSet proposer error");
  *message.mutable_proposer() = std::move(*proposer);
  return message;
}

std::string ValidatorSet::StringIndented(std::string_view indent) const {
  // May choose and remember a proposer if none has been set.
  const auto proposer = GetProposer();
  std::string validators;
  for (size_t i = 0; i < validators_.size(); ++i) {
    // The line break goes before each entry but the first, so the list has no trailing blank line.
    if (i > 0) validators += fmt::format("\n{}    ", indent);
    validators += validators_[i]->String();
  }
  return fmt::format("ValidatorSet{{\n{}  Proposer: {}\n{}  Validators:\n{}    {}\n{}}}", indent,
                     proposer ? proposer->String() : "nil-Validator", indent, indent, validators, indent);
}

platform::Result<void> ValidatorSet::VerifyCommit(std::string_view chain_id, const BlockID& block_id, int64_t height,
                                                  const Commit* commit) const {
  // The `types::` prefix is needed: inside the class the plain name would find this member
  // function and not the free one.
  return types::VerifyCommit(chain_id, this, block_id, height, commit);
}

platform::Result<void> ValidatorSet::VerifyCommitLight(std::string_view chain_id, const BlockID& block_id,
                                                       int64_t height, const Commit* commit) const {
  return types::VerifyCommitLight(chain_id, this, block_id, height, commit);
}

platform::Result<void> ValidatorSet::VerifyCommitLightAllSignatures(std::string_view chain_id, const BlockID& block_id,
                                                                    int64_t height, const Commit* commit) const {
  return types::VerifyCommitLightAllSignatures(chain_id, this, block_id, height, commit);
}

platform::Result<void> ValidatorSet::VerifyCommitLightTrusting(std::string_view chain_id, const Commit* commit,
                                                               libs::math::Fraction trust_level) const {
  return types::VerifyCommitLightTrusting(chain_id, this, commit, trust_level);
}

platform::Result<void> ValidatorSet::VerifyCommitLightTrustingAllSignatures(std::string_view chain_id,
                                                                            const Commit* commit,
                                                                            libs::math::Fraction trust_level) const {
  return types::VerifyCommitLightTrustingAllSignatures(chain_id, this, commit, trust_level);
}

// Members keep the order of the message; they are not sorted here. A conversion error, a missing
// proposer or a total above the limit gives no set at all.
Checked<ValidatorSet> ValidatorSetFromProto(const tendermint::types::ValidatorSet* message) {
  if (message == nullptr) return {std::nullopt, platform::Error("nil validator set")};
  ValidatorSet set;
  set.validators_.reserve(static_cast<size_t>(message->validators_size()));
  for (const auto& v : message->validators()) {
    auto converted = ValidatorFromProto(v);
    if (!converted) return {std::nullopt, converted.error()};
    set.validators_.push_back(std::make_shared<Validator>(std::move(*converted)));
  }
  set.CheckAllKeysHaveSameType();
  if (!message->has_proposer()) {
    return {std::nullopt, platform::Error("fromProto: validatorSet proposer error: nil validator")};
  }
  auto proposer = ValidatorFromProto(message->proposer());
  if (!proposer) {
    return {std::nullopt, platform::Error::Wrap(proposer.error(), "fromProto: validatorSet proposer error")};
  }
  set.proposer_ = std::make_shared<Validator>(std::move(*proposer));
  // The total is summed from the members and not taken from the message.
  auto total = set.SumVotingPower();
  if (!total) return {std::nullopt, total.error()};
  set.total_voting_power_ = *total;
  auto check = set.ValidateBasic();
  // The set is handed back even when the final check fails, with the failure beside it, so a
  // caller must look at the check and not only at whether a set is present.
  return {std::move(set), std::move(check)};
}

}  // namespace consensus::types
