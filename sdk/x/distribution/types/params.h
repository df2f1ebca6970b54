// sdk/x/distribution/types/params.h — the distribution module's parameters, their rules and their legacy
// parameter set, and the fee pool's genesis check.
#pragma once
#include <vector>

#include "cosmos/distribution/v1beta1/distribution.pb.h"
#include "platform/result.h"
#include "sdk/types/param_set_pair.h"

namespace sdk::x::distribution::types {

// Dec: "community tax must be not nil" when unset, "community tax must be positive: %s" when negative,
// "community tax too large: %s" above 1; 0 and 1 pass. Another type: "invalid parameter type: %T".
platform::Result<void> ValidateCommunityTax(const sdk::types::ParamValue& value);
// Any bool passes; another type: "invalid parameter type: %T".
platform::Result<void> ValidateWithdrawAddrEnabled(const sdk::types::ParamValue& value);

inline constexpr char kParamStoreKeyCommunityTax[] = "communitytax";
inline constexpr char kParamStoreKeyWithdrawAddrEnabled[] = "withdrawaddrenabled";

class Params {
 public:
  Params() = default;
  explicit Params(cosmos::distribution::v1beta1::Params record) : record_(std::move(record)) {}

  const cosmos::distribution::v1beta1::Params& record() const { return record_; }
  cosmos::distribution::v1beta1::Params& mutable_record() { return record_; }

  // The community-tax rule only; the deprecated rewards and the boolean are not looked at. A tax text
  // that does not read gives its reading error.
  platform::Result<void> ValidateBasic() const;

  // "communitytax" and "withdrawaddrenabled", each bound to this record's field: they borrow this Params.
  // The deprecated fields have no pair.
  std::vector<sdk::types::ParamSetPair> ParamSetPairs();

 private:
  cosmos::distribution::v1beta1::Params record_;
};

// "negative CommunityPool in distribution fee pool, is %v" (the whole pool in the decimal coins' text
// form) when any amount is negative; zero amounts pass. An amount text that does not read gives its
// reading error.
platform::Result<void> ValidateGenesis(const cosmos::distribution::v1beta1::FeePool& fee_pool);

}  // namespace sdk::x::distribution::types
