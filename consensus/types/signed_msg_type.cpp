/*
 * Maps signed message types to short names, from a table that stays empty until
 * FillSignedMsgTypeShortNames runs, and to full names, from a switch that works without it.
 */
#include "consensus/types/signed_msg_type.h"

#include <string>

namespace consensus::types {
namespace {

std::map<SignedMsgType, std::string>& Table() {
  static std::map<SignedMsgType, std::string> table;
  return table;
}

}  // namespace

const std::map<SignedMsgType, std::string>& SignedMsgTypeShortNames() { return Table(); }

void FillSignedMsgTypeShortNames() {
  // Replaces the contents in place, so references handed out earlier see the names. No lock is
  // taken: fill before other threads read.
  Table() = {
      {SignedMsgType::SIGNED_MSG_TYPE_UNKNOWN, "unknown"},
      {SignedMsgType::SIGNED_MSG_TYPE_PREVOTE, "prevote"},
      {SignedMsgType::SIGNED_MSG_TYPE_PRECOMMIT, "precommit"},
      {SignedMsgType::SIGNED_MSG_TYPE_PROPOSAL, "proposal"},
  };
}

std::string SignedMsgTypeName(SignedMsgType type) {
  switch (type) {
    case SignedMsgType::SIGNED_MSG_TYPE_UNKNOWN:
      return "SIGNED_MSG_TYPE_UNKNOWN";
    case SignedMsgType::SIGNED_MSG_TYPE_PREVOTE:
      return "SIGNED_MSG_TYPE_PREVOTE";
    case SignedMsgType::SIGNED_MSG_TYPE_PRECOMMIT:
      return "SIGNED_MSG_TYPE_PRECOMMIT";
    case SignedMsgType::SIGNED_MSG_TYPE_PROPOSAL:
      return "SIGNED_MSG_TYPE_PROPOSAL";
  }
  // For example, 7 gives "7".
  return std::to_string(static_cast<int32_t>(type));
}

}  // namespace consensus::types
