/*
 * Gives the older keyring records their addresses, their path answers and their amino form, and
 * registers them with a codec. Each AminoRepr turns the public key into an amino value first,
 * returns any error from that, and then lists the fields in the order they are written. A multi
 * record needs one more step after decoding: UnpackInterfaces resolves the members of its multisig
 * key.
 */
#include "sdk/crypto/keyring/legacy_info.h"

#include "sdk/crypto/keys/multisig/multisig.h"
#include "sdk/types/errors/errors.h"

namespace sdk::crypto::keyring {

namespace amino = codec::amino;
using platform::Error;

namespace {

constexpr const char* kNoPath = "BIP44 Paths are not available for this type";

// A key stands in an interface field: its legacy form inside its registered name; none for no key.
platform::Result<amino::Value> KeyForm(const std::shared_ptr<types::PubKey>& key) {
  // An absent key keeps its field and is written as null in JSON.
  if (!key) return amino::Value::Nil();
  if (const auto* marshaler = dynamic_cast<const codec::LegacyAminoMarshaler*>(key.get())) {
    return codec::AminoValueOf(*marshaler);
  }
  // A key without a legacy form of its own is written as its raw bytes, under its protobuf type
  // name, or under Type() when it is not a protobuf message.
  const auto* message = types::AsProtoMessage(*key);
  const std::string type_name = message ? message->TypeName() : std::string(key->Type());
  const types::PubKey& held = *key;
  // Applied to a reference to a polymorphic object, typeid gives the object's own class, not
  // PubKey.
  return amino::Value::Concrete(typeid(held), type_name, amino::Value::Bytes(key->Bytes()));
}

// A record without a key gives an empty address, so callers must be ready for one.
types::Address AddressOf(const std::shared_ptr<types::PubKey>& key) { return key ? key->Address() : types::Address(); }

}  // namespace

types::Address LegacyLocalInfo::GetAddress() const { return AddressOf(pub_key); }
types::Address LegacyLedgerInfo::GetAddress() const { return AddressOf(pub_key); }
types::Address LegacyOfflineInfo::GetAddress() const { return AddressOf(pub_key); }
types::Address LegacyMultiInfo::GetAddress() const { return AddressOf(pub_key); }

// The three kinds without a path return an error, not an empty path, which could be mistaken for
// m/0'/0'/0'/0/0.
platform::Result<hd::BIP44Params> LegacyLocalInfo::GetPath() const { return Error(kNoPath); }
platform::Result<hd::BIP44Params> LegacyOfflineInfo::GetPath() const { return Error(kNoPath); }
platform::Result<hd::BIP44Params> LegacyMultiInfo::GetPath() const { return Error(kNoPath); }

platform::Result<amino::Value> LegacyLocalInfo::AminoRepr() const {
  auto key = KeyForm(pub_key);
  if (!key) return key.error();
  // No field is marked as omitted when empty, unlike those of BIP44Params, so an empty name is
  // still written as "".
  return amino::Value::Struct({{"name", amino::Value::String(name)},
                               {"pubkey", std::move(*key)},
                               {"privkey.armor", amino::Value::String(priv_key_armor)},
                               {"algo", amino::Value::String(algo)}});
}

platform::Result<amino::Value> LegacyLedgerInfo::AminoRepr() const {
  auto key = KeyForm(pub_key);
  if (!key) return key.error();
  // The path supplies its own struct, which goes in without a registered name and drops its zero
  // fields.
  auto path_form = path.AminoRepr();
  if (!path_form) return path_form.error();
  return amino::Value::Struct({{"name", amino::Value::String(name)},
                               {"pubkey", std::move(*key)},
                               {"path", std::move(*path_form)},
                               {"algo", amino::Value::String(algo)}});
}

platform::Result<amino::Value> LegacyOfflineInfo::AminoRepr() const {
  auto key = KeyForm(pub_key);
  if (!key) return key.error();
  return amino::Value::Struct(
      {{"name", amino::Value::String(name)}, {"pubkey", std::move(*key)}, {"algo", amino::Value::String(algo)}});
}

platform::Result<amino::Value> LegacyMultiInfo::AminoRepr() const {
  auto key = KeyForm(pub_key);
  if (!key) return key.error();
  std::vector<amino::Value> members;
  members.reserve(pub_keys.size());
  // A member whose key has no amino form fails the whole record, so no partial list is written. A
  // member without a key is kept, as a null key with its weight.
  for (const auto& member : pub_keys) {
    auto member_key = KeyForm(member.pub_key);
    if (!member_key) return member_key.error();
    members.push_back(amino::Value::Struct({{"pubkey", std::move(*member_key)}, {"weight", amino::Value::Uint(member.weight)}}));
  }
  return amino::Value::Struct({{"name", amino::Value::String(name)},
                               {"pubkey", std::move(*key)},
                               {"threshold", amino::Value::Uint(threshold)},
                               {"pubkeys", amino::Value::List(std::move(members))}});
}

platform::Result<void> LegacyMultiInfo::UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) {
  // Decoded data can hold any key here: a wrong one is an error, not a stop.
  auto* multisig = dynamic_cast<keys::multisig::LegacyAminoPubKey*>(pub_key.get());
  // Casting a null pointer gives null, so a missing key and a key of another class both end up
  // here.
  if (multisig == nullptr) {
    // Stays null for a missing key and for a key that is not a protobuf message; both are reported
    // as "<nil>".
    const auto* message = pub_key ? types::AsProtoMessage(*pub_key) : nullptr;
    return sdk::types::errors::Wrapf(sdk::types::errors::ErrInvalidType, "expected {}, got {}",
                                     keys::multisig::LegacyAminoPubKey().TypeName(),
                                     message ? message->TypeName() : std::string("<nil>"));
  }
  // Works on the object that pub_key points to, so other holders of that pointer see the unpacked
  // members too.
  return multisig->UnpackInterfaces(unpacker);
}

// Call this once per codec, since registering LegacyInfo a second time stops the program. The
// names become part of the encoded data and must stay as they are for existing records to be
// readable.
void RegisterLegacyAminoCodec(codec::LegacyAmino& cdc) {
  cdc.RegisterInterface<LegacyInfo>();
  cdc.RegisterConcrete<hd::BIP44Params>(hd::kBIP44ParamsAminoName);
  cdc.RegisterConcrete<LegacyLocalInfo>(kLocalInfoAminoName);
  cdc.RegisterConcrete<LegacyLedgerInfo>(kLedgerInfoAminoName);
  cdc.RegisterConcrete<LegacyOfflineInfo>(kOfflineInfoAminoName);
  cdc.RegisterConcrete<LegacyMultiInfo>(kMultiInfoAminoName);
}

}  // namespace sdk::crypto::keyring
