/*
 * Keeps unpacked public keys beside the descriptor records and hands them out only while they
 * still agree with the record. UnpackInterfaces resolves the keys and stores them, and the getters
 * fall back to the record's own key when the stored one is missing or stale.
 */
#include "sdk/types/tx/signing/descriptors.h"

#include "sdk/crypto/types/types.h"

namespace sdk::types::tx::signing {

using codec::types::AnyUnpacker;
using platform::Result;

namespace {

// Type URL and value must both be equal, so a key replaced in the record after unpacking is not
// answered with the old typed value.
bool Matches(const std::optional<Any>& beside, const google::protobuf::Any& wire) {
  return beside && beside->type_url() == wire.type_url() && platform::ToString(beside->value()) == wire.value();
}

std::optional<Any> CurrentKey(const pb::SignatureDescriptor& descriptor, const std::optional<Any>& beside) {
  if (!descriptor.has_public_key()) return std::nullopt;
  if (Matches(beside, descriptor.public_key())) return beside;
  return Any::FromProto(descriptor.public_key());
}

Result<void> UnpackKey(const AnyUnpacker& unpacker, pb::SignatureDescriptor& descriptor, std::optional<Any>& key) {
  key = CurrentKey(descriptor, key);
  if (!key) return platform::Ok();
  std::shared_ptr<crypto::types::PubKey> value;
  // Unpacking works on the stored Any itself, so its cached value stays available to the getters.
  // The key is then written back to the record, which keeps the two matching.
  VYROP_TRY(unpacker.Unpack<crypto::types::PubKey>(&*key, &value));
  *descriptor.mutable_public_key() = key->ToProto();
  return platform::Ok();
}

}  // namespace

std::optional<Any> SignatureDescriptor::PublicKey() const { return CurrentKey(record(), public_key_); }

Result<void> SignatureDescriptor::UnpackInterfaces(const AnyUnpacker& unpacker) {
  return UnpackKey(unpacker, mutable_record(), public_key_);
}

std::vector<std::optional<Any>> SignatureDescriptors::PublicKeys() const {
  std::vector<std::optional<Any>> keys;
  keys.reserve(record().signatures_size());
  for (int i = 0; i < record().signatures_size(); ++i) {
    // Before unpacking, the stored list can be shorter than the record, and a missing entry counts
    // as no stored key.
    const std::optional<Any> beside = static_cast<size_t>(i) < public_keys_.size() ? public_keys_[i] : std::nullopt;
    keys.push_back(CurrentKey(record().signatures(i), beside));
  }
  return keys;
}

Result<void> SignatureDescriptors::UnpackInterfaces(const AnyUnpacker& unpacker) {
  // Gives the list one entry per descriptor, which the indexing below relies on.
  public_keys_ = PublicKeys();
  for (int i = 0; i < record().signatures_size(); ++i) {
    VYROP_TRY(UnpackKey(unpacker, *mutable_record().mutable_signatures(i), public_keys_[i]));
  }
  return platform::Ok();
}

}  // namespace sdk::types::tx::signing
