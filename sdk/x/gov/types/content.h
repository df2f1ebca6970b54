// sdk/x/gov/types/content.h — the interface of governance proposal contents.
#pragma once
#include <string>
#include <string_view>

namespace sdk::x::gov::types {

// Implemented by the modules' proposal contents (ProtoValue<record> classes), which the registry finds
// under this interface.
class Content {
 public:
  static constexpr std::string_view kInterfaceName = "cosmos.gov.v1beta1.Content";

  virtual ~Content() = default;

  virtual std::string GetDescription() const = 0;
  virtual std::string GetTitle() const = 0;
  // The module that handles the proposal.
  virtual std::string ProposalRoute() const = 0;
  virtual std::string ProposalType() const = 0;
};

}  // namespace sdk::x::gov::types
