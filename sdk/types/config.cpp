/*
 * Builds the single address configuration from the header's constants and hands out a shared
 * read-only reference to it. The address verifier is left empty.
 */
#include "sdk/types/config.h"

namespace sdk::types {

Config::Config()
    : full_fundraiser_path_(FullFundraiserPath),
      bech32_address_prefix_{
          {std::string(kRoleAccountAddr), std::string(Bech32PrefixAccAddr)},
          {std::string(kRoleValidatorAddr), std::string(Bech32PrefixValAddr)},
          {std::string(kRoleConsensusAddr), std::string(Bech32PrefixConsAddr)},
          {std::string(kRoleAccountPub), std::string(Bech32PrefixAccPub)},
          {std::string(kRoleValidatorPub), std::string(Bech32PrefixValPub)},
          {std::string(kRoleConsensusPub), std::string(Bech32PrefixConsPub)},
      },
      purpose_(Purpose),
      coin_type_(CoinType) {}

// The role must be one of the six keys entered by the constructor, since the result of find is
// used without an end check.
const std::string& Config::Prefix(std::string_view role) const { return bech32_address_prefix_.find(role)->second; }

const Config& GetConfig() {
  // A function-local static is constructed once, even when threads race on the first call.
  static const Config config;
  return config;
}

}  // namespace sdk::types
