// sdk/types/tx/records/register.h — the transaction's interface names in an interface registry.
#pragma once
#include "sdk/codec/types/interface_registry.h"

namespace sdk::types::tx::records {

// "cosmos.tx.v1beta1.MsgResponse" (implemented by the message services' responses), then
// "cosmos.tx.v1beta1.Tx" with the transaction record, then "cosmos.tx.v1beta1.TxExtensionOptionI".
void RegisterInterfaces(codec::types::InterfaceRegistry& registry);

}  // namespace sdk::types::tx::records
