/*
 * Checks the byte length of each description field and merges an update into a stored description.
 * UpdateDescription chooses field by field between the old and new text, then hands the merge to
 * EnsureLength, so limits apply to the result rather than to the update.
 */
#include "sdk/x/staking/types/description.h"

#include <string>

#include "sdk/types/errors/errors.h"

namespace sdk::x::staking::types {

namespace errors = sdk::types::errors;
namespace pb = ::cosmos::staking::v1beta1;

namespace {

// Size is counted in bytes, and a text exactly at the limit passes.
platform::Result<void> CheckLength(std::string_view field, const std::string& text, size_t limit) {
  if (text.size() <= limit) return platform::Ok();
  return errors::Wrapf(errors::ErrInvalidRequest, "invalid {} length; got: {}, max: {}", field, text.size(), limit);
}

// The order matters: when several fields are too long, the first one here supplies the error.
platform::Result<void> CheckLengths(const pb::Description& d) {
  VYROP_TRY(CheckLength("moniker", d.moniker(), kMaxMonikerLength));
  VYROP_TRY(CheckLength("identity", d.identity(), kMaxIdentityLength));
  VYROP_TRY(CheckLength("website", d.website(), kMaxWebsiteLength));
  VYROP_TRY(CheckLength("security contact", d.security_contact(), kMaxSecurityContactLength));
  VYROP_TRY(CheckLength("details", d.details(), kMaxDetailsLength));
  return platform::Ok();
}

// Returns a reference to one of its arguments, so both must outlive its use; an empty update still
// replaces.
const std::string& Merged(const std::string& stored, const std::string& update) {
  return update == kDoNotModifyDesc ? stored : update;
}

}  // namespace

CheckedDescription EnsureLength(const pb::Description& description) {
  return {description, CheckLengths(description)};
}

CheckedDescription UpdateDescription(const pb::Description& stored, const pb::Description& update) {
  pb::Description merged;
  merged.set_moniker(Merged(stored.moniker(), update.moniker()));
  merged.set_identity(Merged(stored.identity(), update.identity()));
  merged.set_website(Merged(stored.website(), update.website()));
  merged.set_security_contact(Merged(stored.security_contact(), update.security_contact()));
  merged.set_details(Merged(stored.details(), update.details()));
  return EnsureLength(merged);
}

}  // namespace sdk::x::staking::types
