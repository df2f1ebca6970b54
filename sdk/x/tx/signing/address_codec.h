// sdk/x/tx/signing/address_codec.h — conversion of addresses between bytes and text.
#pragma once
#include <string>
#include <string_view>

#include "platform/bytes.h"
#include "platform/result.h"

namespace sdk::x::tx::signing {

// An address codec (the bech32 codec of sdk/types/bech32_codec.h, or one that always fails).
class AddressCodec {
 public:
  virtual ~AddressCodec() = default;
  virtual platform::Result<platform::Bytes> StringToBytes(std::string_view text) const = 0;
  virtual platform::Result<std::string> BytesToString(platform::ByteView bytes) const = 0;
};

}  // namespace sdk::x::tx::signing
