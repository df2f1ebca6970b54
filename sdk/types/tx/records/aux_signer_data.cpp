/*
 * Gives access to the public key of a sign document, alone or within auxiliary signer data, and
 * builds a signature record from that data. The wire record decides which key is current; the Any
 * held beside it adds the unpacked key and counts only while its type URL and bytes equal the
 * record's. UnpackInterfaces therefore has to run before GetSignatureV2, and again after the key
 * in the record changes.
 */
#include "sdk/types/tx/records/aux_signer_data.h"

#include <fmt/format.h>

#include "sdk/crypto/types/types.h"
#include "sdk/types/errors/errors.h"
#include "sdk/types/tx/records/validate.h"

namespace sdk::types::tx::records {

using codec::types::AnyUnpacker;
using platform::Result;

namespace {

// When the record was edited after unpacking, the comparison fails and a new Any is built from the
// wire form, so a stale typed key is not returned.
std::optional<Any> CurrentKey(const pb::SignDocDirectAux& doc, const std::optional<Any>& beside) {
  if (!doc.has_public_key()) return std::nullopt;
  const auto& wire = doc.public_key();
  if (beside && beside->type_url() == wire.type_url() && platform::ToString(beside->value()) == wire.value()) {
    return beside;
  }
  return Any::FromProto(wire);
}

Result<void> UnpackKey(const AnyUnpacker& unpacker, pb::SignDocDirectAux& doc, std::optional<Any>& key) {
  key = CurrentKey(doc, key);
  if (!key) return platform::Ok();
  std::shared_ptr<crypto::types::PubKey> value;
  // The typed key is read later from the Any's cached value, so the local `value` just selects the
  // interface. If unpacking fails, the record is not rewritten.
  VYROP_TRY(unpacker.Unpack<crypto::types::PubKey>(&*key, &value));
  *doc.mutable_public_key() = key->ToProto();
  return platform::Ok();
}

}  // namespace

std::optional<Any> SignDocDirectAux::PublicKey() const { return CurrentKey(record(), public_key_); }

Result<void> SignDocDirectAux::ValidateBasic() const { return records::ValidateBasic(record()); }

Result<void> SignDocDirectAux::UnpackInterfaces(const AnyUnpacker& unpacker) {
  return UnpackKey(unpacker, mutable_record(), public_key_);
}

std::optional<Any> AuxSignerData::PublicKey() const { return CurrentKey(record().sign_doc(), public_key_); }

Result<void> AuxSignerData::ValidateBasic() const { return records::ValidateBasic(record()); }

Result<signing::SignatureV2> AuxSignerData::GetSignatureV2() const {
  const auto key = PublicKey();
  const auto cached = key ? key->cached_value() : nullptr;
  auto pub_key = std::dynamic_pointer_cast<crypto::types::PubKey>(cached);
  // A missing key, a key never unpacked and a cached value of another type all end here, because
  // casting a null pointer gives null.
  if (!pub_key) {
    return errors::Wrapf(errors::ErrInvalidType, "expected {}, got {}", crypto::types::PubKey::kInterfaceName,
                         cached ? cached->TypeName() : std::string("<nil>"));
  }
  auto data = std::make_shared<signing::SingleSignatureData>(record().mode(), platform::ToBytes(record().sig()));
  return signing::SignatureV2{std::move(pub_key), std::move(data), record().sign_doc().sequence()};
}

Result<void> AuxSignerData::UnpackInterfaces(const AnyUnpacker& unpacker) {
  // Without this check mutable_sign_doc() would create an empty document in a record that had
  // none.
  if (!record().has_sign_doc()) return platform::Ok();
  return UnpackKey(unpacker, *mutable_record().mutable_sign_doc(), public_key_);
}

}  // namespace sdk::types::tx::records
