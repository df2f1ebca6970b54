// sdk/types/tx/records/validate.h — the stateless checks of a transaction and of an auxiliary signer's data.
//
// Each check returns its first failure, in a fixed order, so a caller always sees the same refusal for
// the same record.
#pragma once
#include "cosmos/tx/v1beta1/tx.pb.h"
#include "platform/result.h"

namespace sdk::types::tx::records {

namespace pb = ::cosmos::tx::v1beta1;

// In order: "bad Tx" (no record), "missing TxBody", "missing AuthInfo", "missing fee"; a gas limit that
// does not fit a signed 64-bit integer (invalid request); a fee coin without an amount, then one with a
// negative amount (insufficient fee); a fee payer that is not an account address (invalid address);
// no signatures (no signatures supplied).
platform::Result<void> ValidateBasic(const pb::Tx* tx);

// Empty body bytes (invalid request), then no public key (invalid pubkey).
platform::Result<void> ValidateBasic(const pb::SignDocDirectAux& doc);

// In order: an empty address, a mode other than direct-aux and legacy amino JSON (invalid request), an
// empty signature (no signatures supplied), no sign document (invalid request), then the sign
// document's own check.
platform::Result<void> ValidateBasic(const pb::AuxSignerData& data);

}  // namespace sdk::types::tx::records
