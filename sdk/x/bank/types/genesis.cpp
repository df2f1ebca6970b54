/*
 * Merges the two places a bank genesis can hold send-enabled entries, moves them into one, and
 * validates the whole state. The merge is shared: the migration writes its result back and the
 * validation walks it for duplicates. Validation also sums the balances per denomination as it
 * checks them, so that a stated supply can be compared with that sum at the end.
 */
#include "sdk/x/bank/types/genesis.h"

#include <map>
#include <set>
#include <string>

#include <fmt/format.h>

#include "platform/error.h"
#include "platform/int256.h"
#include "sdk/types/math/coin.h"
#include "sdk/types/math/coin_proto.h"
#include "sdk/x/bank/types/bank.h"
#include "sdk/x/bank/types/params_send_enabled.h"

namespace sdk::x::bank::types {

using platform::Error;
using platform::Ok;
using platform::Result;

std::vector<pb::SendEnabled> GetAllSendEnabled(const pb::GenesisState& genesis) {
  std::vector<pb::SendEnabled> all(genesis.send_enabled().begin(), genesis.send_enabled().end());
  if (ParamsSendEnabled(genesis.params()).empty()) return all;
  // Filled from the genesis list alone and not updated in the loop below, so a denomination
  // repeated in params is kept each time: genesis aaa with params ccc, aaa, ccc gives aaa, ccc,
  // ccc.
  std::set<std::string> in_genesis;
  for (const auto& entry : genesis.send_enabled()) in_genesis.insert(entry.denom());
  for (const auto& entry : ParamsSendEnabled(genesis.params())) {
    if (!in_genesis.contains(entry.denom())) all.push_back(entry);
  }
  return all;
}

void MigrateSendEnabled(pb::GenesisState& genesis) {
  // The merged copy must exist before either list is cleared, because it is read from both.
  std::vector<pb::SendEnabled> all = GetAllSendEnabled(genesis);
  genesis.clear_send_enabled();
  for (auto& entry : all) *genesis.add_send_enabled() = std::move(entry);
  MutableParamsSendEnabled(genesis.mutable_params())->Clear();
}

Result<void> Validate(const pb::GenesisState& genesis) {
  if (!ParamsSendEnabled(genesis.params()).empty() && !genesis.send_enabled().empty()) {
    return Error("send_enabled defined in both the send_enabled field and in params (deprecated)");
  }
  VYROP_TRY(Validate(genesis.params()));

  std::set<std::string> denoms;
  // At most one of the two lists has entries by this point, so a duplicate here is a repeat within
  // a single list.
  for (const auto& entry : GetAllSendEnabled(genesis)) {
    if (!denoms.insert(entry.denom()).second) {
      return Error(fmt::format("duplicate send enabled found: '{}'", entry.denom()));
    }
    VYROP_TRY(Validate(entry));
  }

  // The total is summed without bound and checked per step: valid balances can pass 256 bits together.
  std::map<std::string, platform::int256::BigInt> total;
  std::set<std::string> addresses;
  for (const auto& balance : genesis.balances()) {
    if (!addresses.insert(balance.address()).second) {
      return Error(fmt::format("duplicate balance for address {}", balance.address()));
    }
    VYROP_TRY(Validate(balance));
    for (const auto& coin : balance.coins()) {
      auto amount = sdk::types::IntFromWire(coin.amount());
      if (!amount) return amount.error();
      // A denomination seen for the first time starts at zero.
      auto& sum = total[coin.denom()];
      sum += amount->Big();
      if (!platform::int256::Fits(sum)) {
        return Error(fmt::format("total balance of {} overflows 256 bits", coin.denom()));
      }
    }
  }

  std::set<std::string> bases;
  for (const auto& metadata : genesis.denom_metadata()) {
    if (!bases.insert(metadata.base()).second) {
      return Error(fmt::format("duplicate client metadata for denom {}", metadata.base()));
    }
    VYROP_TRY(Validate(metadata));
  }

  // An empty supply means it is not stated, so the summed total goes unused.
  if (genesis.supply().empty()) return Ok();
  auto supply = sdk::types::CoinsFromProto(genesis.supply());
  if (!supply) return supply.error();
  VYROP_TRY(supply->Validate());
  std::vector<sdk::types::Coin> summed;
  for (auto& [denom, amount] : total) {
    // The map yields denominations in ascending order, so the list is built sorted. FromBig gets a
    // value in range because the last partial sum of each denomination was checked above.
    if (amount != 0) summed.push_back({denom, sdk::types::Int::FromBig(amount)});
  }
  sdk::types::Coins total_coins(std::move(summed));
  sdk::types::Coins supply_coins = *supply;
  if (!supply_coins.Equal(total_coins)) {
    return Error(fmt::format("genesis supply is incorrect, expected {}, got {}", supply->String(), total_coins.String()));
  }
  return Ok();
}

}  // namespace sdk::x::bank::types
