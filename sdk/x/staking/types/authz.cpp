/*
 * Decides whether a staking message may run under a grant, and what becomes of the grant
 * afterwards. Accept reduces the message to a validator and an amount, checks the validator
 * against the lists while charging gas, and then subtracts the amount from the token limit if
 * there is one. The stored authorization is not modified: a grant that continues is returned as a
 * new object, and a used-up one is marked for deletion.
 */
#include "sdk/x/staking/types/authz.h"

#include <algorithm>

#include "cosmos/staking/v1beta1/tx.pb.h"
#include "platform/int256.h"
#include "sdk/codec/types/any.h"
#include "sdk/types/errors/errors.h"
#include "sdk/types/math/coin_proto.h"
#include "sdk/x/authz/errors.h"

namespace sdk::x::staking::types {

namespace pb = ::cosmos::staking::v1beta1;
namespace errors = sdk::types::errors;
using platform::Result;

namespace {

// Only A to Z change, independent of the locale: 'B' - 'A' + 'a' gives 'b', and other bytes pass
// through.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  // Texts of different length compare unequal, so a mere prefix does not match.
  return std::ranges::equal(a, b, [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

// Both pointers borrow from the message, so a Target must not outlive the message it was taken
// from.
struct Target {
  const std::string* validator;
  const ::cosmos::base::v1beta1::Coin* amount;
};

// The validator a message stakes with and its amount; null for another kind of message.
std::optional<Target> TargetOf(const codec::types::ProtoMessage& msg) {
  if (const auto* m = codec::types::RecordAs<pb::MsgDelegate>(msg)) return Target{&m->validator_address(), &m->amount()};
  if (const auto* m = codec::types::RecordAs<pb::MsgUndelegate>(msg)) {
    return Target{&m->validator_address(), &m->amount()};
  }
  if (const auto* m = codec::types::RecordAs<pb::MsgBeginRedelegate>(msg)) {
    // The source validator is not consulted, so leaving a denied validator for an allowed one
    // passes.
    return Target{&m->validator_dst_address(), &m->amount()};
  }
  if (const auto* m = codec::types::RecordAs<pb::MsgCancelUnbondingDelegation>(msg)) {
    return Target{&m->validator_address(), &m->amount()};
  }
  return std::nullopt;
}

platform::Error Refused(std::string_view validator) {
  return errors::Wrapf(errors::ErrUnauthorized, "cannot delegate/undelegate to {} validator", validator);
}

// A new authorization with this one's list and type and `max_tokens` (none: no limit).
std::shared_ptr<StakeAuthorization> Renewed(const pb::StakeAuthorization& current,
                                            const ::cosmos::base::v1beta1::Coin* max_tokens) {
  pb::StakeAuthorization updated;
  // The presence test matters because mutable_allow_list() alone would mark the list as present.
  // An absent list thus stays absent in the copy.
  if (current.has_allow_list()) *updated.mutable_allow_list() = current.allow_list();
  if (current.has_deny_list()) *updated.mutable_deny_list() = current.deny_list();
  updated.set_authorization_type(current.authorization_type());
  if (max_tokens != nullptr) *updated.mutable_max_tokens() = *max_tokens;
  return std::make_shared<StakeAuthorization>(std::move(updated));
}

}  // namespace

Result<std::string> NormalizeAuthzType(pb::AuthorizationType type) {
  switch (type) {
    case pb::AUTHORIZATION_TYPE_DELEGATE:
      return codec::types::MsgTypeURL(pb::MsgDelegate::default_instance());
    case pb::AUTHORIZATION_TYPE_UNDELEGATE:
      return codec::types::MsgTypeURL(pb::MsgUndelegate::default_instance());
    case pb::AUTHORIZATION_TYPE_REDELEGATE:
      return codec::types::MsgTypeURL(pb::MsgBeginRedelegate::default_instance());
    case pb::AUTHORIZATION_TYPE_CANCEL_UNBONDING_DELEGATION:
      return codec::types::MsgTypeURL(pb::MsgCancelUnbondingDelegation::default_instance());
    // Catches the unspecified type as well as numbers outside the known ones, which a protobuf
    // enum field can carry.
    default:
      return errors::Wrapf(authz::ErrUnknownAuthorizationType, "cannot normalize authz type with {}",
                           "types.AuthorizationType");
  }
}

std::string StakeAuthorization::MsgTypeURL() const {
  auto url = NormalizeAuthzType(record().authorization_type());
  return url ? *url : std::string();
}

Result<void> StakeAuthorization::ValidateBasic() const {
  // The limit is judged before the type, so a record with both wrong reports the limit.
  if (record().has_max_tokens()) {
    auto coin = sdk::types::CoinFromProto(record().max_tokens());
    if (!coin) return coin.error();
    if (coin->IsNegative()) {
      return errors::Wrapf(authz::ErrNegativeMaxTokens, "negative coin amount: {}", coin->String());
    }
  }
  // Only the unspecified value is refused. An unknown number such as 9 passes here, though
  // MsgTypeURL returns empty text for it.
  if (record().authorization_type() == pb::AUTHORIZATION_TYPE_UNSPECIFIED) return authz::ErrUnknownAuthorizationType;
  return platform::Ok();
}

Result<authz::AcceptResponse> StakeAuthorization::Accept(const sdk::types::Context& ctx,
                                                         const codec::types::ProtoMessage& msg) const {
  const sdk::types::ExecutionContext& exec = sdk::types::UnwrapSDKContext(ctx);
  const std::optional<Target> target = TargetOf(msg);
  if (!target) return errors::Wrap(errors::ErrInvalidRequest, "unknown msg type");
  const std::string& validator = *target->validator;

  bool allowed = false;
  for (const std::string& entry : record().allow_list().address()) {
    // Gas is charged before the comparison, so a meter that runs out ends the call before this
    // entry can allow anything. A match at the second of three entries costs 20, as the break
    // skips the third.
    VYROP_TRY(exec.GasMeter().ConsumeGas(kGasCostPerIteration, "stake authorization"));
    if (entry == validator) {
      allowed = true;
      break;
    }
  }
  for (const std::string& entry : record().deny_list().address()) {
    VYROP_TRY(exec.GasMeter().ConsumeGas(kGasCostPerIteration, "stake authorization"));
    // The refusal quotes the list entry, whose letter case may differ from the message's address.
    if (EqualIgnoringAsciiCase(entry, validator)) return Refused(entry);
  }
  // An allow list that is absent or empty restricts nothing; otherwise some entry must have
  // matched.
  if (!record().allow_list().address().empty() && !allowed) return Refused(validator);

  if (!record().has_max_tokens()) {
    return authz::AcceptResponse{.Accept = true, .Delete = false, .Updated = Renewed(record(), nullptr)};
  }

  auto limit = sdk::types::CoinFromProto(record().max_tokens());
  if (!limit) return limit.error();
  auto amount = sdk::types::CoinFromProto(*target->amount);
  if (!amount) return amount.error();
  // Amounts no grant or message check admits (a negative limit or amount) can leave 256 bits.
  if (limit->Denom == amount->Denom && !platform::int256::Fits(limit->Amount.Big() - amount->Amount.Big())) {
    return errors::Wrapf(errors::ErrInvalidCoins, "{} minus {} is out of range", limit->String(), amount->String());
  }
  // Spending beyond the limit fails here: 100 less 101 leaves -1, which comes back as an error.
  auto remaining = limit->SafeSub(*amount);
  if (!remaining) return remaining.error();
  // Using the limit up exactly, 100 less 100, ends the grant. 100 less 40 goes on with 60.
  if (remaining->IsZero()) return authz::AcceptResponse{.Accept = true, .Delete = true, .Updated = nullptr};
  const ::cosmos::base::v1beta1::Coin left = sdk::types::CoinToProto(*remaining);
  return authz::AcceptResponse{.Accept = true, .Delete = false, .Updated = Renewed(record(), &left)};
}

}  // namespace sdk::x::staking::types
