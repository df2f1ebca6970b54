// sdk/x/gov/types/errors.h — the governance module's registered errors (codespace "gov"), shared by every
// governance version.
#pragma once
#include <string_view>

#include "sdk/types/errors/errors.h"

namespace sdk::x::gov::types {

// Being constexpr, it is ready before the errors below are built during dynamic initialization.
inline constexpr std::string_view kGovCodespace = "gov";

// As inline variables these are one object for the whole program, so RegisterErrors can list them
// by address. Each code is written out rather than counted, so adding or removing an entry does
// not shift the others.
inline const platform::Error ErrInactiveProposal = sdk::types::errors::New(kGovCodespace, 3, "inactive proposal");
inline const platform::Error ErrAlreadyActiveProposal =
    sdk::types::errors::New(kGovCodespace, 4, "proposal already active");
// The root of the failures ValidateAbstract returns; callers match it with errors::Is, whatever
// context was wrapped around it.
inline const platform::Error ErrInvalidProposalContent =
    sdk::types::errors::New(kGovCodespace, 5, "invalid proposal content");
inline const platform::Error ErrInvalidProposalType = sdk::types::errors::New(kGovCodespace, 6, "invalid proposal type");
inline const platform::Error ErrInvalidVote = sdk::types::errors::New(kGovCodespace, 7, "invalid vote option");
inline const platform::Error ErrInvalidGenesis = sdk::types::errors::New(kGovCodespace, 8, "invalid genesis state");
inline const platform::Error ErrNoProposalHandlerExists =
    sdk::types::errors::New(kGovCodespace, 9, "no handler exists for proposal type");
inline const platform::Error ErrUnroutableProposalMsg =
    sdk::types::errors::New(kGovCodespace, 10, "proposal message not recognized by router");
inline const platform::Error ErrNoProposalMsgs = sdk::types::errors::New(kGovCodespace, 11, "no messages proposed");
inline const platform::Error ErrInvalidProposalMsg =
    sdk::types::errors::New(kGovCodespace, 12, "invalid proposal message");
inline const platform::Error ErrInvalidSigner =
    sdk::types::errors::New(kGovCodespace, 13, "expected gov account as only signer for proposal message");
// Code 14 is left out before this one, and the registration test expects it to stay unregistered.
inline const platform::Error ErrMetadataTooLong = sdk::types::errors::New(kGovCodespace, 15, "metadata too long");
inline const platform::Error ErrMinDepositTooSmall =
    sdk::types::errors::New(kGovCodespace, 16, "minimum deposit is too small");
// Code 17 is skipped here, and 19 before the next entry.
inline const platform::Error ErrInvalidProposer = sdk::types::errors::New(kGovCodespace, 18, "invalid proposer");
inline const platform::Error ErrVotingPeriodEnded =
    sdk::types::errors::New(kGovCodespace, 20, "voting period already ended");
inline const platform::Error ErrInvalidProposal = sdk::types::errors::New(kGovCodespace, 21, "invalid proposal");
inline const platform::Error ErrSummaryTooLong = sdk::types::errors::New(kGovCodespace, 22, "summary too long");
// The highest code in use. A new error needs its own code, an entry in RegisterErrors and a row in
// the test table, which now expects 24 to be free.
inline const platform::Error ErrInvalidDepositDenom =
    sdk::types::errors::New(kGovCodespace, 23, "invalid deposit denom");

// Start-up: enters the eighteen codes (3 to 23 without 14, 17 and 19) into the process-wide table, in
// code order.
void RegisterErrors();

}  // namespace sdk::x::gov::types
