// sdk/types/address/hash.h — derived addresses: typed hashes and module addresses.
#pragma once
#include <initializer_list>
#include <span>
#include <string_view>

#include "platform/bytes.h"

namespace sdk::types::address {

// SHA-256 over SHA-256(`type_name`) followed by `key`: 32 bytes.
platform::Bytes Hash(std::string_view type_name, platform::ByteView key);

// With no derivation key, the first 20 bytes of SHA-256(`name`). Otherwise 32 bytes:
// Hash("module", name, 0x00, first key), then for each further key k, Hash(previous address, k).
platform::Bytes Module(std::string_view name, std::span<const platform::Bytes> derivation_keys = {});

}  // namespace sdk::types::address
