/*
 * Decides whether vote extensions apply at a height, and converts the setting to and from
 * protobuf.
 */
#include "consensus/types/params.h"

#include <fmt/format.h>

#include "platform/error.h"

namespace consensus::types {

bool ABCIParams::VoteExtensionsEnabled(int64_t height) const {
  if (height < 1) platform::fatal(fmt::format("cannot check if vote extensions enabled for height {} (< 1)", height));
  // Needed before the comparison, where 0 <= height would hold for every height let through. With
  // an enabling height of 5, height 4 gives false and 5 true.
  if (vote_extensions_enable_height == 0) return false;
  return vote_extensions_enable_height <= height;
}

tendermint::types::ABCIParams ABCIParams::ToProto() const {
  tendermint::types::ABCIParams message;
  message.set_vote_extensions_enable_height(vote_extensions_enable_height);
  return message;
}

ABCIParams ABCIParams::FromProto(const tendermint::types::ABCIParams& message) {
  return ABCIParams{message.vote_extensions_enable_height()};
}

}  // namespace consensus::types
