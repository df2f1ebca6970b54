// sdk/types/tx/signing/json.h — the JSON form of signature records: SignatureDescriptors in the
// codec's protobuf JSON (declared field names, defaults written, keys with their "@type").
#pragma once
#include <vector>

#include "platform/bytes.h"
#include "platform/result.h"
#include "sdk/codec/codec.h"
#include "sdk/types/tx/signing/signature.h"

namespace sdk::types::tx::signing {

// Per record in order: its data as descriptor data, then its key packed. A record without data fails
// with "unexpected case <nil>", one without key with the packing error; the codec's error is returned.
platform::Result<platform::Bytes> MarshalSignatureJSON(const codec::Codec& cdc, const std::vector<SignatureV2>& sigs);

// The records written by MarshalSignatureJSON. The codec resolves and unpacks every key through its
// registry (its error is returned); a descriptor without key fails with "signature descriptor %d has
// no public key", one without data with "unexpected case <nil>".
platform::Result<std::vector<SignatureV2>> UnmarshalSignatureJSON(const codec::Codec& cdc, platform::ByteView json);

}  // namespace sdk::types::tx::signing
