// sdk/codec/legacy/legacy.h — the process-wide legacy amino codec.
//
// Created empty; start-up fills it in this order: the key types (RegisterCrypto), the consensus
// evidence (RegisterEvidences), the sdk types' interfaces (RegisterLegacyAminoCodec below), and later
// the keyring records. Read-only afterwards.
#pragma once
#include "sdk/codec/legacy_amino.h"

namespace sdk::codec::legacy {

LegacyAmino& Cdc();

// The sdk types' legacy registration: the transaction-message interface `Msg` and the transaction
// interface `Tx`, both without a name.
void RegisterLegacyAminoCodec(LegacyAmino& cdc);

}  // namespace sdk::codec::legacy
