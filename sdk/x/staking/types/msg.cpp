/*
 * Builds, unpacks and validates the create-validator message, whose key sits in two places: as
 * type URL and bytes in the record, and in pubkey_ as an Any that may also carry the typed key.
 * SetPubkey writes both together, and Pubkey compares them on each read, so a change made straight
 * to the record needs no extra call. Validate reads the record alone and can therefore run before
 * UnpackInterfaces.
 */
#include "sdk/x/staking/types/msg.h"

#include "sdk/types/errors/errors.h"
#include "sdk/types/math/coin_proto.h"
#include "sdk/x/staking/types/commission.h"
#include "sdk/x/staking/types/errors.h"

namespace sdk::x::staking::types {

using platform::Result;
namespace errors = sdk::types::errors;

namespace {

// The cached typed value takes no part in the comparison; type URL and bytes alone decide.
bool Matches(const Any& beside, const google::protobuf::Any& wire) {
  return beside.type_url() == wire.type_url() && platform::ToString(beside.value()) == wire.value();
}

bool AllEmpty(const pb::Description& d) {
  return d.moniker().empty() && d.identity().empty() && d.website().empty() && d.security_contact().empty() &&
         d.details().empty();
}

// The self-delegation coin when it is valid and positive.
Result<sdk::types::Coin> PositiveCoin(const cosmos::base::v1beta1::Coin& record) {
  // Unreadable, invalid, zero and negative coins share one error. The parse result is tested first
  // because the later tests dereference it.
  auto coin = sdk::types::CoinFromProto(record);
  if (!coin || !coin->Validate() || !coin->IsPositive()) {
    return errors::Wrap(errors::ErrInvalidRequest, "invalid delegation amount");
  }
  return coin;
}

}  // namespace

std::optional<Any> MsgCreateValidator::Pubkey() const {
  if (!record().has_pubkey()) return std::nullopt;
  if (pubkey_ && Matches(*pubkey_, record().pubkey())) return pubkey_;
  return Any::FromProto(record().pubkey());
}

void MsgCreateValidator::SetPubkey(std::optional<Any> pubkey) {
  if (pubkey) {
    *mutable_record().mutable_pubkey() = pubkey->ToProto();
  } else {
    mutable_record().clear_pubkey();
  }
  // The move comes last: the branch above still reads pubkey to fill the record.
  pubkey_ = std::move(pubkey);
}

Result<void> MsgCreateValidator::UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) {
  // Unpacking works on a copy, so an error returns before SetPubkey and leaves both the record and
  // pubkey_ as they were.
  std::optional<Any> current = Pubkey();
  std::shared_ptr<crypto::types::PubKey> key;
  // An absent key still goes to the unpacker, which applies its bounds before accepting it.
  VYROP_TRY(unpacker.Unpack<crypto::types::PubKey>(current ? &*current : nullptr, &key));
  if (current) SetPubkey(std::move(current));
  return platform::Ok();
}

Result<void> MsgCreateValidator::Validate(const x::tx::signing::AddressCodec& val_codec) const {
  const pb::MsgCreateValidator& msg = record();
  if (auto addr = val_codec.StringToBytes(msg.validator_address()); !addr) {
    return errors::Wrapf(errors::ErrInvalidAddress, "invalid validator address: {}", addr.error().text());
  }
  // Presence is the whole test here; the key's type URL and bytes are not examined.
  if (!msg.has_pubkey()) return ErrEmptyValidatorPubKey;

  auto value = PositiveCoin(msg.value());
  if (!value) return value.error();

  if (AllEmpty(msg.description())) return errors::Wrap(errors::ErrInvalidRequest, "empty description");

  // An unreadable rate text cannot come from the decoder, which checks every decimal; it fails here.
  auto rates = CommissionRates::FromProto(msg.commission());
  if (!rates) return rates.error();
  if (rates->IsEmpty()) return errors::Wrap(errors::ErrInvalidRequest, "empty commission");
  VYROP_TRY(rates->Validate());

  auto min_self_delegation = sdk::types::IntFromWire(msg.min_self_delegation());
  // Unreadable, unset, zero and negative minimums all end here, so the comparison below has a
  // positive number to work with.
  if (!min_self_delegation || min_self_delegation->IsNil() || !min_self_delegation->IsPositive()) {
    return errors::Wrap(errors::ErrInvalidRequest, "minimum self delegation must be a positive integer");
  }
  // Equality passes: 1000000 against a minimum of 1000000 is accepted, against 1000001 it is
  // refused. The minimum has no denomination, so amounts alone are compared.
  if (value->Amount.LT(*min_self_delegation)) return ErrSelfDelegationBelowMinimum;
  return platform::Ok();
}

Result<MsgCreateValidator> NewMsgCreateValidator(std::string val_addr, std::shared_ptr<crypto::types::PubKey> pub_key,
                                                 const sdk::types::Coin& self_delegation, pb::Description description,
                                                 pb::CommissionRates commission,
                                                 const sdk::types::Int& min_self_delegation) {
  // The key, packed with itself as the cached value; a key that is no protobuf message cannot be.
  std::optional<Any> packed;
  if (pub_key) {
    auto any = Any::New(crypto::types::AsProtoMessage(pub_key));
    if (!any) return any.error();
    packed = std::move(*any);
  }

  // The fields as given; the deprecated delegator address stays empty.
  MsgCreateValidator msg;
  pb::MsgCreateValidator& record = msg.mutable_record();
  *record.mutable_description() = std::move(description);
  *record.mutable_commission() = std::move(commission);
  record.set_min_self_delegation(sdk::types::IntToWire(min_self_delegation));
  record.set_validator_address(std::move(val_addr));
  *record.mutable_value() = sdk::types::CoinToProto(self_delegation);
  // Going through SetPubkey keeps the typed key beside the matching record bytes; writing the
  // record alone would lose it.
  msg.SetPubkey(std::move(packed));
  return msg;
}

}  // namespace sdk::x::staking::types
