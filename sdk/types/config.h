// sdk/types/config.h — the process-wide address configuration: bech32 prefixes and HD path defaults.
//
// Created with fixed defaults on the first GetConfig() and never changed: nothing sets a prefix, a path
// or a verifier.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/bytes.h"
#include "platform/result.h"

namespace sdk::types {

inline constexpr std::string_view Bech32MainPrefix = "cosmos";
inline constexpr std::string_view Bech32PrefixAccAddr = "cosmos";
inline constexpr std::string_view Bech32PrefixAccPub = "cosmospub";
inline constexpr std::string_view Bech32PrefixValAddr = "cosmosvaloper";
inline constexpr std::string_view Bech32PrefixValPub = "cosmosvaloperpub";
inline constexpr std::string_view Bech32PrefixConsAddr = "cosmosvalcons";
inline constexpr std::string_view Bech32PrefixConsPub = "cosmosvalconspub";

inline constexpr uint32_t Purpose = 44;
inline constexpr uint32_t CoinType = 118;
inline constexpr std::string_view FullFundraiserPath = "m/44'/118'/0'/0/0";

// The role keys of the prefix table.
inline constexpr std::string_view kRoleAccountAddr = "account_addr";
inline constexpr std::string_view kRoleValidatorAddr = "validator_addr";
inline constexpr std::string_view kRoleConsensusAddr = "consensus_addr";
inline constexpr std::string_view kRoleAccountPub = "account_pub";
inline constexpr std::string_view kRoleValidatorPub = "validator_pub";
inline constexpr std::string_view kRoleConsensusPub = "consensus_pub";

class Config {
 public:
  // A check of address bytes that replaces the default format rule when present.
  using AddressVerifier = std::function<platform::Result<void>(platform::ByteView)>;

  const std::string& GetBech32AccountAddrPrefix() const { return Prefix(kRoleAccountAddr); }
  const std::string& GetBech32ValidatorAddrPrefix() const { return Prefix(kRoleValidatorAddr); }
  const std::string& GetBech32ConsensusAddrPrefix() const { return Prefix(kRoleConsensusAddr); }
  const std::string& GetBech32AccountPubPrefix() const { return Prefix(kRoleAccountPub); }
  const std::string& GetBech32ValidatorPubPrefix() const { return Prefix(kRoleValidatorPub); }
  const std::string& GetBech32ConsensusPubPrefix() const { return Prefix(kRoleConsensusPub); }
  const AddressVerifier& GetAddressVerifier() const { return address_verifier_; }
  uint32_t GetPurpose() const { return purpose_; }
  uint32_t GetCoinType() const { return coin_type_; }
  const std::string& GetFullBIP44Path() const { return full_fundraiser_path_; }

 private:
  friend const Config& GetConfig();
  Config();
  const std::string& Prefix(std::string_view role) const;

  std::string full_fundraiser_path_;
  std::map<std::string, std::string, std::less<>> bech32_address_prefix_;
  AddressVerifier address_verifier_;  // absent
  uint32_t purpose_;
  uint32_t coin_type_;
};

// The process-wide configuration; the first call creates it (safe from several threads at once).
const Config& GetConfig();

}  // namespace sdk::types
