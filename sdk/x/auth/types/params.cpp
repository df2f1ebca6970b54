/*
 * Checks the auth parameters and exposes them as pairs that read and write the same record. Each
 * validator gives its own error text to one shared check, which takes the value as a uint64_t and
 * refuses zero. Params::Validate runs these validators over the record, and ParamSetPairs hands
 * the same functions to the pairs, so both routes apply the same rule.
 */
#include "sdk/x/auth/types/params.h"

#include <string_view>

#include <fmt/format.h>

namespace sdk::x::auth::types {

using platform::Error;
using platform::Result;
using sdk::types::ParamAs;
using sdk::types::ParamSetPair;
using sdk::types::ParamValue;

namespace {

// `what` is the field's text; the value follows it.
Result<void> NonZero(const ParamValue& value, std::string_view what) {
  // A value that cannot be had as a uint64_t returns ParamAs's own error. The double dereference
  // goes through the result, then through what it holds; a zero signature limit gives "invalid tx
  // signature limit: 0".
  auto v = ParamAs<uint64_t>(value);
  if (!v) return v.error();
  if (**v == 0) return Error(fmt::format("{}: {}", what, **v));
  return platform::Ok();
}

}  // namespace

Result<void> ValidateMaxMemoCharacters(const ParamValue& value) {
  return NonZero(value, "invalid max memo characters");
}

Result<void> ValidateTxSigLimit(const ParamValue& value) { return NonZero(value, "invalid tx signature limit"); }

Result<void> ValidateTxSizeCostPerByte(const ParamValue& value) {
  return NonZero(value, "invalid tx size cost per byte");
}

Result<void> ValidateSigVerifyCostED25519(const ParamValue& value) {
  return NonZero(value, "invalid ED25519 signature verification cost");
}

Result<void> ValidateSigVerifyCostSecp256k1(const ParamValue& value) {
  return NonZero(value, "invalid SECK256k1 signature verification cost");
}

// The order decides which error is seen: if signature limit and memo length are both zero, the
// signature limit is reported.
Result<void> Params::Validate() const {
  VYROP_TRY(ValidateTxSigLimit(record_.tx_sig_limit()));
  VYROP_TRY(ValidateSigVerifyCostED25519(record_.sig_verify_cost_ed25519()));
  VYROP_TRY(ValidateSigVerifyCostSecp256k1(record_.sig_verify_cost_secp256k1()));
  VYROP_TRY(ValidateMaxMemoCharacters(record_.max_memo_characters()));
  VYROP_TRY(ValidateTxSizeCostPerByte(record_.tx_size_cost_per_byte()));
  return platform::Ok();
}

std::vector<ParamSetPair> Params::ParamSetPairs() {
  namespace pb = ::cosmos::auth::v1beta1;
  // The pairs keep this raw pointer, so they must not be used once this Params object is gone or
  // has moved.
  pb::Params* r = &record_;
  using Get = uint64_t (pb::Params::*)() const;
  using Set = void (pb::Params::*)(uint64_t);
  // The inner lambdas capture by value because they live on in the pairs after this call returns.
  auto pair = [r](const char* key, Get get, Set set, sdk::types::ParamValidatorFn check) {
    return ParamSetPair::Bind<uint64_t>(
        key, [r, get]() -> Result<uint64_t> { return (r->*get)(); }, [r, set](const uint64_t& v) { (r->*set)(v); },
        std::move(check));
  };
  return {
      pair(kKeyMaxMemoCharacters, &pb::Params::max_memo_characters, &pb::Params::set_max_memo_characters,
           ValidateMaxMemoCharacters),
      pair(kKeyTxSigLimit, &pb::Params::tx_sig_limit, &pb::Params::set_tx_sig_limit, ValidateTxSigLimit),
      pair(kKeyTxSizeCostPerByte, &pb::Params::tx_size_cost_per_byte, &pb::Params::set_tx_size_cost_per_byte,
           ValidateTxSizeCostPerByte),
      pair(kKeySigVerifyCostED25519, &pb::Params::sig_verify_cost_ed25519, &pb::Params::set_sig_verify_cost_ed25519,
           ValidateSigVerifyCostED25519),
      pair(kKeySigVerifyCostSecp256k1, &pb::Params::sig_verify_cost_secp256k1,
           &pb::Params::set_sig_verify_cost_secp256k1, ValidateSigVerifyCostSecp256k1),
  };
}

}  // namespace sdk::x::auth::types
