// sdk/x/gov/types/enums.h — the two text forms of the proposal status and the vote option: the text one
// (the value's name) and the numeric one (every other formatting verb).
#pragma once
#include <string>

#include "cosmos/gov/v1beta1/gov.pb.h"

namespace sdk::x::gov::types {

// The enumeration name, or the value in decimal when the enumeration declares no such value.
std::string ProposalStatusText(::cosmos::gov::v1beta1::ProposalStatus status);
std::string VoteOptionText(::cosmos::gov::v1beta1::VoteOption option);

// The decimal number of the value's low byte: 3 gives "3", 300 gives "44", -1 gives "255".
std::string ProposalStatusNumber(::cosmos::gov::v1beta1::ProposalStatus status);
std::string VoteOptionNumber(::cosmos::gov::v1beta1::VoteOption option);

}  // namespace sdk::x::gov::types
