// consensus/types/signed_msg_type.h — short names and text forms of the signed message types.
#pragma once
#include <fmt/format.h>

#include <map>
#include <string>

#include "consensus/proto/canonical.h"

namespace consensus::types {

using proto::SignedMsgType;

// Type to its lower-case short name ("prevote", ...); empty before start-up.
const std::map<SignedMsgType, std::string>& SignedMsgTypeShortNames();

// Fills SignedMsgTypeShortNames; part of start-up.
void FillSignedMsgTypeShortNames();

// The enumeration name ("SIGNED_MSG_TYPE_PREVOTE"); a value outside the enumeration gives its number.
std::string SignedMsgTypeName(SignedMsgType type);

}  // namespace consensus::types

// "{}" and "{:v}" print the enumeration name, "{:d}" the number.
template <>
struct fmt::formatter<consensus::proto::SignedMsgType> {
  bool number = false;

  constexpr auto parse(format_parse_context& ctx) {
    auto it = ctx.begin();
    if (it != ctx.end() && (*it == 'd' || *it == 'v')) {
      number = *it == 'd';
      ++it;
    }
    if (it != ctx.end() && *it != '}') throw format_error("invalid format for SignedMsgType");
    return it;
  }

  auto format(consensus::proto::SignedMsgType type, format_context& ctx) const {
    if (number) return fmt::format_to(ctx.out(), "{}", static_cast<int32_t>(type));
    return fmt::format_to(ctx.out(), "{}", consensus::types::SignedMsgTypeName(type));
  }
};
