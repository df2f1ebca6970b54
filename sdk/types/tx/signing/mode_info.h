// sdk/types/tx/signing/mode_info.h — signature data to and from a signer info's mode info and the raw
// signature bytes, and to and from the signature descriptors of the JSON form.
//
// Inside a transaction a multi-signature's bytes are the deterministic encoding of a MultiSignature
// holding the nested signature bytes in order.
#pragma once
#include <optional>

#include "cosmos/crypto/multisig/v1beta1/multisig.pb.h"
#include "cosmos/tx/signing/v1beta1/signing.pb.h"
#include "cosmos/tx/v1beta1/tx.pb.h"
#include "platform/bytes.h"
#include "platform/result.h"
#include "sdk/types/tx/signing/signature.h"

namespace sdk::types::tx::signing {

using ModeInfo = cosmos::tx::v1beta1::ModeInfo;
using MultiSignature = cosmos::crypto::multisig::v1beta1::MultiSignature;
using DescriptorData = cosmos::tx::signing::v1beta1::SignatureDescriptor::Data;

struct ModeInfoAndSig {
  std::optional<ModeInfo> mode_info;  // none for absent data
  platform::Bytes signature;
};

// Absent data: no mode info and no bytes. Single: `single` {mode} and the signature. Multi: `multi`
// {bit array, the nested mode infos} and the MultiSignature of the nested bytes; an absent nested
// entry is written as an empty mode info. Fails only when the MultiSignature cannot be encoded.
platform::Result<ModeInfoAndSig> SignatureDataToModeInfoAndSig(const SignatureData* data);

// The reverse. Multi: the bytes must decode as a MultiSignature without unknown fields ("rejecting
// unrecognized fields found in MultiSignature"), holding one signature per nested mode info ("expected
// %d multisig signatures, got %d"), and the bit array must be sound. A mode info of neither case:
// "unexpected ModeInfo data type <nil>".
platform::Result<SignatureDataPtr> ModeInfoAndSigToSignatureData(const ModeInfo& mode_info, platform::ByteView sig);

// Decodes a MultiSignature, refusing fields other than the signatures.
platform::Result<MultiSignature> DecodeMultiSignature(platform::ByteView bytes);

// Single and multi data as descriptor data; absent data, also nested, fails with "unexpected case <nil>"
// (such records come from transactions whose signer info has no mode info).
platform::Result<DescriptorData> SignatureDataToProto(const SignatureData* data);

// The reverse; descriptor data of neither case fails with "unexpected case <nil>", an unsound bit array
// with its error.
platform::Result<SignatureDataPtr> SignatureDataFromProto(const DescriptorData& data);

}  // namespace sdk::types::tx::signing
