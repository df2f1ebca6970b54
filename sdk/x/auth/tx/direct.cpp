/*
 * Produces the bytes to sign for the direct and direct-aux modes. Direct encodes what it is given
 * without looking inside. Direct-aux first works out who pays the fee, if need be by unpacking the
 * first message and asking the signing context for its signers, and encodes its document only when
 * the requesting signer is someone else. The handlers keep no state between calls.
 */
#include "sdk/x/auth/tx/direct.h"

#include <climits>
#include <string>

#include <google/protobuf/dynamic_message.h>
#include <fmt/format.h>

#include "cosmos/tx/v1beta1/tx.pb.h"
#include "sdk/types/tx/sign_doc.h"

namespace sdk::x::auth::tx {

namespace pb = ::cosmos::tx::v1beta1;
namespace xsigning = ::sdk::x::tx::signing;
using google::protobuf::Message;
using platform::Bytes;
using platform::Error;
using platform::Result;

namespace {

// The message packed in `any`: its compiled type when the type resolver knows the URL, else a dynamic
// message of the descriptor the files hold for the name.
Result<std::shared_ptr<Message>> Unpack(const google::protobuf::Any& any, const xsigning::ProtoFileResolver& files,
                                        const xsigning::TypeResolver& types) {
  std::shared_ptr<Message> message;
  if (auto prototype = types.FindMessageByURL(any.type_url())) {
    message.reset((*prototype)->New());
  } else {
    // Only one leading slash is dropped: "/cosmos.bank.v1beta1.MsgSend" is looked up as
    // "cosmos.bank.v1beta1.MsgSend".
    std::string_view name = any.type_url();
    if (name.starts_with('/')) name.remove_prefix(1);
    auto desc = files.FindDescriptorByName(name);
    if (!desc) return desc.error();
    auto factory = std::make_shared<google::protobuf::DynamicMessageFactory>();
    // A dynamic message must not outlive its factory, so the deleter holds a reference that keeps
    // the factory alive until the message is gone.
    message = std::shared_ptr<Message>(factory->GetPrototype(*desc)->New(), [factory](Message* m) { delete m; });
  }
  // Protobuf parsing counts sizes in int, so larger values are refused before the parse.
  if (any.value().size() > INT_MAX || !message->ParseFromString(any.value())) {
    return Error(fmt::format("failed to unmarshal {}: proto: cannot parse invalid wire-format data", any.type_url()));
  }
  return message;
}

}  // namespace

Result<Bytes> DirectHandler::GetSignBytes(const signmode::CallContext&, const signmode::SignerData& signer,
                                          const signmode::TxData& tx) const {
  return ::sdk::types::tx::Marshal(
      ::sdk::types::tx::NewSignDoc(tx.BodyBytes, tx.AuthInfoBytes, signer.ChainID, signer.AccountNumber));
}

signmode::SignMode DirectHandler::Mode() const { return cosmos::tx::signing::v1beta1::SIGN_MODE_DIRECT; }

Result<std::shared_ptr<DirectAuxHandler>> DirectAuxHandler::New(std::shared_ptr<const xsigning::Context> context,
                                                                std::shared_ptr<const xsigning::ProtoFileResolver> files,
                                                                std::shared_ptr<const xsigning::TypeResolver> types) {
  if (!context) return Error("signers context is required");
  // Filling in absent resolvers here lets FeePayer dereference both without a check.
  if (!files) files = xsigning::GlobalFiles();
  if (!types) types = xsigning::GlobalTypes();
  return std::shared_ptr<DirectAuxHandler>(new DirectAuxHandler(std::move(context), std::move(files), std::move(types)));
}

signmode::SignMode DirectAuxHandler::Mode() const { return cosmos::tx::signing::v1beta1::SIGN_MODE_DIRECT_AUX; }

Result<std::string> DirectAuxHandler::FeePayer(const signmode::TxData& tx) const {
  // Absent auth info counts as an empty payer. The conditional yields a temporary string, which
  // the reference keeps alive to the end of the function.
  const std::string& payer = tx.AuthInfo ? tx.AuthInfo->fee().payer() : std::string();
  if (!payer.empty()) return payer;
  if (!tx.Body || tx.Body->messages().empty()) return Error("no signer found");
  auto message = Unpack(tx.Body->messages(0), *fileResolver_, *typeResolver_);
  if (!message) return message.error();
  auto signers = signersContext_->GetSigners(**message);
  if (!signers) return signers.error();
  if (signers->empty()) return Error("no signer found");
  // Signers are raw address bytes. They are turned into text because GetSignBytes compares the
  // payer with the signer's address as strings.
  return signersContext_->AddressCodec()->BytesToString(signers->front());
}

Result<Bytes> DirectAuxHandler::GetSignBytes(const signmode::CallContext&, const signmode::SignerData& signer,
                                             const signmode::TxData& tx) const {
  // A payer that cannot be determined also ends the request, since the check below would have
  // nothing to compare.
  auto payer = FeePayer(tx);
  if (!payer) return payer.error();
  if (*payer == signer.Address) {
    return Error(fmt::format("fee payer {} cannot sign with {}: unauthorized", *payer,
                             signmode::SignModeText(cosmos::tx::signing::v1beta1::SIGN_MODE_DIRECT_AUX)));
  }
  // A signer without a key is not refused: an empty Any takes the key's place in the document.
  const codec::types::Any key =
      signer.PubKey ? codec::types::Any::FromProto(*signer.PubKey) : codec::types::Any();
  return ::sdk::types::tx::Marshal(
      ::sdk::types::tx::NewSignDocDirectAux(tx.BodyBytes, key, signer.ChainID, signer.AccountNumber, signer.Sequence));
}

}  // namespace sdk::x::auth::tx
