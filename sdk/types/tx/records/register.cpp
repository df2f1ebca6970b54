/*
 * Registers the transaction's interface names and lists Tx under HasMsgs, so that a packed
 * transaction can be unpacked to a HasMsgs pointer and asked for its messages.
 */
#include "sdk/types/tx/records/register.h"

#include "sdk/types/tx/records/interfaces.h"
#include "sdk/types/tx/records/tx.h"

namespace sdk::types::tx::records {

void RegisterInterfaces(codec::types::InterfaceRegistry& registry) {
  registry.RegisterInterface<MsgResponse>(MsgResponse::kInterfaceName);
  registry.RegisterInterface<HasMsgs>(HasMsgs::kInterfaceName);
  registry.RegisterImplementations<HasMsgs, Tx>();
  registry.RegisterInterface<TxExtensionOptionI>(TxExtensionOptionI::kInterfaceName);
}

}  // namespace sdk::types::tx::records
