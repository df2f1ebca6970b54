// sdk/x/staking/types/validator.h — the validator record as the chain keeps it:
// status, tokens and shares, consensus power and the consensus key.
//
// A Validator is a value: operations that change it return the changed copy.
// Its integer and decimal fields are held as their wire texts in the record; a
// text that does not read counts as unset (the decoder checks every such text,
// so only a hand-edited record can hold one).
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <google/protobuf/timestamp.pb.h>

#include "cosmos/staking/v1beta1/genesis.pb.h"
#include "cosmos/staking/v1beta1/validator.pb.h"
#include "platform/bytes.h"
#include "platform/result.h"
#include "sdk/codec/types/any.h"
#include "sdk/codec/types/interface.h"
#include "sdk/codec/types/proto_message.h"
#include "sdk/crypto/types/types.h"
#include "sdk/types/math/dec.h"
#include "sdk/types/math/int.h"
#include "sdk/x/staking/types/commission.h"
#include "tendermint/crypto/keys.pb.h"

namespace sdk::x::staking::types {

namespace pb = ::cosmos::staking::v1beta1;
using codec::types::Any;

// A change of a validator's consensus power as the consensus engine takes it.
struct ValidatorUpdate {
  tendermint::crypto::PublicKey pub_key;
  int64_t power = 0;
};

class Validator final : public codec::types::ProtoValue<pb::Validator>, public codec::types::UnpackInterfacesMessage {
 public:
  Validator() = default;
  // As decoded: the key carries no typed value until UnpackInterfaces.
  explicit Validator(pb::Validator record) : ProtoValue(std::move(record)) {}

  bool IsBonded() const { return record().status() == pb::BOND_STATUS_BONDED; }
  bool IsUnbonded() const { return record().status() == pb::BOND_STATUS_UNBONDED; }
  bool IsUnbonding() const { return record().status() == pb::BOND_STATUS_UNBONDING; }
  bool IsJailed() const { return record().jailed(); }
  const std::string& GetMoniker() const { return record().description().moniker(); }
  pb::BondStatus GetStatus() const { return record().status(); }
  const std::string& GetOperator() const { return record().operator_address(); }
  sdk::types::Int GetTokens() const;
  // The current commission rate.
  sdk::types::Dec GetCommission() const;
  sdk::types::Int GetMinSelfDelegation() const;
  sdk::types::Dec GetDelegatorShares() const;

  // The packed consensus key; none when the record has none.
  std::optional<Any> ConsensusPubkey() const;
  // Sets the packed key (none: the field is left out).
  void SetConsensusPubkey(std::optional<Any> pubkey);

  Validator UpdateStatus(pb::BondStatus status) const;
  // A copy with `commission`, or CommissionRates::Validate's error (this
  // validator stays as it is).
  platform::Result<Validator> SetInitialCommission(const Commission& commission) const;

  // No tokens but positive delegator shares.
  bool InvalidExRate() const;

  // shares × tokens ÷ delegator shares, one rounding of the exact value: to
  // nearest (ties to even), truncating, or up. Zero delegator shares stop the
  // program with the decimal's "division by zero" (callers only ask validators
  // that have issued shares).
  sdk::types::Dec TokensFromShares(const sdk::types::Dec& shares) const;
  sdk::types::Dec TokensFromSharesTruncated(const sdk::types::Dec& shares) const;
  sdk::types::Dec TokensFromSharesRoundUp(const sdk::types::Dec& shares) const;
  // delegator shares × amount ÷ tokens, truncated; no tokens gives staking
  // error 22. The first divides the scaled value by the integer tokens, the
  // second by the tokens as a decimal.
  platform::Result<sdk::types::Dec> SharesFromTokens(const sdk::types::Int& amount) const;
  platform::Result<sdk::types::Dec> SharesFromTokensTruncated(const sdk::types::Int& amount) const;

  // The tokens when bonded, else zero.
  sdk::types::Int BondedTokens() const;
  sdk::types::Int GetBondedTokens() const { return BondedTokens(); }
  // The tokens' consensus power when bonded, else zero.
  int64_t ConsensusPower(const sdk::types::Int& power_reduction) const;
  int64_t GetConsensusPower(const sdk::types::Int& power_reduction) const { return ConsensusPower(power_reduction); }
  // The tokens' consensus power whatever the status.
  int64_t PotentialConsensusPower(const sdk::types::Int& power_reduction) const;

  // Adds delegated tokens: the copy and the shares issued. The first delegation
  // issues one share per token; a validator with shares but no tokens stops the
  // program with staking error 22's text.
  std::pair<Validator, sdk::types::Dec> AddTokensFromDel(const sdk::types::Int& amount) const;
  // Stops the program when `tokens` is negative or more than the validator has.
  Validator RemoveTokens(const sdk::types::Int& tokens) const;
  // Removes delegator shares: the copy and the tokens released. The last shares
  // take every token left; otherwise the truncated TokensFromShares, and
  // releasing more than there are stops the program.
  std::pair<Validator, sdk::types::Int> RemoveDelShares(const sdk::types::Dec& shares) const;

  // The unpacked consensus key; otherwise root error 29 wrapped with "expecting
  // cryptotypes.PubKey, got %T" (the type found, or "<nil>").
  platform::Result<std::shared_ptr<crypto::types::PubKey>> ConsPubKey() const;
  // ConsPubKey as the consensus layer's protobuf key; either error unchanged.
  platform::Result<tendermint::crypto::PublicKey> CmtConsPublicKey() const;
  platform::Result<tendermint::crypto::PublicKey> TmConsPublicKey() const { return CmtConsPublicKey(); }
  // The key's address bytes.
  platform::Result<platform::Bytes> GetConsAddr() const;
  // The key and the consensus power; a key that does not convert stops the
  // program.
  ValidatorUpdate ABCIValidatorUpdate(const sdk::types::Int& power_reduction) const;
  ValidatorUpdate ABCIValidatorUpdateZero() const;

  // In order: operator address, status, tokens, delegator shares, the
  // description's five texts, the commission's rates and update time, jailed,
  // minimum self delegation, the key's type URL and bytes.
  bool MinEqual(const Validator& other) const;
  // MinEqual, the unbonding height and the unbonding instant (not the hold
  // count nor the identifiers).
  bool Equal(const Validator& other) const;

  // Unpacks the consensus key as an account public key; the unpacker's error
  // unchanged.
  platform::Result<void> UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) override;

 private:
  Validator WithTokens(const sdk::types::Int& tokens) const;

  std::optional<Any> consensus_pubkey_;
};

// A block header and the validator set of its height, the validators' keys
// unpacked beside.
class HistoricalInfo final : public codec::types::ProtoValue<pb::HistoricalInfo>,
                             public codec::types::UnpackInterfacesMessage {
 public:
  HistoricalInfo() = default;
  explicit HistoricalInfo(pb::HistoricalInfo record) : ProtoValue(std::move(record)) {}

  // The headers are equal as protobuf messages and the validators Equal
  // pairwise in order.
  bool Equal(const HistoricalInfo& other) const;
  // Unpacks each validator's key in order; the first error unchanged.
  platform::Result<void> UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) override;
  // The validators as unpacked so far, in order.
  const std::vector<Validator>& Valset() const { return valset_; }

 private:
  std::vector<Validator> valset_;
};

// The staking genesis state, its validators' keys unpacked beside.
class GenesisState final : public codec::types::ProtoValue<pb::GenesisState>,
                           public codec::types::UnpackInterfacesMessage {
 public:
  GenesisState() = default;
  explicit GenesisState(pb::GenesisState record) : ProtoValue(std::move(record)) {}

  // Unpacks each validator's key in order; the first error unchanged.
  platform::Result<void> UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) override;
  const std::vector<Validator>& Validators() const { return validators_; }

 private:
  std::vector<Validator> validators_;
};

}  // namespace sdk::x::staking::types
