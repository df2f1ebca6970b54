/*
 * Turns a stored key record into usable keys and gives key types their text names. Construction
 * lifts the public key, and a local item's private key, out of the protobuf message into Any
 * members; UnpackInterfaces decodes those in place, and GetPubKey and GetAddress depend on that
 * having succeeded. KeyTypeString reads a table that stays empty until InitKeyTypeNames has filled
 * it.
 */
#include "sdk/crypto/keyring/record.h"

#include <map>

#include "platform/error.h"
#include "sdk/types/errors/errors.h"

namespace sdk::crypto::keyring {

using codec::types::Any;
using platform::Error;

namespace {

std::map<KeyType, std::string>& KeyTypeNames() {
  static std::map<KeyType, std::string> names;
  return names;
}

}  // namespace

std::string KeyTypeString(KeyType type) {
  const auto& names = KeyTypeNames();
  const auto it = names.find(type);
  return it == names.end() ? "" : it->second;
}

void InitKeyTypeNames() {
  auto& names = KeyTypeNames();
  // Repeated calls change nothing. No lock guards the table, so fill it before other threads call
  // KeyTypeString.
  if (!names.empty()) return;
  names = {{KeyType::kLocal, "local"}, {KeyType::kLedger, "ledger"}, {KeyType::kOffline, "offline"},
           {KeyType::kMulti, "multi"}};
}

Record::Record(pb::Record record) : ProtoValue(std::move(record)) {
  pub_key_ = Any::FromProto(this->record().pub_key());
  if (this->record().has_local()) priv_key_ = Any::FromProto(this->record().local().priv_key());
}

platform::Result<std::shared_ptr<types::PubKey>> Record::GetPubKey() const {
  // Null both when nothing was unpacked and when the cached value is no public key; the error is
  // the same.
  auto key = std::dynamic_pointer_cast<types::PubKey>(pub_key_.cached_value());
  if (!key) return sdk::types::errors::Wrap(Error("unable to cast to cryptotypes"), "PubKey");
  return key;
}

platform::Result<types::Address> Record::GetAddress() const {
  auto key = GetPubKey();
  if (!key) return key.error();
  return (*key)->Address();
}

KeyType Record::GetType() const {
  switch (record().item_case()) {
    case pb::Record::kLocal:
      return KeyType::kLocal;
    case pb::Record::kLedger:
      return KeyType::kLedger;
    case pb::Record::kMulti:
      return KeyType::kMulti;
    case pb::Record::kOffline:
      return KeyType::kOffline;
    case pb::Record::ITEM_NOT_SET:
      break;
  }
  platform::fatal("unrecognized record type");
}

platform::Result<void> Record::UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) {
  std::shared_ptr<types::PubKey> pub_key;
  // The local pointers only receive the results; GetPubKey later reads the value cached inside the
  // Any member.
  VYROP_TRY(unpacker.Unpack<types::PubKey>(&pub_key_, &pub_key));
  if (!record().has_local()) return platform::Ok();
  std::shared_ptr<types::PrivKey> priv_key;
  return unpacker.Unpack<types::PrivKey>(&priv_key_, &priv_key);
}

hd::BIP44Params GetPath(const pb::Record::Ledger& ledger) { return hd::BIP44Params(ledger.path()); }

}  // namespace sdk::crypto::keyring
