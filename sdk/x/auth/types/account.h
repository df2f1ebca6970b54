// sdk/x/auth/types/account.h — accounts: the base account, the module account,
// the module credential that stands in for a module account's key, and the
// records that carry accounts packed.
//
// The records keep their Any fields for the wire; each wrapper keeps the
// unpacked key (or accounts) beside, which count only while they still match
// the record's type URL and bytes.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cosmos/auth/v1beta1/auth.pb.h"
#include "platform/bytes.h"
#include "platform/result.h"
#include "sdk/codec/types/any.h"
#include "sdk/codec/types/interface.h"
#include "sdk/codec/types/proto_message.h"
#include "sdk/crypto/types/types.h"
#include "sdk/types/address.h"

namespace sdk::x::auth::types {

namespace pb = ::cosmos::auth::v1beta1;
using codec::types::Any;

// An account as the chain keeps it.
class AccountI {
 public:
  static constexpr std::string_view kInterfaceName = "cosmos.auth.v1beta1.AccountI";

  virtual ~AccountI() = default;

  virtual uint64_t GetAccountNumber() const = 0;
  virtual sdk::types::AccAddress GetAddress() const = 0;
  virtual std::shared_ptr<crypto::types::PubKey> GetPubKey() const = 0;
  virtual uint64_t GetSequence() const = 0;
  virtual void Reset() = 0;
  virtual void SetAccountNumber(uint64_t number) = 0;
  virtual platform::Result<void> SetAddress(const sdk::types::AccAddress& address) = 0;
  virtual platform::Result<void> SetPubKey(std::shared_ptr<crypto::types::PubKey> key) = 0;
  virtual void SetSequence(uint64_t sequence) = 0;
  // The record's single-line text form.
  virtual std::string String() const = 0;
};

// An account of a genesis file, which is checked before the chain starts.
class GenesisAccount : public AccountI {
 public:
  static constexpr std::string_view kInterfaceName = "cosmos.auth.v1beta1.GenesisAccount";

  virtual platform::Result<void> Validate() const = 0;
};

class BaseAccount final : public codec::types::ProtoValue<pb::BaseAccount>,
                          public GenesisAccount,
                          public codec::types::UnpackInterfacesMessage {
 public:
  BaseAccount() = default;
  // As decoded: the key carries no typed value until UnpackInterfaces.
  explicit BaseAccount(pb::BaseAccount record) : ProtoValue(std::move(record)) {}

  uint64_t GetAccountNumber() const override { return record().account_number(); }
  // The stored text as an account address; text that does not read gives the
  // empty address.
  sdk::types::AccAddress GetAddress() const override;
  // The unpacked key; null when there is no key or it was not unpacked.
  std::shared_ptr<crypto::types::PubKey> GetPubKey() const override;
  uint64_t GetSequence() const override { return record().sequence(); }
  void Reset() override;
  void SetAccountNumber(uint64_t number) override { mutable_record().set_account_number(number); }
  // "cannot override BaseAccount address" when an address is stored, even the
  // same one.
  platform::Result<void> SetAddress(const sdk::types::AccAddress& address) override;
  // Null clears the key; a packing error leaves the key as it was and is
  // returned.
  platform::Result<void> SetPubKey(std::shared_ptr<crypto::types::PubKey> key) override;
  void SetSequence(uint64_t sequence) override { mutable_record().set_sequence(sequence); }
  std::string String() const override;

  // Passes at once without an address text or without a key. Otherwise the
  // address must read (its error unchanged), the key must have been unpacked
  // ("account pubkey is not unpacked": an unchecked key never passes), and the
  // key's address must be the account's ("account address and pubkey address do
  // not match").
  platform::Result<void> Validate() const override;

  // Unpacks the key as an account public key; nothing without a key. The
  // unpacker's error unchanged.
  platform::Result<void> UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) override;

 private:
  friend class ModuleAccount;
  std::optional<Any> pub_key_;
};

// An account at `address` with `key` (null: none) packed with itself as its
// typed value. A key that cannot be packed stops the program (every account key
// type can be).
BaseAccount NewBaseAccount(const sdk::types::AccAddress& address, std::shared_ptr<crypto::types::PubKey> key,
                           uint64_t account_number, uint64_t sequence);

// A module's account. The account operations act on its base account; without
// one they read zero values, and the setters create it.
class ModuleAccount final : public codec::types::ProtoValue<pb::ModuleAccount>,
                            public GenesisAccount,
                            public codec::types::UnpackInterfacesMessage {
 public:
  ModuleAccount() = default;
  explicit ModuleAccount(pb::ModuleAccount record) : ProtoValue(std::move(record)) {}

  uint64_t GetAccountNumber() const override { return record().base_account().account_number(); }
  sdk::types::AccAddress GetAddress() const override { return Base().GetAddress(); }
  std::shared_ptr<crypto::types::PubKey> GetPubKey() const override { return Base().GetPubKey(); }
  uint64_t GetSequence() const override { return record().base_account().sequence(); }
  void Reset() override;
  void SetAccountNumber(uint64_t number) override;
  platform::Result<void> SetAddress(const sdk::types::AccAddress& address) override;
  // Always "not supported for module accounts".
  platform::Result<void> SetPubKey(std::shared_ptr<crypto::types::PubKey> key) override;
  void SetSequence(uint64_t sequence) override;
  std::string String() const override;

  // A permission equal to `permission` byte for byte.
  bool HasPermission(std::string_view permission) const;
  const std::string& GetName() const { return record().name(); }
  std::vector<std::string> GetPermissions() const;

  // First failure wins: a name blank after trimming white space ("module
  // account name cannot be blank"); no base account ("uninitialized
  // ModuleAccount: BaseAccount is nil"); an address text other than that of the
  // module's address ("address %s cannot be derived from the module name
  // '%s'"); the base account's Validate.
  platform::Result<void> Validate() const override;

  // {"address","public_key" (always
  // ""),"account_number","sequence","name","permissions" (null when none)},
  // compact, in this order. An address text that does not read gives its error;
  // no base account gives "module account has no base account".
  platform::Result<std::string> MarshalJSON() const;
  // Reads that form ("public_key" ignored; a JSON error unchanged) into a fresh
  // base account without key.
  platform::Result<void> UnmarshalJSON(std::string_view json);

  platform::Result<void> UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) override;

 private:
  // The base account with the key beside it, as a value.
  BaseAccount Base() const;
  // Writes `base` back into the record.
  void Adopt(BaseAccount base);

  std::optional<Any> pub_key_;
};

// Stands in for the key of an account that belongs to a module: it has an
// address and verifies nothing.
class ModuleCredential final : public codec::types::ProtoValue<pb::ModuleCredential>, public crypto::types::PubKey {
 public:
  static constexpr std::string_view kType = "ModuleCredential";

  ModuleCredential() = default;
  explicit ModuleCredential(pb::ModuleCredential record) : ProtoValue(std::move(record)) {}

  // The module address of the name and derivation keys (20 bytes without keys,
  // else 32).
  crypto::types::Address Address() const override;
  // Empty: there is no key.
  platform::Bytes Bytes() const override { return {}; }
  // Another credential with the same name and the same derivation keys in the
  // same order.
  bool Equals(const crypto::types::PubKey& other) const override;
  void Reset() override { mutable_record().Clear(); }
  std::string String() const override;
  std::string_view Type() const override { return kType; }
  // Never: no signature is accepted for a module's account.
  bool VerifySignature(platform::ByteView, platform::ByteView) const override { return false; }
};

// The genesis state, with its accounts unpacked beside it.
class GenesisState final : public codec::types::ProtoValue<pb::GenesisState>,
                           public codec::types::UnpackInterfacesMessage {
 public:
  GenesisState() = default;
  explicit GenesisState(pb::GenesisState record) : ProtoValue(std::move(record)) {}

  // Unpacks every account as a GenesisAccount in order; the first error is
  // returned.
  platform::Result<void> UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) override;
  // The accounts unpacked so far, in order.
  const std::vector<std::shared_ptr<GenesisAccount>>& Accounts() const { return accounts_; }

 private:
  std::vector<std::shared_ptr<GenesisAccount>> accounts_;
};

// The account query's answer, with its account unpacked beside it.
class QueryAccountResponse final : public codec::types::ProtoValue<pb::QueryAccountResponse>,
                                   public codec::types::UnpackInterfacesMessage {
 public:
  QueryAccountResponse() = default;
  explicit QueryAccountResponse(pb::QueryAccountResponse record) : ProtoValue(std::move(record)) {}

  // Unpacks the account as an AccountI; the unpacker's error unchanged.
  platform::Result<void> UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) override;
  const std::shared_ptr<AccountI>& Account() const { return account_; }

 private:
  std::shared_ptr<AccountI> account_;
};

}  // namespace sdk::x::auth::types
