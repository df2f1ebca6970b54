// consensus/types/evidence.h — proof that validators misbehaved: two conflicting votes of one validator,
// or a conflicting light block; their hashes, checks, misbehaviour records, protobuf and text forms, and
// the wrapper that carries either kind in a block.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "consensus/libs/json/json.h"
#include "consensus/types/checked.h"
#include "consensus/types/data.h"
#include "consensus/types/header.h"
#include "consensus/types/light_block.h"
#include "consensus/types/time/time.h"
#include "consensus/types/validator_set.h"
#include "consensus/types/vote.h"
#include "platform/bytes.h"
#include "platform/result.h"
#include "tendermint/abci/types.pb.h"
#include "tendermint/types/evidence.pb.h"

namespace consensus::types {

class DuplicateVoteEvidence final : public Evidence {
 public:
  using Proto = tendermint::types::DuplicateVoteEvidence;
  static constexpr std::string_view kTypeName = "*types.DuplicateVoteEvidence";

  std::optional<Vote> vote_a;
  std::optional<Vote> vote_b;
  int64_t total_voting_power = 0;
  int64_t validator_power = 0;
  time::Timestamp timestamp;

  // One DUPLICATE_VOTE record for vote A's validator at vote A's height; without vote A the address is
  // empty and the height 0.
  std::vector<tendermint::abci::Misbehavior> ABCI() const override;
  // The deterministic encoding of ToProto; a timestamp out of range stops the program.
  platform::Bytes Bytes() const override;
  // SHA-256 of Bytes.
  platform::Bytes Hash() const override;
  // Vote A's height; 0 without vote A.
  int64_t Height() const override;
  // "DuplicateVoteEvidence{VoteA: <vote>, VoteB: <vote>}".
  std::string String() const override;
  time::Timestamp Time() const override { return timestamp; }
  // First failure of: "one or both of the votes are empty <a>, <b>", "invalid VoteA: <cause>",
  // "invalid VoteB: <cause>", "duplicate votes in invalid order" (vote A's block-ID key must be
  // byte-wise below vote B's).
  platform::Result<void> ValidateBasic() const override;
  std::string_view TypeName() const override { return kTypeName; }

  // An absent vote stays absent.
  Proto ToProto() const;

  static auto JsonFields() {
    using D = DuplicateVoteEvidence;
    return std::tuple{libs::json::Field("vote_a", &D::vote_a), libs::json::Field("vote_b", &D::vote_b),
                      libs::json::Field("TotalVotingPower", &D::total_voting_power),
                      libs::json::Field("ValidatorPower", &D::validator_power),
                      libs::json::Field("Timestamp", &D::timestamp)};
  }
};

// A light block that conflicts with the chain, signed by validators of a set the chain trusted at the
// common height.
class LightClientAttackEvidence final : public Evidence {
 public:
  using Proto = tendermint::types::LightClientAttackEvidence;
  static constexpr std::string_view kTypeName = "*types.LightClientAttackEvidence";

  std::optional<LightBlock> conflicting_block;
  int64_t common_height = 0;
  ValidatorList byzantine_validators;
  int64_t total_voting_power = 0;
  time::Timestamp timestamp;

  // One LIGHT_CLIENT_ATTACK record per byzantine validator, in list order, at the common height.
  std::vector<tendermint::abci::Misbehavior> ABCI() const override;
  // The deterministic encoding of ToProto; evidence whose conversion fails (a key without protobuf
  // form, a set without proposer) stops the program.
  platform::Bytes Bytes() const override;
  // SHA-256 over the first 31 bytes of the conflicting header's hash (zero-filled when shorter or
  // absent), a zero byte and the common height as a zig-zag varint; peers hash it the same way, so
  // nothing but the header and the common height enters.
  platform::Bytes Hash() const override;
  int64_t Height() const override { return common_height; }
  std::string String() const override;
  time::Timestamp Time() const override { return timestamp; }
  // First failure of: "conflicting block is nil", "conflicting block missing signed header",
  // "conflicting block missing header", "negative or zero total voting power", "negative or zero common
  // height", "common height is ahead of the conflicting block height (<common> > <height>)", "invalid
  // conflicting light block: <cause>" (checked under the conflicting header's own chain).
  platform::Result<void> ValidateBasic() const override;
  std::string_view TypeName() const override { return kTypeName; }

  // Whether the trusted header differs from the conflicting one in any of the validators, next
  // validators, consensus, app or last results hash. Without a conflicting header: yes.
  bool ConflictingHeaderIsInvalid(const Header& trusted_header) const;
  // The validators that signed the conflicting block: for an invalid conflicting header, those of the
  // common set that signed it for the block; for a valid one signed in the trusted commit's round, those
  // of the conflicting set that signed both commits at the same position (positions the trusted commit
  // lacks and addresses the set lacks are passed over); otherwise none. Sorted by voting power. Evidence
  // or a trusted header without the parts this needs gives none.
  ValidatorList GetByzantineValidators(const ValidatorSet& common_vals, const SignedHeader& trusted) const;

  // The conflicting block's and each validator's conversion error returned unchanged.
  platform::Result<Proto> ToProto() const;

  static auto JsonFields() {
    using L = LightClientAttackEvidence;
    return std::tuple{libs::json::Field("ConflictingBlock", &L::conflicting_block),
                      libs::json::Field("CommonHeight", &L::common_height),
                      libs::json::Field("ByzantineValidators", &L::byzantine_validators),
                      libs::json::Field("TotalVotingPower", &L::total_voting_power),
                      libs::json::Field("Timestamp", &L::timestamp)};
  }
};

// "empty light client attack evidence" for an absent message; "nil light block" without a conflicting
// block; the block's or a validator's conversion error with no evidence; otherwise the evidence with
// its own check.
Checked<LightClientAttackEvidence> LightClientAttackEvidenceFromProto(const LightClientAttackEvidence::Proto* message);

// "empty duplicate vote evidence" for absent evidence, otherwise its ValidateBasic.
platform::Result<void> DuplicateVoteEvidenceValidateBasic(const DuplicateVoteEvidence* evidence);

// "nil duplicate vote evidence" for an absent message; a vote's conversion error or failed check with no
// evidence; otherwise the evidence with its own check.
Checked<DuplicateVoteEvidence> DuplicateVoteEvidenceFromProto(const DuplicateVoteEvidence::Proto* message);

// "nil evidence" for none; "toproto: evidence is not recognized: <type>" for a kind without a protobuf form.
platform::Result<tendermint::types::Evidence> EvidenceToProto(const Evidence* evidence);
// "nil evidence" for an absent message, "evidence is not recognized" for an empty one; otherwise the
// conversion of its kind, passed on as it comes.
Checked<std::shared_ptr<const Evidence>> EvidenceFromProto(const tendermint::types::Evidence* message);

// Registers both evidence kinds by reference with the amino-style JSON registry; part of start-up.
void RegisterEvidenceJsonNames();

}  // namespace consensus::types
