// sdk/x/auth/signing/tx.h — a transaction as the signing layer reads it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <google/protobuf/timestamp.pb.h>

#include "platform/bytes.h"
#include "platform/result.h"
#include "sdk/crypto/types/types.h"
#include "sdk/types/math/coin.h"
#include "sdk/types/tx/signing/signature.h"
#include "sdk/types/tx_msg.h"

namespace sdk::x::auth::signing {

// 0001-01-01T00:00:00Z: what a transaction without a timeout time reports.
google::protobuf::Timestamp ZeroTime();

class Tx : public ::sdk::types::Tx {
 public:
  // The fee granter's address; empty when none is set.
  virtual platform::Bytes FeeGranter() const = 0;
  // The fee payer's address: the payer named in the fee, else the first signer; empty when neither gives one.
  virtual platform::Bytes FeePayer() const = 0;
  virtual platform::Result<::sdk::types::Coins> GetFee() const = 0;
  virtual uint64_t GetGas() const = 0;
  virtual std::string GetMemo() const = 0;
  // One entry per signer info; null for a signer info without key.
  virtual platform::Result<std::vector<std::shared_ptr<crypto::types::PubKey>>> GetPubKeys() const = 0;
  // One record per signer info.
  virtual platform::Result<std::vector<::sdk::types::tx::signing::SignatureV2>> GetSignaturesV2() const = 0;
  // The messages' signers in message order, each once, then the fee payer named in the fee.
  virtual platform::Result<std::vector<platform::Bytes>> GetSigners() const = 0;
  virtual uint64_t GetTimeoutHeight() const = 0;
  // ZeroTime() when none is set.
  virtual google::protobuf::Timestamp GetTimeoutTimeStamp() const = 0;
  virtual bool GetUnordered() const = 0;
  virtual platform::Result<void> ValidateBasic() const = 0;
};

}  // namespace sdk::x::auth::signing
