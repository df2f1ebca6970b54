/*
 * Reads, sets and unpacks the Any fields of a transaction through helpers shared by the whole
 * transaction and its separately usable parts. Reads go through CurrentAnys and CurrentKeys, which
 * treat the record as the authority and the stored values as a cache looked up by index. Writes go
 * through ToRecord and SetSignerInfosOf, which replace the record's list and the cache together.
 * Unpacking first brings the cache in line with the record, then decodes entry by entry and copies
 * the result back. Signers, fee payer and gas are worked out from the record at each call and are
 * not stored.
 */
#include "sdk/types/tx/records/tx.h"

#include <set>

#include "sdk/crypto/types/types.h"
#include "sdk/types/math/coin_proto.h"
#include "sdk/types/tx/records/validate.h"

namespace sdk::types::tx::records {

using codec::types::AnyUnpacker;
using platform::Result;
using ProtoAnys = google::protobuf::RepeatedPtrField<google::protobuf::Any>;
using Keys = std::vector<std::optional<Any>>;

namespace {

// Compares encodings, not meanings: two different encodings of the same message count as a
// mismatch, and the typed value is then dropped.
bool Matches(const Any& beside, const google::protobuf::Any& wire) {
  return beside.type_url() == wire.type_url() && platform::ToString(beside.value()) == wire.value();
}

// Looks only at the same index. If the record has grown to 3 entries while 1 is cached, entries 1
// and 2 fail the bounds check and are built from the wire form, without a typed value.
Any CurrentAny(const google::protobuf::Any& wire, const std::vector<Any>& beside, size_t i) {
  if (i < beside.size() && Matches(beside[i], wire)) return beside[i];
  return Any::FromProto(wire);
}

void ToRecord(const std::vector<Any>& anys, ProtoAnys* record) {
  record->Clear();
  for (const auto& any : anys) *record->Add() = any.ToProto();
}

// Does for one key what CurrentAny does for a list entry, with a third outcome: a signer info
// without a key gives nullopt, which keeps its place so that later keys stay aligned with their
// signers.
std::optional<Any> CurrentKey(const pb::SignerInfo& info, const Keys& beside, size_t i) {
  if (!info.has_public_key()) return std::nullopt;
  if (i < beside.size() && beside[i] && Matches(*beside[i], info.public_key())) return beside[i];
  return Any::FromProto(info.public_key());
}

Keys CurrentKeys(const pb::AuthInfo& auth_info, const Keys& beside) {
  Keys keys;
  keys.reserve(auth_info.signer_infos_size());
  for (int i = 0; i < auth_info.signer_infos_size(); ++i) keys.push_back(CurrentKey(auth_info.signer_infos(i), beside, i));
  return keys;
}

// Unpacks each value as an I and writes the result (re-packed by the unpacker) back into the record.
// Values packed in this process keep their typed value, so they need no decoding.
template <class I>
Result<void> UnpackList(const AnyUnpacker& unpacker, ProtoAnys* record, std::vector<Any>& beside) {
  // Must come before the loop. It drops entries that no longer match, which would otherwise
  // overwrite newer record contents below, and it gives both lists the same length, so index i is
  // valid in each.
  beside = CurrentAnys(*record, beside);
  for (size_t i = 0; i < beside.size(); ++i) {
    std::shared_ptr<codec::types::Pointee<I>> value;
    // The typed result stays inside beside[i]; the local pointer is dropped. The first failure
    // returns at once, with the entries before i already written back and those after it
    // untouched.
    VYROP_TRY(unpacker.Unpack<I>(&beside[i], &value));
    *record->Mutable(static_cast<int>(i)) = beside[i].ToProto();
  }
  return platform::Ok();
}

// The order decides which error is seen: a body with both an unregistered message type and an
// unregistered option type reports the message.
Result<void> UnpackBody(const AnyUnpacker& unpacker, pb::TxBody& body, BodyAnys& beside) {
  VYROP_TRY(UnpackList<codec::types::Msg>(unpacker, body.mutable_messages(), beside.messages));
  VYROP_TRY(UnpackList<TxExtensionOptionI>(unpacker, body.mutable_extension_options(), beside.extension_options));
  return UnpackList<TxExtensionOptionI>(unpacker, body.mutable_non_critical_extension_options(),
                                        beside.non_critical_extension_options);
}

// Expects `key` to be in line with `info` already, as both callers arrange. Without a key it must
// return before mutable_public_key(), since that call would create an empty key in the record.
Result<void> UnpackKey(const AnyUnpacker& unpacker, pb::SignerInfo& info, std::optional<Any>& key) {
  if (!key) return platform::Ok();
  std::shared_ptr<crypto::types::PubKey> value;
  VYROP_TRY(unpacker.Unpack<crypto::types::PubKey>(&*key, &value));
  *info.mutable_public_key() = key->ToProto();
  return platform::Ok();
}

Result<void> UnpackAuthInfo(const AnyUnpacker& unpacker, pb::AuthInfo& auth_info, Keys& beside) {
  // Gives exactly one slot per signer info, so beside[i] below is in range even when nothing was
  // cached before.
  beside = CurrentKeys(auth_info, beside);
  for (int i = 0; i < auth_info.signer_infos_size(); ++i) {
    VYROP_TRY(UnpackKey(unpacker, *auth_info.mutable_signer_infos(i), beside[i]));
  }
  return platform::Ok();
}

// Takes the list by value, so it stays intact when the record and the cache are cleared, even if
// it was read from the same object.
void SetSignerInfosOf(std::vector<SignerInfo> infos, pb::AuthInfo& auth_info, Keys& beside) {
  auth_info.clear_signer_infos();
  beside.clear();
  beside.reserve(infos.size());
  for (auto& info : infos) {
    *auth_info.add_signer_infos() = info.record();
    // Asks PublicKey() instead of copying the stored member, so a key changed through the info's
    // own record is not paired with an outdated typed value.
    beside.push_back(info.PublicKey());
  }
}

}  // namespace

// The record sets the length: with 2 record entries and 3 cached ones, the third cached entry is
// ignored. It stands outside the unnamed namespace because TxBody::Messages() calls it from the
// header.
std::vector<Any> CurrentAnys(const ProtoAnys& record, const std::vector<Any>& beside) {
  std::vector<Any> anys;
  anys.reserve(record.size());
  for (int i = 0; i < record.size(); ++i) anys.push_back(CurrentAny(record.Get(i), beside, i));
  return anys;
}

TxBody::TxBody(pb::TxBody record) : ProtoValue(std::move(record)) {}

std::vector<Any> TxBody::ExtensionOptions() const {
  return CurrentAnys(record().extension_options(), anys_.extension_options);
}

std::vector<Any> TxBody::NonCriticalExtensionOptions() const {
  return CurrentAnys(record().non_critical_extension_options(), anys_.non_critical_extension_options);
}

void TxBody::SetMessages(std::vector<Any> messages) {
  // The record is filled before the move on the next line, because ToRecord still reads the list.
  // The other setters keep the same order.
  ToRecord(messages, mutable_record().mutable_messages());
  anys_.messages = std::move(messages);
}

void TxBody::SetExtensionOptions(std::vector<Any> options) {
  ToRecord(options, mutable_record().mutable_extension_options());
  anys_.extension_options = std::move(options);
}

void TxBody::SetNonCriticalExtensionOptions(std::vector<Any> options) {
  ToRecord(options, mutable_record().mutable_non_critical_extension_options());
  anys_.non_critical_extension_options = std::move(options);
}

Result<void> TxBody::UnpackInterfaces(const AnyUnpacker& unpacker) {
  return UnpackBody(unpacker, mutable_record(), anys_);
}

SignerInfo::SignerInfo(pb::SignerInfo record) : ProtoValue(std::move(record)) {}

SignerInfo::SignerInfo(std::optional<Any> public_key, pb::ModeInfo mode_info, uint64_t sequence)
    : public_key_(std::move(public_key)) {
  // Calling mutable_public_key() alone marks the field as present, so it is reached only when
  // there is a key.
  if (public_key_) *mutable_record().mutable_public_key() = public_key_->ToProto();
  *mutable_record().mutable_mode_info() = std::move(mode_info);
  mutable_record().set_sequence(sequence);
}

std::optional<Any> SignerInfo::PublicKey() const {
  if (!record().has_public_key()) return std::nullopt;
  if (public_key_ && Matches(*public_key_, record().public_key())) return public_key_;
  return Any::FromProto(record().public_key());
}

// Each info holds a copy of its part of the record. Changing a returned info leaves the
// transaction as it was until the list is handed back through SetSignerInfos.
std::vector<SignerInfo> SignerInfo::ListOf(const pb::AuthInfo& auth_info, const Keys& keys) {
  std::vector<SignerInfo> infos;
  infos.reserve(auth_info.signer_infos_size());
  for (int i = 0; i < auth_info.signer_infos_size(); ++i) {
    SignerInfo info(auth_info.signer_infos(i));
    info.public_key_ = CurrentKey(info.record(), keys, i);
    infos.push_back(std::move(info));
  }
  return infos;
}

Result<void> SignerInfo::UnpackInterfaces(const AnyUnpacker& unpacker) {
  // An info built from a decoded record has no stored key yet. Taking the current one first lets
  // UnpackKey find it, and replaces a stored key that the record no longer matches.
  public_key_ = PublicKey();
  return UnpackKey(unpacker, mutable_record(), public_key_);
}

AuthInfo::AuthInfo(pb::AuthInfo record) : ProtoValue(std::move(record)) {}

Keys AuthInfo::PublicKeys() const { return CurrentKeys(record(), public_keys_); }

std::vector<SignerInfo> AuthInfo::SignerInfos() const { return SignerInfo::ListOf(record(), public_keys_); }

void AuthInfo::SetSignerInfos(std::vector<SignerInfo> infos) {
  SetSignerInfosOf(std::move(infos), mutable_record(), public_keys_);
}

Result<void> AuthInfo::UnpackInterfaces(const AnyUnpacker& unpacker) {
  return UnpackAuthInfo(unpacker, mutable_record(), public_keys_);
}

Tx::Tx(pb::Tx record) : ProtoValue(std::move(record)) {}

// Without a body, protobuf's const accessor returns a default instance, so the list is empty and
// no body is created.
std::vector<Any> Tx::Messages() const { return CurrentAnys(record().body().messages(), body_anys_.messages); }

std::vector<Any> Tx::ExtensionOptions() const {
  return CurrentAnys(record().body().extension_options(), body_anys_.extension_options);
}

std::vector<Any> Tx::NonCriticalExtensionOptions() const {
  return CurrentAnys(record().body().non_critical_extension_options(), body_anys_.non_critical_extension_options);
}

Keys Tx::SignerPublicKeys() const { return CurrentKeys(record().auth_info(), signer_keys_); }

void Tx::SetMessages(std::vector<Any> messages) {
  ToRecord(messages, mutable_record().mutable_body()->mutable_messages());
  body_anys_.messages = std::move(messages);
}

void Tx::SetExtensionOptions(std::vector<Any> options) {
  ToRecord(options, mutable_record().mutable_body()->mutable_extension_options());
  body_anys_.extension_options = std::move(options);
}

void Tx::SetNonCriticalExtensionOptions(std::vector<Any> options) {
  ToRecord(options, mutable_record().mutable_body()->mutable_non_critical_extension_options());
  body_anys_.non_critical_extension_options = std::move(options);
}

std::vector<SignerInfo> Tx::SignerInfos() const { return SignerInfo::ListOf(record().auth_info(), signer_keys_); }

void Tx::SetSignerInfos(std::vector<SignerInfo> infos) {
  SetSignerInfosOf(std::move(infos), *mutable_record().mutable_auth_info(), signer_keys_);
}

Result<std::vector<MsgPtr>> Tx::GetMsgs() const {
  if (!record().has_body()) return std::vector<MsgPtr>();
  // The qualification is needed because the member of the same name hides the free function.
  return records::GetMsgs(Messages(), "transaction");
}

Result<void> Tx::ValidateBasic() const { return records::ValidateBasic(&record()); }

// Messages signed by A, B and then B, C with payer A give the signers A, B, C; with payer D they
// give A, B, C, D. `msgs` still gets one entry per message, whether or not its signers are new.
Result<Signers> Tx::GetSigners(const codec::Codec& cdc) const {
  Signers out;
  std::set<platform::Bytes> seen;
  for (const auto& any : Messages()) {
    auto signers = cdc.GetMsgAnySigners(any);
    if (!signers) return signers.error();
    out.msgs.push_back(std::move(signers->message));
    for (auto& signer : signers->signers) {
      // insert copies the address into the set, so moving it into the output afterwards does not
      // disturb later duplicate checks.
      if (seen.insert(signer).second) out.signers.push_back(std::move(signer));
    }
  }
  // A payer named in the fee must sign too, after the message signers.
  const std::string& payer = record().auth_info().fee().payer();
  if (!payer.empty()) {
    auto address = cdc.InterfaceRegistry().SigningContext().AddressCodec()->StringToBytes(payer);
    if (!address) return address.error();
    if (seen.insert(*address).second) out.signers.push_back(std::move(*address));
  }
  return out;
}

platform::Bytes Tx::FeePayer(const codec::Codec& cdc) const {
  const std::string& payer = record().auth_info().fee().payer();
  if (!payer.empty()) {
    auto address = cdc.InterfaceRegistry().SigningContext().AddressCodec()->StringToBytes(payer);
    return address ? std::move(*address) : platform::Bytes();
  }
  // No payer is set here, so GetSigners adds nothing after the message signers and the front is
  // the first of them. Every message goes through the codec on each call, and an error in any of
  // them ends as empty bytes.
  auto signers = GetSigners(cdc);
  if (!signers || signers->signers.empty()) return {};
  return std::move(signers->signers.front());
}

platform::Bytes Tx::FeeGranter(const codec::Codec& cdc) const {
  const std::string& granter = record().auth_info().fee().granter();
  if (granter.empty()) return {};
  auto address = cdc.InterfaceRegistry().SigningContext().AddressCodec()->StringToBytes(granter);
  return address ? std::move(*address) : platform::Bytes();
}

uint64_t Tx::GetGas() const { return record().auth_info().fee().gas_limit(); }

Result<Coins> Tx::GetFee() const { return CoinsFromProto(record().auth_info().fee().amount()); }

Result<void> Tx::UnpackInterfaces(const AnyUnpacker& unpacker) {
  // The presence tests guard the mutable accessors, which would otherwise add an empty body or
  // auth info and so change the encoding. A failure in the body returns before the keys are looked
  // at.
  if (record().has_body()) VYROP_TRY(UnpackBody(unpacker, *mutable_record().mutable_body(), body_anys_));
  if (record().has_auth_info()) {
    VYROP_TRY(UnpackAuthInfo(unpacker, *mutable_record().mutable_auth_info(), signer_keys_));
  }
  return platform::Ok();
}

}  // namespace sdk::types::tx::records
