// sdk/x/tx/signing/textual/handler.h — the textual sign mode: a transaction shown as screens, and those screens
// as the sign bytes.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <google/protobuf/descriptor.h>

#include "sdk/x/tx/signing/resolvers.h"
#include "sdk/x/tx/signing/signmode/sign_mode_handler.h"
#include "sdk/x/tx/signing/textual/coins.h"
#include "sdk/x/tx/signing/textual/value_renderer.h"

namespace sdk::x::tx::signing::textual {

struct SignModeOptions {
  CoinMetadataQueryFn CoinMetadataQuerier;           // required
  std::shared_ptr<const ProtoFileResolver> FileResolver;  // empty: the process-wide files
  std::shared_ptr<const signing::TypeResolver> TypeResolver;     // empty: the process-wide types
};

// Renderers made by the handler point back to it, so it must outlive them.
class SignModeHandler final : public signmode::SignModeHandler {
 public:
  // Use NewSignModeHandler.
  explicit SignModeHandler(SignModeOptions options);

  Result<platform::Bytes> GetSignBytes(const CallContext& context, const signmode::SignerData& signer,
                                       const signmode::TxData& tx) const override;
  signmode::SignMode Mode() const override { return signmode::SignMode::SIGN_MODE_TEXTUAL; }
  uint64_t SpecVersion() const { return 0; }

  // By the field's kind; map fields and the kinds without a renderer fail ("value renderers cannot format
  // value of type map", "value renderers cannot format value of type %s").
  Result<std::shared_ptr<const ValueRenderer>> GetFieldValueRenderer(
      const google::protobuf::FieldDescriptor* field) const;
  // The defined renderer of the type, else a new message renderer.
  std::shared_ptr<const ValueRenderer> GetMessageValueRenderer(const google::protobuf::Descriptor* desc) const;

  // Put in or replace an entry.
  void DefineScalar(const std::string& scalar, ValueRendererCreator creator);
  void DefineMessageRenderer(const std::string& full_name, std::shared_ptr<const ValueRenderer> renderer);

  const ProtoFileResolver& FileResolver() const { return *fileResolver_; }
  const signing::TypeResolver& TypeResolver() const { return *typeResolver_; }
  const CoinMetadataQueryFn& CoinMetadataQuerier() const { return coinMetadataQuerier_; }

  // Screens shown for the signer and transaction, as GetSignBytes encodes them.
  Result<std::vector<Screen>> Screens(const CallContext& context, const signmode::SignerData& signer,
                                      const signmode::TxData& tx) const;

 private:
  void FillTables();

  std::shared_ptr<const ProtoFileResolver> fileResolver_;
  std::shared_ptr<const signing::TypeResolver> typeResolver_;
  CoinMetadataQueryFn coinMetadataQuerier_;
  std::optional<std::map<std::string, ValueRendererCreator, std::less<>>> scalars_;
  std::optional<std::map<std::string, std::shared_ptr<const ValueRenderer>, std::less<>>> messages_;
};

// Fails with "coinMetadataQuerier must be non-empty" without a query function.
Result<std::shared_ptr<SignModeHandler>> NewSignModeHandler(SignModeOptions options);

// The renderer of the TextualData message: Format gives the transaction's screens, Parse reads them back.
std::shared_ptr<const ValueRenderer> NewTxValueRenderer(const SignModeHandler* handler);

}  // namespace sdk::x::tx::signing::textual
