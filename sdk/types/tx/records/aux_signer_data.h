// sdk/types/tx/records/aux_signer_data.h — what an auxiliary signer hands over, and its sign document.
//
// As in tx.h, each class holds its record and beside it the typed value of the public key Any.
#pragma once
#include <optional>

#include "cosmos/tx/v1beta1/tx.pb.h"
#include "platform/result.h"
#include "sdk/codec/types/any.h"
#include "sdk/codec/types/interface.h"
#include "sdk/codec/types/proto_message.h"
#include "sdk/types/tx/signing/signature.h"

namespace sdk::types::tx::records {

namespace pb = ::cosmos::tx::v1beta1;
using codec::types::Any;

class SignDocDirectAux final : public codec::types::ProtoValue<pb::SignDocDirectAux>,
                               public codec::types::UnpackInterfacesMessage {
 public:
  SignDocDirectAux() = default;
  explicit SignDocDirectAux(pb::SignDocDirectAux record) : ProtoValue(std::move(record)) {}

  // None when the record has no key.
  std::optional<Any> PublicKey() const;

  // Empty body bytes, then no public key.
  platform::Result<void> ValidateBasic() const;

  // The public key as an account public key.
  platform::Result<void> UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) override;

 private:
  std::optional<Any> public_key_;
};

class AuxSignerData final : public codec::types::ProtoValue<pb::AuxSignerData>,
                            public codec::types::UnpackInterfacesMessage {
 public:
  AuxSignerData() = default;
  explicit AuxSignerData(pb::AuxSignerData record) : ProtoValue(std::move(record)) {}

  // The sign document's public key; none without a document or a key.
  std::optional<Any> PublicKey() const;

  // records/validate.h: the address, the mode, the signature, then the sign document.
  platform::Result<void> ValidateBasic() const;

  // The document's key (unpacked), single signature data of the mode and signature, the document's
  // sequence. Without an unpacked account key (also without a document or a key): "expected
  // cosmos.crypto.PubKey, got %T: invalid type".
  platform::Result<signing::SignatureV2> GetSignatureV2() const;

  // The sign document's public key as an account public key.
  platform::Result<void> UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) override;

 private:
  std::optional<Any> public_key_;
};

}  // namespace sdk::types::tx::records
