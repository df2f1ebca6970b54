// sdk/x/auth/tx/config/config.h — everything needed to make, sign and read this chain's transactions.
//
// A configuration bundles the builder factory, the binary and JSON transaction coders, the signature
// JSON forms, the sign-mode handler map and the signing context. It is built once and never changes,
// so it may be read from several threads.
//
//   auto config = NewTxConfig(cdc, StandardSignModes(), {});
//   auto builder = config->NewTxBuilder();
//   ... builder->SetMsgs(...), GetSignBytesAdapter(ctx, config->SignModeHandler(), ...) ...
//   auto bytes = config->TxEncoder()(builder->GetTx());
#pragma once
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/bytes.h"
#include "platform/result.h"
#include "sdk/codec/codec.h"
#include "sdk/types/tx/signing/signature.h"
#include "sdk/types/tx_msg.h"
#include "sdk/x/auth/tx/builder.h"
#include "sdk/x/tx/signing/context.h"
#include "sdk/x/tx/signing/signmode/handler_map.h"
#include "sdk/x/tx/signing/signmode/sign_mode.h"
#include "sdk/x/tx/signing/signmode/sign_mode_handler.h"
#include "sdk/x/tx/signing/textual/coins.h"

namespace sdk::x::auth::tx::config {

namespace signmode = ::sdk::x::tx::signing::signmode;
using HandlerPtr = std::shared_ptr<const signmode::SignModeHandler>;

// Every field may be left empty.
struct TxConfigSettings {
  std::shared_ptr<const signmode::HandlerMap> PresetHandlerMap;  // used instead of building one
  std::vector<signmode::SignMode> EnabledModes;                  // empty: StandardSignModes
  std::shared_ptr<const ::sdk::x::tx::signing::Context> SignerContext;
  std::optional<::sdk::x::tx::signing::Options> SignerOptions;  // to build the signing context from
  std::vector<HandlerPtr> ExtraModeHandlers;                     // after the enabled modes' handlers
  // Needed to enable SIGN_MODE_TEXTUAL: the display units of the coins shown.
  ::sdk::x::tx::signing::textual::CoinMetadataQueryFn TextualCoinMetadataQueryFn;
  // Used instead of the standard coders.
  ::sdk::types::TxDecoder BinaryDecoder;
  ::sdk::types::TxEncoder BinaryEncoder;
  ::sdk::types::TxDecoder JsonDecoder;
  ::sdk::types::TxEncoder JsonEncoder;
};

class TxConfig {
 public:
  virtual ~TxConfig() = default;

  // Signature records as signature descriptors in the codec's JSON, and back.
  virtual platform::Result<platform::Bytes> MarshalSignatureJSON(
      const std::vector<::sdk::types::tx::signing::SignatureV2>& signatures) const = 0;
  virtual platform::Result<std::vector<::sdk::types::tx::signing::SignatureV2>> UnmarshalSignatureJSON(
      platform::ByteView json) const = 0;
  // An empty builder bound to the configuration's codec.
  virtual std::shared_ptr<TxBuilder> NewTxBuilder() const = 0;
  virtual const signmode::HandlerMap& SignModeHandler() const = 0;
  virtual const std::shared_ptr<const ::sdk::x::tx::signing::Context>& SigningContext() const = 0;
  virtual const ::sdk::types::TxDecoder& TxDecoder() const = 0;
  virtual const ::sdk::types::TxEncoder& TxEncoder() const = 0;
  virtual const ::sdk::types::TxDecoder& TxJSONDecoder() const = 0;
  virtual const ::sdk::types::TxEncoder& TxJSONEncoder() const = 0;
  // `tx` itself when it is this system's builder; "expected *tx.wrapper, got %T" otherwise.
  virtual platform::Result<std::shared_ptr<TxBuilder>> WrapTxBuilder(std::shared_ptr<::sdk::types::Tx> tx) const = 0;
};

// NewTxConfigWithOptions with only the enabled modes and the extra handlers set; a failure stops the
// program with its text.
std::unique_ptr<TxConfig> NewTxConfig(std::shared_ptr<const codec::Codec> cdc,
                                      std::span<const signmode::SignMode> enabledModes,
                                      std::vector<HandlerPtr> extraModeHandlers);

// Coders left empty are the standard ones over `cdc`. Without a signing context one is built from the
// signing options (NewDefaultSigningOptions when none are given), whose absent file resolver becomes
// the codec registry's; its error is returned. The handler map is the preset one or
// NewSigningHandlerMap's, whose error is returned.
platform::Result<std::unique_ptr<TxConfig>> NewTxConfigWithOptions(std::shared_ptr<const codec::Codec> cdc,
                                                                   TxConfigSettings settings);

// Only the two address codecs: bech32 under the configuration's account and validator-operator
// prefixes ("cosmos", "cosmosvaloper").
::sdk::x::tx::signing::Options NewDefaultSigningOptions();

// One handler per enabled mode (StandardSignModes when none are enabled), in order, then the extra
// handlers: direct, direct-aux (with the signing context, given or built from the options), legacy
// amino JSON (with the options' resolvers), textual (with the coin-metadata query and the options'
// resolvers). Enabling SIGN_MODE_TEXTUAL without a query fails with "cannot enable SIGN_MODE_TEXTUAL
// without a TextualCoinMetadataQueryFn"; enabling a mode without a handler (0, 191,
// an unknown number) stops the program with "nil handler".
platform::Result<signmode::HandlerMap> NewSigningHandlerMap(const TxConfigSettings& settings);

}  // namespace sdk::x::auth::tx::config
