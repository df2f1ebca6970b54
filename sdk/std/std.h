// sdk/std/std.h — the standard registration that every fresh interface registry receives.
//
// The namespace is not `std`, which would hide ::std from everything inside sdk.
#pragma once
#include "sdk/codec/types/interface_registry.h"

namespace sdk::standard {

// "cosmos.base.v1beta1.Msg" with no implementations, then the transaction interfaces, then the key
// registrations. Applying it twice to one registry changes nothing.
void RegisterInterfaces(codec::types::InterfaceRegistry& registry);

}  // namespace sdk::standard
