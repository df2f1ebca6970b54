/*
 * Tests the account types through their public calls, on records built in memory. Small helpers
 * make the inputs: keys filled with one byte, addresses derived from a module name, and packed or
 * re-decoded records that no longer carry a typed key. Such a record has to go through
 * UnpackInterfaces with the registry before its key can be read or validated, and several tests
 * check both sides of that step. Table tests compare exact error texts, and cases with two faults
 * pin which check comes first.
 */
#include "sdk/x/auth/types/account.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/sha256.h"
#include "sdk/codec/types/interface_registry.h"
#include "sdk/codec/types/marshal.h"
#include "sdk/crypto/keys/ed25519/ed25519.h"
#include "sdk/types/address/hash.h"
#include "sdk/x/tx/signing/aminojson/encoder.h"

namespace sdk::x::auth::types {
namespace {

using platform::Bytes;
using sdk::types::AccAddress;
using Ed25519PubKey = sdk::crypto::keys::ed25519::PubKey;

// Equal fills give equal keys and different fills give different ones, so a test picks its keys by
// number. 32 bytes is the length of an ed25519 public key.
std::shared_ptr<Ed25519PubKey> Key(uint8_t fill) { return std::make_shared<Ed25519PubKey>(Bytes(32, fill)); }

// The address BaseAccount::Validate expects beside this key; pairing a key with the address of
// another one makes the mismatch case.
AccAddress AddressOf(const crypto::types::PubKey& key) { return AccAddress(key.Address().Bytes()); }

// The registry a node would fill: accounts under both account interfaces, keys
// under the key interface.
std::unique_ptr<codec::types::InterfaceRegistry> Registry() {
  auto registry = codec::types::InterfaceRegistry::New();
  // secp256k1 keys are left out, and the unknown key test relies on that. The names given here
  // come back in the unpacker's error texts, with a "*" in front.
  registry->RegisterInterface<crypto::types::PubKey, Ed25519PubKey, ModuleCredential>("cosmos.crypto.PubKey");
  // Both account types go under both interfaces because a query response unpacks its account as
  // AccountI and a genesis state as GenesisAccount; a type missing from one of them would fail to
  // unpack on that route.
  registry->RegisterInterface<AccountI, BaseAccount, ModuleAccount>(AccountI::kInterfaceName);
  registry->RegisterInterface<GenesisAccount, BaseAccount, ModuleAccount>(GenesisAccount::kInterfaceName);
  return registry;
}

// `account` as the wire carries it: encoded, then decoded into a fresh record
// (no typed key beside).
template <class T>
T Decoded(const T& account) {
  // Only the record is encoded, so the typed key kept beside it is lost on the way. GetPubKey on
  // the result is null until UnpackInterfaces runs.
  auto bytes = codec::types::Marshal(account.record());
  EXPECT_TRUE(bytes.has_value());
  typename T::Record record;
  EXPECT_TRUE(codec::types::Unmarshal(*bytes, record).has_value());
  return T(std::move(record));
}

// Builds the Any by hand from type URL and bytes, with no typed value attached, so whoever
// receives it must unpack it through the registry.
google::protobuf::Any Packed(const codec::types::ProtoMessage& message) {
  google::protobuf::Any any;
  any.set_type_url(codec::types::MsgTypeURL(message));
  any.set_value(platform::ToString(*codec::types::Marshal(message.Proto())));
  return any;
}

// Uses no derivation keys, which is the form ModuleAccount::Validate derives again from the name.
std::string ModuleAddressText(std::string_view name) { return AccAddress(sdk::types::address::Module(name)).String(); }

TEST(BaseAccount, NewBaseAccountStoresTheFieldsAndPacksTheKey) {
  auto key = Key(1);
  // Account number and sequence differ, so swapping the two arguments would show in the checks
  // below.
  BaseAccount account = NewBaseAccount(AddressOf(*key), key, 7, 9);
  EXPECT_EQ(account.record().address(), AddressOf(*key).String());
  EXPECT_EQ(account.GetAddress(), AddressOf(*key));
  EXPECT_EQ(account.GetAccountNumber(), 7u);
  EXPECT_EQ(account.GetSequence(), 9u);
  EXPECT_EQ(account.record().pub_key().type_url(), "/cosmos.crypto.ed25519.PubKey");
  ASSERT_NE(account.GetPubKey(), nullptr);
  EXPECT_TRUE(account.GetPubKey()->Equals(*key));
  EXPECT_TRUE(account.Validate().has_value());

  // A null key must leave the field absent rather than store an empty Any, since a present but
  // unpacked key would make Validate fail.
  BaseAccount keyless = NewBaseAccount(AddressOf(*key), nullptr, 0, 0);
  EXPECT_FALSE(keyless.record().has_pub_key());
  EXPECT_EQ(keyless.GetPubKey(), nullptr);
}

TEST(BaseAccount, SettersAndTheirRefusals) {
  auto key = Key(2);
  BaseAccount account;
  ASSERT_TRUE(account.SetAddress(AddressOf(*key)).has_value());
  // The refusal depends on an address being stored already, not on the new one being different.
  auto again = account.SetAddress(AddressOf(*key));
  ASSERT_FALSE(again.has_value()) << "even the same address";
  EXPECT_EQ(again.error().text(), "cannot override BaseAccount address");

  ASSERT_TRUE(account.SetPubKey(key).has_value());
  EXPECT_TRUE(account.record().has_pub_key());
  // Clearing has to remove both the record's field and the typed key beside it; the next two
  // checks look at each in turn.
  ASSERT_TRUE(account.SetPubKey(nullptr).has_value());
  EXPECT_FALSE(account.record().has_pub_key());
  EXPECT_EQ(account.GetPubKey(), nullptr);

  account.SetAccountNumber(3);
  account.SetSequence(4);
  EXPECT_EQ(account.GetAccountNumber(), 3u);
  EXPECT_EQ(account.GetSequence(), 4u);
}

TEST(BaseAccount, AnAddressTextThatDoesNotReadGivesTheEmptyAddress) {
  pb::BaseAccount record;
  // GetAddress has no way to return an error, so callers see unreadable text as an empty address.
  // Validate is where the read error comes out.
  record.set_address("cosmos1notbech32");
  EXPECT_TRUE(BaseAccount(record).GetAddress().Empty());
}

TEST(BaseAccount, Validate) {
  auto key = Key(3);
  auto other = Key(4);
  struct Case {
    const char* why;
    BaseAccount account;
    const char* text;  // nullptr: passes
  };
  // NewBaseAccount takes an address, not text, so the unreadable text is written into the record
  // afterwards. The key stays usable because its type URL and bytes are untouched, and the address
  // error is what Validate reaches.
  BaseAccount bad_text = NewBaseAccount(AccAddress(), key, 0, 0);
  bad_text.mutable_record().set_address("cosmos1notbech32");
  // Kept in a named string because the case table stores its c_str() pointer, which must stay
  // valid until the loop ends.
  const auto bad_text_error = sdk::types::AccAddressFromBech32("cosmos1notbech32").error().text();
  const Case cases[] = {
      {"matching key", NewBaseAccount(AddressOf(*key), key, 0, 0), nullptr},
      {"a key but no address", NewBaseAccount(AccAddress(), key, 0, 0), nullptr},
      {"an address but no key", NewBaseAccount(AddressOf(*key), nullptr, 0, 0), nullptr},
      {"another key's address", NewBaseAccount(AddressOf(*other), key, 0, 0),
       "account address and pubkey address do not match"},
      {"a key and an address text that does not read", bad_text, bad_text_error.c_str()},
      {"a key never unpacked", Decoded(NewBaseAccount(AddressOf(*key), key, 0, 0)), "account pubkey is not unpacked"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    auto valid = c.account.Validate();
    if (c.text == nullptr) {
      // The streamed text is evaluated only when the expectation fails, so error() is not called
      // on a passing result.
      EXPECT_TRUE(valid.has_value()) << valid.error().text();
    } else {
      ASSERT_FALSE(valid.has_value());
      EXPECT_EQ(valid.error().text(), c.text);
    }
  }
}

TEST(BaseAccount, UnpackInterfacesMakesTheDecodedKeyUsable) {
  auto registry = Registry();
  auto key = Key(5);
  BaseAccount account = Decoded(NewBaseAccount(AddressOf(*key), key, 1, 2));
  // The record does hold the key's bytes at this point, but null is returned because no typed key
  // has been made from them.
  EXPECT_EQ(account.GetPubKey(), nullptr);
  ASSERT_TRUE(account.UnpackInterfaces(*registry).has_value());
  ASSERT_NE(account.GetPubKey(), nullptr);
  EXPECT_TRUE(account.GetPubKey()->Equals(*key));
  EXPECT_TRUE(account.Validate().has_value());

  // A record changed after unpacking no longer matches the key beside it.
  account.mutable_record().mutable_pub_key()->set_value(Packed(*Key(6)).value());
  // The type URL is still the ed25519 one; the bytes alone changed, from fill 5 to fill 6.
  // Returning the old key here would let a stale key stand for a changed record.
  EXPECT_EQ(account.GetPubKey(), nullptr);

  BaseAccount keyless = Decoded(NewBaseAccount(AddressOf(*key), nullptr, 0, 0));
  EXPECT_TRUE(keyless.UnpackInterfaces(*registry).has_value());

  // The type URL alone is enough for this failure: the lookup finds no registered type, whatever
  // the value bytes are.
  pb::BaseAccount unknown;
  unknown.mutable_pub_key()->set_type_url("/cosmos.crypto.secp256k1.PubKey");
  auto unpacked = BaseAccount(unknown).UnpackInterfaces(*registry);
  ASSERT_FALSE(unpacked.has_value());
  EXPECT_EQ(unpacked.error().text(),
            "no concrete type registered for type URL "
            "/cosmos.crypto.secp256k1.PubKey against interface "
            "*cosmos.crypto.PubKey");
}

// Going through mutable_base_account() makes the base account present even when its address is
// empty. Tests that need it missing build their record by hand instead.
pb::ModuleAccount ModuleRecord(std::string name, std::string address, std::vector<std::string> permissions = {}) {
  pb::ModuleAccount record;
  record.mutable_base_account()->set_address(std::move(address));
  record.set_name(std::move(name));
  for (auto& p : permissions) record.add_permissions(std::move(p));
  return record;
}

TEST(ModuleAccount, Validate) {
  auto key = Key(7);
  pb::ModuleAccount no_base;
  no_base.set_name("fee");
  // Name and address agree, so the check gets as far as the base account. The key does not match
  // the address either, but it was never unpacked, and that is reported before the addresses are
  // compared.
  pb::ModuleAccount mismatched_key = ModuleRecord("fee", ModuleAddressText("fee"));
  *mismatched_key.mutable_base_account()->mutable_pub_key() = Packed(*key);
  struct Case {
    const char* why;
    pb::ModuleAccount record;
    std::string text;  // empty: passes
  };
  // Each failing row isolates one check or pins the order. The first blank name has the address
  // derived from that same blank name, so only the name can fail; the second also lacks a base
  // account, and the name's error still wins.
  const Case cases[] = {
      {"derived address", ModuleRecord("distribution", ModuleAddressText("distribution")), ""},
      {"blank name", ModuleRecord("  ", ModuleAddressText("  ")), "module account name cannot be blank"},
      {"blank name before a missing base account",
       [] {
         pb::ModuleAccount r;
         r.set_name("\t\n");
         return r;
       }(),
       "module account name cannot be blank"},
      {"no base account", no_base, "uninitialized ModuleAccount: BaseAccount is nil"},
      {"address of another name", ModuleRecord("distribution", ModuleAddressText("mint")),
       "address " + ModuleAddressText("mint") + " cannot be derived from the module name 'distribution'"},
      {"base account check last (a key never unpacked)", mismatched_key, "account pubkey is not unpacked"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    auto valid = ModuleAccount(c.record).Validate();
    if (c.text.empty()) {
      EXPECT_TRUE(valid.has_value()) << valid.error().text();
    } else {
      ASSERT_FALSE(valid.has_value());
      EXPECT_EQ(valid.error().text(), c.text);
    }
  }
}

TEST(ModuleAccount, OperationsActOnTheBaseAccount) {
  ModuleAccount account(ModuleRecord("bonded_tokens_pool", "", {"burner", "staking"}));
  // Matching is exact: a different case or a mere prefix of "staking" does not count.
  EXPECT_TRUE(account.HasPermission("staking"));
  EXPECT_FALSE(account.HasPermission("Staking"));
  EXPECT_FALSE(account.HasPermission("stak"));
  EXPECT_EQ(account.GetPermissions(), (std::vector<std::string>{"burner", "staking"}));
  EXPECT_EQ(account.GetName(), "bonded_tokens_pool");

  // Has to be the address derived from this very name, or the Validate call at the end would fail.
  const AccAddress address(sdk::types::address::Module("bonded_tokens_pool"));
  ASSERT_TRUE(account.SetAddress(address).has_value());
  EXPECT_EQ(account.SetAddress(address).error().text(), "cannot override BaseAccount address");
  EXPECT_EQ(account.GetAddress(), address);
  account.SetAccountNumber(5);
  account.SetSequence(6);
  EXPECT_EQ(account.record().base_account().account_number(), 5u);
  EXPECT_EQ(account.GetSequence(), 6u);

  // The refusal must also leave the base account without a key. A half-done change would make the
  // final Validate compare that key's address with the module's.
  auto set = account.SetPubKey(Key(8));
  ASSERT_FALSE(set.has_value());
  EXPECT_EQ(set.error().text(), "not supported for module accounts");
  EXPECT_FALSE(account.record().base_account().has_pub_key());
  EXPECT_TRUE(account.Validate().has_value());
}

TEST(ModuleAccount, JsonForm) {
  const std::string address = ModuleAddressText("fee_collector");
  ModuleAccount account(ModuleRecord("fee_collector", address, {"minter", "<burner>"}));
  // The largest uint64_t, 2^64 - 1. It must be written and read as an integer, because a double is
  // exact only up to 2^53 and would round it to 18446744073709551616.
  account.SetAccountNumber(18446744073709551615ull);
  account.SetSequence(3);
  auto json = account.MarshalJSON();
  ASSERT_TRUE(json.has_value()) << json.error().text();
  EXPECT_EQ(*json, R"({"address":")" + address +
                       R"(","public_key":"","account_number":18446744073709551615,"sequence":3,)"
                       R"("name":"fee_collector","permissions":["minter","\u003cburner\u003e"]})");

  ModuleAccount read;
  ASSERT_TRUE(read.UnmarshalJSON(*json).has_value());
  EXPECT_EQ(read.GetAddress().String(), address);
  EXPECT_EQ(read.GetAccountNumber(), 18446744073709551615ull);
  EXPECT_EQ(read.GetSequence(), 3u);
  EXPECT_EQ(read.GetName(), "fee_collector");
  EXPECT_EQ(read.GetPermissions(), (std::vector<std::string>{"minter", "<burner>"}));
  EXPECT_FALSE(read.record().base_account().has_pub_key());

  // Without permissions the list is written as null, not as [], and the reader must take null as
  // an empty list.
  ModuleAccount bare(ModuleRecord("fee_collector", address));
  EXPECT_EQ(*bare.MarshalJSON(), R"({"address":")" + address +
                                     R"(","public_key":"","account_number":0,"sequence":0,)"
                                     R"("name":"fee_collector","permissions":null})");
  ModuleAccount read_bare;
  ASSERT_TRUE(read_bare.UnmarshalJSON(*bare.MarshalJSON()).has_value());
  EXPECT_TRUE(read_bare.GetPermissions().empty());
  EXPECT_EQ(read_bare.GetAddress().String(), address);
}

TEST(ModuleAccount, JsonFailures) {
  pb::ModuleAccount no_base;
  no_base.set_name("fee");
  EXPECT_EQ(ModuleAccount(no_base).MarshalJSON().error().text(), "module account has no base account");
  // Writing reports the address's own read error, where GetAddress would quietly give an empty
  // address.
  EXPECT_EQ(ModuleAccount(ModuleRecord("fee", "cosmos1notbech32")).MarshalJSON().error().text(),
            sdk::types::AccAddressFromBech32("cosmos1notbech32").error().text());
  EXPECT_EQ(ModuleAccount(ModuleRecord("fee", "")).MarshalJSON().error().text(),
            sdk::types::AccAddressFromBech32("").error().text());

  // Each document has one fault: a negative number for an unsigned field, text cut off, a number
  // among the permissions, a string in place of the list, and an address that does not read.
  ModuleAccount read;
  EXPECT_FALSE(read.UnmarshalJSON(R"({"sequence":-1})").has_value());
  EXPECT_FALSE(read.UnmarshalJSON(R"({"name":"x",)").has_value());
  EXPECT_FALSE(read.UnmarshalJSON(R"({"permissions":[1]})").has_value());
  EXPECT_FALSE(read.UnmarshalJSON(R"({"permissions":"minter"})").has_value());
  EXPECT_FALSE(read.UnmarshalJSON(R"({"address":"cosmos1notbech32"})").has_value());
}

TEST(ModuleAccount, AminoJsonOfTheCompiledSchema) {
  const std::string address = ModuleAddressText("fee");
  ModuleAccount account(ModuleRecord("fee", address, {"minter"}));
  account.SetSequence(2);
  auto json = x::tx::signing::aminojson::NewEncoder().Marshal(account.record());
  ASSERT_TRUE(json.has_value()) << json.error().text();
  // Unlike MarshalJSON, this form sorts its fields by name. It also writes the module account's
  // numbers bare, while the base account below has them as strings.
  EXPECT_EQ(platform::ToString(*json), R"({"type":"cosmos-sdk/ModuleAccount","value":{"account_number":0,"address":")" +
                                           address +
                                           R"(","name":"fee","permissions":["minter"],"public_key":"","sequence":2}})");

  // The base account's key goes by "public_key" in amino JSON and in the
  // protobuf JSON mapping.
  auto key = Key(1);
  auto base = x::tx::signing::aminojson::NewEncoder().Marshal(NewBaseAccount(AddressOf(*key), key, 1, 2).record());
  ASSERT_TRUE(base.has_value()) << base.error().text();
  EXPECT_EQ(platform::ToString(*base), R"({"type":"cosmos-sdk/BaseAccount","value":{"account_number":"1","address":")" +
                                           AddressOf(*key).String() +
                                           R"(","public_key":{"type":"tendermint/PubKeyEd25519","value":")" +
                                           "AQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQE="
                                           R"("},"sequence":"2"}})");
  // The name is set explicitly in the schema; the protobuf default for pub_key would be "pubKey".
  EXPECT_EQ(pb::BaseAccount::descriptor()->FindFieldByName("pub_key")->json_name(), "public_key");
}

TEST(ModuleCredential, AddressAndEquality) {
  pb::ModuleCredential plain;
  plain.set_module_name("group");
  const ModuleCredential credential(plain);
  const auto digest = platform::Sha256(platform::AsBytes(std::string_view("group")));
  // Without derivation keys the address is the first 20 bytes of the name's SHA-256 digest.
  EXPECT_EQ(credential.Address().Bytes(), Bytes(digest.begin(), digest.begin() + 20));
  EXPECT_TRUE(credential.Bytes().empty());
  EXPECT_EQ(credential.Type(), "ModuleCredential");
  EXPECT_FALSE(credential.VerifySignature(Bytes{1, 2}, Bytes{}));
  EXPECT_FALSE(credential.VerifySignature(Bytes{}, Bytes{}));

  pb::ModuleCredential derived = plain;
  derived.add_derivation_keys("a");
  derived.add_derivation_keys("b");
  const std::vector<Bytes> keys = {Bytes{'a'}, Bytes{'b'}};
  // Derivation keys switch to the longer form: "group" with "a" then "b" gives 32 bytes instead of
  // 20.
  EXPECT_EQ(ModuleCredential(derived).Address().Bytes(), sdk::types::address::Module("group", keys));
  EXPECT_EQ(ModuleCredential(derived).Address().size(), 32u);

  // The variants each differ from derived in one respect. The one with a single key matches its
  // first key, so an Equals that compared only the shared keys would wrongly accept it.
  pb::ModuleCredential swapped = plain;
  swapped.add_derivation_keys("b");
  swapped.add_derivation_keys("a");
  pb::ModuleCredential fewer = plain;
  fewer.add_derivation_keys("a");
  pb::ModuleCredential renamed = derived;
  renamed.set_module_name("gov");
  struct Case {
    const char* why;
    pb::ModuleCredential other;
    bool equal;
  };
  const Case cases[] = {
      {"same name and keys", derived, true},
      {"keys in another order", swapped, false},
      {"fewer keys", fewer, false},
      {"another name", renamed, false},
      {"no keys", plain, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(ModuleCredential(derived).Equals(ModuleCredential(c.other)), c.equal);
  }
  // A key of another type is unequal; Equals has to check the type before it compares names.
  EXPECT_FALSE(credential.Equals(*Key(1)));
}

TEST(AccountRecords, GenesisStateUnpacksEveryAccountInOrder) {
  auto registry = Registry();
  auto key = Key(9);
  pb::GenesisState record;
  *record.add_accounts() = Packed(NewBaseAccount(AddressOf(*key), key, 1, 0));
  *record.add_accounts() = Packed(ModuleAccount(ModuleRecord("fee", ModuleAddressText("fee"))));
  GenesisState state(record);
  ASSERT_TRUE(state.UnpackInterfaces(*registry).has_value());
  ASSERT_EQ(state.Accounts().size(), 2u);
  ASSERT_NE(state.Accounts()[0]->GetPubKey(), nullptr) << "the nested key is unpacked too";
  EXPECT_TRUE(state.Accounts()[0]->GetPubKey()->Equals(*key));
  // This would fail with "account pubkey is not unpacked" had the walk stopped at the account and
  // not gone on to its key.
  EXPECT_TRUE(state.Accounts()[0]->Validate().has_value());
  // The cast to a reference throws std::bad_cast if the account was unpacked as another type,
  // which fails the test.
  EXPECT_EQ(dynamic_cast<const ModuleAccount&>(*state.Accounts()[1]).GetName(), "fee");

  // The first failure stops the walk.
  google::protobuf::Any unknown;
  // Not registered as a GenesisAccount. It replaces the first account while the second stays good,
  // so an empty list afterwards shows that the walk stopped and did not skip ahead.
  unknown.set_type_url("/cosmos.auth.v1beta1.Params");
  pb::GenesisState broken = record;
  *broken.mutable_accounts(0) = unknown;
  GenesisState bad(broken);
  auto unpacked = bad.UnpackInterfaces(*registry);
  ASSERT_FALSE(unpacked.has_value());
  EXPECT_EQ(unpacked.error().text(),
            "no concrete type registered for type URL "
            "/cosmos.auth.v1beta1.Params against interface "
            "*cosmos.auth.v1beta1.GenesisAccount");
  EXPECT_TRUE(bad.Accounts().empty());
}

TEST(AccountRecords, QueryAccountResponseUnpacksItsAccount) {
  auto registry = Registry();
  pb::QueryAccountResponse record;
  *record.mutable_account() = Packed(ModuleAccount(ModuleRecord("mint", ModuleAddressText("mint"), {"minter"})));
  QueryAccountResponse response(record);
  ASSERT_TRUE(response.UnpackInterfaces(*registry).has_value());
  ASSERT_NE(response.Account(), nullptr);
  EXPECT_EQ(response.Account()->GetAddress().String(), ModuleAddressText("mint"));

  // A response without an account is not an error: unpacking succeeds and the pointer stays null,
  // so callers must test it before use.
  QueryAccountResponse empty;
  EXPECT_TRUE(empty.UnpackInterfaces(*registry).has_value());
  EXPECT_EQ(empty.Account(), nullptr);
}

}  // namespace
}  // namespace sdk::x::auth::types
