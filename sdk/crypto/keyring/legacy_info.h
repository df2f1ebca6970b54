// sdk/crypto/keyring/legacy_info.h — the key-info records of the older amino key-store format, with
// their legacy amino names.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"
#include "sdk/codec/legacy_amino.h"
#include "sdk/codec/types/interface.h"
#include "sdk/crypto/hd/hd.h"
#include "sdk/crypto/keyring/record.h"
#include "sdk/crypto/types/types.h"

namespace sdk::crypto::keyring {

inline constexpr std::string_view kLocalInfoAminoName = "crypto/keys/localInfo";
inline constexpr std::string_view kLedgerInfoAminoName = "crypto/keys/ledgerInfo";
inline constexpr std::string_view kOfflineInfoAminoName = "crypto/keys/offlineInfo";
inline constexpr std::string_view kMultiInfoAminoName = "crypto/keys/multiInfo";

class LegacyInfo {
 public:
  virtual ~LegacyInfo() = default;

  // The public key's address; empty when the info holds no key.
  virtual types::Address GetAddress() const = 0;
  virtual std::string GetAlgo() const = 0;
  virtual std::string GetName() const = 0;
  // "BIP44 Paths are not available for this type" for every kind but the ledger one.
  virtual platform::Result<hd::BIP44Params> GetPath() const = 0;
  virtual std::shared_ptr<types::PubKey> GetPubKey() const = 0;
  virtual KeyType GetType() const = 0;
};

// A key whose armored private key the store holds.
struct LegacyLocalInfo final : LegacyInfo, codec::LegacyAminoMarshaler {
  std::string name;
  std::shared_ptr<types::PubKey> pub_key;
  std::string priv_key_armor;
  std::string algo;

  types::Address GetAddress() const override;
  std::string GetAlgo() const override { return algo; }
  std::string GetName() const override { return name; }
  platform::Result<hd::BIP44Params> GetPath() const override;
  std::shared_ptr<types::PubKey> GetPubKey() const override { return pub_key; }
  KeyType GetType() const override { return KeyType::kLocal; }
  const std::string& GetPrivKeyArmor() const { return priv_key_armor; }

  // "name", "pubkey", "privkey.armor", "algo".
  platform::Result<codec::amino::Value> AminoRepr() const override;
  std::string AminoTypeName() const override { return "keyring.legacyLocalInfo"; }
};

// A key held on a hardware wallet at a path.
struct LegacyLedgerInfo final : LegacyInfo, codec::LegacyAminoMarshaler {
  std::string name;
  std::shared_ptr<types::PubKey> pub_key;
  hd::BIP44Params path;
  std::string algo;

  types::Address GetAddress() const override;
  std::string GetAlgo() const override { return algo; }
  std::string GetName() const override { return name; }
  // A copy of the path.
  platform::Result<hd::BIP44Params> GetPath() const override { return path; }
  std::shared_ptr<types::PubKey> GetPubKey() const override { return pub_key; }
  KeyType GetType() const override { return KeyType::kLedger; }

  // "name", "pubkey", "path", "algo".
  platform::Result<codec::amino::Value> AminoRepr() const override;
  std::string AminoTypeName() const override { return "keyring.legacyLedgerInfo"; }
};

// A public key only.
struct LegacyOfflineInfo final : LegacyInfo, codec::LegacyAminoMarshaler {
  std::string name;
  std::shared_ptr<types::PubKey> pub_key;
  std::string algo;

  types::Address GetAddress() const override;
  std::string GetAlgo() const override { return algo; }
  std::string GetName() const override { return name; }
  platform::Result<hd::BIP44Params> GetPath() const override;
  std::shared_ptr<types::PubKey> GetPubKey() const override { return pub_key; }
  KeyType GetType() const override { return KeyType::kOffline; }

  // "name", "pubkey", "algo".
  platform::Result<codec::amino::Value> AminoRepr() const override;
  std::string AminoTypeName() const override { return "keyring.legacyOfflineInfo"; }
};

struct MultisigPubKeyInfo {
  std::shared_ptr<types::PubKey> pub_key;
  uint64_t weight = 0;
};

// A multisig key with its members and their weights.
struct LegacyMultiInfo final : LegacyInfo, codec::LegacyAminoMarshaler, codec::types::UnpackInterfacesMessage {
  std::string name;
  std::shared_ptr<types::PubKey> pub_key;
  uint64_t threshold = 0;
  std::vector<MultisigPubKeyInfo> pub_keys;

  types::Address GetAddress() const override;
  std::string GetAlgo() const override { return "multi"; }
  std::string GetName() const override { return name; }
  platform::Result<hd::BIP44Params> GetPath() const override;
  std::shared_ptr<types::PubKey> GetPubKey() const override { return pub_key; }
  KeyType GetType() const override { return KeyType::kMulti; }

  // Unpacks the members of the multisig key; any other key is an error ("expected
  // cosmos.crypto.multisig.LegacyAminoPubKey, got %T: invalid type").
  platform::Result<void> UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) override;

  // "name", "pubkey", "threshold", "pubkeys" ({"pubkey", "weight"} each).
  platform::Result<codec::amino::Value> AminoRepr() const override;
  std::string AminoTypeName() const override { return "keyring.LegacyMultiInfo"; }
};

// The interface, then the path, local, ledger, offline and multi infos under their legacy names.
void RegisterLegacyAminoCodec(codec::LegacyAmino& cdc);

}  // namespace sdk::crypto::keyring
