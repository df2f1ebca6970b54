// sdk/client/grpc/cmtservice/types.h — conversions of the node's consensus
// query service: unpacking the keys of a validator-set answer, and a query
// request as the consensus engine's application query.
#pragma once
#include <memory>
#include <vector>

#include "cosmos/base/tendermint/v1beta1/query.pb.h"
#include "platform/result.h"
#include "sdk/codec/types/interface.h"
#include "sdk/codec/types/proto_message.h"
#include "sdk/crypto/types/types.h"
#include "tendermint/abci/types.pb.h"

namespace sdk::client::grpc::cmtservice {

namespace pb = ::cosmos::base::tendermint::v1beta1;

// The latest validator set, with the validators' keys unpacked beside the
// record.
class GetLatestValidatorSetResponse final : public codec::types::ProtoValue<pb::GetLatestValidatorSetResponse>,
                                            public codec::types::UnpackInterfacesMessage {
 public:
  GetLatestValidatorSetResponse() = default;
  explicit GetLatestValidatorSetResponse(pb::GetLatestValidatorSetResponse record) : ProtoValue(std::move(record)) {}

  // Unpacks each validator's key, in list order, as an account public key. The
  // first error is returned; the validators before it stay unpacked, the rest
  // packed.
  platform::Result<void> UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) override;

  // The keys unpacked so far, in list order (null for a validator without a
  // key).
  const std::vector<std::shared_ptr<crypto::types::PubKey>>& PubKeys() const { return pub_keys_; }

 private:
  std::vector<std::shared_ptr<crypto::types::PubKey>> pub_keys_;
};

// The application query with the request's data (copied), path, height and
// prove flag.
tendermint::abci::RequestQuery ToABCIRequestQuery(const pb::ABCIQueryRequest& request);

}  // namespace sdk::client::grpc::cmtservice
