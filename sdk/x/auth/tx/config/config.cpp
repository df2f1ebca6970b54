/*
 * Puts together a transaction configuration: four coders, a map of sign-mode handlers and a
 * signing context around one codec. NewTxConfig fills a settings object and passes it to
 * NewTxConfigWithOptions, which keeps what the settings supply and makes defaults for the rest,
 * calling NewSigningHandlerMap when no map is preset. The order matters there: the signing context
 * is made first and stored in the settings, so the handlers are built on the same context that the
 * finished configuration returns.
 */
#include "sdk/x/auth/tx/config/config.h"

#include <utility>

#include "platform/error.h"
#include "sdk/types/bech32_codec.h"
#include "sdk/types/config.h"
#include "sdk/types/tx/signing/json.h"
#include "sdk/x/auth/tx/coders.h"
#include "sdk/x/auth/tx/direct.h"
#include "sdk/x/tx/signing/aminojson/handler/sign_mode_handler.h"
#include "sdk/x/tx/signing/resolvers.h"
#include "sdk/x/tx/signing/textual/handler.h"

namespace sdk::x::auth::tx::config {
namespace {

using platform::Error;
using platform::Result;
namespace txsigning = ::sdk::x::tx::signing;
using ::sdk::types::tx::signing::SignatureV2;

// Set up once by the constructor and read-only afterwards, as every method is const. The getters
// return references into the object, so a caller must not keep them longer than the configuration.
// The codec and the handler map are dereferenced without a check and must not be null.
class config final : public TxConfig {
 public:
  config(std::shared_ptr<const codec::Codec> cdc, std::shared_ptr<const signmode::HandlerMap> handler,
         ::sdk::types::TxDecoder decoder, ::sdk::types::TxEncoder encoder, ::sdk::types::TxDecoder jsonDecoder,
         ::sdk::types::TxEncoder jsonEncoder, std::shared_ptr<const txsigning::Context> signingContext)
      : handler_(std::move(handler)),
        decoder_(std::move(decoder)),
        encoder_(std::move(encoder)),
        jsonDecoder_(std::move(jsonDecoder)),
        jsonEncoder_(std::move(jsonEncoder)),
        protoCodec_(std::move(cdc)),
        signingContext_(std::move(signingContext)) {}

  Result<platform::Bytes> MarshalSignatureJSON(const std::vector<SignatureV2>& signatures) const override {
    return ::sdk::types::tx::signing::MarshalSignatureJSON(*protoCodec_, signatures);
  }
  Result<std::vector<SignatureV2>> UnmarshalSignatureJSON(platform::ByteView json) const override {
    return ::sdk::types::tx::signing::UnmarshalSignatureJSON(*protoCodec_, json);
  }
  // Each call gives a new builder that shares this codec.
  std::shared_ptr<TxBuilder> NewTxBuilder() const override { return std::make_shared<wrapper>(protoCodec_); }
  const signmode::HandlerMap& SignModeHandler() const override { return *handler_; }
  const std::shared_ptr<const txsigning::Context>& SigningContext() const override { return signingContext_; }
  const ::sdk::types::TxDecoder& TxDecoder() const override { return decoder_; }
  const ::sdk::types::TxEncoder& TxEncoder() const override { return encoder_; }
  const ::sdk::types::TxDecoder& TxJSONDecoder() const override { return jsonDecoder_; }
  const ::sdk::types::TxEncoder& TxJSONEncoder() const override { return jsonEncoder_; }
  // Accepts only a transaction that AsWrapper recognises; another type gets its error.
  Result<std::shared_ptr<TxBuilder>> WrapTxBuilder(std::shared_ptr<::sdk::types::Tx> tx) const override {
    auto builder = AsWrapper(tx);
    if (!builder) return builder.error();
    return std::shared_ptr<TxBuilder>(std::move(*builder));
  }

 private:
  std::shared_ptr<const signmode::HandlerMap> handler_;
  ::sdk::types::TxDecoder decoder_;
  ::sdk::types::TxEncoder encoder_;
  ::sdk::types::TxDecoder jsonDecoder_;
  ::sdk::types::TxEncoder jsonEncoder_;
  std::shared_ptr<const codec::Codec> protoCodec_;
  std::shared_ptr<const txsigning::Context> signingContext_;
};

}  // namespace

// The address prefixes are read from the global configuration at the time of the call, so they
// have to be set before. The file and type resolvers are left for the caller to fill.
txsigning::Options NewDefaultSigningOptions() {
  const auto& addresses = ::sdk::types::GetConfig();
  txsigning::Options options;
  options.address_codec = std::make_shared<::sdk::types::Bech32Codec>(addresses.GetBech32AccountAddrPrefix());
  options.validator_address_codec = std::make_shared<::sdk::types::Bech32Codec>(addresses.GetBech32ValidatorAddrPrefix());
  return options;
}

Result<signmode::HandlerMap> NewSigningHandlerMap(const TxConfigSettings& settings) {
  const txsigning::Options options = settings.SignerOptions ? *settings.SignerOptions : NewDefaultSigningOptions();

  // A context from the settings is used as it is. `options` then only supplies resolvers to the
  // handlers, so the two should describe the same types.
  std::shared_ptr<const txsigning::Context> context = settings.SignerContext;
  if (!context) {
    auto made = txsigning::NewContext(options);
    if (!made) return made.error();
    context = std::move(*made);
  }

  // An empty list means the standard modes, not none. The span copies nothing; it stays valid
  // because `settings` outlives it.
  const std::span<const signmode::SignMode> enabled =
      settings.EnabledModes.empty() ? signmode::StandardSignModes() : std::span<const signmode::SignMode>(settings.EnabledModes);

  // All slots exist from the start and are null until filled: the enabled modes first, the extra
  // handlers after them. Two modes and one extra handler give three slots, with the extra one at
  // index 2.
  std::vector<HandlerPtr> handlers(enabled.size() + settings.ExtraModeHandlers.size());
  for (size_t i = 0; i < enabled.size(); ++i) {
    switch (enabled[i]) {
      case signmode::SignMode::SIGN_MODE_DIRECT:
        handlers[i] = std::make_shared<DirectHandler>();
        break;
      case signmode::SignMode::SIGN_MODE_TEXTUAL:
      {
        // Checked first, so the caller learns what to give rather than the handler's own complaint.
        if (!settings.TextualCoinMetadataQueryFn) {
          return Error("cannot enable SIGN_MODE_TEXTUAL without a TextualCoinMetadataQueryFn");
        }
        auto textual = txsigning::textual::NewSignModeHandler({
            .CoinMetadataQuerier = settings.TextualCoinMetadataQueryFn,
            .FileResolver = options.file_resolver,
            .TypeResolver = options.type_resolver,
        });
        if (!textual) return textual.error();
        handlers[i] = std::move(*textual);
        break;
      }
      case signmode::SignMode::SIGN_MODE_DIRECT_AUX: {
        // The file resolver comes from the context and not from `options`, so it is there even
        // when the caller gave a context without options. The type resolver falls back to the
        // global types.
        auto aux = DirectAuxHandler::New(context, context->FileResolver(),
                                         options.type_resolver ? options.type_resolver : txsigning::GlobalTypes());
        if (!aux) return aux.error();
        handlers[i] = std::move(*aux);
        break;
      }
      case signmode::SignMode::SIGN_MODE_LEGACY_AMINO_JSON:
        handlers[i] = txsigning::aminojson::handler::NewSignModeHandler({
            .FileResolver = options.file_resolver,
            .TypeResolver = options.type_resolver,
            .Encoder = std::nullopt,
        });
        break;
      default:
        break;  // no handler: the map refuses the empty slot
    }
  }
  std::copy(settings.ExtraModeHandlers.begin(), settings.ExtraModeHandlers.end(), handlers.begin() + enabled.size());
  return signmode::NewHandlerMap(handlers);
}

// The default coders take their shares of `cdc` first; it is moved into the configuration only at
// the end, so code that needs it belongs before the return.
Result<std::unique_ptr<TxConfig>> NewTxConfigWithOptions(std::shared_ptr<const codec::Codec> cdc,
                                                         TxConfigSettings settings) {
  ::sdk::types::TxDecoder decoder = settings.BinaryDecoder ? settings.BinaryDecoder : DefaultTxDecoder(cdc);
  ::sdk::types::TxEncoder encoder = settings.BinaryEncoder ? settings.BinaryEncoder : DefaultTxEncoder();
  ::sdk::types::TxDecoder jsonDecoder = settings.JsonDecoder ? settings.JsonDecoder : DefaultJSONTxDecoder(cdc);
  ::sdk::types::TxEncoder jsonEncoder = settings.JsonEncoder ? settings.JsonEncoder : DefaultJSONTxEncoder(cdc);

  if (!settings.SignerContext) {
    txsigning::Options options = settings.SignerOptions ? *settings.SignerOptions : NewDefaultSigningOptions();
    // Ties the context to the files the codec's registry knows, unless the caller chose a
    // resolver.
    if (!options.file_resolver) options.file_resolver = cdc->InterfaceRegistry().FileResolver();
    auto made = txsigning::NewContext(options);
    if (!made) return made.error();
    // Stored back so that NewSigningHandlerMap finds it and does not make a second context.
    settings.SignerContext = std::move(*made);
    // The handler map is built from these same options.
    settings.SignerOptions = std::move(options);
  }

  // A preset map wins outright: enabled modes and extra handlers in the settings are then not
  // looked at. The context above is made all the same, because SigningContext returns it.
  std::shared_ptr<const signmode::HandlerMap> handler = settings.PresetHandlerMap;
  if (!handler) {
    auto built = NewSigningHandlerMap(settings);
    if (!built) return built.error();
    handler = std::make_shared<const signmode::HandlerMap>(std::move(*built));
  }

  return std::unique_ptr<TxConfig>(std::make_unique<config>(std::move(cdc), std::move(handler), std::move(decoder),
                                                            std::move(encoder), std::move(jsonDecoder),
                                                            std::move(jsonEncoder), settings.SignerContext));
}

std::unique_ptr<TxConfig> NewTxConfig(std::shared_ptr<const codec::Codec> cdc,
                                      std::span<const signmode::SignMode> enabledModes,
                                      std::vector<HandlerPtr> extraModeHandlers) {
  TxConfigSettings settings;
  // Copies the modes, so the caller's array need not outlive the call. An empty span ends up as
  // the standard modes.
  settings.EnabledModes.assign(enabledModes.begin(), enabledModes.end());
  settings.ExtraModeHandlers = std::move(extraModeHandlers);
  auto made = NewTxConfigWithOptions(std::move(cdc), std::move(settings));
  // A failure goes to platform::fatal with its text and is not returned. A caller who wants to
  // handle errors, or needs SIGN_MODE_TEXTUAL with its metadata query, which has no parameter
  // here, uses NewTxConfigWithOptions.
  if (!made) platform::fatal(made.error().text());
  return std::move(*made);
}

}  // namespace sdk::x::auth::tx::config
