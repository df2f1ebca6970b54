/*
 * Signs with a secp256k1 key whose secret stays on a hardware device. Each device operation opens
 * a connection through the configured discovery function, compares the device's public key with
 * the cached one, and closes the connection when the wrapper goes out of scope. Signing then turns
 * the device's DER signature into 64 low-S bytes. The settings and the amino codec are
 * process-wide and have no lock, so InitLedger, SetDiscoverLedger and RegisterAminoCdc belong
 * before concurrent use.
 */
#include "sdk/crypto/ledger/ledger.h"

#include <secp256k1.h>

#include <algorithm>

#include <fmt/format.h>

#include "platform/error.h"
#include "sdk/crypto/keys/secp256k1/secp256k1.h"

namespace sdk::crypto::ledger {

namespace amino = codec::amino;
using platform::Bytes;
using platform::ByteView;
using platform::Error;
using platform::Result;

namespace {

struct Options {
  DiscoverLedgerFn discover_ledger;
  CreatePubkeyFn create_pubkey;
  std::string app_name;
  bool skip_der_conversion = false;
};

// Built on first use, so it does not depend on the initialisation order of other globals. Until
// InitLedger runs, both functions are unset and the name is empty.
Options& LedgerOptions() {
  static Options options;
  return options;
}

codec::LegacyAmino& Cdc() {
  static codec::LegacyAmino cdc;
  return cdc;
}

// The connection is closed after every operation. A close error has nowhere to go: standard error
// carries only the tool's own error line.
class OpenDevice {
 public:
  explicit OpenDevice(std::unique_ptr<SECP256K1Device> device) : device_(std::move(device)) {}
  OpenDevice(const OpenDevice&) = delete;
  OpenDevice& operator=(const OpenDevice&) = delete;
  // Dereferences the device without a test, so a wrapper must never be built around null; Open
  // checks this first.
  ~OpenDevice() { (void)device_->Close(); }

  SECP256K1Device& operator*() const { return *device_; }
  SECP256K1Device* operator->() const { return device_.get(); }

 private:
  std::unique_ptr<SECP256K1Device> device_;
};

Result<std::unique_ptr<OpenDevice>> Open() {
  const auto& discover = LedgerOptions().discover_ledger;
  if (!discover) return Error("no Ledger discovery function defined");
  auto device = discover();
  if (!device) return Error::WithCause("ledger nano S: " + device.error().text(), device.error());
  // Discovery can succeed and still hand over a null pointer. This must be caught before the
  // wrapper exists, because its destructor calls Close.
  if (!*device) return Error("ledger nano S: no device");
  return std::make_unique<OpenDevice>(std::move(*device));
}

// The device's public key at the path must be the cached one.
Result<void> CheckKey(SECP256K1Device& device, const PrivKeyLedgerSecp256k1& key) {
  auto reported = device.GetPublicKeySECP256K1(key.Path().DerivationPath());
  if (!reported) {
    return Error::WithCause(fmt::format("please open the {} app on the Ledger device - error: {}",
                                        LedgerOptions().app_name, reported.error().text()),
                            reported.error());
  }
  secp256k1_pubkey parsed;
  // The empty case is tested first because an empty buffer may have a null data pointer, which the
  // library treats as a misuse of its interface rather than a parse failure.
  if (reported->empty() ||
      secp256k1_ec_pubkey_parse(secp256k1_context_static, &parsed, reported->data(), reported->size()) != 1) {
    const Error cause("malformed public key");
    return Error::WithCause("error parsing public key: " + cause.text(), cause);
  }
  // The device may report 33 or 65 bytes. Serialising the parsed point again gives the one
  // compressed form that the key constructor takes.
  Bytes compressed(keys::secp256k1::PubKeySize);
  size_t length = compressed.size();
  secp256k1_ec_pubkey_serialize(secp256k1_context_static, compressed.data(), &length, &parsed, SECP256K1_EC_COMPRESSED);
  const auto& create = LedgerOptions().create_pubkey;
  const auto device_key = create ? create(compressed) : nullptr;
  // An unset constructor, a null result and a missing cached key all count as a mismatch, so
  // nothing is signed with a key that could not be compared.
  if (!device_key || !key.PubKey() || !device_key->Equals(*key.PubKey())) {
    return Error("cached key does not match retrieved key");
  }
  return platform::Ok();
}

// A key in an interface field: its bytes inside its registered name; none for no key.
amino::Value KeyForm(const std::shared_ptr<types::PubKey>& key) {
  if (!key) return amino::Value::Nil();
  // typeid needs the object itself to give the concrete key class; applied to the shared pointer
  // it would name the pointer type.
  const types::PubKey& held = *key;
  const auto* message = types::AsProtoMessage(held);
  return amino::Value::Concrete(typeid(held), message ? message->TypeName() : std::string(held.Type()),
                                amino::Value::Bytes(held.Bytes()));
}

}  // namespace

void InitLedger() {
  auto& options = LedgerOptions();
  options.discover_ledger = []() -> Result<std::unique_ptr<SECP256K1Device>> {
    return Error("support for ledger devices is not available in this executable");
  };
  options.create_pubkey = [](ByteView compressed) -> std::shared_ptr<types::PubKey> {
    return std::make_shared<keys::secp256k1::PubKey>(compressed);
  };
  options.app_name = "Cosmos";
  options.skip_der_conversion = false;
}

void SetDiscoverLedger(DiscoverLedgerFn discover) { LedgerOptions().discover_ledger = std::move(discover); }

Bytes PrivKeyLedgerSecp256k1::Bytes() const { return Cdc().MustMarshal(*this); }

// The path takes no part: two keys with the same cached public key are equal whatever their paths.
// A key without a cached public key equals nothing, not even itself.
bool PrivKeyLedgerSecp256k1::Equals(const types::LedgerPrivKey& other) const {
  const auto* ledger = dynamic_cast<const PrivKeyLedgerSecp256k1*>(&other);
  if (ledger == nullptr || !cached_pub_key_ || !ledger->cached_pub_key_) return false;
  return cached_pub_key_->Equals(*ledger->cached_pub_key_);
}

Result<platform::Bytes> PrivKeyLedgerSecp256k1::Sign(ByteView message) const { return SignWithMode(message, 1); }

Result<platform::Bytes> PrivKeyLedgerSecp256k1::SignLedgerAminoJSON(ByteView message) const {
  return SignWithMode(message, 0);
}

Result<void> PrivKeyLedgerSecp256k1::ValidateKey() const {
  auto device = Open();
  if (!device) return device.error();
  // The three stars go through the Result, the unique_ptr and the OpenDevice wrapper to reach the
  // device.
  return CheckKey(***device, *this);
}

Result<platform::Bytes> PrivKeyLedgerSecp256k1::SignWithMode(ByteView message, uint8_t mode) const {
  auto device = Open();
  if (!device) return device.error();
  // The check runs on the same open connection and before the signing request, so a different
  // device or seed is refused before it signs anything. Every return from here on closes the
  // connection.
  VYROP_TRY(CheckKey(***device, *this));
  auto signature = (**device)->SignSECP256K1(path_.DerivationPath(), message, mode);
  if (!signature) return signature.error();
  if (LedgerOptions().skip_der_conversion) return signature;
  return internal::ConvertDERtoBER(*signature);
}

Result<amino::Value> PrivKeyLedgerSecp256k1::AminoRepr() const {
  auto path = path_.AminoRepr();
  if (!path) return path.error();
  return amino::Value::Struct({{"CachedPubKey", KeyForm(cached_pub_key_)}, {"Path", std::move(*path)}});
}

const codec::LegacyAmino& AminoCdc() { return Cdc(); }

// Both registrations are needed: the cached public key is encoded under its own registered name,
// which only register_crypto can supply here.
void RegisterAminoCdc(void (*register_crypto)(codec::LegacyAmino&)) {
  Cdc().RegisterConcrete<PrivKeyLedgerSecp256k1>(kPrivKeyAminoName);
  register_crypto(Cdc());
}

namespace internal {

Result<platform::Bytes> ConvertDERtoBER(ByteView der) {
  secp256k1_ecdsa_signature signature;
  if (der.empty() || secp256k1_ecdsa_signature_parse_der(secp256k1_context_static, &signature, der.data(), der.size()) != 1) {
    return Error("malformed DER signature");
  }
  // Parsing accepts a high S, but libsecp256k1 verifies only low ones. An S above half the order
  // becomes the order minus S, so order - 1 turns into 1, and a low S is left as it is.
  secp256k1_ecdsa_signature_normalize(secp256k1_context_static, &signature, &signature);
  platform::Bytes out(64);
  secp256k1_ecdsa_signature_serialize_compact(secp256k1_context_static, out.data(), &signature);
  // The parser gives a value at or above the group order as zero: no signature at all.
  const auto zero = [](auto begin, auto end) { return std::all_of(begin, end, [](uint8_t b) { return b == 0; }); };
  // A plainly encoded zero also parses, so each half is tested by itself and one zero half is
  // enough to refuse.
  if (zero(out.begin(), out.begin() + 32) || zero(out.begin() + 32, out.end())) return Error("malformed DER signature");
  return out;
}

}  // namespace internal

}  // namespace sdk::crypto::ledger
