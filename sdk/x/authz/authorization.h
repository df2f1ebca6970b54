// sdk/x/authz/authorization.h — the interface of authorizations: what a grant lets its grantee do.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "platform/result.h"
#include "sdk/codec/types/proto_message.h"
#include "sdk/types/context.h"

namespace sdk::x::authz {

class Authorization;

// What Accept decides for one message.
struct AcceptResponse {
  // The message may run.
  bool Accept = false;
  // The grant is used up and is to be removed.
  bool Delete = false;
  // The grant's new state when it changes; null otherwise.
  std::shared_ptr<Authorization> Updated;
};

// Implemented by the modules' authorization types (ProtoValue<record> classes), which the registry
// finds under this interface.
class Authorization {
 public:
  static constexpr std::string_view kInterfaceName = "cosmos.authz.v1beta1.Authorization";

  virtual ~Authorization() = default;

  // Whether `msg` may run under this grant, charging the gas of the caller's context. The
  // authorization itself never changes: a new state comes back as AcceptResponse::Updated.
  virtual platform::Result<AcceptResponse> Accept(const sdk::types::Context& ctx,
                                                  const codec::types::ProtoMessage& msg) const = 0;
  // The type URL of the one message kind the authorization covers.
  virtual std::string MsgTypeURL() const = 0;
  // The authorization's own stateless rule.
  virtual platform::Result<void> ValidateBasic() const = 0;
};

}  // namespace sdk::x::authz
