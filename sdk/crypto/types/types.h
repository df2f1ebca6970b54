// sdk/crypto/types/types.h — the transaction layer's key interfaces.
//
// Every key type is a protobuf record packed into an Any wherever it travels. Following
// sdk/codec/types/proto_message.h, a key type derives from ProtoValue<its record> (the protobuf message
// operations) and from one of these interfaces:
//
//   class PubKey final : public codec::types::ProtoValue<cosmos::crypto::ed25519::PubKey>,
//                        public crypto::types::PubKey { ... };
//
// AsProtoMessage reaches the message of a key held through its interface, e.g. for packing.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "consensus/libs/bytes/hex_bytes.h"
#include "platform/bytes.h"
#include "platform/result.h"
#include "sdk/codec/types/proto_message.h"

namespace sdk::crypto::types {

// A key's account address.
using Address = consensus::libs::bytes::HexBytes;

// What a signer info, an account or a validator carries.
class PubKey {
 public:
  static constexpr std::string_view kInterfaceName = "cosmos.crypto.PubKey";

  virtual ~PubKey() = default;

  virtual types::Address Address() const = 0;
  // The raw key bytes.
  virtual platform::Bytes Bytes() const = 0;
  virtual bool Equals(const PubKey& other) const = 0;
  // Clears the key.
  virtual void Reset() = 0;
  // The diagnostic text form.
  virtual std::string String() const = 0;
  // The key type name, such as "ed25519".
  virtual std::string_view Type() const = 0;
  // A yes-or-no answer: every failure is "no".
  virtual bool VerifySignature(platform::ByteView message, platform::ByteView signature) const = 0;
};

// The narrower private-key view that a hardware-wallet key can also offer.
class LedgerPrivKey {
 public:
  virtual ~LedgerPrivKey() = default;

  // A copy of the secret key bytes; the caller wipes it.
  virtual platform::Bytes Bytes() const = 0;
  virtual bool Equals(const LedgerPrivKey& other) const = 0;
  // A new public key, the caller's own.
  virtual std::shared_ptr<types::PubKey> PubKey() const = 0;
  virtual platform::Result<platform::Bytes> Sign(platform::ByteView message) const = 0;
  virtual std::string_view Type() const = 0;
};

// What signs.
class PrivKey : public LedgerPrivKey {
 public:
  static constexpr std::string_view kInterfaceName = "cosmos.crypto.PrivKey";

  // Clears the key.
  virtual void Reset() = 0;
  // The diagnostic text form; it never shows the secret.
  virtual std::string String() const = 0;
};

// The protobuf message that `key` is; null only for a key type that breaks the rule above.
template <class Key>
const codec::types::ProtoMessage* AsProtoMessage(const Key& key) {
  return dynamic_cast<const codec::types::ProtoMessage*>(&key);
}

// The same, sharing ownership with `key`: what Any::New packs.
template <class Key>
std::shared_ptr<codec::types::ProtoMessage> AsProtoMessage(const std::shared_ptr<Key>& key) {
  return std::dynamic_pointer_cast<codec::types::ProtoMessage>(key);
}

}  // namespace sdk::crypto::types
