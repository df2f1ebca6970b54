/*
 * Converts signature records to and from JSON by way of signature descriptors. Writing fills a
 * plain protobuf record, while reading decodes into the wrapper type, whose typed keys are then
 * taken from PublicKeys. Either direction stops at the first error and returns no partial result.
 */
#include "sdk/types/tx/signing/json.h"

#include <fmt/format.h>

#include "sdk/types/tx/signing/descriptors.h"
#include "sdk/types/tx/signing/mode_info.h"

namespace sdk::types::tx::signing {

using platform::Bytes;
using platform::Error;
using platform::Result;

Result<Bytes> MarshalSignatureJSON(const codec::Codec& cdc, const std::vector<SignatureV2>& sigs) {
  pb::SignatureDescriptors descriptors;
  for (const auto& sig : sigs) {
    // Data is converted before the key, so a record lacking both reports the data error.
    auto data = SignatureDataToProto(sig.Data.get());
    if (!data) return data.error();
    auto key = Any::New(crypto::types::AsProtoMessage(sig.PubKey));
    if (!key) return key.error();
    auto* descriptor = descriptors.add_signatures();
    *descriptor->mutable_public_key() = key->ToProto();
    *descriptor->mutable_data() = std::move(*data);
    descriptor->set_sequence(sig.Sequence);
  }
  return cdc.MarshalJSON(&descriptors);
}

Result<std::vector<SignatureV2>> UnmarshalSignatureJSON(const codec::Codec& cdc, platform::ByteView json) {
  SignatureDescriptors descriptors;
  VYROP_TRY(cdc.UnmarshalJSON(json, &descriptors));
  const auto keys = descriptors.PublicKeys();
  std::vector<SignatureV2> sigs;
  sigs.reserve(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    // The result is null both for a descriptor without a key and for a key whose cached value is
    // not a public key, so both end in the same error.
    auto key = keys[i] ? std::dynamic_pointer_cast<crypto::types::PubKey>(keys[i]->cached_value()) : nullptr;
    if (!key) return Error(fmt::format("signature descriptor {} has no public key", i));
    const auto& descriptor = descriptors.record().signatures(static_cast<int>(i));
    // With no data set, this reads the default message, whose unset case is refused by the
    // conversion.
    auto data = SignatureDataFromProto(descriptor.data());
    if (!data) return data.error();
    sigs.push_back(SignatureV2{std::move(key), std::move(*data), descriptor.sequence()});
  }
  return sigs;
}

}  // namespace sdk::types::tx::signing
