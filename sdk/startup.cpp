/*
 * Runs the start-up steps of the sdk layer in one fixed sequence, behind a guard that lets the
 * sequence run once per process. The steps write to state kept by other modules, so order matters
 * where they share it: the error table and the legacy codec are each filled by several calls in
 * turn. No step hands a result back to this code.
 */
#include "sdk/startup.h"

#include "sdk/client/fallback_codec.h"
#include "sdk/codec/legacy/legacy.h"
#include "sdk/codec/types/marshal.h"
#include "sdk/codec/types/options.h"
#include "sdk/codec/unknownproto/unknownproto.h"
#include "sdk/crypto/codec/codec.h"
#include "sdk/crypto/hd/bcrypt_encoding.h"
#include "sdk/crypto/keyring/legacy_info.h"
#include "sdk/crypto/keyring/record.h"
#include "sdk/crypto/keys/multisig/multisig.h"
#include "sdk/crypto/keys/secp256r1/secp256r1.h"
#include "sdk/crypto/ledger/ledger.h"
#include "sdk/crypto/types/bitarray/compact_bit_array.h"
#include "sdk/server/config/toml.h"
#include "sdk/types/address.h"
#include "sdk/types/errors/errors.h"
#include "sdk/types/math/denom.h"
#include "sdk/types/tx/records/simulation.h"
#include "sdk/x/authz/errors.h"
#include "sdk/x/bank/types/errors.h"
#include "sdk/x/distribution/types/errors.h"
#include "sdk/x/gov/types/errors.h"
#include "sdk/x/protocolpool/types/errors.h"
#include "sdk/x/slashing/types/errors.h"
#include "sdk/x/staking/types/errors.h"
#include "sdk/x/tx/signing/aminojson/encoder.h"
#include "sdk/x/tx/signing/textual/patterns.h"

namespace sdk {
namespace {

void RegisterAll() {
  // The error table takes the root codespace "sdk" first, then "tx", then the modules' codespaces.
  types::errors::RegisterRootErrors();
  codec::unknownproto::RegisterErrors();
  x::staking::types::RegisterErrors();
  x::slashing::types::RegisterErrors();
  x::bank::types::RegisterErrors();
  x::authz::RegisterErrors();
  x::distribution::types::RegisterErrors();
  x::gov::types::RegisterErrors();
  x::protocolpool::types::RegisterErrors();
  codec::types::CheckGeneratedOptions();
  codec::types::RegisterNumericChecks();
  types::EnableAddressCaching();
  types::SetCoinDenomRegex(types::DefaultCoinDenomRegex);
  crypto::types::bitarray::CompileCompactBitArrayPattern();
  crypto::keys::secp256r1::Init();
  client::BuildFallbackCodec();
  // The shared legacy codec is filled in this order: the key types, the consensus evidence, the sdk's own
  // types, the keyring records.
  crypto::cryptocodec::RegisterCrypto(codec::legacy::Cdc());
  codec::RegisterEvidences(codec::legacy::Cdc());
  codec::legacy::RegisterLegacyAminoCodec(codec::legacy::Cdc());
  crypto::keyring::RegisterLegacyAminoCodec(codec::legacy::Cdc());
  crypto::keys::multisig::RegisterAminoCdc();
  types::tx::records::InitSimulationPubKey();
  x::tx::signing::aminojson::RegisterCustomTypeOption();
  crypto::hd::BuildBcryptEncoding();
  crypto::keyring::InitKeyTypeNames();
  crypto::ledger::InitLedger();
  // Hands over RegisterCrypto itself, the function that put the key types into the shared codec
  // above, without calling it here.
  crypto::ledger::RegisterAminoCdc(crypto::cryptocodec::RegisterCrypto);
  // With no argument this parses the built-in template, so the step is a syntax check and renders
  // nothing.
  server::config::ParseAppConfigTemplate();
  x::tx::signing::textual::CompilePatterns();
}

}  // namespace

void startup() {
  // The comma expression runs the steps for their effect and yields true. The language initialises
  // a local static once and makes other threads wait meanwhile. No step may call startup() itself,
  // because re-entering this initialisation is undefined behaviour.
  static const bool done = (RegisterAll(), true);
  (void)done;
}

}  // namespace sdk
