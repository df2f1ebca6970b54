// sdk/types/math/coin_list.h — what Coins and DecCoins do alike over their sorted lists (internal to
// this folder).
#pragma once
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/types/math/json_string.h"

namespace sdk::types::internal {

// {"denom":…,"amount":…}; an empty denomination is left out.
template <typename CoinT>
std::string CoinJSON(const CoinT& coin) {
  std::string out = "{";
  if (!coin.Denom.empty()) out += "\"denom\":" + WriteJSONString(coin.Denom) + ",";
  out += "\"amount\":" + coin.Amount.MarshalJSON() + "}";
  return out;
}

// The coins' JSON forms as a JSON array.
template <typename CoinT>
std::string CoinsJSON(const std::vector<CoinT>& coins) {
  std::string out = "[";
  for (size_t i = 0; i < coins.size(); ++i) {
    if (i > 0) out += ',';
    out += coins[i].MarshalJSON();
  }
  return out + "]";
}

// The coins' texts joined by commas.
template <typename CoinT>
std::string CoinsText(const std::vector<CoinT>& coins) {
  std::string out;
  for (const auto& coin : coins) {
    if (!out.empty()) out += ',';
    out += coin.String();
  }
  return out;
}

// Stable, so coins of one denomination keep their order.
template <typename CoinT>
void SortByDenom(std::vector<CoinT>& coins) {
  if (coins.size() > 1) {
    std::stable_sort(coins.begin(), coins.end(), [](const CoinT& a, const CoinT& b) { return a.Denom < b.Denom; });
  }
}

// Same length, then both sorted in place and compared coin by coin.
template <typename CoinT>
bool SortedEqual(std::vector<CoinT>& a, std::vector<CoinT>& b) {
  if (a.size() != b.size()) return false;
  SortByDenom(a);
  SortByDenom(b);
  for (size_t i = 0; i < a.size(); ++i) {
    if (!a[i].IsEqual(b[i])) return false;
  }
  return true;
}

// The coin of `denom` in `coins` (sorted by denomination), found by halving; null when absent.
template <typename CoinT>
const CoinT* FindByDenom(const std::vector<CoinT>& coins, std::string_view denom) {
  size_t lo = 0, hi = coins.size();
  while (hi > lo) {
    if (hi - lo == 1) {
      if (coins[lo].Denom == denom) return &coins[lo];
      break;
    }
    const size_t mid = lo + (hi - lo) / 2;
    const std::string& at = coins[mid].Denom;
    if (denom < at) {
      hi = mid;
    } else if (denom == at) {
      return &coins[mid];
    } else {
      lo = mid + 1;
    }
  }
  return nullptr;
}

}  // namespace sdk::types::internal
