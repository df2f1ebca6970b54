/*
 * Validates by returning at the first failure, so the order of the checks decides which error a
 * caller sees. The genesis check reuses the other two, funds first and parameters last. No state
 * outlives a call.
 */
#include "sdk/x/protocolpool/types/validate.h"

#include <set>
#include <string>

#include <fmt/format.h>

#include "sdk/types/math/coin_proto.h"
#include "sdk/types/math/dec.h"
#include "sdk/types/math/denom.h"

namespace sdk::x::protocolpool::types {

namespace pb = ::cosmos::protocolpool::v1;
using platform::Error;
using platform::Result;

Result<void> Validate(const pb::ContinuousFund& fund) {
  if (fund.recipient().empty()) return Error("recipient cannot be empty");
  auto percentage = sdk::types::DecFromWire(fund.percentage());
  if (!percentage) return percentage.error();
  if (percentage->IsNil() || percentage->IsZero()) return Error("percentage cannot be zero or empty");
  if (percentage->IsNegative()) return Error("percentage cannot be negative");
  // Exactly 1 passes, so a single fund may take the whole share.
  if (percentage->GT(sdk::types::OneDec())) return Error("percentage cannot be greater than one");
  return platform::Ok();
}

Result<void> Validate(const pb::Params& params) {
  std::set<std::string> seen;
  for (const auto& denom : params.enabled_distribution_denoms()) {
    VYROP_TRY(sdk::types::ValidateDenom(denom));
    // A failed insert means the name came earlier: uvyr, stake, uvyr fails at the third entry.
    if (!seen.insert(denom).second) return Error(fmt::format("duplicate enabled distribution denom {}", denom));
  }
  if (params.distribution_frequency() == 0) return Error("DistributionFrequency must be greater than 0");
  return platform::Ok();
}

Result<void> Validate(const pb::GenesisState& genesis) {
  // Every fund is checked before the total and the recipients are looked at.
  sdk::types::Dec total = sdk::types::ZeroDec();
  for (const auto& fund : genesis.continuous_funds()) {
    VYROP_TRY(Validate(fund));
    // The dereference needs no check, because Validate has just read the same text and refused an
    // unset value.
    total = total.Add(*sdk::types::DecFromWire(fund.percentage()));
  }
  // The limit is the decimal 1, whatever the text says.
  if (total.GT(sdk::types::OneDec())) return Error("total percentage cannot be greater than 100");
  // Recipients are compared as undecoded text.
  std::set<std::string> recipients;
  for (const auto& fund : genesis.continuous_funds()) {
    if (!recipients.insert(fund.recipient()).second) {
      return Error(fmt::format("duplicated continuous fund recipient address: {}", fund.recipient()));
    }
  }
  // Unset parameters read as defaults, whose frequency of 0 is refused.
  return Validate(genesis.params());
}

}  // namespace sdk::x::protocolpool::types
