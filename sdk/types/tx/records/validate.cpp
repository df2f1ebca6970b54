/*
 * Runs the stateless checks on a transaction, on an auxiliary sign document and on an auxiliary
 * signer's data, and returns the first failure. Presence is tested before contents, so later
 * checks can read the parts they need. A transaction's fee is judged before its signatures, and a
 * signer's data ends with the check of its document.
 */
#include "sdk/types/tx/records/validate.h"

#include <cstdint>
#include <limits>

#include "sdk/types/address.h"
#include "sdk/types/errors/errors.h"
#include "sdk/types/math/coin_proto.h"
#include "sdk/x/tx/signing/signmode/sign_mode.h"

namespace sdk::types::tx::records {

namespace errors = types::errors;
using platform::Error;
using platform::Result;
using x::tx::signing::signmode::SignModeText;

namespace {

Result<void> ValidateFee(const pb::Fee& fee) {
  // The record holds gas as an unsigned number, but it must also fit a signed 64-bit one: 2^63 - 1
  // passes and 2^63 is refused.
  constexpr uint64_t kMaxGas = std::numeric_limits<int64_t>::max();
  if (fee.gas_limit() > kMaxGas) {
    return errors::Wrapf(errors::ErrInvalidRequest, "invalid gas supplied; {} > {}", fee.gas_limit(), kMaxGas);
  }
  auto coins = CoinsFromProto(fee.amount());
  if (!coins) return coins.error();
  // Null amounts are ruled out first, so the sign test and the printing below work on real
  // numbers.
  if (coins->IsAnyNil()) return errors::Wrap(errors::ErrInsufficientFee, "invalid fee provided: null");
  if (coins->IsAnyNegative()) {
    return errors::Wrapf(errors::ErrInsufficientFee, "invalid fee provided: {}", coins->String());
  }
  // The payer is optional: empty text means that none is named, and only a given text has to
  // decode.
  if (!fee.payer().empty()) {
    if (auto payer = AccAddressFromBech32(fee.payer()); !payer) {
      return errors::Wrapf(errors::ErrInvalidAddress, "Invalid fee payer address ({})", payer.error().text());
    }
  }
  return platform::Ok();
}

}  // namespace

Result<void> ValidateBasic(const pb::Tx* tx) {
  if (tx == nullptr) return Error("bad Tx");
  if (!tx->has_body()) return Error("missing TxBody");
  if (!tx->has_auth_info()) return Error("missing AuthInfo");
  // The fee must be present even when nothing is paid; one with no coins and zero gas then passes
  // ValidateFee.
  if (!tx->auth_info().has_fee()) return Error("missing fee");
  VYROP_TRY(ValidateFee(tx->auth_info().fee()));
  if (tx->signatures().empty()) return errors::ErrNoSignatures;
  return platform::Ok();
}

Result<void> ValidateBasic(const pb::SignDocDirectAux& doc) {
  if (doc.body_bytes().empty()) return errors::Wrap(errors::ErrInvalidRequest, "body bytes cannot be empty");
  if (!doc.has_public_key()) return errors::Wrap(errors::ErrInvalidPubKey, "public key cannot be empty");
  return platform::Ok();
}

Result<void> ValidateBasic(const pb::AuxSignerData& data) {
  using cosmos::tx::signing::v1beta1::SIGN_MODE_DIRECT_AUX;
  using cosmos::tx::signing::v1beta1::SIGN_MODE_LEGACY_AMINO_JSON;
  if (data.address().empty()) return errors::Wrap(errors::ErrInvalidRequest, "address cannot be empty");
  if (data.mode() != SIGN_MODE_DIRECT_AUX && data.mode() != SIGN_MODE_LEGACY_AMINO_JSON) {
    return errors::Wrapf(errors::ErrInvalidRequest, "AuxTxBuilder can only sign with {} or {}",
                         SignModeText(SIGN_MODE_DIRECT_AUX), SignModeText(SIGN_MODE_LEGACY_AMINO_JSON));
  }
  if (data.sig().empty()) return errors::Wrap(errors::ErrNoSignatures, "signature cannot be empty");
  // Data from an auxiliary signer may come without a document; refuse it rather than read an empty one.
  if (!data.has_sign_doc()) return errors::Wrap(errors::ErrInvalidRequest, "sign doc cannot be empty");
  // Picks the sign document overload, so missing body bytes or a missing key are reported only
  // once address, mode and signature have passed.
  return ValidateBasic(data.sign_doc());
}

}  // namespace sdk::types::tx::records
