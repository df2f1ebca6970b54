// sdk/x/tx/signing/signmode/sign_mode_handler.h — the interface of one sign mode.
#pragma once
#include "platform/bytes.h"
#include "platform/result.h"
#include "sdk/x/tx/signing/signmode/sign_mode.h"
#include "sdk/x/tx/signing/signmode/signer_data.h"

namespace sdk::x::tx::signing::signmode {

// The caller's context, handed through to the handler unchanged; handlers that need values from the
// caller (a metadata query, for example) look for their own derived type.
class CallContext {
 public:
  virtual ~CallContext() = default;
};

class SignModeHandler {
 public:
  virtual ~SignModeHandler() = default;
  // The bytes the signer signs under this mode.
  virtual platform::Result<platform::Bytes> GetSignBytes(const CallContext& context, const SignerData& signer,
                                                         const TxData& tx) const = 0;
  virtual SignMode Mode() const = 0;
};

}  // namespace sdk::x::tx::signing::signmode
