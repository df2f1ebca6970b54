#include "operator/startup.h"

#include <google/protobuf/stubs/logging.h>

#include "consensus/crypto/ed25519/ed25519.h"
#include "consensus/crypto/hybrid/hybrid.h"
#include "consensus/crypto/secp256k1/secp256k1.h"
#include "consensus/crypto/sr25519/sr25519.h"
#include "sdk/client/fallback_codec.h"
#include "sdk/codec/legacy/legacy.h"
#include "sdk/codec/types/options.h"
#include "sdk/codec/unknownproto/unknownproto.h"
#include "sdk/crypto/codec/codec.h"
#include "sdk/crypto/keys/multisig/multisig.h"
#include "sdk/crypto/keys/secp256r1/secp256r1.h"
#include "sdk/crypto/types/bitarray/compact_bit_array.h"
#include "sdk/types/address.h"
#include "sdk/types/errors/errors.h"
#include "sdk/types/math/denom.h"
#include "sdk/types/tx/records/simulation.h"
#include "sdk/x/tx/signing/aminojson/encoder.h"
#include "security/hybrid/keys.h"

namespace vyrop {
namespace {

void RegisterAll() {
  // Nothing may be written to standard error but the one error line.
  google::protobuf::SetLogHandler(nullptr);
  security::hybrid::CompileChainIdRule();
  sdk::types::errors::RegisterRootErrors();
  sdk::codec::unknownproto::RegisterErrors();
  sdk::codec::types::CheckGeneratedOptions();
  sdk::types::EnableAddressCaching();
  sdk::types::SetCoinDenomRegex(sdk::types::DefaultCoinDenomRegex);
  sdk::crypto::types::bitarray::CompileCompactBitArrayPattern();
  sdk::crypto::keys::secp256r1::Init();
  consensus::crypto::hybrid::RegisterJsonNames();
  consensus::crypto::ed25519::RegisterJsonNames();
  consensus::crypto::secp256k1::RegisterJsonNames();
  consensus::crypto::sr25519::RegisterJsonNames();
  sdk::client::BuildFallbackCodec();
  sdk::crypto::cryptocodec::RegisterCrypto(sdk::codec::legacy::Cdc());
  sdk::codec::legacy::RegisterLegacyAminoCodec(sdk::codec::legacy::Cdc());
  sdk::crypto::keys::multisig::RegisterAminoCdc();
  sdk::types::tx::records::InitSimulationPubKey();
  sdk::x::tx::signing::aminojson::RegisterCustomTypeOption();
}

}  // namespace

void startup() {
  static const bool done = (RegisterAll(), true);
  (void)done;
}

}  // namespace vyrop
