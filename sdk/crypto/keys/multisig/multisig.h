// sdk/crypto/keys/multisig/multisig.h — threshold multisig account keys: K of N member keys must sign.
//
// The key's record holds the threshold and the members packed as Any values; beside the record, as in
// sdk/types/tx/records/tx.h, each member's Any carries the decoded key while it matches the record.
// Members must have a legacy amino form (ed25519, secp256k1 or multisig keys): the key's bytes and
// address are its legacy amino encoding, so other members are refused when a key is built or unpacked.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cosmos/crypto/multisig/keys.pb.h"
#include "platform/bytes.h"
#include "platform/result.h"
#include "sdk/codec/legacy_amino.h"
#include "sdk/codec/types/any.h"
#include "sdk/codec/types/interface.h"
#include "sdk/codec/types/proto_message.h"
#include "sdk/crypto/types/types.h"
#include "sdk/types/tx/signing/signature.h"

namespace sdk::crypto::keys::multisig {

inline constexpr std::string_view PubKeyAminoRoute = "tendermint/PubKeyMultisigThreshold";
inline constexpr std::string_view keyType = "PubKeyMultisigThreshold";

using sdk::types::tx::signing::MultiSignatureData;
using SignMode = x::tx::signing::signmode::SignMode;

// The bytes a member signed under a sign mode.
using GetSignBytesFunc = std::function<platform::Result<platform::Bytes>(SignMode mode)>;

// The multisig key types.
class PubKey : public types::PubKey {
 public:
  // The decoded member keys in order.
  virtual std::vector<std::shared_ptr<types::PubKey>> GetPubKeys() const = 0;
  virtual uint32_t GetThreshold() const = 0;
  // Checks the member signatures marked in the bit array against the members, in member order.
  virtual platform::Result<void> VerifyMultisignature(const GetSignBytesFunc& getSignBytes,
                                                      const MultiSignatureData& sig) const = 0;
};

// The legacy JSON form: the threshold and the member keys.
struct TmMultisig {
  uint64_t Threshold = 0;
  std::vector<std::shared_ptr<types::PubKey>> PubKeys;
};

class LegacyAminoPubKey final : public codec::types::ProtoValue<cosmos::crypto::multisig::LegacyAminoPubKey>,
                                public PubKey,
                                public codec::types::UnpackInterfacesMessage,
                                public codec::LegacyAminoMarshaler {
 public:
  LegacyAminoPubKey() = default;
  // As decoded: the members carry no decoded key until UnpackInterfaces.
  explicit LegacyAminoPubKey(cosmos::crypto::multisig::LegacyAminoPubKey record) : ProtoValue(std::move(record)) {}

  // The first 20 bytes of SHA-256 of Bytes().
  types::Address Address() const override;
  // The legacy amino encoding through the multisig legacy codec.
  platform::Bytes Bytes() const override;
  // A multisig key with the same threshold and equal members at every position.
  bool Equals(const types::PubKey& other) const override;
  void Reset() override;
  // The record in protobuf text form.
  std::string String() const override;
  std::string_view Type() const override { return keyType; }
  // A multisig key has no single signature: always no. Multisignatures go through VerifyMultisignature.
  bool VerifySignature(platform::ByteView message, platform::ByteView signature) const override;

  // Stops the program for a member without a decoded key: a key built here or unpacked has them all.
  std::vector<std::shared_ptr<types::PubKey>> GetPubKeys() const override;
  uint32_t GetThreshold() const override { return record().threshold(); }
  platform::Result<void> VerifyMultisignature(const GetSignBytesFunc& getSignBytes,
                                              const MultiSignatureData& sig) const override;

  // Each member as an account key, in order. A member with no key (an empty type URL) or of a type
  // without legacy amino form is refused.
  platform::Result<void> UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) override;

  // The legacy JSON form; a member without a decoded key fails with "expected cosmos.crypto.PubKey,
  // got %T: invalid type".
  platform::Result<TmMultisig> MarshalAminoJSON() const;
  // Takes the form's members (packed; each keeps its legacy JSON as written by the multisig codec) and
  // the low 32 bits of its threshold. A key that already holds members takes the same number of members
  // only. On failure the key is unchanged.
  platform::Result<void> UnmarshalAminoJSON(const TmMultisig& form);

  // The legacy form: the threshold, then the members in their own legacy forms.
  platform::Result<codec::amino::Value> AminoRepr() const override;

  // The members' Any values as they stand.
  std::vector<codec::types::Any> Members() const;

 private:
  friend platform::Result<std::shared_ptr<LegacyAminoPubKey>> NewLegacyAminoPubKey(
      uint32_t threshold, const std::vector<std::shared_ptr<types::PubKey>>& keys);
  void SetMembers(std::vector<codec::types::Any> members);

  std::vector<codec::types::Any> members_;
};

// A K-of-N key over `keys` in order. Refuses a threshold of 0 or above the number of keys, an absent
// key, and keys without legacy amino form.
platform::Result<std::shared_ptr<LegacyAminoPubKey>> NewLegacyAminoPubKey(
    uint32_t threshold, const std::vector<std::shared_ptr<types::PubKey>>& keys);

// The multisig package's own legacy codec; read-only after RegisterAminoCdc.
const codec::LegacyAmino& AminoCdc();

// Start-up: the account key interface, then the ed25519, sr25519, secp256k1 and multisig public keys
// under their legacy names. A second call stops the program.
void RegisterAminoCdc();

}  // namespace sdk::crypto::keys::multisig
