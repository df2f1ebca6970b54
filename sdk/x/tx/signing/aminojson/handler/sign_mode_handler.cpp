/*
 * Turns a transaction and one signer's data into the JSON bytes that this signer signs.
 * GetSignBytes first runs its refusals, then copies the signer's data, the body and the fee into
 * one AminoSignDoc and hands it to the encoder, which alone decides the exact text. The
 * unknown-field check reads the raw body bytes while the document is filled from the parsed
 * records, so the caller must supply both from the same transaction.
 */
#include "sdk/x/tx/signing/aminojson/handler/sign_mode_handler.h"

#include <fmt/format.h>

#include "aminojson.pb.h"
#include "cosmos/tx/v1beta1/tx.pb.h"
#include "sdk/codec/unknownproto/unknownproto.h"

namespace sdk::x::tx::signing::aminojson::handler {
namespace {

using platform::Error;
namespace txpb = ::cosmos::tx::v1beta1;

std::string ModeText() { return signmode::SignModeText(signmode::SignMode::SIGN_MODE_LEGACY_AMINO_JSON); }

}  // namespace

// The file resolver gets its fallback here because GetSignBytes dereferences it for the
// unknown-field check. A ready encoder is taken as it is, so the resolvers in the options then
// have no effect on the JSON.
SignModeHandler::SignModeHandler(SignModeHandlerOptions options)
    : fileResolver_(options.FileResolver ? options.FileResolver : GlobalFiles()),
      typeResolver_(options.TypeResolver ? options.TypeResolver : GlobalTypes()) {
  if (options.Encoder) {
    encoder_ = *options.Encoder;
  } else {
    // Absent resolvers stay absent so the encoder applies its own defaults.
    EncoderOptions encoderOptions;
    encoderOptions.FileResolver = options.FileResolver;
    encoderOptions.TypeResolver = options.TypeResolver;
    encoder_ = NewEncoder(encoderOptions);
  }
}

signmode::SignMode SignModeHandler::Mode() const { return signmode::SignMode::SIGN_MODE_LEGACY_AMINO_JSON; }

platform::Result<platform::Bytes> SignModeHandler::GetSignBytes(const signmode::CallContext& /*context*/,
                                                                const signmode::SignerData& signer,
                                                                const signmode::TxData& tx) const {
  // This mode signs what the JSON shows, so the body may carry nothing the schemas do not describe.
  auto checked = codec::unknownproto::RejectUnknownFieldsByDescriptor(
      tx.BodyBytes, *txpb::TxBody::descriptor(), /*allow_unknown_non_criticals=*/false, *fileResolver_,
      codec::unknownproto::kRecursionLimit);
  if (!checked) return checked.error();

  // An absent body record is read as an empty one: it leads to a document without messages, not to
  // a failure.
  const txpb::TxBody& body = tx.Body ? *tx.Body : txpb::TxBody::default_instance();
  if (body.extension_options_size() > 0 || body.non_critical_extension_options_size() > 0) {
    return Error(fmt::format("{} does not support protobuf extension options: invalid request", ModeText()));
  }
  if (signer.Address.empty()) {
    return Error(fmt::format("got empty address in {} handler: invalid request", ModeText()));
  }
  // A fee that is present but empty passes, since has_fee looks at presence and not at content.
  if (!tx.AuthInfo || !tx.AuthInfo->has_fee()) return Error("fee cannot be nil when tipper is not signer");
  const txpb::Fee& fee = tx.AuthInfo->fee();

  AminoSignDoc doc;
  doc.set_account_number(signer.AccountNumber);
  doc.set_sequence(signer.Sequence);
  doc.set_timeout_height(body.timeout_height());
  doc.set_chain_id(signer.ChainID);
  doc.set_memo(body.memo());
  AminoSignFee* docFee = doc.mutable_fee();
  *docFee->mutable_amount() = fee.amount();
  docFee->set_gas(fee.gas_limit());
  docFee->set_payer(fee.payer());
  docFee->set_granter(fee.granter());
  *doc.mutable_msgs() = body.messages();
  doc.set_unordered(body.unordered());
  // mutable_timeout_timestamp marks the field as present even for a zero time, so it is touched
  // only when the body has one.
  if (body.has_timeout_timestamp()) *doc.mutable_timeout_timestamp() = body.timeout_timestamp();

  return encoder_.Marshal(doc);
}

std::shared_ptr<SignModeHandler> NewSignModeHandler(SignModeHandlerOptions options) {
  return std::make_shared<SignModeHandler>(std::move(options));
}

}  // namespace sdk::x::tx::signing::aminojson::handler
