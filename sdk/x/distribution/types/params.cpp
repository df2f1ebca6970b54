/*
 * Checks the distribution parameters and the genesis fee pool, and offers two parameters as legacy
 * key and value pairs. ValidateBasic and the tax pair share one rule function, so their bounds
 * cannot drift apart. The pairs keep no values: they read and write the record inside Params,
 * converting the decimal to or from its wire text each time.
 */
#include "sdk/x/distribution/types/params.h"

#include <fmt/format.h>

#include "sdk/types/math/coin_proto.h"

namespace sdk::x::distribution::types {

using platform::Error;
using platform::Result;
using sdk::types::Dec;
using sdk::types::ParamAs;
using sdk::types::ParamSetPair;
using sdk::types::ParamValue;

Result<void> ValidateCommunityTax(const ParamValue& value) {
  // A value of another type ends here with the type error, before any range is looked at.
  auto v = ParamAs<Dec>(value);
  if (!v) return v.error();
  const Dec& tax = **v;
  // Asked first, so that an unset tax gets its own message instead of being compared with 0 and 1.
  if (tax.IsNil()) return Error("community tax must be not nil");
  if (tax.IsNegative()) return Error(fmt::format("community tax must be positive: {}", tax.String()));
  if (tax.GT(sdk::types::OneDec())) return Error(fmt::format("community tax too large: {}", tax.String()));
  return platform::Ok();
}

Result<void> ValidateWithdrawAddrEnabled(const ParamValue& value) {
  auto v = ParamAs<bool>(value);
  if (!v) return v.error();
  return platform::Ok();
}

Result<void> Params::ValidateBasic() const {
  // An unset tax reads as a nil decimal and not as a reading error, so the nil rule below still
  // gets to report it.
  auto tax = sdk::types::DecFromWire(record_.community_tax());
  if (!tax) return tax.error();
  return ValidateCommunityTax(*tax);
}

std::vector<ParamSetPair> Params::ParamSetPairs() {
  // The lambdas capture this pointer, so the pairs must not outlive this Params, and after a copy
  // they still write to the original.
  cosmos::distribution::v1beta1::Params* r = &record_;
  return {
      ParamSetPair::Bind<Dec>(
          kParamStoreKeyCommunityTax, [r]() { return sdk::types::DecFromWire(r->community_tax()); },
          [r](const Dec& v) { r->set_community_tax(sdk::types::DecToWire(v)); }, ValidateCommunityTax),
      ParamSetPair::Bind<bool>(
          kParamStoreKeyWithdrawAddrEnabled, [r]() -> Result<bool> { return r->withdraw_addr_enabled(); },
          [r](const bool& v) { r->set_withdraw_addr_enabled(v); }, ValidateWithdrawAddrEnabled),
  };
}

Result<void> ValidateGenesis(const cosmos::distribution::v1beta1::FeePool& fee_pool) {
  auto pool = sdk::types::DecCoinsFromProto(fee_pool.community_pool());
  if (!pool) return pool.error();
  // An empty pool passes, as it has no amount that could be negative.
  if (pool->IsAnyNegative()) {
    return Error(fmt::format("negative CommunityPool in distribution fee pool, is {}", pool->String()));
  }
  return platform::Ok();
}

}  // namespace sdk::x::distribution::types
