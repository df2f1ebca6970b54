// sdk/types/math/coin.h — Coin (an amount of one denomination) and Coins (a list sorted by denomination).
//
// Operations documented as stopping the program do so through platform::fatal; callers check
// denominations and signs first. A coin whose amount is absent (only a decoded coin has one) counts as
// zero everywhere except Validate, IsNil and IsAnyNil.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/result.h"
#include "sdk/types/math/denom.h"
#include "sdk/types/math/int.h"

namespace sdk::types {

struct Coin {
  std::string Denom;
  Int Amount;

  // The denomination's error; then "amount is nil"; then "negative coin amount: %v". Zero is valid.
  platform::Result<void> Validate() const;
  bool IsValid() const { return Validate().has_value(); }

  bool IsZero() const { return Amount.IsZero(); }
  bool IsPositive() const { return Amount.IsPositive(); }
  bool IsNegative() const { return Amount.IsNegative(); }
  bool IsNil() const { return Amount.IsNil(); }

  // Same denomination and equal amounts.
  bool IsEqual(const Coin& other) const;
  // Amount comparisons; different denominations stop the program with
  // "invalid coin denominations; %s, %s".
  bool IsGT(const Coin& other) const;
  bool IsGTE(const Coin& other) const;
  bool IsLT(const Coin& other) const;
  bool IsLTE(const Coin& other) const;

  // The sum; different denominations stop as above, an overflow with "integer overflow".
  Coin Add(const Coin& other) const;
  Coin AddAmount(const Int& amount) const;
  // The difference; "invalid coin denoms: %s, %s" or "negative coin amount: %s" (the would-be coin).
  platform::Result<Coin> SafeSub(const Coin& other) const;
  // SafeSub; its error stops the program.
  Coin Sub(const Coin& other) const;
  // A negative difference stops the program with "negative coin amount".
  Coin SubAmount(const Int& amount) const;

  // The amount directly followed by the denomination: "1000uvyr".
  std::string String() const;
  // {"denom":...,"amount":"..."}, "denom" left out when empty.
  std::string MarshalJSON() const;
};

// The coin; when Validate fails the program stops with its text.
Coin NewCoin(std::string denom, Int amount);
Coin NewInt64Coin(std::string denom, int64_t amount);

class Coins {
 public:
  Coins() = default;
  Coins(std::initializer_list<Coin> coins) : coins_(coins) {}
  explicit Coins(std::vector<Coin> coins) : coins_(std::move(coins)) {}

  const std::vector<Coin>& coins() const { return coins_; }
  auto begin() const { return coins_.begin(); }
  auto end() const { return coins_.end(); }
  const Coin& operator[](size_t i) const { return coins_[i]; }

  // No duplicate, strictly ascending and valid denominations, positive amounts; the empty list passes.
  platform::Result<void> Validate() const;
  bool IsValid() const { return Validate().has_value(); }

  // The coins' texts joined by ","; the empty text for an empty list.
  std::string String() const;
  // The JSON array of the coins; "[]" when empty.
  std::string MarshalJSON() const;
  std::vector<std::string> Denoms() const;

  // Sums per denomination, zero sums dropped, sorted. Both lists must be sorted: otherwise the program
  // stops with "Coins (self) must be sorted" or "Wrong argument: coins must be sorted".
  Coins Add(const Coins& other) const;
  // This list minus NewCoins(other), and whether any amount of the result is negative.
  std::pair<Coins, bool> SafeSub(const Coins& other) const;
  // SafeSub; a negative amount stops the program with "negative coin amount".
  Coins Sub(const Coins& other) const;

  // Each amount times (or divided by, truncated toward zero) x; x = 0 stops the program.
  Coins MulInt(const Int& x) const;
  Coins QuoInt(const Int& x) const;
  // No list for x = 0; each result is made with NewCoin.
  std::optional<Coins> SafeMulInt(const Int& x) const;
  std::optional<Coins> SafeQuoInt(const Int& x) const;

  // Per denomination the greater (Max) amount, or over shared denominations the smaller non-zero (Min)
  // amount; this list's coin on equality; the result made with NewCoins.
  Coins Max(const Coins& other) const;
  Coins Min(const Coins& other) const;

  bool DenomsSubsetOf(const Coins& other) const;
  bool IsAllGT(const Coins& other) const;
  bool IsAllGTE(const Coins& other) const;
  bool IsAllLT(const Coins& other) const { return other.IsAllGT(*this); }
  bool IsAllLTE(const Coins& other) const { return other.IsAllGTE(*this); }
  bool IsAnyGT(const Coins& other) const;
  bool IsAnyGTE(const Coins& other) const;

  bool IsZero() const;
  bool IsAllPositive() const;
  bool IsAnyNegative() const;
  bool IsAnyNil() const;

  // Same length and pairwise equal after sorting both lists in place.
  bool Equal(Coins& other);
  bool Empty() const { return coins_.empty(); }

  // Binary search of a sorted list.
  std::pair<bool, Coin> Find(std::string_view denom) const;
  // The amount Find gives, or zero; the denomination is not checked.
  Int AmountOf(std::string_view denom) const;
  Int AmountOfNoDenomValidation(std::string_view denom) const { return AmountOf(denom); }
  // Stops the program when i is not below Len().
  const std::string& GetDenomByIndex(size_t i) const;

  size_t Len() const { return coins_.size(); }
  bool Less(size_t i, size_t j) const { return coins_[i].Denom < coins_[j].Denom; }
  void Swap(size_t i, size_t j) { std::swap(coins_[i], coins_[j]); }
  // Sorts in place by denomination and returns the list.
  Coins& Sort();

 private:
  std::vector<Coin> coins_;
};

// Zero coins dropped, sorted, validated; a failure stops the program with "invalid coin set %s: %w".
Coins NewCoins(std::vector<Coin> coins);
inline Coins NewCoins(std::initializer_list<Coin> coins) { return NewCoins(std::vector<Coin>(coins)); }

// 1000000 token units per unit of consensus power.
const Int& DefaultPowerReduction();

// tokens / powerReduction truncated toward zero; a zero reduction stops the program with
// "Division by zero", a quotient outside int64 with "Int64() out of bound".
int64_t TokensToConsensusPower(const Int& tokens, const Int& powerReduction);

}  // namespace sdk::types
