// sdk/x/gov/types/params.h — equality of the tally result and of the three parameter groups.
#pragma once
#include "cosmos/gov/v1beta1/gov.pb.h"

namespace sdk::x::gov::types {

// The four counts equal as integers (an unset count, written as 0, counts as 0).
bool Equals(const ::cosmos::gov::v1beta1::TallyResult& a, const ::cosmos::gov::v1beta1::TallyResult& b);
// The minimum deposits equal as coin lists in any order, and the same maximum deposit period. The records
// are not changed.
bool Equal(const ::cosmos::gov::v1beta1::DepositParams& a, const ::cosmos::gov::v1beta1::DepositParams& b);
// The same voting period.
bool Equal(const ::cosmos::gov::v1beta1::VotingParams& a, const ::cosmos::gov::v1beta1::VotingParams& b);
// Quorum, threshold and veto threshold equal as decimals (an unset one, written as 0, counts as 0).
bool Equal(const ::cosmos::gov::v1beta1::TallyParams& a, const ::cosmos::gov::v1beta1::TallyParams& b);

}  // namespace sdk::x::gov::types
