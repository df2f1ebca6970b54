/*
 * Unpacks the public keys of a validator set into a list beside the record, and copies a query
 * request field by field into the engine's type.
 */
#include "sdk/client/grpc/cmtservice/types.h"

#include "sdk/codec/types/any.h"

namespace sdk::client::grpc::cmtservice {

using codec::types::Any;

platform::Result<void> GetLatestValidatorSetResponse::UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) {
  // Drops the keys of an earlier call, which would otherwise shift the list against the
  // validators.
  pub_keys_.clear();
  for (pb::Validator& validator : *mutable_record().mutable_validators()) {
    std::shared_ptr<crypto::types::PubKey> key;
    if (validator.has_pub_key()) {
      // Unpacking works on a separate Any, written back only on success, so a failing validator's
      // record keeps its key unchanged.
      Any any = Any::FromProto(validator.pub_key());
      VYROP_TRY(unpacker.Unpack<crypto::types::PubKey>(&any, &key));
      *validator.mutable_pub_key() = any.ToProto();
    } else {
      // A missing key still adds an entry, so index i stays validator i.
      VYROP_TRY(unpacker.Unpack<crypto::types::PubKey>(nullptr, &key));
    }
    pub_keys_.push_back(std::move(key));
  }
  return platform::Ok();
}

tendermint::abci::RequestQuery ToABCIRequestQuery(const pb::ABCIQueryRequest& request) {
  tendermint::abci::RequestQuery query;
  query.set_data(request.data());
  query.set_path(request.path());
  query.set_height(request.height());
  query.set_prove(request.prove());
  return query;
}

}  // namespace sdk::client::grpc::cmtservice
