// consensus/types/errors.h — the consensus types' fixed errors: values made once, each with an identity
// that platform::Is finds however deeply it is wrapped.
#pragma once
#include <cstdint>
#include <string>

#include "platform/error.h"

namespace consensus::types {

// The identity space of the fixed errors; no registered module error uses it.
inline constexpr char kFixedErrorCodespace[] = "consensus/types";

// One code per fixed error.
enum class FixedErrorCode : uint32_t {
  kTotalVotingPowerOverflow = 1,
  // Commit verification's own kinds; their errors are made only by consensus/types/validation.cpp.
  kNotEnoughVotingPowerSigned = 2,
  kInvalidCommitSignatures = 3,
  kInvalidCommitHeight = 4,
};

// A fixed error of `code` whose text is `text`.
platform::Error NewFixedError(FixedErrorCode code, std::string text);

// "total voting power of resulting valset exceeds max 1152921504606846975", made at start-up.
const platform::Error& ErrTotalVotingPowerOverflow();

// Formats the fixed errors; part of start-up.
void FormatFixedErrors();

}  // namespace consensus::types
