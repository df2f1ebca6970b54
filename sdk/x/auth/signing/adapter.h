// sdk/x/auth/signing/adapter.h — the bytes one signer signs for a transaction under construction.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/bytes.h"
#include "platform/result.h"
#include "sdk/crypto/types/types.h"
#include "sdk/types/tx_msg.h"
#include "sdk/x/tx/signing/signmode/handler_map.h"
#include "sdk/x/tx/signing/signmode/sign_mode.h"
#include "sdk/x/tx/signing/signmode/sign_mode_handler.h"

namespace sdk::x::auth::signing {

namespace signmode = ::sdk::x::tx::signing::signmode;

// One signer with its key as a key; the handlers receive it packed.
struct SignerData {
  std::string Address;  // account address, bech32 text
  std::string ChainID;
  uint64_t AccountNumber = 0;
  uint64_t Sequence = 0;
  std::shared_ptr<crypto::types::PubKey> PubKey;  // may be absent
};

// The sign bytes of `tx` for `signer` under `mode`, from the handler of that mode in `handlers`.
// `tx` must give its signing view ("expected tx to be V2AdaptableTx, got %T"); taking it fills the
// builder's cached encodings. Direct, textual, direct-aux and legacy amino JSON are the modes a
// transaction can name ("unsupported sign mode %s" for any other, before any handler is asked). The
// key's packing error and the handler map's answer are returned as they are.
platform::Result<platform::Bytes> GetSignBytesAdapter(const signmode::CallContext& context,
                                                      const signmode::HandlerMap& handlers, signmode::SignMode mode,
                                                      const SignerData& signer, const ::sdk::types::Tx& tx);

}  // namespace sdk::x::auth::signing
