// consensus/types/key_types.h — the consensus key types and the signature size every vote and commit
// check bounds.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "security/hybrid/signature.h"

namespace consensus::types {

// The length of a hybrid signature; a signature of exactly this length passes, one byte more fails.
inline constexpr int64_t ConsensusSignatureSizeLimit = 3374;
static_assert(ConsensusSignatureSizeLimit == static_cast<int64_t>(security::hybrid::kSignatureSize));

// Key type name to the amino-style name of that type's public key; empty before start-up.
const std::map<std::string, std::string, std::less<>>& ConsensusKeyTypeNames();

// Fills ConsensusKeyTypeNames; part of start-up.
void FillConsensusKeyTypeNames();

}  // namespace consensus::types
