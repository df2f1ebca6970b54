// sdk/x/authz/authorization.h — the interface of authorizations: what a grant lets its grantee do.
#pragma once
#include <string>
#include <string_view>

namespace sdk::x::authz {

// Implemented by the modules' authorization types (ProtoValue<record> classes), which the registry
// finds under this interface.
class Authorization {
 public:
  static constexpr std::string_view kInterfaceName = "cosmos.authz.v1beta1.Authorization";

  virtual ~Authorization() = default;

  // The type URL of the one message kind the authorization covers.
  virtual std::string MsgTypeURL() const = 0;
};

}  // namespace sdk::x::authz
