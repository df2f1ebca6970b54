// sdk/client/fallback_codec.h — the client layer's fallback codec: a protobuf codec over an empty
// interface registry, built at start-up and never registered into.
#pragma once
#include "sdk/codec/proto_codec.h"

namespace sdk::client {

// Builds the registry and the codec; a registry that cannot be built stops the program.
void BuildFallbackCodec();

const codec::ProtoCodec& FallbackCodec();

}  // namespace sdk::client
