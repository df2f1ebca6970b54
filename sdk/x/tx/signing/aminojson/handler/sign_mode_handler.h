// sdk/x/tx/signing/aminojson/handler/sign_mode_handler.h — the legacy amino JSON sign mode.
//
// The signer signs one compact JSON document, the amino sign document: account number, sequence,
// chain identifier, memo, timeout, fee and the messages, written by the amino JSON encoder. It serves
// signers that can only show and sign the legacy JSON form.
#pragma once
#include <memory>
#include <optional>

#include "platform/bytes.h"
#include "platform/result.h"
#include "sdk/x/tx/signing/aminojson/encoder.h"
#include "sdk/x/tx/signing/resolvers.h"
#include "sdk/x/tx/signing/signmode/sign_mode_handler.h"

namespace sdk::x::tx::signing::aminojson::handler {

struct SignModeHandlerOptions {
  std::shared_ptr<const ProtoFileResolver> FileResolver;      // absent: the compiled schema files
  std::shared_ptr<const signing::TypeResolver> TypeResolver;  // absent: the compiled message types
  // A ready encoder, copied and used with its own resolvers; absent: one built from the two above
  // with sorted fields, enumerations as numbers, amino names in wrappers and maps refused.
  std::optional<aminojson::Encoder> Encoder;
};

class SignModeHandler final : public signmode::SignModeHandler {
 public:
  explicit SignModeHandler(SignModeHandlerOptions options);

  // The amino sign document of `tx` for `signer`. Refuses, in this order: body bytes with any unknown
  // field (the descriptor check's error), a body with extension options, an empty signer address and
  // an auth info without fee. The context is not used.
  platform::Result<platform::Bytes> GetSignBytes(const signmode::CallContext& context, const signmode::SignerData& signer,
                                                 const signmode::TxData& tx) const override;

  signmode::SignMode Mode() const override;

 private:
  std::shared_ptr<const ProtoFileResolver> fileResolver_;
  std::shared_ptr<const signing::TypeResolver> typeResolver_;
  aminojson::Encoder encoder_;
};

// Never fails.
std::shared_ptr<SignModeHandler> NewSignModeHandler(SignModeHandlerOptions options = {});

}  // namespace sdk::x::tx::signing::aminojson::handler
