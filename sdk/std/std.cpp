/*
 * Registers the message interface directly and leaves the transaction and key types to their own
 * modules, all writing into the caller's registry.
 */
#include "sdk/std/std.h"

#include "sdk/codec/types/interface.h"
#include "sdk/crypto/codec/codec.h"
#include "sdk/types/tx/records/register.h"

namespace sdk::standard {

void RegisterInterfaces(codec::types::InterfaceRegistry& registry) {
  registry.RegisterInterface<codec::types::Msg>(codec::types::Msg::kInterfaceName);
  types::tx::records::RegisterInterfaces(registry);
  crypto::cryptocodec::RegisterInterfaces(registry);
}

}  // namespace sdk::standard
