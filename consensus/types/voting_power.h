// consensus/types/voting_power.h — the bound on a validator set's total voting power.
#pragma once
#include <cstdint>

namespace consensus::types {

// 2^60 - 1: twice a total, and a total plus an eighth of it, still fit in 64 bits.
inline constexpr int64_t TotalVotingPowerLimit = (int64_t{1} << 60) - 1;

}  // namespace consensus::types
