/*
 * Implements account records on top of their protobuf messages, with typed public keys kept beside
 * the wire form. A record stores its key as a packed Any, while pub_key_ holds an Any with the
 * typed value, used only while it still matches the record. After a record is decoded,
 * UnpackInterfaces has to run before the typed key or account can be read. A module account builds
 * a BaseAccount from its nested record for shared work and takes the result back. Genesis and
 * query records unpack the accounts they carry.
 */
#include "sdk/x/auth/types/account.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/error.h"
#include "platform/json.h"
#include "sdk/types/address/hash.h"

namespace sdk::x::auth::types {

using platform::Error;
using platform::Result;
using sdk::types::AccAddress;
using PubKeyPtr = std::shared_ptr<crypto::types::PubKey>;

namespace {

bool Matches(const Any& beside, const google::protobuf::Any& wire) {
  return beside.type_url() == wire.type_url() && platform::ToString(beside.value()) == wire.value();
}

// The packed key of `record`, with its typed value when `beside` still matches
// it.
std::optional<Any> KeyOf(const pb::BaseAccount& record, const std::optional<Any>& beside) {
  if (!record.has_pub_key()) return std::nullopt;
  // The record can be rewritten through mutable_record without pub_key_ being told, so the copy
  // counts only while type URL and bytes are equal. Otherwise the key comes from the record
  // without the old typed value, and GetPubKey gives null until UnpackInterfaces runs.
  if (beside && Matches(*beside, record.pub_key())) return beside;
  return Any::FromProto(record.pub_key());
}

Result<std::optional<Any>> Pack(const PubKeyPtr& key) {
  if (!key) return std::optional<Any>();
  auto any = Any::New(crypto::types::AsProtoMessage(key));
  if (!any) return any.error();
  return std::optional<Any>(std::move(*any));
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Base account

AccAddress BaseAccount::GetAddress() const {
  auto address = sdk::types::AccAddressFromBech32(record().address());
  return address ? *address : AccAddress();
}

PubKeyPtr BaseAccount::GetPubKey() const {
  std::optional<Any> key = KeyOf(record(), pub_key_);
  // Null can mean no key, a key not yet unpacked, or a typed value of another kind; a caller that
  // needs the difference has to look at the record too, as Validate does.
  if (!key || !key->cached_value()) return nullptr;
  return std::dynamic_pointer_cast<crypto::types::PubKey>(key->cached_value());
}

void BaseAccount::Reset() {
  mutable_record().Clear();
  pub_key_.reset();
}

Result<void> BaseAccount::SetAddress(const AccAddress& address) {
  // Through this setter an address can be set once. Changing it takes a Reset first, which clears
  // the key, number and sequence as well.
  if (!record().address().empty()) return Error("cannot override BaseAccount address");
  mutable_record().set_address(address.String());
  return platform::Ok();
}

Result<void> BaseAccount::SetPubKey(PubKeyPtr key) {
  // Packing comes first, so a key that cannot be packed leaves the record and pub_key_ as they
  // were. A null key clears both.
  auto packed = Pack(key);
  if (!packed) return packed.error();
  if (*packed) {
    *mutable_record().mutable_pub_key() = (*packed)->ToProto();
  } else {
    mutable_record().clear_pub_key();
  }
  pub_key_ = std::move(*packed);
  return platform::Ok();
}

std::string BaseAccount::String() const { return record().ShortDebugString(); }

Result<void> BaseAccount::Validate() const {
  // An account without an address or without a key has nothing to compare and passes, even if the
  // address of a keyless account is not readable.
  if (record().address().empty() || !record().has_pub_key()) return platform::Ok();
  auto address = sdk::types::AccAddressFromBech32(record().address());
  if (!address) return address.error();
  PubKeyPtr key = GetPubKey();
  if (!key) return Error("account pubkey is not unpacked");
  if (key->Address().Bytes() != address->Bytes()) return Error("account address and pubkey address do not match");
  return platform::Ok();
}

Result<void> BaseAccount::UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) {
  // Works on a copy: if unpacking fails, the macro returns before the record or pub_key_ is
  // touched. On success both are written from the same Any, so KeyOf keeps finding them equal.
  std::optional<Any> key = KeyOf(record(), pub_key_);
  if (!key) return platform::Ok();
  PubKeyPtr typed;
  VYROP_TRY(unpacker.Unpack<crypto::types::PubKey>(&*key, &typed));
  *mutable_record().mutable_pub_key() = key->ToProto();
  pub_key_ = std::move(key);
  return platform::Ok();
}

BaseAccount NewBaseAccount(const AccAddress& address, PubKeyPtr key, uint64_t account_number, uint64_t sequence) {
  BaseAccount account;
  account.mutable_record().set_address(address.String());
  account.mutable_record().set_account_number(account_number);
  account.mutable_record().set_sequence(sequence);
  if (auto set = account.SetPubKey(std::move(key)); !set) platform::fatal(set.error().text());
  return account;
}

// ---------------------------------------------------------------------------------------------------
// Module account

BaseAccount ModuleAccount::Base() const {
  BaseAccount base(record().base_account());
  // The nested record carries the key's packed bytes alone. Without this copy, Validate on the
  // base would report the key as not unpacked.
  base.pub_key_ = pub_key_;
  return base;
}

void ModuleAccount::Adopt(BaseAccount base) {
  pub_key_ = std::move(base.pub_key_);
  *mutable_record().mutable_base_account() = std::move(base.mutable_record());
}

void ModuleAccount::Reset() {
  mutable_record().Clear();
  pub_key_.reset();
}

void ModuleAccount::SetAccountNumber(uint64_t number) {
  // If there is no base record, this creates one that is otherwise empty, and Validate then no
  // longer sees the account as uninitialized.
  mutable_record().mutable_base_account()->set_account_number(number);
}

void ModuleAccount::SetSequence(uint64_t sequence) { mutable_record().mutable_base_account()->set_sequence(sequence); }

Result<void> ModuleAccount::SetAddress(const AccAddress& address) {
  BaseAccount base = Base();
  VYROP_TRY(base.SetAddress(address));
  Adopt(std::move(base));
  return platform::Ok();
}

Result<void> ModuleAccount::SetPubKey(PubKeyPtr) { return Error("not supported for module accounts"); }

std::string ModuleAccount::String() const { return record().ShortDebugString(); }

bool ModuleAccount::HasPermission(std::string_view permission) const {
  return std::ranges::any_of(record().permissions(), [&](const std::string& p) { return p == permission; });
}

std::vector<std::string> ModuleAccount::GetPermissions() const {
  return {record().permissions().begin(), record().permissions().end()};
}

Result<void> ModuleAccount::Validate() const {
  if (sdk::types::IsBlank(record().name())) return Error("module account name cannot be blank");
  if (!record().has_base_account()) return Error("uninitialized ModuleAccount: BaseAccount is nil");
  const std::string& stored = record().base_account().address();
  // The address must be the one derived from the name, so renaming the account without replacing
  // its address fails here.
  if (stored != AccAddress(sdk::types::address::Module(record().name())).String()) {
    return Error(fmt::format("address {} cannot be derived from the module name '{}'", stored, record().name()));
  }
  return Base().Validate();
}

Result<std::string> ModuleAccount::MarshalJSON() const {
  namespace json = platform::json;
  if (!record().has_base_account()) return Error("module account has no base account");
  const pb::BaseAccount& base = record().base_account();
  auto address = sdk::types::AccAddressFromBech32(base.address());
  if (!address) return address.error();

  // An account without permissions is written as null, not as an empty array; UnmarshalJSON
  // accepts both.
  json::Value permissions = json::Value::Null();
  if (record().permissions_size() > 0) {
    permissions = json::Value::Array();
    for (const std::string& p : record().permissions()) permissions.elements.push_back(json::Value::String(p));
  }
  json::Value out = json::Value::Object();
  // Keys appear in the order added, which kAsGiven preserves. The public key is written as an
  // empty text even if the record has one.
  out.Add("address", json::Value::String(address->String()))
      .Add("public_key", json::Value::String(""))
      .Add("account_number", json::Value::Uint(base.account_number()))
      .Add("sequence", json::Value::Uint(base.sequence()))
      .Add("name", json::Value::String(record().name()))
      .Add("permissions", std::move(permissions));
  return json::WriteCompact(out, json::KeyOrder::kAsGiven);
}

Result<void> ModuleAccount::UnmarshalJSON(std::string_view text) {
  namespace json = platform::json;
  std::string address_text;
  json::Value public_key;
  uint64_t account_number = 0;
  uint64_t sequence = 0;
  std::string name;
  json::Value permissions;
  // The decoder writes through these pointers into the locals above. public_key is accepted but
  // not used afterwards, so a key in the text is dropped.
  const json::Record record{{
      {"address", &address_text},
      {"public_key", &public_key},
      {"account_number", &account_number},
      {"sequence", &sequence},
      {"name", &name},
      {"permissions", &permissions},
  }};
  VYROP_TRY(json::DecodeWhole(text, &record));

  std::vector<std::string> perms;
  if (permissions.kind == json::Value::Kind::kArray) {
    for (const json::Value& p : permissions.elements) {
      if (p.kind != json::Value::Kind::kString) {
        return Error(
            "json: cannot unmarshal value into field permissions of "
            "type string");
      }
      perms.push_back(p.text);
    }
  } else if (!permissions.is_null()) {
    return Error("json: cannot unmarshal value into field permissions of type []string");
  }

  AccAddress address;
  if (!address_text.empty()) {
    auto decoded = sdk::types::AccAddressFromBech32(address_text);
    if (!decoded) return decoded.error();
    address = std::move(*decoded);
  }

  // Nothing in the account changes before this point, so text that is refused leaves the old
  // content in place. Reset is needed because permissions are appended, and old ones would
  // otherwise remain.
  Reset();
  Adopt(NewBaseAccount(address, nullptr, account_number, sequence));
  mutable_record().set_name(std::move(name));
  for (std::string& p : perms) mutable_record().add_permissions(std::move(p));
  return platform::Ok();
}

Result<void> ModuleAccount::UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) {
  if (!record().has_base_account()) return platform::Ok();
  BaseAccount base = Base();
  VYROP_TRY(base.UnpackInterfaces(unpacker));
  Adopt(std::move(base));
  return platform::Ok();
}

// ---------------------------------------------------------------------------------------------------
// Module credential

crypto::types::Address ModuleCredential::Address() const {
  std::vector<platform::Bytes> keys;
  for (const std::string& k : record().derivation_keys()) keys.push_back(platform::ToBytes(k));
  return crypto::types::Address(sdk::types::address::Module(record().module_name(), keys));
}

bool ModuleCredential::Equals(const crypto::types::PubKey& other) const {
  const auto* credential = dynamic_cast<const ModuleCredential*>(&other);
  if (credential == nullptr) return false;
  const pb::ModuleCredential& a = record();
  const pb::ModuleCredential& b = credential->record();
  // The derivation keys are compared by order and number as well as content, so the list a, b does
  // not equal b, a.
  return a.module_name() == b.module_name() && std::ranges::equal(a.derivation_keys(), b.derivation_keys());
}

std::string ModuleCredential::String() const { return record().ShortDebugString(); }

// ---------------------------------------------------------------------------------------------------
// Records carrying accounts

Result<void> GenesisState::UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) {
  // The typed list is rebuilt in record order, so after success the same index in both refers to
  // the same account. If the second of three fails, the method returns with one entry in accounts_
  // and the third not tried.
  accounts_.clear();
  for (google::protobuf::Any& wire : *mutable_record().mutable_accounts()) {
    Any any = Any::FromProto(wire);
    std::shared_ptr<GenesisAccount> account;
    VYROP_TRY(unpacker.Unpack<GenesisAccount>(&any, &account));
    wire = any.ToProto();
    accounts_.push_back(std::move(account));
  }
  return platform::Ok();
}

Result<void> QueryAccountResponse::UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) {
  account_.reset();
  // With no account in the response the unpacker gets null and its result is returned, so the
  // unpacker decides whether that is an error.
  if (!record().has_account()) return unpacker.Unpack<AccountI>(nullptr, &account_);
  Any any = Any::FromProto(record().account());
  VYROP_TRY(unpacker.Unpack<AccountI>(&any, &account_));
  *mutable_record().mutable_account() = any.ToProto();
  return platform::Ok();
}

}  // namespace sdk::x::auth::types
