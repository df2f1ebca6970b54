/*
 * Enters the module's error constants into the shared error table at start-up.
 */
#include "sdk/x/gov/types/errors.h"

namespace sdk::x::gov::types {

// Call it once: registering a code that is already in the table stops the program. An error added
// to the header must be listed here too, or its code stays unregistered.
void RegisterErrors() {
  for (const platform::Error* err : {
           &ErrInactiveProposal,
           &ErrAlreadyActiveProposal,
           &ErrInvalidProposalContent,
           &ErrInvalidProposalType,
           &ErrInvalidVote,
           &ErrInvalidGenesis,
           &ErrNoProposalHandlerExists,
           &ErrUnroutableProposalMsg,
           &ErrNoProposalMsgs,
           &ErrInvalidProposalMsg,
           &ErrInvalidSigner,
           &ErrMetadataTooLong,
           &ErrMinDepositTooSmall,
           &ErrInvalidProposer,
           &ErrVotingPeriodEnded,
           &ErrInvalidProposal,
           &ErrSummaryTooLong,
           &ErrInvalidDepositDenom,
       }) {
    sdk::types::errors::Register(*err);
  }
}

}  // namespace sdk::x::gov::types
