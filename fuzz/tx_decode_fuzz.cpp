// The transaction decoder (canonical raw layout, unknown-field rejection, unpacking), with the registry and
// configuration the prepare command builds, then the readers a decoded transaction feeds: signers, keys,
// signatures, fee, the basic checks and the sign bytes of every standard mode. What decodes re-encodes to
// bytes that decode and re-encode to themselves.
#include "fuzz/fuzz.h"
#include "operator/interfaces.h"
#include "sdk/codec/proto_codec.h"
#include "sdk/codec/types/interface_registry.h"
#include "sdk/x/auth/tx/coders.h"
#include "sdk/x/auth/tx/config/config.h"

namespace {

namespace auth = sdk::x::auth::tx;
namespace signmode = sdk::x::tx::signing::signmode;

struct Fixture {
  std::shared_ptr<const sdk::codec::Codec> codec;
  std::unique_ptr<auth::config::TxConfig> config;
};

const Fixture& Fixed() {
  static const Fixture fixture = [] {
    std::shared_ptr<sdk::codec::types::InterfaceRegistry> registry = sdk::codec::types::NewInterfaceRegistry();
    vyrop::RegisterTransactionInterfaces(*registry);
    Fixture f;
    f.codec = sdk::codec::NewProtoCodec(registry);
    f.config = auth::config::NewTxConfig(f.codec, signmode::StandardSignModes(), {});
    return f;
  }();
  return fixture;
}

// Everything a signer or a node reads from a decoded transaction; none of it may crash.
void Read(const auth::wrapper& tx) {
  (void)tx.GetMsgs();
  (void)tx.GetMsgsV2();
  (void)tx.GetSigners();
  (void)tx.GetPubKeys();
  (void)tx.GetSignaturesV2();
  (void)tx.GetFee();
  (void)tx.FeePayer();
  (void)tx.FeeGranter();
  (void)tx.ValidateBasic();
  const signmode::TxData data = tx.GetSigningTxData();
  const signmode::CallContext context;
  const signmode::SignerData signer{"cosmos1qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqnrql8a", "vyr-fuzz-1", 7, 3, std::nullopt};
  for (const signmode::SignMode mode : Fixed().config->SignModeHandler().SupportedModes()) {
    (void)Fixed().config->SignModeHandler().GetSignBytes(context, mode, signer, data);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto decoded = auth::DecodeTx(Fixed().codec, fuzz::Input(data, size));
  if (!decoded) return 0;
  Read(**decoded);

  auto encoded = auth::EncodeTx(**decoded);
  fuzz::Check(encoded.has_value(), "a decoded transaction encodes");
  auto again = auth::DecodeTx(Fixed().codec, *encoded);
  fuzz::Check(again.has_value(), "an encoded transaction decodes");
  fuzz::Check((*again)->BodyBytes() == (*decoded)->BodyBytes() && (*again)->AuthInfoBytes() == (*decoded)->AuthInfoBytes(),
              "the body and auth info travel unchanged");
  auto twice = auth::EncodeTx(**again);
  fuzz::Check(twice && *twice == *encoded, "the encoding of a decoded transaction is stable");
  return 0;
}
