// sdk/types/tx/records/tx.h — the transaction record and its parts, with the typed values of their Any fields.
//
// Each class holds its generated record (what is encoded) and, beside it, one codec::types::Any per Any
// field of the record, position by position, which carries the typed value once packed or unpacked.
// An entry beside the record counts only while it still holds the record's type URL and bytes, so a
// record changed or decoded afresh reads as not unpacked rather than as stale values. UnpackInterfaces
// fills the entries and writes the unpacked (re-encoded) Any values back into the record; the setters
// here set both.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "cosmos/tx/v1beta1/tx.pb.h"
#include "platform/bytes.h"
#include "platform/result.h"
#include "sdk/codec/codec.h"
#include "sdk/codec/types/any.h"
#include "sdk/codec/types/interface.h"
#include "sdk/codec/types/proto_message.h"
#include "sdk/types/math/coin.h"
#include "sdk/types/tx/records/interfaces.h"
#include "sdk/types/tx/records/msgs.h"

namespace sdk::types::tx::records {

namespace pb = ::cosmos::tx::v1beta1;

// The values beside a body's three lists of Any.
struct BodyAnys {
  std::vector<Any> messages;
  std::vector<Any> extension_options;
  std::vector<Any> non_critical_extension_options;
};

// The values beside a record's repeated Any field, as they currently stand.
std::vector<Any> CurrentAnys(const google::protobuf::RepeatedPtrField<google::protobuf::Any>& record,
                             const std::vector<Any>& beside);

class TxBody final : public codec::types::ProtoValue<pb::TxBody>, public codec::types::UnpackInterfacesMessage {
 public:
  TxBody() = default;
  // As decoded: the Any values carry no typed value until UnpackInterfaces.
  explicit TxBody(pb::TxBody record);

  std::vector<Any> Messages() const { return CurrentAnys(record().messages(), anys_.messages); }
  std::vector<Any> ExtensionOptions() const;
  std::vector<Any> NonCriticalExtensionOptions() const;
  void SetMessages(std::vector<Any> messages);
  void SetExtensionOptions(std::vector<Any> options);
  void SetNonCriticalExtensionOptions(std::vector<Any> options);

  // The messages as transaction messages, then both lists of extension options as extension options.
  platform::Result<void> UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) override;

 private:
  BodyAnys anys_;
};

class SignerInfo final : public codec::types::ProtoValue<pb::SignerInfo>,
                         public codec::types::UnpackInterfacesMessage {
 public:
  SignerInfo() = default;
  explicit SignerInfo(pb::SignerInfo record);
  // A signer info of `public_key` (none: field 1 left out), `mode_info` and `sequence`.
  SignerInfo(std::optional<Any> public_key, pb::ModeInfo mode_info, uint64_t sequence);

  // None when the record has no key.
  std::optional<Any> PublicKey() const;

  // The public key as an account public key.
  platform::Result<void> UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) override;

 private:
  friend class AuthInfo;
  friend class Tx;
  // The signer infos of `auth_info` with the values beside their keys.
  static std::vector<SignerInfo> ListOf(const pb::AuthInfo& auth_info, const std::vector<std::optional<Any>>& keys);

  std::optional<Any> public_key_;
};

class AuthInfo final : public codec::types::ProtoValue<pb::AuthInfo>, public codec::types::UnpackInterfacesMessage {
 public:
  AuthInfo() = default;
  explicit AuthInfo(pb::AuthInfo record);

  // One entry per signer info: its public key, if it has one.
  std::vector<std::optional<Any>> PublicKeys() const;
  std::vector<SignerInfo> SignerInfos() const;
  void SetSignerInfos(std::vector<SignerInfo> infos);

  // Each signer info's public key as an account public key.
  platform::Result<void> UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) override;

 private:
  std::vector<std::optional<Any>> public_keys_;
};

// The signers of a transaction and its messages in reflective form, in message order.
struct Signers {
  std::vector<platform::Bytes> signers;
  std::vector<std::shared_ptr<const google::protobuf::Message>> msgs;
};

class Tx final : public codec::types::ProtoValue<pb::Tx>,
                 public HasMsgs,
                 public codec::types::UnpackInterfacesMessage {
 public:
  Tx() = default;
  explicit Tx(pb::Tx record);

  // The body's lists; empty without a body.
  std::vector<Any> Messages() const;
  std::vector<Any> ExtensionOptions() const;
  std::vector<Any> NonCriticalExtensionOptions() const;
  // One entry per signer info: its public key, if it has one; empty without an auth info.
  std::vector<std::optional<Any>> SignerPublicKeys() const;

  // Setters of the Any fields; each creates the body or the auth info when absent.
  void SetMessages(std::vector<Any> messages);
  void SetExtensionOptions(std::vector<Any> options);
  void SetNonCriticalExtensionOptions(std::vector<Any> options);
  std::vector<SignerInfo> SignerInfos() const;
  void SetSignerInfos(std::vector<SignerInfo> infos);

  // The body's messages (none without a body). An Any without a typed value fails with the cached-value
  // text for "transaction": a message Any with an empty type URL unpacks to nothing.
  platform::Result<std::vector<MsgPtr>> GetMsgs() const override;

  // The record's stateless checks (records/validate.h).
  platform::Result<void> ValidateBasic() const;

  // Each message's signers through the codec, in message order, each address once; then the fee payer
  // (decoded with the registry's account address codec) when set and not yet listed. The first error of
  // the codec or of the address codec is returned.
  platform::Result<Signers> GetSigners(const codec::Codec& cdc) const;

  // The fee's gas limit and coins; nothing without an auth info or a fee. The coins fail only when an
  // amount text does not read.
  uint64_t GetGas() const;
  platform::Result<Coins> GetFee() const;

  // The payer's address when a payer text is set, otherwise the first signer. Empty bytes when the text
  // does not decode or there is no signer: there is no error to report here.
  platform::Bytes FeePayer(const codec::Codec& cdc) const;
  // The granter's address; empty bytes when none is set or its text does not decode.
  platform::Bytes FeeGranter(const codec::Codec& cdc) const;

  // The body, then the auth info, each when present.
  platform::Result<void> UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) override;

 private:
  BodyAnys body_anys_;
  std::vector<std::optional<Any>> signer_keys_;
};

}  // namespace sdk::types::tx::records
