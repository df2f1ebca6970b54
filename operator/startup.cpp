#include "operator/startup.h"

#include <google/protobuf/stubs/logging.h>

#include "consensus/crypto/hybrid/hybrid.h"
#include "sdk/codec/types/options.h"
#include "sdk/types/address.h"
#include "sdk/types/errors/errors.h"
#include "sdk/types/math/denom.h"
#include "security/hybrid/keys.h"

namespace vyrop {
namespace {

void RegisterAll() {
  // Nothing may be written to standard error but the one error line.
  google::protobuf::SetLogHandler(nullptr);
  security::hybrid::CompileChainIdRule();
  sdk::types::errors::RegisterRootErrors();
  sdk::codec::types::CheckGeneratedOptions();
  sdk::types::EnableAddressCaching();
  sdk::types::SetCoinDenomRegex(sdk::types::DefaultCoinDenomRegex);
  consensus::crypto::hybrid::RegisterJsonNames();
}

}  // namespace

void startup() {
  static const bool done = (RegisterAll(), true);
  (void)done;
}

}  // namespace vyrop
