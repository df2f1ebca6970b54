// sdk/x/auth/types/params.h — the auth module's parameters, their rules and
// their legacy parameter set.
#pragma once
#include <cstdint>
#include <vector>

#include "cosmos/auth/v1beta1/auth.pb.h"
#include "platform/result.h"
#include "sdk/types/param_set_pair.h"

namespace sdk::x::auth::types {

// The rules, each on a type-erased uint64 (another type gives "invalid
// parameter type: %T"); zero fails with the field's plain text and the value,
// every other value passes.
platform::Result<void> ValidateMaxMemoCharacters(const sdk::types::ParamValue& value);
platform::Result<void> ValidateTxSigLimit(const sdk::types::ParamValue& value);
platform::Result<void> ValidateTxSizeCostPerByte(const sdk::types::ParamValue& value);
platform::Result<void> ValidateSigVerifyCostED25519(const sdk::types::ParamValue& value);
platform::Result<void> ValidateSigVerifyCostSecp256k1(const sdk::types::ParamValue& value);

inline constexpr char kKeyMaxMemoCharacters[] = "MaxMemoCharacters";
inline constexpr char kKeyTxSigLimit[] = "TxSigLimit";
inline constexpr char kKeyTxSizeCostPerByte[] = "TxSizeCostPerByte";
inline constexpr char kKeySigVerifyCostED25519[] = "SigVerifyCostED25519";
inline constexpr char kKeySigVerifyCostSecp256k1[] = "SigVerifyCostSecp256k1";

class Params {
 public:
  Params() = default;
  explicit Params(cosmos::auth::v1beta1::Params record) : record_(std::move(record)) {}

  const cosmos::auth::v1beta1::Params& record() const { return record_; }
  cosmos::auth::v1beta1::Params& mutable_record() { return record_; }

  // Half the secp256k1 cost, rounded down.
  uint64_t SigVerifyCostSecp256r1() const { return record_.sig_verify_cost_secp256k1() / 2; }

  // The rules in the order tx signature limit, ed25519 cost, secp256k1 cost,
  // max memo characters, tx size cost per byte; the first error.
  platform::Result<void> Validate() const;

  // The five pairs in field order, each bound to this record's field: they
  // borrow this Params.
  std::vector<sdk::types::ParamSetPair> ParamSetPairs();

 private:
  cosmos::auth::v1beta1::Params record_;
};

}  // namespace sdk::x::auth::types
