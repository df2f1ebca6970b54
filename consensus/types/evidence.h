// consensus/types/evidence.h — proof that validators misbehaved: two conflicting votes of one validator,
// with its hash, check, misbehaviour record, protobuf and text forms, and the wrapper that carries any
// kind in a block.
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
#include "consensus/types/time/time.h"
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

// Registers the evidence kinds by reference with the amino-style JSON registry; part of start-up.
void RegisterEvidenceJsonNames();

}  // namespace consensus::types
