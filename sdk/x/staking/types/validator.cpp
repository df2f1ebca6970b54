/*
 * Puts staking arithmetic, consensus key handling and comparison on top of a stored validator
 * record. The numeric getters decode the record's text on every call. Operations such as
 * WithTokens, AddTokensFromDel and RemoveDelShares return a changed copy and leave the original as
 * it was, so the caller must keep the result; SetConsensusPubkey and UnpackInterfaces change the
 * object in place. An unpacked consensus key is held beside the record, and ConsPubKey and the
 * validator updates depend on it, so a validator read from storage needs UnpackInterfaces first.
 */
#include "sdk/x/staking/types/validator.h"

#include <fmt/format.h>
#include <google/protobuf/util/message_differencer.h>

#include "platform/error.h"
#include "sdk/crypto/codec/consensus_key.h"
#include "sdk/types/errors/errors.h"
#include "sdk/types/math/coin.h"
#include "sdk/types/math/coin_proto.h"
#include "sdk/x/staking/types/errors.h"

namespace sdk::x::staking::types {

using platform::Result;
using sdk::types::Dec;
using sdk::types::DecFromWireOrUnset;
using sdk::types::DecToWire;
using sdk::types::Int;
using sdk::types::IntFromWireOrUnset;
using sdk::types::IntToWire;
using PubKeyPtr = std::shared_ptr<crypto::types::PubKey>;
namespace errors = sdk::types::errors;

namespace {

// Tells whether the key held beside the record still describes the record's key, by type and raw
// bytes. The record can be edited directly, which would leave the held one stale.
bool Matches(const Any& beside, const google::protobuf::Any& wire) {
  return beside.type_url() == wire.type_url() && platform::ToString(beside.value()) == wire.value();
}

bool SameDescription(const pb::Description& a, const pb::Description& b) {
  return a.moniker() == b.moniker() && a.identity() == b.identity() && a.website() == b.website() &&
         a.security_contact() == b.security_contact() && a.details() == b.details();
}

bool SameInstant(const google::protobuf::Timestamp& a, const google::protobuf::Timestamp& b) {
  return a.seconds() == b.seconds() && a.nanos() == b.nanos();
}

bool SameCommission(const pb::Commission& a, const pb::Commission& b) {
  const pb::CommissionRates& ra = a.commission_rates();
  const pb::CommissionRates& rb = b.commission_rates();
  // Compares decoded numbers rather than their text, unlike the plain string fields of the
  // description.
  const auto same = [](const std::string& x, const std::string& y) {
    return DecFromWireOrUnset(x).Equal(DecFromWireOrUnset(y));
  };
  return same(ra.rate(), rb.rate()) && same(ra.max_rate(), rb.max_rate()) &&
         same(ra.max_change_rate(), rb.max_change_rate()) &&
         SameInstant(a.update_time(), b.update_time());
}

}  // namespace

Int Validator::GetTokens() const { return IntFromWireOrUnset(record().tokens()); }
Dec Validator::GetCommission() const { return DecFromWireOrUnset(record().commission().commission_rates().rate()); }
Int Validator::GetMinSelfDelegation() const { return IntFromWireOrUnset(record().min_self_delegation()); }
Dec Validator::GetDelegatorShares() const { return DecFromWireOrUnset(record().delegator_shares()); }

// Returns the held key, with its unpacked value, only while it matches the record. Otherwise it
// builds a new one from the record, so a stale key is never returned.
std::optional<Any> Validator::ConsensusPubkey() const {
  if (!record().has_consensus_pubkey()) return std::nullopt;
  if (consensus_pubkey_ && Matches(*consensus_pubkey_, record().consensus_pubkey())) return consensus_pubkey_;
  return Any::FromProto(record().consensus_pubkey());
}

void Validator::SetConsensusPubkey(std::optional<Any> pubkey) {
  if (pubkey) {
    *mutable_record().mutable_consensus_pubkey() = pubkey->ToProto();
  } else {
    mutable_record().clear_consensus_pubkey();
  }
  // Moved last, since the record is written from pubkey above. An empty argument clears both
  // places.
  consensus_pubkey_ = std::move(pubkey);
}

Validator Validator::UpdateStatus(pb::BondStatus status) const {
  Validator copy = *this;
  copy.mutable_record().set_status(status);
  return copy;
}

Result<Validator> Validator::SetInitialCommission(const Commission& commission) const {
  // Bad rates end the call here, before any copy is made.
  VYROP_TRY(commission.commission_rates.Validate());
  Validator copy = *this;
  *copy.mutable_record().mutable_commission() = commission.ToProto();
  return copy;
}

// True when shares are outstanding but no tokens back them, so no exchange rate exists.
// AddTokensFromDel ends in a fatal error in this state, so test for it before delegating.
bool Validator::InvalidExRate() const { return GetTokens().IsZero() && GetDelegatorShares().IsPositive(); }

// Computes shares * tokens / total shares: with 90 tokens behind 100 shares, 10 shares are worth 9
// tokens. Total shares must not be zero. Multiplying first leaves the rounding to the division.
Dec Validator::TokensFromShares(const Dec& shares) const {
  return shares.MulInt(GetTokens()).Quo(GetDelegatorShares());
}

// Same formula, dropping digits beyond the last decimal place: 1 share of 3 over 2 tokens gives
// 0.666... ending in 6.
Dec Validator::TokensFromSharesTruncated(const Dec& shares) const {
  return shares.MulInt(GetTokens()).QuoTruncate(GetDelegatorShares());
}

// Same formula again, but the example above now ends in 7.
Dec Validator::TokensFromSharesRoundUp(const Dec& shares) const {
  return shares.MulInt(GetTokens()).QuoRoundUp(GetDelegatorShares());
}

// The inverse of TokensFromShares: with 90 tokens behind 100 shares, 9 tokens buy 10 shares.
// Without tokens the division has no meaning, so an error is returned instead.
Result<Dec> Validator::SharesFromTokens(const Int& amount) const {
  const Int tokens = GetTokens();
  if (tokens.IsZero()) return ErrInsufficientShares;
  return GetDelegatorShares().MulInt(amount).QuoInt(tokens);
}

Result<Dec> Validator::SharesFromTokensTruncated(const Int& amount) const {
  const Int tokens = GetTokens();
  if (tokens.IsZero()) return ErrInsufficientShares;
  // Rounds down, so the result is never more shares than the amount is worth.
  return GetDelegatorShares().MulInt(amount).QuoTruncate(sdk::types::NewDecFromInt(tokens));
}

Int Validator::BondedTokens() const { return IsBonded() ? GetTokens() : sdk::types::ZeroInt(); }

int64_t Validator::ConsensusPower(const Int& power_reduction) const {
  return IsBonded() ? PotentialConsensusPower(power_reduction) : 0;
}

// Ignores the bond status, giving the power the validator would have if bonded; ConsensusPower
// adds that condition.
int64_t Validator::PotentialConsensusPower(const Int& power_reduction) const {
  return sdk::types::TokensToConsensusPower(GetTokens(), power_reduction);
}

Validator Validator::WithTokens(const Int& tokens) const {
  Validator copy = *this;
  copy.mutable_record().set_tokens(IntToWire(tokens));
  return copy;
}

// Adds tokens and issues shares at the current rate, so existing shares keep their worth. Adding 9
// tokens to 90 tokens and 100 shares issues 10 shares, leaving 99 and 110: still 0.9 tokens per
// share.
std::pair<Validator, Dec> Validator::AddTokensFromDel(const Int& amount) const {
  const Dec shares = GetDelegatorShares();
  Dec issued;
  if (shares.IsZero()) {
    // The first delegation sets the rate at one share per token.
    issued = sdk::types::NewDecFromInt(amount);
  } else {
    // Must use the balance before the deposit; counting the new tokens first would issue too few
    // shares.
    auto from_tokens = SharesFromTokens(amount);
    if (!from_tokens) platform::fatal(from_tokens.error().text());
    issued = *from_tokens;
  }
  Validator copy = WithTokens(GetTokens().Add(amount));
  copy.mutable_record().set_delegator_shares(DecToWire(shares.Add(issued)));
  return {std::move(copy), std::move(issued)};
}

// Lowers the tokens but not the shares, so every share loses worth: going from 100 to 90 tokens
// with 100 shares moves the rate from 1 to 0.9. A negative or excessive amount is fatal.
Validator Validator::RemoveTokens(const Int& tokens) const {
  if (tokens.IsNegative()) {
    platform::fatal(fmt::format("should not happen: trying to remove negative tokens {}", tokens.String()));
  }
  const Int have = GetTokens();
  if (have.LT(tokens)) {
    platform::fatal(
        fmt::format("should not happen: only have {} tokens, trying to remove {}", have.String(), tokens.String()));
  }
  return WithTokens(have.Sub(tokens));
}

std::pair<Validator, Int> Validator::RemoveDelShares(const Dec& shares) const {
  const Dec remaining = GetDelegatorShares().Sub(shares);
  Int tokens = GetTokens();
  Int released;
  if (remaining.IsZero()) {
    // The last shares take whatever rounding left behind.
    released = tokens;
    tokens = sdk::types::ZeroInt();
  } else {
    // Only whole tokens leave, and the fraction stays with the remaining shares. Taking 10 of 100
    // shares over 95 tokens is worth 9.5, so 9 are released and 86 tokens stay behind 90 shares.
    released = TokensFromShares(shares).TruncateInt();
    tokens = tokens.Sub(released);
    if (tokens.IsNegative()) platform::fatal("attempting to remove more tokens than available in validator");
  }
  Validator copy = WithTokens(tokens);
  copy.mutable_record().set_delegator_shares(DecToWire(remaining));
  return {std::move(copy), std::move(released)};
}

Result<PubKeyPtr> Validator::ConsPubKey() const {
  std::optional<Any> any = ConsensusPubkey();
  const std::shared_ptr<codec::types::ProtoMessage> cached = any ? any->cached_value() : nullptr;
  // Casting a null pointer gives null, so a missing key, one not yet unpacked and one of another
  // type all reach the error below; the first two are named "<nil>".
  if (auto key = std::dynamic_pointer_cast<crypto::types::PubKey>(cached)) return key;
  return errors::Wrapf(errors::ErrInvalidType, "expecting cryptotypes.PubKey, got {}",
                       cached ? cached->TypeName() : std::string("<nil>"));
}

Result<tendermint::crypto::PublicKey> Validator::CmtConsPublicKey() const {
  auto key = ConsPubKey();
  if (!key) return key.error();
  return crypto::cryptocodec::ToCmtProtoPublicKey(**key);
}

Result<platform::Bytes> Validator::GetConsAddr() const {
  auto key = ConsPubKey();
  if (!key) return key.error();
  return (*key)->Address().Bytes();
}

// A key that cannot be read is fatal here, not a returned error. The power is 0 for a validator
// that is not bonded.
ValidatorUpdate Validator::ABCIValidatorUpdate(const Int& power_reduction) const {
  auto key = CmtConsPublicKey();
  if (!key) platform::fatal(key.error().text());
  return {std::move(*key), ConsensusPower(power_reduction)};
}

// Reports power 0 whatever the status and tokens, which CometBFT takes as removal from the
// validator set.
ValidatorUpdate Validator::ABCIValidatorUpdateZero() const {
  auto key = CmtConsPublicKey();
  if (!key) platform::fatal(key.error().text());
  return {std::move(*key), 0};
}

// Leaves out the unbonding height and time, which Equal adds. Keys are compared by their recorded
// bytes, so it makes no difference whether either side has been unpacked.
bool Validator::MinEqual(const Validator& other) const {
  const pb::Validator& a = record();
  const pb::Validator& b = other.record();
  return a.operator_address() == b.operator_address() && a.status() == b.status() &&
         GetTokens().Equal(other.GetTokens()) && GetDelegatorShares().Equal(other.GetDelegatorShares()) &&
         SameDescription(a.description(), b.description()) && SameCommission(a.commission(), b.commission()) &&
         a.jailed() == b.jailed() && GetMinSelfDelegation().Equal(other.GetMinSelfDelegation()) &&
         a.consensus_pubkey().type_url() == b.consensus_pubkey().type_url() &&
         a.consensus_pubkey().value() == b.consensus_pubkey().value();
}

bool Validator::Equal(const Validator& other) const {
  return MinEqual(other) && record().unbonding_height() == other.record().unbonding_height() &&
         SameInstant(record().unbonding_time(), other.record().unbonding_time());
}

Result<void> Validator::UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) {
  std::optional<Any> current = ConsensusPubkey();
  PubKeyPtr key;
  // An absent key still goes to the unpacker, which applies its bounds before
  // accepting it.
  VYROP_TRY(unpacker.Unpack<crypto::types::PubKey>(current ? &*current : nullptr, &key));
  // Stored only after unpacking succeeds. Unpacking worked on a local copy, so without this step
  // the unpacked value would be lost.
  if (current) SetConsensusPubkey(std::move(current));
  return platform::Ok();
}

namespace {

// Unpacks each record of `records` in order into `out`, writing the unpacked
// keys back.
Result<void> UnpackValidators(google::protobuf::RepeatedPtrField<pb::Validator>& records,
                              const codec::types::AnyUnpacker& unpacker, std::vector<Validator>& out) {
  // Repeated calls replace the earlier result instead of appending to it.
  out.clear();
  for (pb::Validator& record : records) {
    Validator validator(record);
    // The first failure ends the loop, leaving in `out` the validators that came before it.
    VYROP_TRY(validator.UnpackInterfaces(unpacker));
    // Must precede the move below, which empties the validator.
    record = validator.record();
    out.push_back(std::move(validator));
  }
  return platform::Ok();
}

}  // namespace

bool HistoricalInfo::Equal(const HistoricalInfo& other) const {
  if (!google::protobuf::util::MessageDifferencer::Equals(record().header(), other.record().header())) return false;
  // Equal sizes are what make index i valid on both sides in the loop.
  if (record().valset_size() != other.record().valset_size()) return false;
  for (int i = 0; i < record().valset_size(); ++i) {
    // Compares by position, so the same validators in another order are unequal. It reads the
    // records, not the unpacked list.
    if (!Validator(record().valset(i)).Equal(Validator(other.record().valset(i)))) return false;
  }
  return true;
}

// Fills the unpacked list from the record's validator set; later edits of the record do not reach
// that list until this runs again.
Result<void> HistoricalInfo::UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) {
  return UnpackValidators(*mutable_record().mutable_valset(), unpacker, valset_);
}

Result<void> GenesisState::UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) {
  return UnpackValidators(*mutable_record().mutable_validators(), unpacker, validators_);
}

}  // namespace sdk::x::staking::types
