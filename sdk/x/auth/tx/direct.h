// sdk/x/auth/tx/direct.h — the direct and direct-aux sign modes.
//
// Direct signs the exact body and auth-info encodings with the chain and account number. Direct-aux
// lets a signer who does not pay the fee sign the body alone, with its own key and sequence.
#pragma once
#include <memory>

#include "platform/bytes.h"
#include "platform/result.h"
#include "sdk/x/tx/signing/context.h"
#include "sdk/x/tx/signing/resolvers.h"
#include "sdk/x/tx/signing/signmode/sign_mode_handler.h"

namespace sdk::x::auth::tx {

namespace signmode = ::sdk::x::tx::signing::signmode;

class DirectHandler final : public signmode::SignModeHandler {
 public:
  // The encoded SignDoc of the body and auth-info bytes, the chain identifier and the account number.
  platform::Result<platform::Bytes> GetSignBytes(const signmode::CallContext& context, const signmode::SignerData& signer,
                                                 const signmode::TxData& tx) const override;
  signmode::SignMode Mode() const override;
};

class DirectAuxHandler final : public signmode::SignModeHandler {
 public:
  // Without a signing context: "signers context is required". Absent resolvers are the process-wide ones.
  static platform::Result<std::shared_ptr<DirectAuxHandler>> New(
      std::shared_ptr<const ::sdk::x::tx::signing::Context> context,
      std::shared_ptr<const ::sdk::x::tx::signing::ProtoFileResolver> files,
      std::shared_ptr<const ::sdk::x::tx::signing::TypeResolver> types);

  // The encoded SignDocDirectAux of the body bytes and the signer's key, chain, account number and
  // sequence; never a tip nor the auth info. The fee payer (the fee's payer text, else the first signer
  // of the first message) cannot sign this way: "fee payer %s cannot sign with SIGN_MODE_DIRECT_AUX:
  // unauthorized". A body without messages and without payer fails with "no signer found".
  platform::Result<platform::Bytes> GetSignBytes(const signmode::CallContext& context, const signmode::SignerData& signer,
                                                 const signmode::TxData& tx) const override;
  signmode::SignMode Mode() const override;

 private:
  DirectAuxHandler(std::shared_ptr<const ::sdk::x::tx::signing::Context> context,
                   std::shared_ptr<const ::sdk::x::tx::signing::ProtoFileResolver> files,
                   std::shared_ptr<const ::sdk::x::tx::signing::TypeResolver> types)
      : signersContext_(std::move(context)), fileResolver_(std::move(files)), typeResolver_(std::move(types)) {}

  platform::Result<std::string> FeePayer(const signmode::TxData& tx) const;

  std::shared_ptr<const ::sdk::x::tx::signing::Context> signersContext_;
  std::shared_ptr<const ::sdk::x::tx::signing::ProtoFileResolver> fileResolver_;
  std::shared_ptr<const ::sdk::x::tx::signing::TypeResolver> typeResolver_;
};

}  // namespace sdk::x::auth::tx
