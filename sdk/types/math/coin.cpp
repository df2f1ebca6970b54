/*
 * Does coin arithmetic on single amounts and on lists ordered by denomination. NewCoins drops zero
 * coins, sorts and validates, while the Coins constructors store what they are given, so the
 * merging and searching methods rely on the caller for order. Adding and subtracting lists both
 * run through SafeAdd, which merges two sorted lists and sums runs of equal denominations; the
 * greater-than comparisons of lists look amounts up through AmountOf. SafeSub, SafeMulInt and
 * SafeQuoInt report failure in their return value, and Sub, MulInt and QuoInt wrap them and stop
 * the program instead.
 */
#include "sdk/types/math/coin.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/error.h"
#include "sdk/types/math/coin_list.h"

namespace sdk::types {
namespace {

using platform::Error;
using platform::Ok;
using platform::Result;

// Amounts of different denominations cannot be compared or summed, so the callers run this before
// they touch the amounts.
void RequireSameDenom(const Coin& a, const Coin& b) {
  if (a.Denom != b.Denom) platform::fatal(fmt::format("invalid coin denominations; {}, {}", a.Denom, b.Denom));
}

// Compares bytes, so "B" comes before "a". SafeAdd checks and merges with this order, and
// internal::SortByDenom sorts by the same one.
bool ByDenom(const Coin& a, const Coin& b) { return a.Denom < b.Denom; }

// Equal neighbours pass, so a list with duplicates is accepted by SafeAdd, which sums them.
bool NonDecreasing(const std::vector<Coin>& coins) { return std::is_sorted(coins.begin(), coins.end(), ByDenom); }

// Zero coins dropped (negative ones kept), sorted when more than one remains.
std::vector<Coin> Sanitize(std::vector<Coin> coins) {
  std::erase_if(coins, [](const Coin& c) { return c.IsZero(); });
  internal::SortByDenom(coins);
  return coins;
}

// The sums of both lists per denomination, zero sums dropped, in denomination order.
Coins SafeAdd(const std::vector<Coin>& self, const std::vector<Coin>& other) {
  // std::merge needs both inputs in ByDenom order; without it equal denominations could end up
  // apart and be summed as separate coins.
  if (!NonDecreasing(self)) platform::fatal("Coins (self) must be sorted");
  if (!NonDecreasing(other)) platform::fatal("Wrong argument: coins must be sorted");
  std::vector<Coin> merged;
  merged.reserve(self.size() + other.size());
  std::merge(self.begin(), self.end(), other.begin(), other.end(), std::back_inserter(merged), ByDenom);
  std::vector<Coin> sums;
  // Each pass sums one run of equal denominations, from i up to j, then jumps to the next run.
  // {5a, 2b} plus {-5a, 1c} merges to 5a, -5a, 2b, 1c; the run of a sums to zero and is dropped,
  // which leaves 2b, 1c.
  for (size_t i = 0; i < merged.size();) {
    Int sum = ZeroInt();
    size_t j = i;
    for (; j < merged.size() && merged[j].Denom == merged[i].Denom; ++j) sum = sum.Add(merged[j].Amount);
    if (!sum.IsZero()) sums.push_back(Coin{merged[i].Denom, std::move(sum)});
    i = j;
  }
  return Coins(std::move(sums));
}

}  // namespace

Result<void> Coin::Validate() const {
  VYROP_TRY(ValidateDenom(Denom));
  // Tested before the sign so that an absent amount gets its own error.
  if (Amount.IsNil()) return Error("amount is nil");
  if (Amount.IsNegative()) return Error(fmt::format("negative coin amount: {}", Amount.String()));
  return Ok();
}

bool Coin::IsEqual(const Coin& other) const { return Denom == other.Denom && Amount.Equal(other.Amount); }

bool Coin::IsGT(const Coin& other) const {
  RequireSameDenom(*this, other);
  return Amount.GT(other.Amount);
}
bool Coin::IsGTE(const Coin& other) const {
  RequireSameDenom(*this, other);
  return Amount.GTE(other.Amount);
}
bool Coin::IsLT(const Coin& other) const {
  RequireSameDenom(*this, other);
  return Amount.LT(other.Amount);
}
bool Coin::IsLTE(const Coin& other) const {
  RequireSameDenom(*this, other);
  return Amount.LTE(other.Amount);
}

Coin Coin::Add(const Coin& other) const {
  RequireSameDenom(*this, other);
  return Coin{Denom, Amount.Add(other.Amount)};
}

// Has no sign check, unlike SubAmount: adding a negative amount can give a negative coin.
Coin Coin::AddAmount(const Int& amount) const { return Coin{Denom, Amount.Add(amount)}; }

Result<Coin> Coin::SafeSub(const Coin& other) const {
  // A mismatch is returned to the caller here, whereas Add stops the program on it.
  if (Denom != other.Denom) return Error(fmt::format("invalid coin denoms: {}, {}", Denom, other.Denom));
  Coin diff{Denom, Amount.Sub(other.Amount)};
  // A zero difference is accepted. 3uvyr minus 5uvyr fails, and the text shows "-2uvyr".
  if (diff.IsNegative()) return Error(fmt::format("negative coin amount: {}", diff.String()));
  return diff;
}

Coin Coin::Sub(const Coin& other) const {
  auto diff = SafeSub(other);
  if (!diff) platform::fatal(diff.error().text());
  return std::move(*diff);
}

Coin Coin::SubAmount(const Int& amount) const {
  Coin diff{Denom, Amount.Sub(amount)};
  if (diff.IsNegative()) platform::fatal("negative coin amount");
  return diff;
}

std::string Coin::String() const { return Amount.String() + Denom; }

std::string Coin::MarshalJSON() const { return internal::CoinJSON(*this); }

Coin NewCoin(std::string denom, Int amount) {
  Coin coin{std::move(denom), std::move(amount)};
  if (auto valid = coin.Validate(); !valid) platform::fatal(valid.error().text());
  return coin;
}

Coin NewInt64Coin(std::string denom, int64_t amount) { return NewCoin(std::move(denom), NewInt(amount)); }

Coins NewCoins(std::vector<Coin> coins) {
  // Zero coins have to go first because Validate accepts only positive amounts. Sorting puts
  // duplicates side by side, where Validate finds them; they are refused, not summed, and so are
  // negative coins.
  Coins sanitized(Sanitize(std::move(coins)));
  if (auto valid = sanitized.Validate(); !valid) {
    platform::fatal(fmt::format("invalid coin set {}: {}", sanitized.String(), valid.error().text()));
  }
  return sanitized;
}

// Stricter than Coin::Validate, since a zero amount fails here. The first coin is checked apart
// because it has no predecessor; comparing each later one with its left neighbour is enough to
// prove the whole list strictly ascending. The denominations a, c, b fail at b as not sorted, and
// a, a as duplicate.
Result<void> Coins::Validate() const {
  if (coins_.empty()) return Ok();
  const Coin& first = coins_.front();
  VYROP_TRY(ValidateDenom(first.Denom));
  if (!first.IsPositive()) return Error(fmt::format("coin {} amount is not positive", first.String()));
  for (size_t i = 1; i < coins_.size(); ++i) {
    const Coin& coin = coins_[i];
    const std::string& previous = coins_[i - 1].Denom;
    VYROP_TRY(ValidateDenom(coin.Denom));
    if (coin.Denom < previous) return Error(fmt::format("denomination {} is not sorted", coin.Denom));
    if (coin.Denom == previous) return Error(fmt::format("duplicate denomination {}", coin.Denom));
    if (!coin.IsPositive()) return Error(fmt::format("coin {} amount is not positive", coin.Denom));
  }
  return Ok();
}

std::string Coins::String() const { return internal::CoinsText(coins_); }

std::string Coins::MarshalJSON() const { return internal::CoinsJSON(coins_); }

std::vector<std::string> Coins::Denoms() const {
  std::vector<std::string> denoms;
  denoms.reserve(coins_.size());
  for (const auto& coin : coins_) denoms.push_back(coin.Denom);
  return denoms;
}

Coins Coins::Add(const Coins& other) const { return SafeAdd(coins_, other.coins_); }

std::pair<Coins, bool> Coins::SafeSub(const Coins& other) const {
  // NewCoins sorts and validates the list to subtract, so it may arrive unsorted, but a duplicate
  // or negative coin in it stops the program. This list gets no such treatment and must already be
  // sorted for SafeAdd.
  std::vector<Coin> negated = NewCoins(other.coins_).coins_;
  for (auto& coin : negated) coin.Amount = coin.Amount.Neg();
  // Negating left the denominations alone, so the order still holds. {5a} minus {3a, 2b} gives
  // {2a, -2b} and a true flag.
  Coins diff = SafeAdd(coins_, negated);
  // Has to be read before diff is moved into the returned pair.
  const bool negative = diff.IsAnyNegative();
  return {std::move(diff), negative};
}

Coins Coins::Sub(const Coins& other) const {
  auto [diff, negative] = SafeSub(other);
  if (negative) platform::fatal("negative coin amount");
  // diff is a structured binding, which a plain return would copy, hence the explicit move.
  return std::move(diff);
}

Coins Coins::MulInt(const Int& x) const {
  auto product = SafeMulInt(x);
  if (!product) platform::fatal("multiplying by zero is an invalid operation on coins");
  return std::move(*product);
}

Coins Coins::QuoInt(const Int& x) const {
  auto quotient = SafeQuoInt(x);
  if (!quotient) platform::fatal("dividing by zero is an invalid operation on coins");
  return std::move(*quotient);
}

std::optional<Coins> Coins::SafeMulInt(const Int& x) const {
  if (x.IsZero()) return std::nullopt;
  std::vector<Coin> out;
  out.reserve(coins_.size());
  // NewCoin refuses a negative product, so a positive amount times a negative x stops the program.
  for (const auto& coin : coins_) out.push_back(NewCoin(coin.Denom, coin.Amount.Mul(x)));
  return Coins(std::move(out));
}

std::optional<Coins> Coins::SafeQuoInt(const Int& x) const {
  if (x.IsZero()) return std::nullopt;
  std::vector<Coin> out;
  out.reserve(coins_.size());
  // Truncation can leave zero coins, and they stay in the list: 5 divided by 10 is kept as 0.
  for (const auto& coin : coins_) out.push_back(NewCoin(coin.Denom, coin.Amount.Quo(x)));
  return Coins(std::move(out));
}

// Walks both sorted lists with one cursor each and takes the smaller denomination first, so no
// lookups are needed. {1a, 5b} and {3b, 2c} give {1a, 5b, 2c}.
Coins Coins::Max(const Coins& other) const {
  std::vector<Coin> out;
  size_t i = 0, j = 0;
  while (i < coins_.size() && j < other.coins_.size()) {
    const Coin& a = coins_[i];
    const Coin& b = other.coins_[j];
    if (a.Denom < b.Denom) {
      out.push_back(a), ++i;
    } else if (b.Denom < a.Denom) {
      out.push_back(b), ++j;
    } else {
      out.push_back(a.Amount.GTE(b.Amount) ? a : b), ++i, ++j;
    }
  }
  // At most one of these two tails holds coins, since the loop ends when either list runs out.
  out.insert(out.end(), coins_.begin() + static_cast<ptrdiff_t>(i), coins_.end());
  out.insert(out.end(), other.coins_.begin() + static_cast<ptrdiff_t>(j), other.coins_.end());
  return NewCoins(std::move(out));
}

// The same walk as Max, but a denomination found in one list alone is skipped and leftovers are
// ignored. {1a, 5b} and {3b, 2c} give {3b}.
Coins Coins::Min(const Coins& other) const {
  std::vector<Coin> out;
  size_t i = 0, j = 0;
  while (i < coins_.size() && j < other.coins_.size()) {
    const Coin& a = coins_[i];
    const Coin& b = other.coins_[j];
    if (a.Denom < b.Denom) {
      ++i;
    } else if (b.Denom < a.Denom) {
      ++j;
    } else {
      const Coin& smaller = a.Amount.LTE(b.Amount) ? a : b;
      if (!smaller.IsZero()) out.push_back(smaller);
      ++i, ++j;
    }
  }
  return NewCoins(std::move(out));
}

// A denomination counts as contained only when its amount in other is non-zero. With distinct
// denominations a longer list cannot fit into a shorter one, hence the early exit.
bool Coins::DenomsSubsetOf(const Coins& other) const {
  if (coins_.size() > other.coins_.size()) return false;
  return std::all_of(coins_.begin(), coins_.end(), [&](const Coin& c) { return !other.AmountOf(c.Denom).IsZero(); });
}

// Coins that only this list has are ignored: {5a, 3b} is greater than {4a}, but {5a} is not
// greater than {4a, 1b}. An empty list is greater than nothing, not even another empty one.
bool Coins::IsAllGT(const Coins& other) const {
  if (coins_.empty()) return false;
  if (other.coins_.empty()) return true;
  if (!other.DenomsSubsetOf(*this)) return false;
  return std::all_of(other.begin(), other.end(), [&](const Coin& c) { return AmountOf(c.Denom).GT(c.Amount); });
}

bool Coins::IsAllGTE(const Coins& other) const {
  if (other.coins_.empty()) return true;
  if (coins_.empty()) return false;
  // A denomination missing here counts as zero, so a single positive coin of other without a
  // counterpart gives false.
  return std::none_of(other.begin(), other.end(), [&](const Coin& c) { return c.Amount.GT(AmountOf(c.Denom)); });
}

// Only denominations with a non-zero amount in other take part: {2a} against {1b} is false,
// although 2 exceeds the zero that AmountOf gives for a.
bool Coins::IsAnyGT(const Coins& other) const {
  if (other.coins_.empty()) return false;
  return std::any_of(coins_.begin(), coins_.end(), [&](const Coin& c) {
    const Int amount = other.AmountOf(c.Denom);
    return c.Amount.GT(amount) && !amount.IsZero();
  });
}

bool Coins::IsAnyGTE(const Coins& other) const {
  if (other.coins_.empty()) return false;
  return std::any_of(coins_.begin(), coins_.end(), [&](const Coin& c) {
    const Int amount = other.AmountOf(c.Denom);
    return c.Amount.GTE(amount) && !amount.IsZero();
  });
}

// True for an empty list, whereas IsAllPositive is false for one.
bool Coins::IsZero() const {
  return std::all_of(coins_.begin(), coins_.end(), [](const Coin& c) { return c.IsZero(); });
}

bool Coins::IsAllPositive() const {
  return !coins_.empty() && std::all_of(coins_.begin(), coins_.end(), [](const Coin& c) { return c.IsPositive(); });
}

bool Coins::IsAnyNegative() const {
  return std::any_of(coins_.begin(), coins_.end(), [](const Coin& c) { return c.IsNegative(); });
}

bool Coins::IsAnyNil() const {
  return std::any_of(coins_.begin(), coins_.end(), [](const Coin& c) { return c.IsNil(); });
}

// Neither list is const because a comparison of equal lengths leaves both sorted; positions noted
// before the call may then hold other coins.
bool Coins::Equal(Coins& other) { return internal::SortedEqual(coins_, other.coins_); }

// Hands out a copy, so the result does not depend on later changes to the list. In an unsorted
// list the halving can discard the part that holds the coin and report it as missing.
std::pair<bool, Coin> Coins::Find(std::string_view denom) const {
  const Coin* coin = internal::FindByDenom(coins_, denom);
  if (coin == nullptr) return {false, Coin{}};
  return {true, *coin};
}

Int Coins::AmountOf(std::string_view denom) const {
  auto [found, coin] = Find(denom);
  // An absent amount becomes a real zero, so callers can compare the result without a nil check.
  return found && !coin.Amount.IsNil() ? coin.Amount : ZeroInt();
}

const std::string& Coins::GetDenomByIndex(size_t i) const {
  if (i >= coins_.size()) platform::fatal(fmt::format("coin index {} out of range for {} coins", i, coins_.size()));
  return coins_[i].Denom;
}

Coins& Coins::Sort() {
  internal::SortByDenom(coins_);
  return *this;
}

const Int& DefaultPowerReduction() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const Int reduction = NewInt(1000000);
  return reduction;
}

// With a reduction of 1000000, 2500000 tokens give 2 and 999999 give 0.
int64_t TokensToConsensusPower(const Int& tokens, const Int& powerReduction) {
  return tokens.Quo(powerReduction).Int64();
}

}  // namespace sdk::types
