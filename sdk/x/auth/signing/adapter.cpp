/*
 * Produces the bytes one signer signs by joining three things: the transaction's signing view, the
 * signer's account data with its key packed into an Any, and the handler map that picks the
 * encoding for the mode. It keeps no state of its own.
 */
#include "sdk/x/auth/signing/adapter.h"

#include <fmt/format.h>

#include "sdk/codec/types/any.h"

namespace sdk::x::auth::signing {

using platform::Error;
using platform::Result;

namespace {

bool Convertible(signmode::SignMode mode) {
  using namespace cosmos::tx::signing::v1beta1;
  return mode == SIGN_MODE_DIRECT || mode == SIGN_MODE_TEXTUAL || mode == SIGN_MODE_DIRECT_AUX ||
         mode == SIGN_MODE_LEGACY_AMINO_JSON;
}

}  // namespace

Result<platform::Bytes> GetSignBytesAdapter(const signmode::CallContext& context, const signmode::HandlerMap& handlers,
                                            signmode::SignMode mode, const SignerData& signer,
                                            const ::sdk::types::Tx& tx) {
  const auto* adaptable = dynamic_cast<const signmode::V2AdaptableTx*>(&tx);
  if (adaptable == nullptr) return Error(fmt::format("expected tx to be V2AdaptableTx, got {}", tx.TypeName()));
  // Taken before the mode is checked, so the cached encodings are filled even when the mode is
  // then refused.
  const signmode::TxData data = adaptable->GetSigningTxData();
  if (!Convertible(mode)) return Error(fmt::format("unsupported sign mode {}", signmode::SignModeText(mode)));

  // The key starts out unset, so a signer without one reaches the handlers with no key instead of
  // an empty Any.
  signmode::SignerData handed{signer.Address, signer.ChainID, signer.AccountNumber, signer.Sequence, std::nullopt};
  if (signer.PubKey) {
    auto any = codec::types::Any::New(crypto::types::AsProtoMessage(signer.PubKey));
    if (!any) return any.error();
    handed.PubKey = any->ToProto();
  }
  return handlers.GetSignBytes(context, mode, handed, data);
}

}  // namespace sdk::x::auth::signing
