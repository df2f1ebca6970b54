// sdk/types/tx/sign_doc.h — the documents the direct and direct-aux sign modes sign.
//
// Both are generated records written with the deterministic encoding (fields in ascending number order,
// defaults left out), so the same values always give the same bytes.
#pragma once
#include <cstdint>
#include <string_view>

#include "cosmos/tx/v1beta1/tx.pb.h"
#include "platform/bytes.h"
#include "platform/result.h"
#include "sdk/codec/types/any.h"

namespace sdk::types::tx {

using SignDoc = cosmos::tx::v1beta1::SignDoc;
using SignDocDirectAux = cosmos::tx::v1beta1::SignDocDirectAux;

// The direct-mode document over a transaction's body and auth-info encodings, exactly as it carries them.
SignDoc NewSignDoc(platform::ByteView body_bytes, platform::ByteView auth_info_bytes, std::string_view chain_id,
                   uint64_t account_number);

// The direct-aux document: the body alone, with the auxiliary signer's packed public key and sequence.
// An absent key (empty type URL and value) leaves field 2 out.
SignDocDirectAux NewSignDocDirectAux(platform::ByteView body_bytes, const codec::types::Any& public_key,
                                     std::string_view chain_id, uint64_t account_number, uint64_t sequence);

// The bytes signed in direct mode.
platform::Result<platform::Bytes> Marshal(const SignDoc& doc);

// The bytes signed in direct-aux mode; the deprecated tip is never written.
platform::Result<platform::Bytes> Marshal(const SignDocDirectAux& doc);

// Decodes a direct-mode document; fields it does not know are skipped.
platform::Result<SignDoc> UnmarshalSignDoc(platform::ByteView bytes);

// Decodes a direct-aux document; fields it does not know are skipped.
platform::Result<SignDocDirectAux> UnmarshalSignDocDirectAux(platform::ByteView bytes);

}  // namespace sdk::types::tx
