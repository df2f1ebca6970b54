/*
 * Converts commission rates between their stored records and decimals, and checks them both when
 * they are first set and when they change. Validate judges a set of rates by itself, while
 * ValidateNewRate judges one proposed rate against the stored rates and the time of the last
 * change. Both stop at the first broken rule, so the order of the checks decides which error a
 * caller sees.
 */
#include "sdk/x/staking/types/commission.h"

#include <limits>

#include "sdk/types/math/coin_proto.h"
#include "sdk/x/staking/types/errors.h"

namespace sdk::x::staking::types {

using platform::Result;
using sdk::types::Dec;
using sdk::types::DecToWire;
namespace pb = ::cosmos::staking::v1beta1;

namespace {

__extension__ typedef __int128 i128;

constexpr int64_t kNanosPerSecond = 1'000'000'000;
constexpr int64_t kOneDayNanos = int64_t{24} * 60 * 60 * kNanosPerSecond;

// later - earlier in nanoseconds, clamped to the int64 range (years 1 and 9999 are further apart).
int64_t SaturatingNanosBetween(const google::protobuf::Timestamp& later, const google::protobuf::Timestamp& earlier) {
  // The first cast widens the product to 128 bits: years 1 to 9999 span about 3.2e20 ns, while
  // int64 ends near 9.2e18. The nanosecond part may be negative, as in 1 s minus 0.999999999 s,
  // which gives 1.
  const i128 diff = (static_cast<i128>(later.seconds()) - earlier.seconds()) * kNanosPerSecond +
                    (static_cast<i128>(later.nanos()) - earlier.nanos());
  if (diff > std::numeric_limits<int64_t>::max()) return std::numeric_limits<int64_t>::max();
  if (diff < std::numeric_limits<int64_t>::min()) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(diff);
}

}  // namespace

Result<CommissionRates> CommissionRates::FromProto(const pb::CommissionRates& record) {
  auto rate = sdk::types::DecFromWire(record.rate());
  if (!rate) return rate.error();
  auto max_rate = sdk::types::DecFromWire(record.max_rate());
  if (!max_rate) return max_rate.error();
  auto max_change_rate = sdk::types::DecFromWire(record.max_change_rate());
  if (!max_change_rate) return max_change_rate.error();
  // Reached only when all three texts were read, so a caller never gets a partly filled set.
  return CommissionRates{std::move(*rate), std::move(*max_rate), std::move(*max_change_rate)};
}

pb::CommissionRates CommissionRates::ToProto() const {
  // Unset stays unset (the empty text); the encoder writes it as "0".
  pb::CommissionRates record;
  record.set_rate(DecToWire(rate));
  record.set_max_rate(DecToWire(max_rate));
  record.set_max_change_rate(DecToWire(max_change_rate));
  return record;
}

Result<void> CommissionRates::Validate() const {
  // The maximum is checked first because the rate and the change limit are both measured against
  // it.
  if (max_rate.IsNegative()) return ErrCommissionNegative;
  if (max_rate.GT(sdk::types::OneDec())) return ErrCommissionHuge;
  if (rate.IsNegative()) return ErrCommissionNegative;
  if (rate.GT(max_rate)) return ErrCommissionGTMaxRate;
  if (max_change_rate.IsNegative()) return ErrCommissionChangeRateNegative;
  if (max_change_rate.GT(max_rate)) return ErrCommissionChangeRateGTMaxRate;
  return platform::Ok();
}

Result<Commission> Commission::FromProto(const pb::Commission& record) {
  auto rates = CommissionRates::FromProto(record.commission_rates());
  if (!rates) return rates.error();
  return Commission{std::move(*rates), record.update_time()};
}

pb::Commission Commission::ToProto() const {
  pb::Commission record;
  *record.mutable_commission_rates() = commission_rates.ToProto();
  *record.mutable_update_time() = update_time;
  return record;
}

Result<void> Commission::ValidateNewRate(const Dec& new_rate, const google::protobuf::Timestamp& block_time) const {
  if (SaturatingNanosBetween(block_time, update_time) < kOneDayNanos) return ErrCommissionUpdateTime;
  if (new_rate.IsNegative()) return ErrCommissionNegative;
  if (new_rate.GT(MaxRate())) return ErrCommissionGTMaxRate;
  // The difference is signed: 0.10 to 0.05 gives -0.05, below a limit of 0.01, while 0.10 to 0.11
  // gives exactly 0.01 and still passes.
  if (new_rate.Sub(Rate()).GT(MaxChangeRate())) return ErrCommissionGTMaxChangeRate;
  return platform::Ok();
}

}  // namespace sdk::x::staking::types
