// sdk/types/bech32_codec.h — the bech32 address codec for one prefix.
#pragma once
#include <string>
#include <string_view>

#include "sdk/x/tx/signing/address_codec.h"

namespace sdk::types {

class Bech32Codec final : public x::tx::signing::AddressCodec {
 public:
  explicit Bech32Codec(std::string bech32_prefix) : bech32_prefix_(std::move(bech32_prefix)) {}

  // Failures in order: "empty address string is not allowed" (blank text); DecodeAndConvert's errors
  // (untrimmed text); "internal logic error" (sdk code 35) wrapped with "hrp does not match bech32
  // prefix: expected 'P' got 'Q'"; VerifyAddressFormat's errors.
  platform::Result<platform::Bytes> StringToBytes(std::string_view text) const override;

  // ConvertAndEncode under the prefix: no empty check and no cache (zero bytes give "cosmos1550dq7").
  platform::Result<std::string> BytesToString(platform::ByteView bytes) const override;

  const std::string& prefix() const { return bech32_prefix_; }

 private:
  std::string bech32_prefix_;
};

}  // namespace sdk::types
