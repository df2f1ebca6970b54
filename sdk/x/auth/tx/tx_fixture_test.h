// sdk/x/auth/tx/tx_fixture_test.h — a codec over a registry that knows the test messages, keys and the
// transaction's own interfaces, with bech32 address codecs, for the tests of this folder.
#pragma once
#include <initializer_list>
#include <memory>
#include <string>

#include "platform/bytes.h"
#include "platform/wire.h"
#include "sdk/codec/proto_codec.h"
#include "sdk/codec/types/interface_registry.h"
#include "sdk/crypto/keys/hybrid/hybrid.h"
#include "sdk/types/bech32_codec.h"
#include "sdk/types/tx/records/interfaces.h"
#include "sdk/types/tx/records/register.h"
#include "sdk/x/auth/tx/builder.h"
#include "vyrop/test/sample.pb.h"
#include "vyrop/test/signing.pb.h"

namespace sdk::x::auth::tx::testing {

struct Env {
  Env() {
    ::sdk::x::tx::signing::Options options;
    options.address_codec = std::make_shared<::sdk::types::Bech32Codec>("cosmos");
    options.validator_address_codec = std::make_shared<::sdk::types::Bech32Codec>("cosmosvaloper");
    auto made = codec::types::InterfaceRegistry::NewWithOptions(::sdk::x::tx::signing::GlobalFiles(), std::move(options));
    if (!made) platform::fatal(made.error().text());
    registry = std::shared_ptr<codec::types::InterfaceRegistry>(std::move(*made));
    ::sdk::types::tx::records::RegisterInterfaces(*registry);
    registry->RegisterInterface<crypto::types::PubKey, crypto::keys::hybrid::PubKey>("cosmos.crypto.PubKey");
    registry->RegisterImplementations<codec::types::Msg, vyrop::test::TwoSigners, vyrop::test::ValidatorSigner>();
    registry->RegisterImplementations<::sdk::types::tx::records::TxExtensionOptionI, vyrop::test::Sample>();
    cdc = codec::NewProtoCodec(registry);
  }

  std::shared_ptr<wrapper> NewBuilder() const { return std::make_shared<wrapper>(cdc); }

  std::shared_ptr<const ::sdk::x::tx::signing::Context> SigningContext() const {
    return std::shared_ptr<const ::sdk::x::tx::signing::Context>(registry, &registry->SigningContext());
  }

  std::shared_ptr<codec::types::InterfaceRegistry> registry;
  std::shared_ptr<const codec::Codec> cdc;
};

// 20 bytes counting up from `first`, and their account text.
inline platform::Bytes Address(uint8_t first) {
  platform::Bytes bytes(20);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(first + i);
  return bytes;
}
inline std::string AccountText(uint8_t first) { return *::sdk::types::Bech32Codec("cosmos").BytesToString(Address(first)); }

// A message signed by the account of `first`.
inline MsgPtr MsgSignedBy(uint8_t first) {
  vyrop::test::TwoSigners msg;
  msg.set_single(AccountText(first));
  return codec::types::MakeMsg(msg);
}

// An account key that holds `fill` bytes; nothing here verifies with it.
inline std::shared_ptr<crypto::keys::hybrid::PubKey> Key(char fill) {
  return std::make_shared<crypto::keys::hybrid::PubKey>(platform::AsBytes(std::string(33, fill)));
}

// Hand-built wire forms to compare encodings with: one length-delimited field; parts joined; an Any of
// `url` and `value`.
inline platform::Bytes Delimited(uint32_t number, const platform::Bytes& content) {
  platform::Bytes out;
  platform::wire::AppendDelimited(out, number, content);
  return out;
}
inline platform::Bytes Concat(std::initializer_list<platform::Bytes> parts) {
  platform::Bytes out;
  for (const auto& part : parts) platform::Append(out, part);
  return out;
}
inline platform::Bytes AnyBytes(const std::string& url, const platform::Bytes& value) {
  return Concat({Delimited(1, platform::ToBytes(url)), Delimited(2, value)});
}

}  // namespace sdk::x::auth::tx::testing
