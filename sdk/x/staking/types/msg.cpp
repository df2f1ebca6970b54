#include "sdk/x/staking/types/msg.h"

#include "sdk/types/math/coin_proto.h"

namespace sdk::x::staking::types {

using platform::Result;

namespace {

bool Matches(const Any& beside, const google::protobuf::Any& wire) {
  return beside.type_url() == wire.type_url() && platform::ToString(beside.value()) == wire.value();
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
  pubkey_ = std::move(pubkey);
}

Result<void> MsgCreateValidator::UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) {
  std::optional<Any> current = Pubkey();
  std::shared_ptr<crypto::types::PubKey> key;
  // An absent key still goes to the unpacker, which applies its bounds before accepting it.
  VYROP_TRY(unpacker.Unpack<crypto::types::PubKey>(current ? &*current : nullptr, &key));
  if (current) SetPubkey(std::move(current));
  return platform::Ok();
}

Result<MsgCreateValidator> NewMsgCreateValidator(std::string val_addr, std::shared_ptr<crypto::types::PubKey> pub_key,
                                                 const sdk::types::Coin& self_delegation, pb::Description description,
                                                 pb::CommissionRates commission,
                                                 const sdk::types::Int& min_self_delegation) {
  // 1. The key, packed with itself as the cached value; a key that is no protobuf message cannot be.
  std::optional<Any> packed;
  if (pub_key) {
    auto any = Any::New(crypto::types::AsProtoMessage(pub_key));
    if (!any) return any.error();
    packed = std::move(*any);
  }

  // 2. The fields as given; the deprecated delegator address stays empty.
  MsgCreateValidator msg;
  pb::MsgCreateValidator& record = msg.mutable_record();
  *record.mutable_description() = std::move(description);
  *record.mutable_commission() = std::move(commission);
  record.set_min_self_delegation(min_self_delegation.IsNil() ? std::string() : min_self_delegation.String());
  record.set_validator_address(std::move(val_addr));
  *record.mutable_value() = sdk::types::CoinToProto(self_delegation);
  msg.SetPubkey(std::move(packed));
  return msg;
}

}  // namespace sdk::x::staking::types
