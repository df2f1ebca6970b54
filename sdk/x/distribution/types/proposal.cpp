/*
 * Validates a community pool spend proposal in three steps, content, amount and recipient, and
 * stops at the first that fails.
 */
#include "sdk/x/distribution/types/proposal.h"

#include "sdk/types/math/coin_proto.h"
#include "sdk/x/distribution/types/errors.h"

namespace sdk::x::distribution::types {

platform::Result<void> CommunityPoolSpendProposal::ValidateBasic() const {
  VYROP_TRY(gov::types::ValidateAbstract(*this));
  auto amount = sdk::types::CoinsFromProto(record().amount());
  // The order of the two halves matters: IsValid can be asked only of coins that could be read.
  if (!amount || !amount->IsValid()) return ErrInvalidProposalAmount;
  if (record().recipient().empty()) return ErrEmptyProposalRecipient;
  return platform::Ok();
}

}  // namespace sdk::x::distribution::types
