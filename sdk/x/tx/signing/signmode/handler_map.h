// sdk/x/tx/signing/signmode/handler_map.h — dispatches a request for sign bytes to the handler of its mode.
#pragma once
#include <map>
#include <memory>
#include <vector>

#include "sdk/x/tx/signing/signmode/sign_mode_handler.h"

namespace sdk::x::tx::signing::signmode {

class HandlerMap {
 public:
  // The first handler's mode is the default; a later handler of a mode replaces an earlier one, while
  // the mode stays listed once per handler. An empty list or an empty slot stops the program.
  explicit HandlerMap(const std::vector<std::shared_ptr<const SignModeHandler>>& handlers);

  // The bytes of `mode`, or "unsuppored sign mode %s" when no handler serves it.
  platform::Result<platform::Bytes> GetSignBytes(const CallContext& context, SignMode mode, const SignerData& signer,
                                                 const TxData& tx) const;

  SignMode DefaultMode() const { return defaultMode_; }
  const std::vector<SignMode>& SupportedModes() const { return modes_; }

 private:
  std::map<SignMode, std::shared_ptr<const SignModeHandler>> signModeHandlers_;
  SignMode defaultMode_{};
  std::vector<SignMode> modes_;
};

inline HandlerMap NewHandlerMap(const std::vector<std::shared_ptr<const SignModeHandler>>& handlers) {
  return HandlerMap(handlers);
}

}  // namespace sdk::x::tx::signing::signmode
