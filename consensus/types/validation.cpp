/*
 * Decides whether the entries of a commit add up to more than a required share of a validator
 * set's power. The public checks go through VerifyByPosition or VerifyTrusting, which refuse
 * unusable arguments and reduce the rest to a CommitTally; Run then picks the batch or the single
 * engine. Both engines walk the entries in commit order, let a Signers object match each to a
 * validator, and sum the power of the entries for the block. They differ in when signatures are
 * verified: one by one before the power is added, or together once enough power is found.
 */
#include "consensus/types/validation.h"

#include <fmt/format.h>

#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "consensus/crypto/batch/batch.h"
#include "consensus/types/errors.h"
#include "platform/hex.h"

namespace consensus::types {
namespace {

constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();

// The not-enough-power identity with the fault's fields, so that they can be read back from the error.
// Only this file makes kinds of that code, which is what makes the downcast below sound.
struct PowerKind : platform::ErrorKind {
  ErrNotEnoughVotingPowerSigned fault;
};

std::string Upper(platform::ByteView bytes) { return platform::hex::EncodeUpper(bytes); }

std::string ValidatorText(const Validator* validator) { return validator ? validator->String() : "nil-Validator"; }

// Tallies stay within the set's total for any set that passes its check; saturating keeps other sets
// from overflowing.
int64_t AddPower(int64_t tally, int64_t power) {
  int64_t sum = 0;
  // A sum overflows only when both terms have the same sign, so the sign of `power` tells which
  // end was passed.
  if (__builtin_add_overflow(tally, power, &sum)) return power > 0 ? kInt64Max : std::numeric_limits<int64_t>::min();
  return sum;
}

// With `light`, votes for nil and entries of an unknown flag are passed over along with the absent
// ones. Without it only absent entries are, so an unknown flag reaches the engine and is refused
// there.
bool Skipped(const CommitSig& entry, const CommitTally& tally) {
  return tally.light ? entry.block_id_flag != BlockIDFlag::kCommit : entry.block_id_flag == BlockIDFlag::kAbsent;
}

bool Counts(const CommitSig& entry) { return entry.block_id_flag == BlockIDFlag::kCommit; }

bool KnownFlag(BlockIDFlag flag) {
  return flag == BlockIDFlag::kAbsent || flag == BlockIDFlag::kCommit || flag == BlockIDFlag::kNil;
}

// Finds the validator of each entry, by position or by address, and remembers the validators already
// met so that one signing twice is caught.
class Signers {
 public:
  // The list is held by reference, so the set must outlive this object. `first_entry_` takes its
  // size from `validators_`, which works because `validators_` is declared before it.
  Signers(const ValidatorSet& vals, bool by_address)
      : validators_(vals.Validators()), by_address_(by_address), first_entry_(validators_.size(), -1) {
    if (!by_address_) return;
    positions_.reserve(validators_.size());
    for (size_t i = 0; i < validators_.size(); ++i) {
      const auto& address = validators_[i]->address.Bytes();
      // The first position of an address wins, as a lookup by address answers it.
      positions_.emplace(std::string(address.begin(), address.end()), i);
    }
  }

  // The validator the entry at `index` belongs to, without any check; null when none.
  const Validator* Lookup(const CommitSig& entry, size_t index) const {
    // Nothing is recorded in `first_entry_`, so naming a signer in an error text does not count as
    // meeting it.
    const auto position = Position(entry, index);
    return position ? validators_[*position].get() : nullptr;
  }

  // The validator that signed the entry at `index`: null to pass the entry over (an address of no
  // validator), an error for an address that is not the position's or for a validator met before.
  platform::Result<const Validator*> Find(const CommitSig& entry, size_t index) {
    const auto position = Position(entry, index);
    if (!by_address_) {
      // CheckSetAndCommit compares the sizes for the checks by position, but an engine can also be
      // called directly, so an index past the set is refused here, with an empty expected address.
      const auto* expected = position ? validators_[*position].get() : nullptr;
      if (expected == nullptr || expected->address != entry.validator_address) {
        return platform::Error(fmt::format("validator address mismatch at index {}: expected {}, got {}", index,
                                           expected ? Upper(expected->address.Bytes()) : "",
                                           Upper(entry.validator_address.Bytes())));
      }
    }
    // Only a lookup by address gets here without a position. The null travels as a success value,
    // and the engines answer it by going on to the next entry.
    if (!position) return static_cast<const Validator*>(nullptr);
    const auto* validator = validators_[*position].get();
    auto& first = first_entry_[*position];
    // By address, two entries can name one validator, and without this its power would be added
    // twice. An address met at entries 2 and 5 fails with "(2 and 5)".
    if (first >= 0) {
      return platform::Error(fmt::format("double vote from {} ({} and {})", validator->String(), first, index));
    }
    first = static_cast<int64_t>(index);
    return validator;
  }

 private:
  std::optional<size_t> Position(const CommitSig& entry, size_t index) const {
    if (!by_address_) return index < validators_.size() ? std::optional<size_t>(index) : std::nullopt;
    const auto& address = entry.validator_address.Bytes();
    const auto it = positions_.find(std::string(address.begin(), address.end()));
    return it == positions_.end() ? std::nullopt : std::optional<size_t>(it->second);
  }

  const ValidatorList& validators_;
  const bool by_address_;
  std::unordered_map<std::string, size_t> positions_;
  std::vector<int64_t> first_entry_;  // per validator position: the entry that signed for it, or -1
};

platform::Error InvalidEntry(const Signers& signers, const CommitSig& entry, size_t index) {
  return platform::Error(
      fmt::format("invalid signatures from {} at index {}", ValidatorText(signers.Lookup(entry, index)), index));
}

platform::Error WrongSignature(size_t index, platform::ByteView signature) {
  return platform::Error(fmt::format("wrong signature (#{}): {}", index, Upper(signature)));
}

// The checks of the operations that find validators by position: the set must be the one that signed.
platform::Result<void> CheckSetAndCommit(const ValidatorSet* vals, const BlockID& block_id, int64_t height,
                                         const Commit* commit) {
  // The null checks come first because the later ones read through both pointers. Equal sizes are
  // what lets entry `i` stand for validator `i`.
  if (vals == nullptr) return platform::Error("nil validator set");
  if (commit == nullptr) return platform::Error("nil commit");
  if (vals->Size() != commit->Size()) return NewErrInvalidCommitSignatures({vals->Size(), commit->Size()});
  if (height != commit->height) return NewErrInvalidCommitHeight({height, commit->height});
  if (!block_id.Equals(commit->block_id)) {
    return platform::Error(
        fmt::format("invalid commit -- wrong block ID: want {}, got {}", block_id.String(), commit->block_id.String()));
  }
  return platform::Ok();
}

platform::Result<void> Run(std::string_view chain_id, const ValidatorSet& vals, const Commit& commit,
                           const CommitTally& tally) {
  if (ShouldBatchVerify(vals, commit)) return VerifyCommitBatch(chain_id, vals, commit, tally);
  return VerifyCommitSingle(chain_id, vals, commit, tally);
}

platform::Result<void> VerifyByPosition(std::string_view chain_id, const ValidatorSet* vals, const BlockID& block_id,
                                        int64_t height, const Commit* commit, bool light, bool all_signatures) {
  VYROP_TRY(CheckSetAndCommit(vals, block_id, height, commit));
  // Multiplying before dividing rounds only once: a total of 11 gives 22 / 3 = 7, so 8 is the
  // least that passes, where 11 / 3 * 2 would give 6. The doubling needs a total of at most half
  // of kInt64Max.
  const CommitTally tally{light, all_signatures, false, vals->TotalVotingPower() * 2 / 3};
  return Run(chain_id, *vals, *commit, tally);
}

platform::Result<void> VerifyTrusting(std::string_view chain_id, const ValidatorSet* vals, const Commit* commit,
                                      libs::math::Fraction trust_level, bool all_signatures) {
  if (vals == nullptr) return platform::Error("nil validator set");
  if (trust_level.Denominator == 0) return platform::Error("trustLevel has zero Denominator");
  // Both terms enter signed arithmetic: a larger one would turn the needed power negative.
  const auto limit = static_cast<uint64_t>(kInt64Max);
  if (trust_level.Numerator > limit || trust_level.Denominator > limit) {
    return platform::Error(
        fmt::format("trustLevel {} has a term above {}", trust_level.String(), kInt64Max));
  }
  if (commit == nullptr) return platform::Error("nil commit");
  const int64_t total = vals->TotalVotingPower();
  const auto numerator = static_cast<int64_t>(trust_level.Numerator);
  int64_t product = 0;
  // A zero numerator would divide by zero in the overflow test. With either value at zero
  // `product` stays 0, and any positive power is then enough.
  if (total != 0 && numerator != 0) {
    // Both are at least 0 here, so no absolute value is needed.
    if (total > kInt64Max / numerator) {
      return platform::Error(
          "int64 overflow while calculating voting power needed. please provide smaller trustLevel numerator");
    }
    product = total * numerator;
  }
  // The division rounds down: a total of 100 at 1/3 gives 33, so 34 is the least that passes.
  const CommitTally tally{true, all_signatures, true, product / static_cast<int64_t>(trust_level.Denominator)};
  return Run(chain_id, *vals, *commit, tally);
}

}  // namespace

std::string ErrNotEnoughVotingPowerSigned::Error() const {
  return fmt::format("invalid commit -- insufficient voting power: got {}, needed more than {}", got, needed);
}

// The static is built once, on first use, so the reference stays good until the program exits. Its
// text has no numbers; those are added per error.
const platform::ErrorKind& NotEnoughVotingPowerSignedKind() {
  static const platform::ErrorKind kind{kFixedErrorCodespace,
                                        static_cast<uint32_t>(FixedErrorCode::kNotEnoughVotingPowerSigned),
                                        "invalid commit -- insufficient voting power"};
  return kind;
}

const platform::ErrorKind& InvalidCommitSignaturesKind() {
  static const platform::ErrorKind kind{kFixedErrorCodespace,
                                        static_cast<uint32_t>(FixedErrorCode::kInvalidCommitSignatures),
                                        "Invalid commit -- wrong set size"};
  return kind;
}

const platform::ErrorKind& InvalidCommitHeightKind() {
  static const platform::ErrorKind kind{kFixedErrorCodespace,
                                        static_cast<uint32_t>(FixedErrorCode::kInvalidCommitHeight),
                                        "Invalid commit -- wrong height"};
  return kind;
}

platform::Error NewErrNotEnoughVotingPowerSigned(ErrNotEnoughVotingPowerSigned fault) {
  const auto& base = NotEnoughVotingPowerSignedKind();
  // Each error gets a kind of its own because the text and fields vary with the fault. Codespace
  // and code are copied from the base, which is what AsNotEnoughVotingPowerSigned matches on.
  auto kind = std::make_shared<const PowerKind>(PowerKind{{base.codespace, base.code, fault.Error()}, fault});
  return platform::Error(std::shared_ptr<const platform::ErrorKind>(std::move(kind)));
}

platform::Error NewErrInvalidCommitSignatures(ErrInvalidCommitSignatures fault) {
  return NewFixedError(FixedErrorCode::kInvalidCommitSignatures, fault.Error());
}

platform::Error NewErrInvalidCommitHeight(ErrInvalidCommitHeight fault) {
  return NewFixedError(FixedErrorCode::kInvalidCommitHeight, fault.Error());
}

// Searches depth first: the error itself, then each cause in order together with that cause's own
// causes.
std::optional<ErrNotEnoughVotingPowerSigned> AsNotEnoughVotingPowerSigned(const platform::Error& err) {
  const auto& base = NotEnoughVotingPowerSignedKind();
  if (err.kind() && err.kind()->codespace == base.codespace && err.kind()->code == base.code) {
    // Codespace and code alone decide this cast, so an error with this pair must be made by
    // NewErrNotEnoughVotingPowerSigned; the plain base kind has no `fault` to read.
    return static_cast<const PowerKind&>(*err.kind()).fault;
  }
  for (const auto& cause : err.causes()) {
    if (auto found = AsNotEnoughVotingPowerSigned(cause)) return found;
  }
  return std::nullopt;
}

bool ShouldBatchVerify(const ValidatorSet& vals, const Commit& commit) {
  if (commit.Size() < 2 || !vals.AllKeysHaveSameType()) return false;
  const auto proposer = vals.GetProposer();
  if (!proposer || proposer->pub_key == nullptr) return false;
  // With one key type in the whole set, the proposer's key speaks for all the others.
  const auto type = proposer->pub_key->Type();
  // These names have to agree with what CreateBatchVerifier accepts. If it returned null for a
  // type listed here, the check would fail instead of falling back to the single engine.
  return type == "ed25519" || type == "sr25519";
}

platform::Result<void> VerifyCommitSingle(std::string_view chain_id, const ValidatorSet& vals, const Commit& commit,
                                          const CommitTally& tally) {
  Signers signers(vals, tally.by_address);
  int64_t power = 0;
  for (size_t index = 0; index < commit.signatures.size(); ++index) {
    const auto& entry = commit.signatures[index];
    if (Skipped(entry, tally)) continue;
    // The entry's own fault is named without its cause.
    if (!entry.ValidateBasic()) return InvalidEntry(signers, entry, index);
    VYROP_ASSIGN(validator, signers.Find(entry, index));
    if (validator == nullptr) continue;
    if (validator->pub_key == nullptr) {
      return platform::Error(fmt::format("validator {} has a nil PubKey at index {}", validator->String(), index));
    }
    const auto sign_bytes = commit.VoteSignBytes(chain_id, static_cast<int32_t>(index));
    if (!validator->pub_key->VerifySignature(sign_bytes, entry.signature)) {
      return WrongSignature(index, entry.signature);
    }
    // Added only after the signature has been verified, so the tally holds proven votes only. A
    // vote for nil gets this far in the full check but adds nothing.
    if (Counts(entry)) power = AddPower(power, validator->voting_power);
    // Four validators of power 10 give a `needed` of 26: the third vote for the block brings 30
    // and ends the check, and the fourth entry is not looked at, not even for a wrong signature.
    if (!tally.all_signatures && power > tally.needed) return platform::Ok();
  }
  if (power > tally.needed) return platform::Ok();
  return NewErrNotEnoughVotingPowerSigned({power, tally.needed});
}

// Collects first and verifies last, so the power tallied here is provisional until batch->Verify
// accepts it. A commit with both a wrong signature and too little power is therefore reported as
// short of power, while the single engine stops at the signature.
platform::Result<void> VerifyCommitBatch(std::string_view chain_id, const ValidatorSet& vals, const Commit& commit,
                                         const CommitTally& tally) {
  const auto proposer = vals.GetProposer();
  std::unique_ptr<crypto::BatchVerifier> batch;
  if (proposer && proposer->pub_key != nullptr) batch = crypto::batch::CreateBatchVerifier(*proposer->pub_key);
  if (batch == nullptr || commit.Size() < 2) {
    return platform::Error("unsupported signature algorithm or insufficient signatures for batch verification");
  }
  Signers signers(vals, tally.by_address);
  std::vector<size_t> positions;  // the commit position of each entry added to the batch
  int64_t power = 0;
  for (size_t index = 0; index < commit.signatures.size(); ++index) {
    const auto& entry = commit.signatures[index];
    if (Skipped(entry, tally)) continue;
    // An entry of no known flag has no sign bytes; the single engine refuses it by its own check.
    if (!KnownFlag(entry.block_id_flag)) return InvalidEntry(signers, entry, index);
    VYROP_ASSIGN(validator, signers.Find(entry, index));
    if (validator == nullptr) continue;
    VYROP_TRY(batch->Add(validator->pub_key, commit.VoteSignBytes(chain_id, static_cast<int32_t>(index)),
                         entry.signature));
    // Skipped entries make batch and commit positions differ: with entry 1 absent out of three,
    // this holds 0 and 2, so result 1 belongs to commit entry 2.
    positions.push_back(index);
    if (Counts(entry)) power = AddPower(power, validator->voting_power);
    // Leaves the loop instead of returning success, because the signatures gathered so far have
    // yet to be verified.
    if (!tally.all_signatures && power > tally.needed) break;
  }
  if (power <= tally.needed) return NewErrNotEnoughVotingPowerSigned({power, tally.needed});
  const auto [all_valid, results] = batch->Verify();
  if (all_valid) return platform::Ok();
  for (size_t i = 0; i < results.size() && i < positions.size(); ++i) {
    if (!results[i]) return WrongSignature(positions[i], commit.signatures[positions[i]].signature);
  }
  // Still an error, so a batch that fails without naming an entry is not accepted.
  return platform::Error("BUG: batch verification failed with no invalid signatures");
}

platform::Result<void> VerifyCommit(std::string_view chain_id, const ValidatorSet* vals, const BlockID& block_id,
                                    int64_t height, const Commit* commit) {
  // The last two arguments are `light` and `all_signatures`, here and in the two checks below.
  return VerifyByPosition(chain_id, vals, block_id, height, commit, false, true);
}

platform::Result<void> VerifyCommitLight(std::string_view chain_id, const ValidatorSet* vals, const BlockID& block_id,
                                         int64_t height, const Commit* commit) {
  return VerifyByPosition(chain_id, vals, block_id, height, commit, true, false);
}

platform::Result<void> VerifyCommitLightAllSignatures(std::string_view chain_id, const ValidatorSet* vals,
                                                      const BlockID& block_id, int64_t height, const Commit* commit) {
  return VerifyByPosition(chain_id, vals, block_id, height, commit, true, true);
}

platform::Result<void> VerifyCommitLightTrusting(std::string_view chain_id, const ValidatorSet* vals,
                                                 const Commit* commit, libs::math::Fraction trust_level) {
  // There is no height or block ID to compare, so success says only that enough of the power in
  // `vals` signed what `commit` itself names. The last argument is `all_signatures`.
  return VerifyTrusting(chain_id, vals, commit, trust_level, false);
}

platform::Result<void> VerifyCommitLightTrustingAllSignatures(std::string_view chain_id, const ValidatorSet* vals,
                                                              const Commit* commit, libs::math::Fraction trust_level) {
  return VerifyTrusting(chain_id, vals, commit, trust_level, true);
}

}  // namespace consensus::types
