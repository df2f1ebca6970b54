/*
 * Compares genesis states and unpacks the contents of their proposals. The protobuf record holds
 * the packed proposals, while contents_ keeps the unpacked values beside them by index;
 * GetProposals joins the two, and both Equal and UnpackInterfaces start from that joined list.
 */
#include "sdk/x/gov/types/genesis.h"

#include "sdk/x/gov/types/deposit_vote.h"
#include "sdk/x/gov/types/params.h"

namespace sdk::x::gov::types {

namespace pb = ::cosmos::gov::v1beta1;

Proposals GenesisState::GetProposals() const {
  std::vector<Proposal> proposals;
  proposals.reserve(record().proposals_size());
  for (int i = 0; i < record().proposals_size(); ++i) {
    const size_t at = static_cast<size_t>(i);
    // Before UnpackInterfaces contents_ is empty, so the bound check gives such proposals no
    // unpacked content instead of reading past the end.
    proposals.emplace_back(record().proposals(i), at < contents_.size() ? contents_[at] : std::nullopt);
  }
  return Proposals(std::move(proposals));
}

// The repeated fields are copied into temporary Deposits and Votes so that their ordered
// comparison applies. The chain stops at the first difference, with the cheap id check in front.
bool GenesisState::Equal(const GenesisState& other) const {
  const pb::GenesisState& a = record();
  const pb::GenesisState& b = other.record();
  return a.starting_proposal_id() == b.starting_proposal_id() &&
         Deposits({a.deposits().begin(), a.deposits().end()})
             .Equal(Deposits({b.deposits().begin(), b.deposits().end()})) &&
         Votes({a.votes().begin(), a.votes().end()}).Equal(Votes({b.votes().begin(), b.votes().end()})) &&
         GetProposals().Equal(other.GetProposals()) && types::Equal(a.deposit_params(), b.deposit_params()) &&
         types::Equal(a.tally_params(), b.tally_params()) && types::Equal(a.voting_params(), b.voting_params());
}

bool GenesisState::Empty() const { return Equal(GenesisState()); }

platform::Result<void> GenesisState::UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) {
  Proposals proposals = GetProposals();
  // Drops the results of an earlier call and makes room for one entry per proposal, so
  // contents_[i] below is in range.
  contents_.assign(proposals.proposals().size(), std::nullopt);
  for (size_t i = 0; i < proposals.proposals().size(); ++i) {
    Proposal& proposal = proposals.mutable_proposals()[i];
    // Works on a copy of the proposal, so its content and record are written back only after it
    // unpacks.
    VYROP_TRY(proposal.UnpackInterfaces(unpacker));
    contents_[i] = proposal.ContentAny();
    *mutable_record().mutable_proposals(static_cast<int>(i)) = proposal.record();
  }
  return platform::Ok();
}

}  // namespace sdk::x::gov::types
