// sdk/x/staking/types/msg.h — the create-validator message, which carries a packed consensus key.
//
// The other staking messages have no behaviour of their own and travel as their generated records
// (codec::types::MakeMsg(cosmos::staking::v1beta1::MsgDelegate{...})).
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "cosmos/staking/v1beta1/tx.pb.h"
#include "platform/result.h"
#include "sdk/codec/types/any.h"
#include "sdk/codec/types/interface.h"
#include "sdk/codec/types/proto_message.h"
#include "sdk/crypto/types/types.h"
#include "sdk/types/math/coin.h"
#include "sdk/types/math/int.h"
#include "sdk/x/tx/signing/address_codec.h"

namespace sdk::x::staking::types {

namespace pb = ::cosmos::staking::v1beta1;
using codec::types::Any;

// The record, with the typed value of its `pubkey` kept beside it. The value beside counts only while
// it still holds the record's type URL and bytes, so a record changed or decoded afresh reads as not
// unpacked.
class MsgCreateValidator final : public codec::types::ProtoValue<pb::MsgCreateValidator>,
                                 public codec::types::UnpackInterfacesMessage {
 public:
  MsgCreateValidator() = default;
  // As decoded: the key carries no typed value until UnpackInterfaces.
  explicit MsgCreateValidator(pb::MsgCreateValidator record) : ProtoValue(std::move(record)) {}

  // The packed consensus key; none when the record has none.
  std::optional<Any> Pubkey() const;
  // Sets the packed key (none: the field is left out).
  void SetPubkey(std::optional<Any> pubkey);

  // The key as an account public key; an absent key is accepted. The unpacked (re-encoded) Any is
  // written back into the record. The unpacker's error is returned as it is.
  platform::Result<void> UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) override;

  // The chain's rule, first failure wins: the validator address reads with `val_codec` ("invalid
  // address" wrapped with "invalid validator address: <codec error>"); a key is present (staking 39);
  // the self-delegation coin is valid and positive ("invalid request" wrapped with "invalid delegation
  // amount"); the description is not all empty ("... empty description"); the rates are not all unset
  // ("... empty commission"); CommissionRates::Validate; the minimum self delegation is set and
  // positive ("... minimum self delegation must be a positive integer"); the self delegation is not
  // below it (staking 16). The deprecated delegator address and the description's lengths are not
  // looked at.
  platform::Result<void> Validate(const x::tx::signing::AddressCodec& val_codec) const;

 private:
  std::optional<Any> pubkey_;
};

// A create-validator message for the operator `val_addr`, consensus key `pub_key` (null: none),
// self-delegation `self_delegation`, `description`, `commission` and `min_self_delegation` (unset stays
// unset). No rule is applied here; the only failure is the packing of the key, returned as it is.
platform::Result<MsgCreateValidator> NewMsgCreateValidator(std::string val_addr,
                                                           std::shared_ptr<crypto::types::PubKey> pub_key,
                                                           const sdk::types::Coin& self_delegation,
                                                           pb::Description description, pb::CommissionRates commission,
                                                           const sdk::types::Int& min_self_delegation);

}  // namespace sdk::x::staking::types
