// sdk/x/staking/types/description.h — the length limits of a validator's description and the merge of a
// description update.
#pragma once
#include <cstddef>
#include <string_view>

#include "cosmos/staking/v1beta1/staking.pb.h"
#include "platform/result.h"

namespace sdk::x::staking::types {

// Limits in bytes of the text, not characters.
inline constexpr size_t kMaxMonikerLength = 70;
inline constexpr size_t kMaxIdentityLength = 3000;
inline constexpr size_t kMaxWebsiteLength = 140;
inline constexpr size_t kMaxSecurityContactLength = 140;
inline constexpr size_t kMaxDetailsLength = 280;

// An update field holding exactly this text keeps the stored value.
inline constexpr std::string_view kDoNotModifyDesc = "[do-not-modify]";

// A description and the verdict on it; the description is there whatever the verdict.
struct CheckedDescription {
  cosmos::staking::v1beta1::Description description;
  platform::Result<void> result;
};

// The description unchanged, with the first field (in the order moniker, identity, website, security
// contact, details) longer than its limit: "invalid request" (sdk code 18) wrapped with
// "invalid moniker length; got: N, max: M" and the like. A length equal to the limit passes.
CheckedDescription EnsureLength(const cosmos::staking::v1beta1::Description& description);

// `stored` with each field replaced by `update`'s, except where `update` holds kDoNotModifyDesc (an
// empty update text empties the field); then EnsureLength of the merge.
CheckedDescription UpdateDescription(const cosmos::staking::v1beta1::Description& stored,
                                     const cosmos::staking::v1beta1::Description& update);

}  // namespace sdk::x::staking::types
