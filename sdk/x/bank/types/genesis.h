// sdk/x/bank/types/genesis.h — the bank module's genesis state: its check and the merged send-enabled list.
#pragma once
#include <vector>

#include "cosmos/bank/v1beta1/genesis.pb.h"
#include "platform/result.h"

namespace sdk::x::bank::types {

// The genesis list when params.send_enabled is empty; otherwise the genesis entries in order, then the
// params entries whose denomination the genesis list lacks, in order (duplicates among those all kept).
std::vector<cosmos::bank::v1beta1::SendEnabled> GetAllSendEnabled(const cosmos::bank::v1beta1::GenesisState& genesis);

// The genesis list becomes GetAllSendEnabled and params.send_enabled is emptied.
void MigrateSendEnabled(cosmos::bank::v1beta1::GenesisState& genesis);

// In order, first failure wins (plain texts):
//   - send-enabled entries in both places: "send_enabled defined in both the send_enabled field and in
//     params (deprecated)"; then the params' rule;
//   - each merged send-enabled entry: "duplicate send enabled found: '%s'", else its rule;
//   - each balance: "duplicate balance for address %s" (same text), else its rule; its coins are added
//     to a running total, whose amounts can pass 256 bits: "total balance of %s overflows 256 bits";
//   - each metadata record: "duplicate client metadata for denom %s" (same base), else its rule;
//   - a non-empty supply passes the coins rule and equals the total: "genesis supply is incorrect,
//     expected %v, got %v" (supply, then total).
platform::Result<void> Validate(const cosmos::bank::v1beta1::GenesisState& genesis);

}  // namespace sdk::x::bank::types
