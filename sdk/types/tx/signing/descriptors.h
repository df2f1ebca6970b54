// sdk/types/tx/signing/descriptors.h — signature descriptors, the JSON form of signature records, with
// the typed values of their public keys beside the records (as in sdk/types/tx/records/tx.h).
#pragma once
#include <optional>
#include <vector>

#include "cosmos/tx/signing/v1beta1/signing.pb.h"
#include "platform/result.h"
#include "sdk/codec/types/any.h"
#include "sdk/codec/types/interface.h"
#include "sdk/codec/types/proto_message.h"

namespace sdk::types::tx::signing {

namespace pb = ::cosmos::tx::signing::v1beta1;
using codec::types::Any;

class SignatureDescriptor final : public codec::types::ProtoValue<pb::SignatureDescriptor>,
                                  public codec::types::UnpackInterfacesMessage {
 public:
  SignatureDescriptor() = default;
  explicit SignatureDescriptor(pb::SignatureDescriptor record) : ProtoValue(std::move(record)) {}

  // None when the record has no key.
  std::optional<Any> PublicKey() const;

  // The public key as an account public key.
  platform::Result<void> UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) override;

 private:
  std::optional<Any> public_key_;
};

class SignatureDescriptors final : public codec::types::ProtoValue<pb::SignatureDescriptors>,
                                   public codec::types::UnpackInterfacesMessage {
 public:
  SignatureDescriptors() = default;
  explicit SignatureDescriptors(pb::SignatureDescriptors record) : ProtoValue(std::move(record)) {}

  // One entry per descriptor: its public key, if it has one.
  std::vector<std::optional<Any>> PublicKeys() const;

  // Each descriptor's public key as an account public key; the first error is returned.
  platform::Result<void> UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) override;

 private:
  std::vector<std::optional<Any>> public_keys_;
};

}  // namespace sdk::types::tx::signing
