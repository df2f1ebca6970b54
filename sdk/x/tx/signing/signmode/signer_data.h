// sdk/x/tx/signing/signmode/signer_data.h — what every sign-mode handler is told about a signer and a transaction.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <google/protobuf/any.pb.h>

#include "platform/bytes.h"

namespace cosmos::tx::v1beta1 {
class TxBody;
class AuthInfo;
}  // namespace cosmos::tx::v1beta1

namespace sdk::x::tx::signing::signmode {

// One signer as the handlers see it.
struct SignerData {
  std::string Address;  // account address, bech32 text
  std::string ChainID;
  uint64_t AccountNumber = 0;
  uint64_t Sequence = 0;
  std::optional<google::protobuf::Any> PubKey;  // the packed public key, when known
};

// The signing view of a transaction: copies of its body and auth info (the deprecated tip left out)
// beside the exact encodings the direct modes sign.
struct TxData {
  std::shared_ptr<const cosmos::tx::v1beta1::TxBody> Body;
  std::shared_ptr<const cosmos::tx::v1beta1::AuthInfo> AuthInfo;
  platform::Bytes BodyBytes;
  platform::Bytes AuthInfoBytes;
  bool BodyHasUnknownNonCriticals = false;
};

// A transaction that can give its signing view.
class V2AdaptableTx {
 public:
  virtual ~V2AdaptableTx() = default;
  virtual TxData GetSigningTxData() const = 0;
};

}  // namespace sdk::x::tx::signing::signmode
