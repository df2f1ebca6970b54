/*
 * Implements the authorization without limits: Accept reads neither context nor message, so
 * ValidateBasic is the one check that can refuse, and only for an empty type.
 */
#include "sdk/x/authz/generic_authorization.h"

namespace sdk::x::authz {

platform::Result<AcceptResponse> GenericAuthorization::Accept(const sdk::types::Context&,
                                                              const codec::types::ProtoMessage&) const {
  return AcceptResponse{.Accept = true, .Delete = false, .Updated = nullptr};
}

platform::Result<void> GenericAuthorization::ValidateBasic() const {
  if (record().msg().empty()) return platform::Error("msg type cannot be empty");
  return platform::Ok();
}

}  // namespace sdk::x::authz
