// sdk/crypto/hd/hd.h — BIP-44 derivation paths as key records carry them: purpose, coin type and
// account (hardened), change and address index.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "cosmos/crypto/hd/v1/hd.pb.h"
#include "platform/result.h"
#include "sdk/codec/legacy_amino.h"
#include "sdk/codec/types/proto_message.h"

namespace sdk::crypto::hd {

inline constexpr std::string_view kBIP44ParamsAminoName = "crypto/keys/hd/BIP44Params";

class BIP44Params final : public codec::types::ProtoValue<cosmos::crypto::hd::v1::BIP44Params>,
                          public codec::LegacyAminoMarshaler {
 public:
  BIP44Params() = default;
  explicit BIP44Params(cosmos::crypto::hd::v1::BIP44Params record) : ProtoValue(std::move(record)) {}
  BIP44Params(uint32_t purpose, uint32_t coin_type, uint32_t account, bool change, uint32_t address_index);

  // Purpose, coin type, account, change (1 or 0), address index.
  std::array<uint32_t, 5> DerivationPath() const;
  // "m/44'/118'/0'/0/0".
  std::string String() const;

  // The fields by their record names, each left out when zero.
  platform::Result<codec::amino::Value> AminoRepr() const override;
};

}  // namespace sdk::crypto::hd
