// sdk/x/gov/types/content.h — the interface of governance proposal contents and the checks every content
// shares.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/result.h"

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
  virtual std::string String() const = 0;
  virtual platform::Result<void> ValidateBasic() const = 0;
};

inline constexpr size_t kMaxTitleLength = 140;
inline constexpr size_t kMaxDescriptionLength = 10000;

// The title and description rules, first failure wins, each failure wrapping ErrInvalidProposalContent:
// a title blank after trimming white space, a title over 140 bytes, an empty description (not trimmed:
// one blank passes), a description over 10000 bytes. Lengths are bytes of the untrimmed texts.
platform::Result<void> ValidateAbstract(const Content& content);

}  // namespace sdk::x::gov::types
