/*
 * Keeps one handler per sign mode in a map that the constructor fills and GetSignBytes only reads.
 */
#include "sdk/x/tx/signing/signmode/handler_map.h"

#include <fmt/format.h>

namespace sdk::x::tx::signing::signmode {

HandlerMap::HandlerMap(const std::vector<std::shared_ptr<const SignModeHandler>>& handlers) {
  if (handlers.empty()) platform::fatal("no handlers");
  for (const auto& handler : handlers) {
    if (!handler) platform::fatal("nil handler");
    const SignMode mode = handler->Mode();
    // Must come before the push_back below, since an empty list marks the first handler. Modes 3,
    // 1, 3 give default 3, the listed modes 3, 1, 3 and two map entries, with the last handler
    // serving 3.
    if (modes_.empty()) defaultMode_ = mode;
    signModeHandlers_[mode] = handler;
    modes_.push_back(mode);
  }
}

platform::Result<platform::Bytes> HandlerMap::GetSignBytes(const CallContext& context, SignMode mode,
                                                           const SignerData& signer, const TxData& tx) const {
  const auto it = signModeHandlers_.find(mode);
  // The misspelling is part of the text callers and tests match on.
  if (it == signModeHandlers_.end()) return platform::Error(fmt::format("unsuppored sign mode {}", SignModeText(mode)));
  return it->second->GetSignBytes(context, signer, tx);
}

}  // namespace sdk::x::tx::signing::signmode
