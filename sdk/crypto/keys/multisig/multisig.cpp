/*
 * Builds K-of-N keys, encodes them in legacy amino form and checks multisignatures against their
 * members. A key keeps its members twice: packed in the protobuf record, and in members_ as Any
 * values that can also hold the decoded key. Members() reconciles the two, with the record
 * deciding, and the other methods read members through it. Decoded keys come from
 * NewLegacyAminoPubKey, UnpackInterfaces or UnmarshalAminoJSON, and one of these has to succeed
 * before keys are compared, encoded or used for verification. RegisterAminoCdc must run before any
 * of this, because membership and encoding depend on the types it registers.
 */
#include "sdk/crypto/keys/multisig/multisig.h"

#include <fmt/format.h>

#include "consensus/crypto/sr25519/sr25519.h"
#include "platform/sha256.h"
#include "sdk/crypto/keys/ed25519/ed25519.h"
#include "sdk/crypto/keys/secp256k1/secp256k1.h"
#include "sdk/types/errors/errors.h"

namespace sdk::crypto::keys::multisig {

namespace amino = codec::amino;
namespace errors = sdk::types::errors;
using codec::types::Any;
using platform::Error;
using platform::Result;
using sdk::types::tx::signing::SingleSignatureData;

namespace {

// Created on first use and empty until RegisterAminoCdc fills it; before that CheckMember finds no
// name for a member type and refuses it.
codec::LegacyAmino& Cdc() {
  static codec::LegacyAmino cdc;
  return cdc;
}

std::string TypeNameOfKey(const types::PubKey& key) {
  if (const auto* message = types::AsProtoMessage(key)) return message->TypeName();
  return std::string(key.Type());
}

// The legacy form of a member. Types registered in the multisig codec other than multisig keys are
// written as their key bytes.
Result<amino::Value> MemberForm(const types::PubKey& key) {
  // This branch has to come first. A multisig key is registered in the codec as well, so the code
  // below would write it as a plain byte string instead of a structure with its own threshold and
  // members.
  if (const auto* marshaler = dynamic_cast<const codec::LegacyAminoMarshaler*>(&key)) {
    return codec::AminoValueOf(*marshaler);
  }
  if (!Cdc().Amino.NameOf(typeid(key))) {
    return Error(fmt::format("{} has no legacy amino form", TypeNameOfKey(key)));
  }
  return amino::Value::Concrete(typeid(key), TypeNameOfKey(key), amino::Value::Bytes(key.Bytes()));
}

// Only members the multisig codec can write may stand in a key: its bytes and address depend on it.
Result<void> CheckMember(size_t i, const std::shared_ptr<types::PubKey>& key) {
  if (!key) return Error(fmt::format("multisig member {} has no public key", i));
  const types::PubKey& member = *key;
  // typeid on a reference to a polymorphic object gives the dynamic type, so the lookup is for the
  // concrete key class and not for the interface.
  if (!Cdc().Amino.NameOf(typeid(member))) {
    return Error(fmt::format("multisig member {} of type {} has no legacy amino form", i, TypeNameOfKey(member)));
  }
  return platform::Ok();
}

// Null when nothing has been decoded or the decoded value is no public key. GetPubKeys treats that
// as fatal, while MarshalAminoJSON reports it as an error.
std::shared_ptr<types::PubKey> KeyOf(const Any& any) {
  return std::dynamic_pointer_cast<types::PubKey>(any.cached_value());
}

}  // namespace

std::vector<Any> LegacyAminoPubKey::Members() const {
  std::vector<Any> members;
  members.reserve(record().public_keys_size());
  for (int i = 0; i < record().public_keys_size(); ++i) {
    const auto& wire = record().public_keys(i);
    const size_t at = static_cast<size_t>(i);
    // A decoded value is reused only while type URL and bytes still equal the record at the same
    // position. If the record was changed or freshly parsed, the member is rebuilt from it without
    // a decoded key, so a stale key is not returned.
    if (at < members_.size() && members_[at].type_url() == wire.type_url() &&
        platform::ToString(members_[at].value()) == wire.value()) {
      members.push_back(members_[at]);
    } else {
      members.push_back(Any::FromProto(wire));
    }
  }
  return members;
}

// Record and members_ are written together so that Members() finds them matching and keeps the
// decoded keys. The threshold is not touched; callers set it themselves.
void LegacyAminoPubKey::SetMembers(std::vector<Any> members) {
  mutable_record().clear_public_keys();
  for (const auto& member : members) *mutable_record().add_public_keys() = member.ToProto();
  members_ = std::move(members);
}

types::Address LegacyAminoPubKey::Address() const {
  // The encoding covers the threshold and the members in order, so the same keys listed in another
  // order give another address.
  const auto digest = platform::Sha256(Bytes());
  return types::Address(platform::Bytes(digest.begin(), digest.begin() + 20));
}

platform::Bytes LegacyAminoPubKey::Bytes() const { return Cdc().MustMarshal(*this); }

bool LegacyAminoPubKey::Equals(const types::PubKey& other) const {
  const auto* multi = dynamic_cast<const PubKey*>(&other);
  // The threshold is compared before any member is read. Once it matches, both keys need decoded
  // members, since GetPubKeys stops the program otherwise.
  if (multi == nullptr || multi->GetThreshold() != GetThreshold()) return false;
  const auto mine = GetPubKeys();
  const auto theirs = multi->GetPubKeys();
  if (mine.size() != theirs.size()) return false;
  for (size_t i = 0; i < mine.size(); ++i) {
    // Compared position by position: keys over A, B and over B, A are different.
    if (!mine[i]->Equals(*theirs[i])) return false;
  }
  return true;
}

void LegacyAminoPubKey::Reset() {
  // Both copies are cleared, so no decoded key outlives the record it came from.
  mutable_record().Clear();
  members_.clear();
}

std::string LegacyAminoPubKey::String() const { return record().ShortDebugString(); }

bool LegacyAminoPubKey::VerifySignature(platform::ByteView, platform::ByteView) const { return false; }

std::vector<std::shared_ptr<types::PubKey>> LegacyAminoPubKey::GetPubKeys() const {
  std::vector<std::shared_ptr<types::PubKey>> keys;
  for (const auto& member : Members()) {
    auto key = KeyOf(member);
    // Skipping the member instead would shift the later ones, and VerifyMultisignature matches
    // bits to keys by position.
    if (!key) platform::fatal(fmt::format("multisig member {} was never unpacked", member.type_url()));
    keys.push_back(std::move(key));
  }
  return keys;
}

// For a 2-of-3 key with bits 1, 0, 1 and two signatures, the shape checks pass with size 3 and two
// set bits. Member 0 is then checked against signature 0, member 1 is skipped, and member 2 is
// checked against signature 1. The first failure ends the check with an error.
Result<void> LegacyAminoPubKey::VerifyMultisignature(const GetSignBytesFunc& getSignBytes,
                                                     const MultiSignatureData& sig) const {
  const auto& bits = sig.BitArray;
  const auto& sigs = sig.Signatures;
  const int64_t size = bits.Count();
  const auto keys = GetPubKeys();
  const uint32_t threshold = GetThreshold();
  // The shape of the multisignature.
  if (size != static_cast<int64_t>(keys.size())) {
    return Error(fmt::format("bit array size is incorrect, expecting: {}", keys.size()));
  }
  if (sigs.size() < threshold || static_cast<int64_t>(sigs.size()) > size) {
    return Error(fmt::format("signature size is incorrect {}", sigs.size()));
  }
  // The number of signatures says nothing about how many members are marked: two signatures with
  // bits 1, 0, 0 pass the test above but reach just one member.
  if (bits.NumTrueBitsBefore(size) < threshold) {
    return Error(fmt::format("not enough signatures set, have {}, expected {}", bits.NumTrueBitsBefore(size), threshold));
  }
  // Signatures are consumed in member order by the set bits.
  size_t s = 0;
  for (int64_t i = 0; i < size; ++i) {
    if (!bits.GetIndex(i)) continue;
    // Bits 1, 1, 1 with two signatures pass the shape checks of a 2-of-3 key; the third set bit
    // would read past the end of the list here.
    if (s >= sigs.size()) return Error(fmt::format("signature size is incorrect {}", sigs.size()));
    const auto& member = keys[static_cast<size_t>(i)];
    if (const auto* single = dynamic_cast<const SingleSignatureData*>(sigs[s].get())) {
      // Requested per signature because each one names its own sign mode, and the signed bytes
      // depend on it.
      auto msg = getSignBytes(single->SignMode);
      if (!msg) return msg.error();
      // A single signature offered for a nested multisig member fails here, because that member's
      // VerifySignature returns false.
      if (!member->VerifySignature(*msg, single->Signature)) {
        return Error(fmt::format("unable to verify signature at index {}", i));
      }
    } else if (const auto* multi = dynamic_cast<const MultiSignatureData*>(sigs[s].get())) {
      const auto* nested = dynamic_cast<const PubKey*>(member.get());
      if (nested == nullptr) return Error(fmt::format("unable to parse pubkey of index {}", i));
      // The nested key applies its own threshold to its own bit array; however many signatures it
      // holds, it fills one position in the outer key.
      VYROP_TRY(nested->VerifyMultisignature(getSignBytes, *multi));
    } else {
      // A null signature pointer also ends here, as both casts give null. The index reported is
      // that of the signature, not of the member.
      return Error(fmt::format("improper signature data type for index {}", s));
    }
    ++s;
  }
  return platform::Ok();
}

Result<void> LegacyAminoPubKey::UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) {
  // Starts from the record, so members_ has one entry per recorded member and the index below is
  // valid for both.
  members_ = Members();
  for (size_t i = 0; i < members_.size(); ++i) {
    std::shared_ptr<types::PubKey> key;
    VYROP_TRY(unpacker.Unpack<types::PubKey>(&members_[i], &key));
    // Turns a member that decoded to no key into an error. The record entry is then rewritten from
    // the Any, which keeps the two equal so that Members() retains the decoded key.
    VYROP_TRY(CheckMember(i, key));
    *mutable_record().mutable_public_keys(static_cast<int>(i)) = members_[i].ToProto();
  }
  return platform::Ok();
}

Result<TmMultisig> LegacyAminoPubKey::MarshalAminoJSON() const {
  TmMultisig form;
  form.Threshold = GetThreshold();
  for (const auto& member : Members()) {
    auto key = KeyOf(member);
    if (!key) {
      const auto& cached = member.cached_value();
      return errors::Wrapf(errors::ErrInvalidType, "expected {}, got {}", types::PubKey::kInterfaceName,
                           cached ? cached->TypeName() : std::string("<nil>"));
    }
    form.PubKeys.push_back(std::move(key));
  }
  return form;
}

Result<void> LegacyAminoPubKey::UnmarshalAminoJSON(const TmMultisig& form) {
  const auto existing = static_cast<size_t>(record().public_keys_size());
  // An empty key takes any number of members; one that holds 3 refuses a form with 2.
  if (existing != 0 && existing != form.PubKeys.size()) {
    return Error(fmt::format("cannot decode {} public keys into a multisig key of {}", form.PubKeys.size(), existing));
  }
  // Members are collected in a local vector, so an error return in the loop leaves both the record
  // and members_ as they were.
  std::vector<Any> members;
  for (size_t i = 0; i < form.PubKeys.size(); ++i) {
    const auto& key = form.PubKeys[i];
    auto any = Any::New(types::AsProtoMessage(key));
    if (!any) return any.error();
    VYROP_TRY(CheckMember(i, key));
    auto member_form = MemberForm(*key);
    if (!member_form) return member_form.error();
    auto json = Cdc().Amino.MarshalJSON(*member_form);
    if (!json) return json.error();
    // Stored on the Any beside the packed key, so the member's legacy JSON stays available without
    // encoding it again.
    any->mutable_legacy().json = platform::ToBytes(*json);
    members.push_back(std::move(*any));
  }
  // Members already held are replaced whole, typed values included, so none is left stale.
  SetMembers(std::move(members));
  mutable_record().set_threshold(static_cast<uint32_t>(form.Threshold));
  return platform::Ok();
}

Result<amino::Value> LegacyAminoPubKey::AminoRepr() const {
  auto form = MarshalAminoJSON();
  if (!form) return form.error();
  std::vector<amino::Value> keys;
  keys.reserve(form->PubKeys.size());
  for (const auto& key : form->PubKeys) {
    auto member = MemberForm(*key);
    if (!member) return member.error();
    keys.push_back(std::move(*member));
  }
  // Field order is part of the encoding, and through Bytes() it also determines the address.
  return amino::Value::Struct({{"threshold", amino::Value::Uint(form->Threshold)},
                               {"pubkeys", amino::Value::List(std::move(keys))}});
}

Result<std::shared_ptr<LegacyAminoPubKey>> NewLegacyAminoPubKey(uint32_t threshold,
                                                                const std::vector<std::shared_ptr<types::PubKey>>& keys) {
  // Together the two checks enforce 1 <= K <= N, so an empty key list is refused for every
  // threshold.
  if (threshold == 0) return Error("threshold k of n multisignature: k <= 0");
  if (keys.size() < threshold) return Error("threshold k of n multisignature: len(pubKeys) < k");
  std::vector<Any> members;
  for (size_t i = 0; i < keys.size(); ++i) {
    // Runs before packing, so a null key is reported with its position and does not reach
    // AsProtoMessage.
    VYROP_TRY(CheckMember(i, keys[i]));
    auto any = Any::New(types::AsProtoMessage(keys[i]));
    if (!any) return any.error();
    members.push_back(std::move(*any));
  }
  auto key = std::make_shared<LegacyAminoPubKey>();
  key->mutable_record().set_threshold(threshold);
  key->SetMembers(std::move(members));
  return key;
}

const codec::LegacyAmino& AminoCdc() { return Cdc(); }

void RegisterAminoCdc() {
  auto& cdc = Cdc();
  cdc.RegisterInterface<types::PubKey>();
  cdc.RegisterConcrete<ed25519::PubKey>(ed25519::PubKeyName);
  cdc.RegisterConcrete<consensus::crypto::sr25519::PubKey>(consensus::crypto::sr25519::kPubKeyName);
  cdc.RegisterConcrete<secp256k1::PubKey>(secp256k1::PubKeyName);
  // Registering the multisig type in its own codec is what lets CheckMember accept one multisig
  // key as a member of another. The names belong to the encoding, so changing one would change
  // existing key bytes and addresses.
  cdc.RegisterConcrete<LegacyAminoPubKey>(PubKeyAminoRoute);
}

}  // namespace sdk::crypto::keys::multisig
