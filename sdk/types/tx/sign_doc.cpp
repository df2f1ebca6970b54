/*
 * Builds the documents for the two direct sign modes, encodes them to the bytes that get signed,
 * and decodes such bytes again. The builders only fill in fields, while both Marshal overloads and
 * both decoders go through the shared codec functions and pass their errors on.
 */
#include "sdk/types/tx/sign_doc.h"

#include <string>

#include "sdk/codec/types/marshal.h"

namespace sdk::types::tx {

using platform::ByteView;
using platform::Bytes;
using platform::Result;

SignDoc NewSignDoc(ByteView body_bytes, ByteView auth_info_bytes, std::string_view chain_id,
                   uint64_t account_number) {
  SignDoc doc;
  doc.set_body_bytes(platform::ToString(body_bytes));
  doc.set_auth_info_bytes(platform::ToString(auth_info_bytes));
  doc.set_chain_id(std::string(chain_id));
  doc.set_account_number(account_number);
  return doc;
}

SignDocDirectAux NewSignDocDirectAux(ByteView body_bytes, const codec::types::Any& public_key,
                                     std::string_view chain_id, uint64_t account_number, uint64_t sequence) {
  SignDocDirectAux doc;
  doc.set_body_bytes(platform::ToString(body_bytes));
  // A key counts as absent only if both parts are empty. Calling mutable_public_key() would mark
  // the field as present, and a present but empty message is still encoded, as 12 00, which would
  // change the signed bytes.
  if (!public_key.type_url().empty() || !public_key.value().empty()) {
    *doc.mutable_public_key() = public_key.ToProto();
  }
  doc.set_chain_id(std::string(chain_id));
  doc.set_account_number(account_number);
  doc.set_sequence(sequence);
  return doc;
}

Result<Bytes> Marshal(const SignDoc& doc) { return codec::types::Marshal(doc); }

Result<Bytes> Marshal(const SignDocDirectAux& doc) {
  if (!doc.has_tip()) return codec::types::Marshal(doc);
  // The caller's document is const, so the tip is removed from a copy, which is made only when a
  // tip is present.
  SignDocDirectAux without_tip = doc;
  without_tip.clear_tip();
  return codec::types::Marshal(without_tip);
}

Result<SignDoc> UnmarshalSignDoc(ByteView bytes) {
  SignDoc doc;
  VYROP_TRY(codec::types::Unmarshal(bytes, doc));
  return doc;
}

Result<SignDocDirectAux> UnmarshalSignDocDirectAux(ByteView bytes) {
  SignDocDirectAux doc;
  VYROP_TRY(codec::types::Unmarshal(bytes, doc));
  return doc;
}

}  // namespace sdk::types::tx
