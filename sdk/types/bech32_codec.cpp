/*
 * Binds the bech32 conversion to one prefix. Reading text applies its checks in a fixed order, and
 * the first to fail decides the error; writing applies none of its own.
 */
#include "sdk/types/bech32_codec.h"

#include "sdk/types/address.h"
#include "sdk/types/bech32/bech32.h"
#include "sdk/types/errors/errors.h"

namespace sdk::types {

platform::Result<platform::Bytes> Bech32Codec::StringToBytes(std::string_view text) const {
  if (IsBlank(text)) return platform::Error("empty address string is not allowed");
  auto decoded = bech32::DecodeAndConvert(text);
  if (!decoded) return decoded.error();
  // Compared before the format check, so an address of another kind reports its prefix, whatever
  // its length.
  if (decoded->prefix != bech32_prefix_) {
    return errors::Wrapf(errors::ErrLogic, "hrp does not match bech32 prefix: expected '{}' got '{}'", bech32_prefix_,
                         decoded->prefix);
  }
  VYROP_TRY(VerifyAddressFormat(decoded->data));
  return std::move(decoded->data);
}

platform::Result<std::string> Bech32Codec::BytesToString(platform::ByteView bytes) const {
  return bech32::ConvertAndEncode(bech32_prefix_, bytes);
}

}  // namespace sdk::types
