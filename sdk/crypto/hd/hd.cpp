/*
 * Keeps the five path numbers in one protobuf record and derives an integer array, a text and an
 * amino struct from it on demand. No number is range-checked on the way in.
 */
#include "sdk/crypto/hd/hd.h"

#include <fmt/format.h>

namespace sdk::crypto::hd {

namespace amino = codec::amino;

BIP44Params::BIP44Params(uint32_t purpose, uint32_t coin_type, uint32_t account, bool change, uint32_t address_index) {
  auto& path = mutable_record();
  path.set_purpose(purpose);
  path.set_coin_type(coin_type);
  path.set_account(account);
  path.set_change(change);
  path.set_address_index(address_index);
}

// Returns the numbers as stored. Hardening shows only as apostrophes in String(): 44 stays 44
// here, without the 2^31 offset that BIP-32 adds to a hardened index.
std::array<uint32_t, 5> BIP44Params::DerivationPath() const {
  const auto& path = record();
  return {path.purpose(), path.coin_type(), path.account(), path.change() ? 1u : 0u, path.address_index()};
}

std::string BIP44Params::String() const {
  const auto& path = record();
  return fmt::format("m/{}'/{}'/{}'/{}/{}", path.purpose(), path.coin_type(), path.account(), path.change() ? "1" : "0",
                     path.address_index());
}

platform::Result<amino::Value> BIP44Params::AminoRepr() const {
  const auto& path = record();
  // The closing true leaves a field out when it is zero or false, so (44, 118, 0, false, 0) keeps
  // just purpose and coin_type.
  return amino::Value::Struct({{"purpose", amino::Value::Uint(path.purpose(), 32), true},
                               {"coin_type", amino::Value::Uint(path.coin_type(), 32), true},
                               {"account", amino::Value::Uint(path.account(), 32), true},
                               {"change", amino::Value::Bool(path.change()), true},
                               {"address_index", amino::Value::Uint(path.address_index(), 32), true}});
}

}  // namespace sdk::crypto::hd
