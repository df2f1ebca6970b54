// sdk/types/tx/records/simulation.h — the public key that stands for a signer whose key is not yet
// known when a transaction is only simulated to estimate its gas.
#pragma once
#include "sdk/crypto/keys/secp256k1/secp256k1.h"

namespace sdk::types::tx::records {

// The process-wide simulation key: 33 zero bytes until InitSimulationPubKey runs.
const crypto::keys::secp256k1::PubKey& SimSecp256k1Pubkey();

// Start-up: fills the simulation key from its fixed compressed point; a failure stops the program.
void InitSimulationPubKey();

}  // namespace sdk::types::tx::records
