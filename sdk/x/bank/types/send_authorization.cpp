/*
 * Decides whether a bank send fits a granted spend limit and allow list, and works out what is
 * left of the grant. Accept turns the request and the limit into coin lists, rules out input the
 * list subtraction cannot take, subtracts, and then walks the allow list while charging gas. It
 * leaves the stored record alone and hands back a new authorization holding the remainder.
 * ValidateBasic is a separate, looser check of the grant itself.
 */
#include "sdk/x/bank/types/send_authorization.h"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>

#include "cosmos/bank/v1beta1/tx.pb.h"
#include "platform/int256.h"
#include "sdk/codec/types/any.h"
#include "sdk/types/errors/errors.h"
#include "sdk/types/math/coin_proto.h"
#include "sdk/x/bank/types/errors.h"

namespace sdk::x::bank::types {

namespace pb = ::cosmos::bank::v1beta1;
namespace errors = sdk::types::errors;
using platform::Result;
using sdk::types::Coin;
using sdk::types::Coins;

namespace {

// Equal neighbours count as ordered, so a limit naming a denomination twice passes here and is
// left to DifferenceFits.
bool InDenomOrder(const Coins& coins) {
  return std::is_sorted(coins.begin(), coins.end(), [](const Coin& a, const Coin& b) { return a.Denom < b.Denom; });
}

// `coins` without zero coins, sorted: what the list subtraction would make of them, checked here so that
// an invalid list is answered rather than stopping the program.
Result<Coins> Sanitized(const Coins& coins) {
  std::vector<Coin> kept;
  for (const Coin& coin : coins) {
    if (!coin.IsZero()) kept.push_back(coin);
  }
  Coins sanitized(std::move(kept));
  // Sorting comes before the validity check so that the request's order does not matter. Repeats
  // such as 1xxx,2xxx still fail.
  sanitized.Sort();
  if (!sanitized.IsValid()) return errors::Wrap(errors::ErrInvalidCoins, sanitized.String());
  return sanitized;
}

// Whether the list subtraction stays within 256 bits: it adds, per denomination, the limit's amounts
// in order and then the negated request, and every partial sum must fit. Only a limit that no grant
// check admits (a denomination twice, a negative amount) can leave the range.
bool DifferenceFits(const Coins& limit, const Coins& requested) {
  // The keys are views into the coins of both lists, which must outlive the map.
  std::map<std::string_view, platform::int256::BigInt> sums;
  for (const Coin& coin : limit) {
    if (!platform::int256::Fits(sums[coin.Denom] += coin.Amount.Big())) return false;
  }
  for (const Coin& coin : requested) {
    if (!platform::int256::Fits(sums[coin.Denom] -= coin.Amount.Big())) return false;
  }
  return true;
}

}  // namespace

Result<authz::AcceptResponse> SendAuthorization::Accept(const sdk::types::Context& ctx,
                                                        const codec::types::ProtoMessage& msg) const {
  const sdk::types::ExecutionContext& exec = sdk::types::UnwrapSDKContext(ctx);
  const auto* send = codec::types::RecordAs<pb::MsgSend>(msg);
  if (send == nullptr) return errors::Wrap(errors::ErrInvalidType, "type mismatch");

  auto amount = sdk::types::CoinsFromProto(send->amount());
  if (!amount) return errors::Wrap(errors::ErrInvalidCoins, amount.error().text());
  auto requested = Sanitized(*amount);
  if (!requested) return requested.error();
  auto limit = sdk::types::CoinsFromProto(record().spend_limit());
  if (!limit) return errors::Wrap(errors::ErrInvalidCoins, limit.error().text());
  // Both checks must precede SafeSub, which relies on sorted input and in-range sums.
  if (!InDenomOrder(*limit) || !DifferenceFits(*limit, *requested)) {
    return errors::Wrap(errors::ErrInvalidCoins, limit->String());
  }

  auto [remaining, negative] = limit->SafeSub(*requested);
  // Set when a denomination drops below zero, which includes one the limit lacks: 1yyy against
  // 10xxx is refused.
  if (negative) return errors::Wrap(errors::ErrInsufficientFunds, "requested amount is more than spend limit");

  bool allowed = false;
  for (const std::string& entry : record().allow_list()) {
    // Charged before the comparison, so the matching entry is paid for too: a match in second
    // place costs 20.
    VYROP_TRY(exec.GasMeter().ConsumeGas(kGasCostPerIteration, "send authorization"));
    if (entry == send->to_address()) {
      allowed = true;
      break;
    }
  }
  // An empty list permits every recipient. The loop then leaves `allowed` false, so emptiness has
  // to be tested as well.
  if (!record().allow_list().empty() && !allowed) {
    return errors::Wrapf(errors::ErrUnauthorized, "cannot send to {} address", send->to_address());
  }

  if (remaining.IsZero()) return authz::AcceptResponse{.Accept = true, .Delete = true, .Updated = nullptr};
  // The allow list has to be carried over: without it the new grant would permit any recipient.
  pb::SendAuthorization updated;
  sdk::types::CoinsToProto(remaining, updated.mutable_spend_limit());
  *updated.mutable_allow_list() = record().allow_list();
  return authz::AcceptResponse{
      .Accept = true, .Delete = false, .Updated = std::make_shared<SendAuthorization>(std::move(updated))};
}

std::string SendAuthorization::MsgTypeURL() const {
  return codec::types::MsgTypeURL(pb::MsgSend::default_instance());
}

Result<void> SendAuthorization::ValidateBasic() const {
  if (record().spend_limit().empty()) return errors::Wrap(errors::ErrInvalidCoins, "spend limit cannot be nil");
  for (const auto& coin : record().spend_limit()) {
    auto amount = sdk::types::IntFromWire(coin.amount());
    // An amount that does not parse gets the same answer as one that is zero or negative.
    if (!amount || !amount->IsPositive()) return errors::Wrap(errors::ErrInvalidCoins, "spend limit must be positive");
  }
  // Compared as exact text, so two spellings of one address count as different.
  std::set<std::string_view> seen;
  for (const std::string& address : record().allow_list()) {
    if (!seen.insert(address).second) return ErrDuplicateEntry;
  }
  return platform::Ok();
}

}  // namespace sdk::x::bank::types
