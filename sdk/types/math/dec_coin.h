// sdk/types/math/dec_coin.h — DecCoin (a decimal amount of one denomination) and DecCoins (a list sorted
// by denomination).
//
// A DecCoins list can be absent (no list at all, null in JSON) as well as empty: a merge to which no coin
// was appended gives the absent list. A decimal coin whose amount is absent counts as zero.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/result.h"
#include "sdk/types/math/coin.h"
#include "sdk/types/math/dec.h"

namespace sdk::types {

struct DecCoin {
  std::string Denom;
  Dec Amount;

  // The denomination's error; then "decimal coin %s amount cannot be negative". Zero is valid.
  platform::Result<void> Validate() const;
  bool IsValid() const { return Validate().has_value(); }

  bool IsZero() const { return Amount.IsZero(); }
  bool IsPositive() const { return Amount.IsPositive(); }
  bool IsNegative() const { return Amount.IsNegative(); }

  bool IsEqual(const DecCoin& other) const;
  // Different denominations stop the program with "invalid coin denominations; %s, %s".
  bool IsGTE(const DecCoin& other) const;
  bool IsLT(const DecCoin& other) const;

  // Different denominations stop the program with "coin denom different: %v %v\n".
  DecCoin Add(const DecCoin& other) const;
  // As Add; a negative difference stops the program with "negative decimal coin amount".
  DecCoin Sub(const DecCoin& other) const;

  // The whole part as a Coin (NewCoin) and the fraction left over (NewDecCoinFromDec); a negative
  // amount stops the program through those constructors.
  std::pair<Coin, DecCoin> TruncateDecimal() const;

  // The amount's text directly followed by the denomination: "1.500000000000000000uvyr".
  std::string String() const;
  // {"denom":...,"amount":"..."}, "denom" left out when empty.
  std::string MarshalJSON() const;
};

// The decimal coin; an invalid denomination stops the program with ValidateDenom's text, a negative
// amount with "negative decimal coin amount: %v\n".
DecCoin NewDecCoinFromDec(std::string denom, Dec amount);

class DecCoins {
 public:
  // The empty list.
  DecCoins() = default;
  DecCoins(std::initializer_list<DecCoin> coins) : coins_(coins) {}
  explicit DecCoins(std::vector<DecCoin> coins) : coins_(std::move(coins)) {}
  // The absent list.
  static DecCoins Nil();

  bool IsNil() const { return nil_; }
  const std::vector<DecCoin>& coins() const { return coins_; }
  auto begin() const { return coins_.begin(); }
  auto end() const { return coins_.end(); }
  const DecCoin& operator[](size_t i) const { return coins_[i]; }

  // Distinct, strictly ascending, valid denominations and positive amounts; the empty list passes.
  platform::Result<void> Validate() const;
  bool IsValid() const { return Validate().has_value(); }

  // The coins' texts joined by ","; the empty text for an empty or absent list.
  std::string String() const;
  // The JSON array of the coins; null for the absent list.
  std::string MarshalJSON() const;

  // The merge of two sorted lists, equal denominations added, zero amounts left out; neither list is
  // checked. No coin appended gives the absent list.
  DecCoins Add(const DecCoins& other) const;
  // This list plus `other` negated, and whether any amount of the result is negative.
  std::pair<DecCoins, bool> SafeSub(const DecCoins& other) const;
  // SafeSub; a negative amount stops the program with "negative coin amount".
  DecCoins Sub(const DecCoins& other) const;

  // Per coin of this list the smaller of its amount and other's amount of that denomination; zero
  // results dropped.
  DecCoins Intersect(const DecCoins& other) const;

  // Each amount times or divided by d, zero results dropped, the rest merged as Add does.
  DecCoins MulDec(const Dec& d) const;
  DecCoins MulDecTruncate(const Dec& d) const;  // d = 0 gives the empty list
  // d = 0 stops the program with "invalid zero decimal".
  DecCoins QuoDec(const Dec& d) const;
  DecCoins QuoDecTruncate(const Dec& d) const;

  // The whole coins and the change left over.
  std::pair<Coins, DecCoins> TruncateDecimal() const;

  // Binary search of a sorted list, or zero; the denomination is not checked.
  Dec AmountOf(std::string_view denom) const;
  // Stops the program when i is not below Len().
  const std::string& GetDenomByIndex(size_t i) const;

  // Same length and pairwise equal after sorting both lists in place.
  bool Equal(DecCoins& other);
  bool IsZero() const;
  bool IsAllPositive() const;
  bool IsAnyNegative() const;
  bool Empty() const { return coins_.empty(); }

  size_t Len() const { return coins_.size(); }
  bool Less(size_t i, size_t j) const { return coins_[i].Denom < coins_[j].Denom; }
  void Swap(size_t i, size_t j) { std::swap(coins_[i], coins_[j]); }
  DecCoins& Sort();

 private:
  std::vector<DecCoin> coins_;
  bool nil_ = false;
};

}  // namespace sdk::types
