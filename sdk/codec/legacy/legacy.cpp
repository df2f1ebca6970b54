/*
 * Gives the process one amino codec, built on the first call, and registers two transaction
 * interfaces on a given codec.
 */
#include "sdk/codec/legacy/legacy.h"

#include "sdk/codec/types/interface.h"
#include "sdk/types/tx/records/interfaces.h"

namespace sdk::codec::legacy {

LegacyAmino& Cdc() {
  static LegacyAmino cdc;
  return cdc;
}

void RegisterLegacyAminoCodec(LegacyAmino& cdc) {
  cdc.RegisterInterface<types::Msg>();
  cdc.RegisterInterface<sdk::types::tx::records::HasMsgs>();
}

}  // namespace sdk::codec::legacy
