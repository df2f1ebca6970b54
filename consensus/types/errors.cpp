/*
 * Builds the fixed errors and keeps the voting-power one in a slot that FormatFixedErrors fills;
 * reading it through ErrTotalVotingPowerOverflow before then is fatal.
 */
#include "consensus/types/errors.h"

#include <fmt/format.h>

#include <memory>
#include <optional>

#include "consensus/types/voting_power.h"

namespace consensus::types {
namespace {

// A function-local static is constructed on first use, so the slot exists whatever order static
// initialisers run in.
std::optional<platform::Error>& OverflowError() {
  static std::optional<platform::Error> error;
  return error;
}

}  // namespace

platform::Error NewFixedError(FixedErrorCode code, std::string text) {
  return platform::Error(std::make_shared<const platform::ErrorKind>(
      platform::ErrorKind{kFixedErrorCodespace, static_cast<uint32_t>(code), std::move(text)}));
}

const platform::Error& ErrTotalVotingPowerOverflow() {
  const auto& error = OverflowError();
  if (!error) platform::fatal("consensus types used before start-up");
  return *error;
}

void FormatFixedErrors() {
  OverflowError() = NewFixedError(FixedErrorCode::kTotalVotingPowerOverflow,
                                  fmt::format("total voting power of resulting valset exceeds max {}",
                                              TotalVotingPowerLimit));
}

}  // namespace consensus::types
