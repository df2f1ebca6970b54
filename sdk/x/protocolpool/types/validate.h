// sdk/x/protocolpool/types/validate.h — the checks of continuous funds, the parameters and the genesis
// state. Failures are plain texts; the first one wins.
#pragma once
#include "cosmos/protocolpool/v1/genesis.pb.h"
#include "cosmos/protocolpool/v1/types.pb.h"
#include "platform/result.h"

namespace sdk::x::protocolpool::types {

// "recipient cannot be empty"; "percentage cannot be zero or empty" (unset or 0); "percentage cannot be
// negative"; "percentage cannot be greater than one". The recipient is not decoded and the expiry not
// checked; a percentage text that does not read gives its reading error.
platform::Result<void> Validate(const ::cosmos::protocolpool::v1::ContinuousFund& fund);

// Per enabled denomination in order: the denomination rule (its error unchanged), then
// "duplicate enabled distribution denom %s"; then "DistributionFrequency must be greater than 0".
platform::Result<void> Validate(const ::cosmos::protocolpool::v1::Params& params);

// In passes: every fund's own check, summing the percentages; a total above 1 ("total percentage cannot
// be greater than 100"); "duplicated continuous fund recipient address: %s"; the parameters' check.
platform::Result<void> Validate(const ::cosmos::protocolpool::v1::GenesisState& genesis);

}  // namespace sdk::x::protocolpool::types
