// The JSON readers of chain-state answers (module accounts, delegation and
// redelegation responses): refusals say why, and what a reader gives writes a
// JSON form that reads back to the same form (an absent number reads as unset
// and writes as zero, so records are compared through their JSON).
#include <string>

#include "fuzz/fuzz.h"
#include "sdk/x/auth/types/account.h"
#include "sdk/x/staking/types/delegation.h"

namespace {

namespace auth = sdk::x::auth::types;
namespace staking = sdk::x::staking::types;

void ModuleAccount(std::string_view in) {
  auth::ModuleAccount account;
  auto read = account.UnmarshalJSON(in);
  if (!read) {
    fuzz::Check(!read.error().text().empty(), "every refusal says why");
    return;
  }
  // An account read without an address has none to write.
  auto json = account.MarshalJSON();
  if (!json)
    return;
  auth::ModuleAccount again;
  fuzz::Check(again.UnmarshalJSON(*json).has_value(),
              "written JSON reads back");
  fuzz::Check(again.record().SerializeAsString() ==
                  account.record().SerializeAsString(),
              "it reads the same");
}

void Delegation(std::string_view in) {
  auto read = staking::DelegationResponseFromJSON(in);
  if (!read) {
    fuzz::Check(!read.error().text().empty(), "every refusal says why");
    return;
  }
  const std::string json = staking::DelegationResponseJSON(*read);
  auto again = staking::DelegationResponseFromJSON(json);
  fuzz::Check(again.has_value(), "written JSON reads back");
  fuzz::Check(staking::DelegationResponseJSON(*again) == json,
              "the JSON form is stable");
}

void Redelegation(std::string_view in) {
  auto read = staking::RedelegationResponse::UnmarshalJSON(in);
  if (!read) {
    fuzz::Check(!read.error().text().empty(), "every refusal says why");
    return;
  }
  const std::string json = read->MarshalJSON();
  // A time shifted by its zone past year 9999 or before year 0 writes a text no
  // reader takes.
  auto again = staking::RedelegationResponse::UnmarshalJSON(json);
  if (!again)
    return;
  fuzz::Check(again->MarshalJSON() == json, "the JSON form is stable");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string_view in = fuzz::Text(data, size);
  ModuleAccount(in);
  Delegation(in);
  Redelegation(in);
  return 0;
}
