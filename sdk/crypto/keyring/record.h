// sdk/crypto/keyring/record.h — how a key store describes its keys: the protobuf record of the current
// format and the key-type names. No store or backend lives here.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "cosmos/crypto/keyring/v1/record.pb.h"
#include "platform/result.h"
#include "sdk/codec/types/any.h"
#include "sdk/codec/types/interface.h"
#include "sdk/codec/types/proto_message.h"
#include "sdk/crypto/hd/hd.h"
#include "sdk/crypto/types/types.h"

namespace sdk::crypto::keyring {

namespace pb = cosmos::crypto::keyring::v1;

enum class KeyType : uint32_t { kLocal = 0, kLedger = 1, kOffline = 2, kMulti = 3 };

// "local", "ledger", "offline" or "multi"; "" for any other value.
std::string KeyTypeString(KeyType type);

// Start-up: fills the text table of the key types.
void InitKeyTypeNames();

// The record keeps its two Any fields beside it, carrying the keys once unpacked.
class Record final : public codec::types::ProtoValue<pb::Record>, public codec::types::UnpackInterfacesMessage {
 public:
  Record() = default;
  // As decoded: no key is unpacked yet.
  explicit Record(pb::Record record);

  // The unpacked account public key; "PubKey: unable to cast to cryptotypes" when there is none.
  platform::Result<std::shared_ptr<types::PubKey>> GetPubKey() const;
  // The public key's address.
  platform::Result<types::Address> GetAddress() const;
  // By the chosen item; a record without one stops the program with "unrecognized record type".
  KeyType GetType() const;

  // The public key, then the private key of a local item.
  platform::Result<void> UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) override;

 private:
  codec::types::Any pub_key_;
  codec::types::Any priv_key_;
};

// The path of a ledger item.
hd::BIP44Params GetPath(const pb::Record::Ledger& ledger);

}  // namespace sdk::crypto::keyring
