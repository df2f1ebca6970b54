/*
 * Converts between typed messages and Any values, with the Any's cached value as the typed side.
 * Values packed by SetMsgs can be read back by GetMsgs at once, while values taken from the wire
 * must pass through UnpackInterfaces first.
 */
#include "sdk/types/tx/records/msgs.h"

#include <fmt/format.h>

namespace sdk::types::tx::records {

using platform::Error;
using platform::Result;

Result<std::vector<Any>> SetMsgs(const std::vector<MsgPtr>& msgs) {
  std::vector<Any> anys;
  anys.reserve(msgs.size());
  for (const auto& msg : msgs) {
    auto any = Any::New(msg);
    if (!any) return any.error();
    anys.push_back(std::move(*any));
  }
  return anys;
}

Result<std::vector<MsgPtr>> GetMsgs(const std::vector<Any>& anys, std::string_view name) {
  std::vector<MsgPtr> msgs;
  msgs.reserve(anys.size());
  for (const auto& any : anys) {
    if (!any.cached_value()) {
      return Error(fmt::format("any cached value is nil, {} messages must be correctly packed any values", name));
    }
    msgs.push_back(any.cached_value());
  }
  return msgs;
}

Result<void> UnpackInterfaces(const codec::types::AnyUnpacker& unpacker, std::vector<Any>& anys) {
  for (auto& any : anys) {
    // `msg` is dropped after each round; what remains is the cached value set in the Any itself.
    MsgPtr msg;
    VYROP_TRY(unpacker.Unpack<codec::types::Msg>(&any, &msg));
  }
  return platform::Ok();
}

}  // namespace sdk::types::tx::records
