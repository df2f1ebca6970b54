/*
 * Checks the texts of a proposal content through its virtual getters, title before description,
 * and returns at the first failure with ErrInvalidProposalContent wrapped in a message that names
 * the broken rule.
 */
#include "sdk/x/gov/types/content.h"

#include "sdk/types/address.h"
#include "sdk/types/errors/errors.h"
#include "sdk/x/gov/types/errors.h"

namespace sdk::x::gov::types {

namespace errors = sdk::types::errors;

platform::Result<void> ValidateAbstract(const Content& content) {
  const std::string title = content.GetTitle();
  if (sdk::types::IsBlank(title)) return errors::Wrap(ErrInvalidProposalContent, "proposal title cannot be blank");
  // The limit itself passes: 140 bytes are accepted and 141 are not. Letters outside ASCII count
  // more than once, so 71 two-byte letters make 142 bytes and fail.
  if (title.size() > kMaxTitleLength) {
    return errors::Wrapf(ErrInvalidProposalContent, "proposal title is longer than max length of {}", kMaxTitleLength);
  }
  const std::string description = content.GetDescription();
  if (description.empty()) return errors::Wrap(ErrInvalidProposalContent, "proposal description cannot be blank");
  if (description.size() > kMaxDescriptionLength) {
    return errors::Wrapf(ErrInvalidProposalContent, "proposal description is longer than max length of {}",
                         kMaxDescriptionLength);
  }
  return platform::Ok();
}

}  // namespace sdk::x::gov::types
