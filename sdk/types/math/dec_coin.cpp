/*
 * Implements decimal coins and lists of them. List arithmetic runs through SafeAdd, a merge that
 * relies on both inputs being sorted by denomination and does not verify it: subtraction negates
 * the other list first, and scaling or truncation adds its results one coin at a time. An absent
 * list holds no coins, like an empty one, and differs from it only in IsNil and in its JSON.
 * Operations that must not go negative stop the program, while SafeSub reports the sign to its
 * caller.
 */
#include "sdk/types/math/dec_coin.h"

#include <algorithm>
#include <set>

#include <fmt/format.h>

#include "platform/error.h"
#include "sdk/types/math/coin_list.h"

namespace sdk::types {
namespace {

using platform::Error;
using platform::Ok;
using platform::Result;

void RequireSameDenom(const DecCoin& a, const DecCoin& b) {
  if (a.Denom != b.Denom) platform::fatal(fmt::format("invalid coin denominations; {}, {}", a.Denom, b.Denom));
}

// Separate from RequireSameDenom because sums use another message, whose trailing newline is part
// of the text.
void RequireSameDenomForSum(const DecCoin& a, const DecCoin& b) {
  if (a.Denom != b.Denom) platform::fatal(fmt::format("coin denom different: {} {}\n", a.Denom, b.Denom));
}

// The merge of two lists sorted by denomination; see DecCoins::Add.
DecCoins SafeAdd(const std::vector<DecCoin>& self, const std::vector<DecCoin>& other) {
  std::vector<DecCoin> sum;
  // All coins enter the result through here, so zeros from the inputs are dropped as well as sums
  // that cancel out.
  auto append = [&sum](DecCoin coin) {
    if (!coin.IsZero()) sum.push_back(std::move(coin));
  };
  size_t i = 0, j = 0;
  while (i < self.size() && j < other.size()) {
    if (self[i].Denom < other[j].Denom) {
      append(self[i++]);
    } else if (other[j].Denom < self[i].Denom) {
      append(other[j++]);
    } else {
      // Equal denominations advance both lists. The merge pairs one coin with one coin, so
      // denominations should be distinct within a list: 1abc,1abc plus 1abc gives 2abc,1abc.
      append(self[i++].Add(other[j++]));
    }
  }
  // At most one of these two loops has anything left to copy.
  for (; i < self.size(); ++i) append(self[i]);
  for (; j < other.size(); ++j) append(other[j]);
  if (sum.empty()) return DecCoins::Nil();
  return DecCoins(std::move(sum));
}

}  // namespace

Result<void> DecCoin::Validate() const {
  VYROP_TRY(ValidateDenom(Denom));
  if (IsNegative()) return Error(fmt::format("decimal coin {} amount cannot be negative", String()));
  return Ok();
}

// Unlike IsGTE and IsLT, this accepts different denominations and returns false for them.
bool DecCoin::IsEqual(const DecCoin& other) const { return Denom == other.Denom && Amount.Equal(other.Amount); }

bool DecCoin::IsGTE(const DecCoin& other) const {
  RequireSameDenom(*this, other);
  return Amount.GTE(other.Amount);
}

bool DecCoin::IsLT(const DecCoin& other) const {
  RequireSameDenom(*this, other);
  return Amount.LT(other.Amount);
}

DecCoin DecCoin::Add(const DecCoin& other) const {
  RequireSameDenomForSum(*this, other);
  return DecCoin{Denom, Amount.Add(other.Amount)};
}

DecCoin DecCoin::Sub(const DecCoin& other) const {
  RequireSameDenomForSum(*this, other);
  DecCoin diff{Denom, Amount.Sub(other.Amount)};
  if (diff.IsNegative()) platform::fatal("negative decimal coin amount");
  return diff;
}

std::pair<Coin, DecCoin> DecCoin::TruncateDecimal() const {
  // For 2.75 the whole part is 2 and the change 0.75. With -0.5 the whole part is 0, so it is the
  // negative change that stops the program in NewDecCoinFromDec.
  const Int whole = Amount.TruncateInt();
  const Dec change = Amount.Sub(NewDecFromInt(whole));
  return {NewCoin(Denom, whole), NewDecCoinFromDec(Denom, change)};
}

std::string DecCoin::String() const { return Amount.String() + Denom; }

std::string DecCoin::MarshalJSON() const { return internal::CoinJSON(*this); }

DecCoin NewDecCoinFromDec(std::string denom, Dec amount) {
  // Both checks must run before the return statement, which moves denom and amount away.
  if (auto valid = ValidateDenom(denom); !valid) platform::fatal(valid.error().text());
  if (amount.IsNegative()) platform::fatal(fmt::format("negative decimal coin amount: {}\n", amount.String()));
  return DecCoin{std::move(denom), std::move(amount)};
}

DecCoins DecCoins::Nil() {
  DecCoins coins;
  coins.nil_ = true;
  return coins;
}

Result<void> DecCoins::Validate() const {
  // front() below needs at least one coin.
  if (coins_.empty()) return Ok();
  const DecCoin& first = coins_.front();
  VYROP_TRY(ValidateDenom(first.Denom));
  if (!first.IsPositive()) return Error(fmt::format("coin {} amount is not positive", first.String()));
  // The views point into the denominations of coins_, which stays unchanged while the set lives.
  std::set<std::string_view> seen{first.Denom};
  for (size_t i = 1; i < coins_.size(); ++i) {
    const DecCoin& coin = coins_[i];
    // Looking in the whole set finds repeats that are not adjacent: 1abc,1uvyr,1abc is reported as
    // a duplicate, before the order check could call it unsorted.
    if (seen.contains(coin.Denom)) return Error(fmt::format("duplicate denomination {}", coin.Denom));
    VYROP_TRY(ValidateDenom(coin.Denom));
    if (!(coins_[i - 1].Denom < coin.Denom)) return Error(fmt::format("denomination {} is not sorted", coin.Denom));
    if (!coin.IsPositive()) return Error(fmt::format("coin {} amount is not positive", coin.Denom));
    seen.insert(coin.Denom);
  }
  return Ok();
}

std::string DecCoins::String() const { return internal::CoinsText(coins_); }

std::string DecCoins::MarshalJSON() const {
  if (nil_) return "null";
  return internal::CoinsJSON(coins_);
}

DecCoins DecCoins::Add(const DecCoins& other) const { return SafeAdd(coins_, other.coins_); }

std::pair<DecCoins, bool> DecCoins::SafeSub(const DecCoins& other) const {
  // Works on a copy, since other must keep its amounts.
  std::vector<DecCoin> negated = other.coins_;
  for (auto& coin : negated) coin.Amount = coin.Amount.Neg();
  DecCoins diff = SafeAdd(coins_, negated);
  const bool negative = diff.IsAnyNegative();
  return {std::move(diff), negative};
}

DecCoins DecCoins::Sub(const DecCoins& other) const {
  auto [diff, negative] = SafeSub(other);
  if (negative) platform::fatal("negative coin amount");
  // diff is a structured binding, which a return statement does not move by itself; without
  // std::move the list would be copied.
  return std::move(diff);
}

DecCoins DecCoins::Intersect(const DecCoins& other) const {
  std::vector<DecCoin> out;
  for (const auto& coin : coins_) {
    // The lookup is a binary search, so other must be sorted. A denomination it lacks yields zero,
    // which drops a positive coin from the result.
    const Dec theirs = other.AmountOf(coin.Denom);
    DecCoin smaller{coin.Denom, coin.Amount.LTE(theirs) ? coin.Amount : theirs};
    if (!smaller.IsZero()) out.push_back(std::move(smaller));
  }
  return DecCoins(std::move(out));
}

namespace {

// Each coin's amount mapped by `op`, zero results dropped, the rest added one by one.
template <typename Op>
DecCoins MapAmounts(const std::vector<DecCoin>& coins, Op op) {
  // Starting from the absent list means that it is also the result when no amount survives. Adding
  // coin by coin puts the output in order and sums repeated denominations even if the input was
  // unsorted.
  DecCoins out = DecCoins::Nil();
  for (const auto& coin : coins) {
    DecCoin result{coin.Denom, op(coin.Amount)};
    if (!result.IsZero()) out = out.Add(DecCoins{std::move(result)});
  }
  return out;
}

}  // namespace

DecCoins DecCoins::MulDec(const Dec& d) const {
  return MapAmounts(coins_, [&d](const Dec& a) { return a.Mul(d); });
}

DecCoins DecCoins::MulDecTruncate(const Dec& d) const {
  // Returns the empty list, written as [] in JSON, whereas MulDec by zero drops all coins and ends
  // with the absent list, written as null.
  if (d.IsZero()) return DecCoins();
  return MapAmounts(coins_, [&d](const Dec& a) { return a.MulTruncate(d); });
}

DecCoins DecCoins::QuoDec(const Dec& d) const {
  // Tested before the loop, so a zero divisor stops the program even for a list without coins, and
  // with this text instead of that of the division.
  if (d.IsZero()) platform::fatal("invalid zero decimal");
  return MapAmounts(coins_, [&d](const Dec& a) { return a.Quo(d); });
}

DecCoins DecCoins::QuoDecTruncate(const Dec& d) const {
  if (d.IsZero()) platform::fatal("invalid zero decimal");
  return MapAmounts(coins_, [&d](const Dec& a) { return a.QuoTruncate(d); });
}

std::pair<Coins, DecCoins> DecCoins::TruncateDecimal() const {
  Coins whole;
  // The change starts absent and stays so if no coin has a fraction. For 1.5abc,2uvyr the whole
  // coins are 1abc,2uvyr and the change is 0.5abc.
  DecCoins change = Nil();
  for (const auto& coin : coins_) {
    auto [truncated, rest] = coin.TruncateDecimal();
    if (!truncated.IsZero()) whole = whole.Add(Coins{std::move(truncated)});
    if (!rest.IsZero()) change = change.Add(DecCoins{std::move(rest)});
  }
  return {std::move(whole), std::move(change)};
}

Dec DecCoins::AmountOf(std::string_view denom) const {
  const DecCoin* coin = internal::FindByDenom(coins_, denom);
  // An absent amount is replaced by a present zero, so callers get a present value in each case.
  return coin != nullptr && !coin->Amount.IsNil() ? coin->Amount : ZeroDec();
}

const std::string& DecCoins::GetDenomByIndex(size_t i) const {
  // Indexing the vector does not check bounds, so this test has to come first.
  if (i >= coins_.size()) {
    platform::fatal(fmt::format("decimal coin index {} out of range for {} coins", i, coins_.size()));
  }
  return coins_[i].Denom;
}

// Sorts both lists, so the caller's order may change even when the answer is false.
bool DecCoins::Equal(DecCoins& other) { return internal::SortedEqual(coins_, other.coins_); }

bool DecCoins::IsZero() const {
  return std::all_of(coins_.begin(), coins_.end(), [](const DecCoin& c) { return c.IsZero(); });
}

bool DecCoins::IsAllPositive() const {
  // all_of is true for an empty range, so emptiness is excluded explicitly; IsZero above does
  // count an empty list as zero.
  return !coins_.empty() &&
         std::all_of(coins_.begin(), coins_.end(), [](const DecCoin& c) { return c.IsPositive(); });
}

bool DecCoins::IsAnyNegative() const {
  return std::any_of(coins_.begin(), coins_.end(), [](const DecCoin& c) { return c.IsNegative(); });
}

// Restores the order that Add, AmountOf and Intersect rely on, and returns the list itself for
// chaining.
DecCoins& DecCoins::Sort() {
  internal::SortByDenom(coins_);
  return *this;
}

}  // namespace sdk::types
