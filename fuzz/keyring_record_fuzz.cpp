// Key-store records from outside: any bytes read as a protobuf Record, with the keys unpacked through the
// registry of the account key types. The record's accessors answer from what unpacked and never stop.
#include "cosmos/crypto/keyring/v1/record.pb.h"
#include "fuzz/fuzz.h"
#include "sdk/codec/types/interface_registry.h"
#include "sdk/crypto/codec/codec.h"
#include "sdk/crypto/keyring/record.h"

namespace {

namespace keyring = sdk::crypto::keyring;

const sdk::codec::types::InterfaceRegistry& Registry() {
  static const std::unique_ptr<sdk::codec::types::InterfaceRegistry> registry = [] {
    auto r = sdk::codec::types::NewInterfaceRegistry();
    sdk::crypto::cryptocodec::RegisterInterfaces(*r);
    return r;
  }();
  return *registry;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  keyring::pb::Record wire;
  if (!wire.ParseFromArray(data, static_cast<int>(size))) return 0;
  keyring::Record record(wire);

  const bool before = record.GetPubKey().has_value();
  fuzz::Check(!before, "a decoded record holds no unpacked key");

  const bool unpacked = record.UnpackInterfaces(Registry()).has_value();
  auto key = record.GetPubKey();
  auto address = record.GetAddress();
  fuzz::Check(key.has_value() == address.has_value(), "the address follows the public key");
  if (key) fuzz::Check(*address == (*key)->Address(), "the address is the key's");
  if (key && !wire.has_local()) fuzz::Check(unpacked, "a key that unpacked without a private key is a success");

  if (wire.item_case() != keyring::pb::Record::ITEM_NOT_SET) {
    const auto type = record.GetType();
    fuzz::Check(!keyring::KeyTypeString(type).empty(), "every item has a key-type name");
    if (wire.has_ledger()) (void)keyring::GetPath(wire.ledger()).String();
  }
  return 0;
}
