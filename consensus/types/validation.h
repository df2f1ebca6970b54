// consensus/types/validation.h — whether a commit carries enough voting power of a validator set: the
// full check of a block's last commit, the light check, and the trusting check against a set that is
// only partly trusted.
//
// Each check answers no error on success, else its first failure. None takes a lock; each may store the
// set's proposer and cached total.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "consensus/libs/math/fraction.h"
#include "consensus/types/block_id.h"
#include "consensus/types/commit.h"
#include "consensus/types/validator_set.h"
#include "platform/error.h"
#include "platform/result.h"

namespace consensus::types {

// The signing power fell short; Needed is the power that had to be exceeded.
struct ErrNotEnoughVotingPowerSigned {
  int64_t got = 0;
  int64_t needed = 0;

  // "invalid commit -- insufficient voting power: got %d, needed more than %d".
  std::string Error() const;
};

// The identities of the three distinct failures, for platform::Is.
const platform::ErrorKind& NotEnoughVotingPowerSignedKind();
const platform::ErrorKind& InvalidCommitSignaturesKind();
const platform::ErrorKind& InvalidCommitHeightKind();

// The failures as errors of those identities, with their texts.
platform::Error NewErrNotEnoughVotingPowerSigned(ErrNotEnoughVotingPowerSigned fault);
platform::Error NewErrInvalidCommitSignatures(ErrInvalidCommitSignatures fault);
platform::Error NewErrInvalidCommitHeight(ErrInvalidCommitHeight fault);

// The fields of the first error of the not-enough-power identity in `err`'s chain; none when there is
// no such error.
std::optional<ErrNotEnoughVotingPowerSigned> AsNotEnoughVotingPowerSigned(const platform::Error& err);

// Every signature is verified, those for nil included; only those for the block count, and they must
// exceed two thirds of the set's power. The set must be the one that signed, entry by entry.
platform::Result<void> VerifyCommit(std::string_view chain_id, const ValidatorSet* vals, const BlockID& block_id,
                                    int64_t height, const Commit* commit);

// Only signatures for the block are looked at; the check succeeds as soon as they exceed two thirds.
platform::Result<void> VerifyCommitLight(std::string_view chain_id, const ValidatorSet* vals, const BlockID& block_id,
                                         int64_t height, const Commit* commit);
// The same, with every signature for the block verified.
platform::Result<void> VerifyCommitLightAllSignatures(std::string_view chain_id, const ValidatorSet* vals,
                                                      const BlockID& block_id, int64_t height, const Commit* commit);

// Signatures for the block, matched to `vals` by address (others ignored), must exceed the trust level's
// share of `vals`'s power. A trust level with a zero denominator, or with a term above 2^63 - 1, is
// refused before the commit is looked at.
platform::Result<void> VerifyCommitLightTrusting(std::string_view chain_id, const ValidatorSet* vals,
                                                 const Commit* commit, libs::math::Fraction trust_level);
// The same, with every signature for the block verified.
platform::Result<void> VerifyCommitLightTrustingAllSignatures(std::string_view chain_id, const ValidatorSet* vals,
                                                              const Commit* commit, libs::math::Fraction trust_level);

// What the five checks differ in; the two engines below take it. Exposed for their tests and benchmarks.
struct CommitTally {
  bool light = false;           // skip every entry that is not for the block, not only the absent ones
  bool all_signatures = false;  // verify every looked-at signature instead of stopping at enough power
  bool by_address = false;      // find validators by address instead of by position
  int64_t needed = 0;           // the power the counted entries must exceed
};

// Whether the batch engine serves this set and commit: two or more entries, a proposer key of a type
// with a batch verifier, and one key type in the whole set.
bool ShouldBatchVerify(const ValidatorSet& vals, const Commit& commit);

// The engines: one signature after another, or all of them in one batch (which looks at the power
// before any signature).
platform::Result<void> VerifyCommitSingle(std::string_view chain_id, const ValidatorSet& vals, const Commit& commit,
                                          const CommitTally& tally);
platform::Result<void> VerifyCommitBatch(std::string_view chain_id, const ValidatorSet& vals, const Commit& commit,
                                         const CommitTally& tally);

}  // namespace consensus::types
