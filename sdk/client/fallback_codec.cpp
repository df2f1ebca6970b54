/*
 * Keeps one codec in a function-local static, built by whichever of the two functions is called
 * first.
 */
#include "sdk/client/fallback_codec.h"

namespace sdk::client {

const codec::ProtoCodec& FallbackCodec() {
  static const codec::ProtoCodec cdc(codec::types::NewInterfaceRegistry());
  return cdc;
}

void BuildFallbackCodec() { (void)FallbackCodec(); }

}  // namespace sdk::client
