// sdk/crypto/ledger/ledger.h — a secp256k1 account key held on a hardware wallet: the key keeps its
// cached public key and path and signs by asking the device.
//
// The executable carries no device support: the discovery function configured at start-up always
// fails, so every operation that needs the device returns its error. The device is an interface that
// the discovery function opens, so that another discovery function can stand in:
//   ledger::SetDiscoverLedger([] { return Result<std::unique_ptr<SECP256K1Device>>(std::make_unique<Fake>()); });
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/bytes.h"
#include "platform/result.h"
#include "sdk/codec/legacy_amino.h"
#include "sdk/crypto/hd/hd.h"
#include "sdk/crypto/types/types.h"

namespace sdk::crypto::ledger {

inline constexpr std::string_view kKeyType = "PrivKeyLedgerSecp256k1";
inline constexpr std::string_view kPrivKeyAminoName = "tendermint/PrivKeyLedgerSecp256k1";

// Purpose, coin type, account, change, address index.
using DerivationPath = std::array<uint32_t, 5>;

// One open connection to a device.
class SECP256K1Device {
 public:
  virtual ~SECP256K1Device() = default;
  virtual platform::Result<void> Close() = 0;
  // The SEC1 public key at `path`.
  virtual platform::Result<platform::Bytes> GetPublicKeySECP256K1(const DerivationPath& path) = 0;
  // The DER signature of `message` at `path`; `mode` is 1 for plain signing and 0 for amino JSON.
  virtual platform::Result<platform::Bytes> SignSECP256K1(const DerivationPath& path, platform::ByteView message,
                                                          uint8_t mode) = 0;
};

using DiscoverLedgerFn = std::function<platform::Result<std::unique_ptr<SECP256K1Device>>()>;
// Wraps 33 compressed bytes in an account public key.
using CreatePubkeyFn = std::function<std::shared_ptr<types::PubKey>(platform::ByteView compressed)>;

// Start-up: the discovery function that fails with "support for ledger devices is not available in this
// executable", the secp256k1 public-key constructor, the application name "Cosmos", DER conversion on.
void InitLedger();
// Replaces the discovery function; none gives "no Ledger discovery function defined".
void SetDiscoverLedger(DiscoverLedgerFn discover);

class PrivKeyLedgerSecp256k1 final : public types::LedgerPrivKey, public codec::LegacyAminoMarshaler {
 public:
  PrivKeyLedgerSecp256k1() = default;
  PrivKeyLedgerSecp256k1(std::shared_ptr<types::PubKey> cached_pub_key, hd::BIP44Params path)
      : cached_pub_key_(std::move(cached_pub_key)), path_(std::move(path)) {}

  // The key's legacy amino binary through the key's own codec; an encoding failure stops the program.
  platform::Bytes Bytes() const override;
  // Another hardware-wallet key with an equal cached public key.
  bool Equals(const types::LedgerPrivKey& other) const override;
  std::shared_ptr<types::PubKey> PubKey() const override { return cached_pub_key_; }
  // Opens the device, checks the key, signs with mode 1 and closes the device.
  platform::Result<platform::Bytes> Sign(platform::ByteView message) const override;
  std::string_view Type() const override { return kKeyType; }

  // As Sign, with mode 0.
  platform::Result<platform::Bytes> SignLedgerAminoJSON(platform::ByteView message) const;
  // Opens the device and checks that its public key at the path is the cached one.
  platform::Result<void> ValidateKey() const;
  void AssertIsPrivKeyInner() const {}

  const hd::BIP44Params& Path() const { return path_; }

  // "CachedPubKey", "Path".
  platform::Result<codec::amino::Value> AminoRepr() const override;
  std::string AminoTypeName() const override { return "ledger.PrivKeyLedgerSecp256k1"; }

 private:
  platform::Result<platform::Bytes> SignWithMode(platform::ByteView message, uint8_t mode) const;

  std::shared_ptr<types::PubKey> cached_pub_key_;
  hd::BIP44Params path_;
};

// The key type's own legacy codec; read-only after RegisterAminoCdc.
const codec::LegacyAmino& AminoCdc();

// Start-up: "tendermint/PrivKeyLedgerSecp256k1" for the key type, then `register_crypto` (the key
// registrations of the transaction layer) into the same codec.
void RegisterAminoCdc(void (*register_crypto)(codec::LegacyAmino&));

namespace internal {

// A device's DER signature as 64 bytes R || S, each right-aligned in 32 bytes, S in the lower half of
// the group order; "malformed DER signature" when it does not parse or R or S is zero or not below the order.
platform::Result<platform::Bytes> ConvertDERtoBER(platform::ByteView der);

}  // namespace internal

}  // namespace sdk::crypto::ledger
