// sdk/x/staking/types/commission.h — a validator's commission rates and the rules for setting and
// changing them.
//
// Rates are fractions of one (1 is 100%) and can be unset; an unset rate counts as zero in every
// comparison below, and only IsEmpty tells it apart.
#pragma once
#include <google/protobuf/timestamp.pb.h>

#include "cosmos/staking/v1beta1/staking.pb.h"
#include "platform/result.h"
#include "sdk/types/math/dec.h"

namespace sdk::x::staking::types {

struct CommissionRates {
  sdk::types::Dec rate;
  sdk::types::Dec max_rate;
  sdk::types::Dec max_change_rate;

  // The rates a record holds; an empty text is unset, any other must be a decimal wire text
  // (Dec::Unmarshal's error otherwise).
  static platform::Result<CommissionRates> FromProto(const cosmos::staking::v1beta1::CommissionRates& record);
  cosmos::staking::v1beta1::CommissionRates ToProto() const;

  // All three rates unset (three zeros are not empty).
  bool IsEmpty() const { return rate.IsNil() && max_rate.IsNil() && max_change_rate.IsNil(); }

  // In order: max rate negative (code 9), above 1 (10); rate negative (9), above the max rate (11); max
  // change rate negative (13), above the max rate (14). Errors unwrapped; zero passes everywhere.
  platform::Result<void> Validate() const;
};

struct Commission {
  CommissionRates commission_rates;
  // When the rates last changed.
  google::protobuf::Timestamp update_time;

  static platform::Result<Commission> FromProto(const cosmos::staking::v1beta1::Commission& record);
  cosmos::staking::v1beta1::Commission ToProto() const;

  const sdk::types::Dec& Rate() const { return commission_rates.rate; }
  const sdk::types::Dec& MaxRate() const { return commission_rates.max_rate; }
  const sdk::types::Dec& MaxChangeRate() const { return commission_rates.max_change_rate; }

  // Whether the rate may become `new_rate` at `block_time`, in order: less than 24 hours since the
  // update time, counted in saturating signed nanoseconds (code 12; exactly 24 h passes, a block time
  // before the update fails); new rate negative (9); above the max rate (11); raised by more than the
  // max change rate (15; a decrease of any size passes). Errors unwrapped; nothing changes.
  platform::Result<void> ValidateNewRate(const sdk::types::Dec& new_rate,
                                         const google::protobuf::Timestamp& block_time) const;
};

}  // namespace sdk::x::staking::types
