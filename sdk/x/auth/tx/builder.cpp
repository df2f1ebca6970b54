/*
 * Holds a transaction under construction and serves it to encoders, signers and validation.
 * Setters change the record and then clear the cached encoding of the part they touched, body or
 * auth info; BodyBytes and AuthInfoBytes encode again on demand, so received bytes stay in use
 * until their part changes. Signers are read from the record once and cached, and SetMsgs drops
 * them. Signer infos and signatures are parallel lists: entry i of one belongs to entry i of the
 * other, and SetSignatures and PutAuxSigner write both.
 */
#include "sdk/x/auth/tx/builder.h"

#include <fmt/format.h>

#include "sdk/crypto/types/types.h"
#include "sdk/types/errors/errors.h"
#include "sdk/types/math/coin_proto.h"
#include "sdk/types/tx/records/msgs.h"
#include "sdk/types/tx/signing/mode_info.h"

namespace sdk::x::auth::tx {

namespace errors = ::sdk::types::errors;
namespace pb = ::cosmos::tx::v1beta1;
namespace records = ::sdk::types::tx::records;
namespace signmode = ::sdk::x::tx::signing::signmode;
namespace txsigning = ::sdk::types::tx::signing;
using platform::Bytes;
using platform::Error;
using platform::Result;

namespace {

// The `%+v` of a packed value.
std::string AnyText(const Any& any) {
  // The bytes are printed as decimal numbers with spaces between them, so a value of bytes 1 and 2
  // shows as Value:[1 2].
  std::string value;
  for (size_t i = 0; i < any.value().size(); ++i) {
    if (i > 0) value += ' ';
    value += std::to_string(any.value()[i]);
  }
  return fmt::format("&Any{{TypeUrl:{},Value:[{}],XXX_unrecognized:[],}}", any.type_url(), value);
}

// Compares the packed bytes, not the messages in them, so two different encodings of equal
// messages count as different.
bool SameAny(const Any& a, const Any& b) { return a.type_url() == b.type_url() && a.value() == b.value(); }

// A list the builder holds must match the document's, element by element; an empty one takes any.
Result<void> CompareList(const std::vector<Any>& held, const std::vector<Any>& got, std::string_view plural,
                         std::string_view singular) {
  if (held.empty()) return platform::Ok();
  // Equal lengths are also what keeps got[i] in range in the loop below.
  if (held.size() != got.size()) {
    return errors::Wrapf(errors::ErrInvalidRequest, "TxBuilder has {} {}, got {} in AuxSignerData", held.size(), plural,
                         got.size());
  }
  for (size_t i = 0; i < held.size(); ++i) {
    if (!SameAny(held[i], got[i])) {
      return errors::Wrapf(errors::ErrInvalidRequest, "TxBuilder has {} {} at index {}, got {} in AuxSignerData",
                           singular, AnyText(held[i]), i, AnyText(got[i]));
    }
  }
  return platform::Ok();
}

// Amounts as the canonical decimal text of their value.
void CanonicalAmounts(pb::Fee& fee) {
  for (auto& coin : *fee.mutable_amount()) {
    auto amount = ::sdk::types::IntFromWire(coin.amount());
    // An amount that does not parse, or parses to nil, keeps the text it came with.
    if (amount && !amount->IsNil()) coin.set_amount(amount->String());
  }
}

}  // namespace

wrapper::wrapper(std::shared_ptr<const codec::Codec> cdc) : cdc_(std::move(cdc)) {
  // Asking for the mutable parts creates them, so a new builder has a present, empty body, auth
  // info and fee.
  tx_.mutable_record().mutable_body();
  tx_.mutable_record().mutable_auth_info()->mutable_fee();
}

std::shared_ptr<wrapper> wrapper::FromDecoded(std::shared_ptr<const codec::Codec> cdc, records::Tx tx, Bytes body_bytes,
                                              Bytes auth_info_bytes, bool body_has_unknown_non_criticals) {
  // The record made by the constructor is replaced whole. The received bytes go into the caches
  // because signatures cover those exact bytes, and encoding the record again need not reproduce
  // them. The caller must pass the bytes that `tx` was decoded from; nothing here compares them.
  auto builder = std::make_shared<wrapper>(std::move(cdc));
  builder->tx_ = std::move(tx);
  builder->bodyBz_ = std::move(body_bytes);
  builder->authInfoBz_ = std::move(auth_info_bytes);
  builder->txBodyHasUnknownNonCriticals_ = body_has_unknown_non_criticals;
  return builder;
}

const Bytes& wrapper::BodyBytes() const {
  // Empty means not encoded yet. A body whose encoding is itself empty is simply encoded on each
  // call. The returned reference is to the cache, so copy it if the builder may change while it is
  // in use.
  if (bodyBz_.empty()) {
    auto bytes = cdc_->Marshal(tx_.record().body());
    // The return type has no room for an error, so a failed encoding goes to platform::fatal.
    if (!bytes) platform::fatal(bytes.error().text());
    bodyBz_ = std::move(*bytes);
  }
  return bodyBz_;
}

const Bytes& wrapper::AuthInfoBytes() const {
  // Cached apart from the body, so a new fee or signature leaves the body bytes as they are.
  if (authInfoBz_.empty()) {
    auto bytes = cdc_->Marshal(tx_.record().auth_info());
    if (!bytes) platform::fatal(bytes.error().text());
    authInfoBz_ = std::move(*bytes);
  }
  return authInfoBz_;
}

Result<void> wrapper::SetMsgs(const std::vector<MsgPtr>& msgs) {
  // Packing comes first, so a message that cannot be packed leaves the builder as it was.
  auto anys = records::SetMsgs(msgs);
  if (!anys) return anys.error();
  tx_.SetMessages(std::move(*anys));
  ClearBody();
  // The cached list was read from the old messages; CachedSigners reads it again when next asked.
  signers_.reset();
  return platform::Ok();
}

void wrapper::SetMemo(std::string_view memo) {
  tx_.mutable_record().mutable_body()->set_memo(std::string(memo));
  ClearBody();
}

void wrapper::SetTimeoutHeight(uint64_t height) {
  tx_.mutable_record().mutable_body()->set_timeout_height(height);
  ClearBody();
}

void wrapper::SetUnordered(bool unordered) {
  tx_.mutable_record().mutable_body()->set_unordered(unordered);
  ClearBody();
}

// A time at or before the Unix epoch is ignored and an earlier timeout stays in place. ZeroTime()
// has negative seconds, so passing on the timeout of a transaction that has none sets nothing.
void wrapper::SetTimeoutTimestamp(const google::protobuf::Timestamp& timestamp) {
  // Timestamp nanos are never negative, so the whole seconds are the seconds field.
  if (timestamp.seconds() <= 0) return;
  *tx_.mutable_record().mutable_body()->mutable_timeout_timestamp() = timestamp;
  ClearBody();
}

void wrapper::SetExtensionOptions(std::vector<Any> options) {
  tx_.SetExtensionOptions(std::move(options));
  ClearBody();
}

void wrapper::SetNonCriticalExtensionOptions(std::vector<Any> options) {
  tx_.SetNonCriticalExtensionOptions(std::move(options));
  ClearBody();
}

// Creates the fee if a decoded auth info came without one. Callers must follow their change with
// ClearAuthInfo.
pb::Fee& wrapper::MutableFee() { return *tx_.mutable_record().mutable_auth_info()->mutable_fee(); }

void wrapper::SetGasLimit(uint64_t limit) {
  MutableFee().set_gas_limit(limit);
  ClearAuthInfo();
}

void wrapper::SetFeeAmount(const ::sdk::types::Coins& coins) {
  ::sdk::types::CoinsToProto(coins, MutableFee().mutable_amount());
  ClearAuthInfo();
}

void wrapper::SetFeePayer(const ::sdk::types::AccAddress& payer) {
  // Stored as text; FeePayer turns it back into bytes with the address codec.
  MutableFee().set_payer(payer.String());
  ClearAuthInfo();
}

void wrapper::SetFeeGranter(const ::sdk::types::AccAddress& granter) {
  MutableFee().set_granter(granter.String());
  ClearAuthInfo();
}

// Everything is converted into local lists before the record is touched, so a failure at any
// signature leaves the earlier ones in place.
Result<void> wrapper::SetSignatures(const std::vector<SignatureV2>& signatures) {
  std::vector<records::SignerInfo> infos;
  std::vector<Bytes> sigs;
  infos.reserve(signatures.size());
  sigs.reserve(signatures.size());
  for (const auto& signature : signatures) {
    auto converted = txsigning::SignatureDataToModeInfoAndSig(signature.Data.get());
    if (!converted) return converted.error();
    // Stays unset for a signature without key, and GetPubKeys then reports null at that position.
    std::optional<Any> key;
    if (signature.PubKey) {
      auto packed = Any::New(crypto::types::AsProtoMessage(signature.PubKey));
      if (!packed) return packed.error();
      key = std::move(*packed);
    }
    records::SignerInfo info(std::move(key), converted->mode_info.value_or(pb::ModeInfo()), signature.Sequence);
    // The constructor takes a mode info by value, so absent data passes an empty one that is
    // removed here. Left in, it would count as present, and GetSignaturesV2 would fail on it with
    // "unexpected ModeInfo data type <nil>" instead of returning absent data.
    if (!converted->mode_info) info.mutable_record().clear_mode_info();
    infos.push_back(std::move(info));
    sigs.push_back(std::move(converted->signature));
  }
  tx_.SetSignerInfos(std::move(infos));
  auto* out = tx_.mutable_record().mutable_signatures();
  out->Clear();
  // Absent data adds an empty signature, which keeps the number of signatures equal to the number
  // of signer infos.
  for (const auto& sig : sigs) out->Add(platform::ToString(sig));
  ClearAuthInfo();
  return platform::Ok();
}

// The pointer leads into the cache and must not be kept across SetMsgs, which resets it. A failure
// is not cached, so the next call tries again.
Result<const records::Signers*> wrapper::CachedSigners() const {
  if (!signers_) {
    auto signers = tx_.GetSigners(*cdc_);
    if (!signers) return signers.error();
    signers_ = std::move(*signers);
  }
  return &*signers_;
}

Result<std::vector<Bytes>> wrapper::GetSigners() const {
  auto signers = CachedSigners();
  if (!signers) return signers.error();
  return (*signers)->signers;
}

Result<std::vector<std::shared_ptr<const google::protobuf::Message>>> wrapper::GetMsgsV2() const {
  auto signers = CachedSigners();
  if (!signers) return signers.error();
  // Reading the signers also yields the messages in reflective form, so both getters share one
  // cached result.
  return (*signers)->msgs;
}

Bytes wrapper::FeePayer() const {
  const std::string& payer = tx_.record().auth_info().fee().payer();
  if (!payer.empty()) {
    auto address = cdc_->InterfaceRegistry().SigningContext().AddressCodec()->StringToBytes(payer);
    // A named payer that does not decode gives an empty address; there is no fallback to the first
    // signer.
    return address ? std::move(*address) : Bytes();
  }
  auto signers = CachedSigners();
  // This method cannot report an error, so a failure to read the signers looks the same as having
  // none.
  if (!signers || (*signers)->signers.empty()) return {};
  return (*signers)->signers.front();
}

Result<std::vector<std::shared_ptr<crypto::types::PubKey>>> wrapper::GetPubKeys() const {
  std::vector<std::shared_ptr<crypto::types::PubKey>> keys;
  for (const auto& key : tx_.SignerPublicKeys()) {
    if (!key) {
      // The null holds the position, because GetSignaturesV2 pairs keys with signer infos by
      // index.
      keys.push_back(nullptr);
      continue;
    }
    const auto& value = key->cached_value();
    // The cast gives null both for an absent value and for one that is not a key; the error text
    // tells them apart.
    auto* pub_key = dynamic_cast<crypto::types::PubKey*>(value.get());
    if (pub_key == nullptr) {
      return errors::Wrapf(errors::ErrLogic, "Expecting PubKey, got: {}", value ? value->TypeName() : "<nil>");
    }
    // The aliasing constructor points at the PubKey part while sharing ownership of the whole
    // value, so the key stays valid without being copied.
    keys.push_back(std::shared_ptr<crypto::types::PubKey>(value, pub_key));
  }
  return keys;
}

Result<std::vector<SignatureV2>> wrapper::GetSignaturesV2() const {
  auto keys = GetPubKeys();
  if (!keys) return keys.error();
  const pb::Tx& record = tx_.record();
  const auto& infos = record.auth_info().signer_infos();
  // Must come before the loop, which reads signatures by signer info index: two infos with one
  // signature would read past the end.
  if (infos.size() != record.signatures_size()) {
    return errors::Wrapf(errors::ErrTxDecode, "expected {} signatures, got {}", infos.size(), record.signatures_size());
  }
  std::vector<SignatureV2> out;
  out.reserve(infos.size());
  for (int i = 0; i < infos.size(); ++i) {
    const auto& key = (*keys)[static_cast<size_t>(i)];
    if (!infos[i].has_mode_info()) {
      // Without a mode info the record has no data and sequence 0, whatever sequence the signer
      // info holds.
      out.push_back(SignatureV2{key, nullptr, 0});
      continue;
    }
    auto data = txsigning::ModeInfoAndSigToSignatureData(infos[i].mode_info(), platform::AsBytes(record.signatures(i)));
    if (!data) return data.error();
    out.push_back(SignatureV2{key, std::move(*data), infos[i].sequence()});
  }
  return out;
}

Result<void> wrapper::ValidateBasic() const {
  // The record's own checks come first; only then are the signers read from the messages and
  // counted against the signatures.
  VYROP_TRY(tx_.ValidateBasic());
  auto signers = GetSigners();
  if (!signers) return signers.error();
  const auto signatures = static_cast<size_t>(tx_.record().signatures_size());
  if (signers->size() != signatures) {
    return errors::Wrapf(errors::ErrUnauthorized, "wrong number of signers; expected {}, got {}", signers->size(),
                         signatures);
  }
  return platform::Ok();
}

google::protobuf::Timestamp wrapper::GetTimeoutTimeStamp() const {
  const pb::TxBody& body = tx_.record().body();
  return body.has_timeout_timestamp() ? body.timeout_timestamp() : signing::ZeroTime();
}

signmode::TxData wrapper::GetSigningTxData() const {
  // Body and auth info are copied because the steps below alter them, and the builder's record has
  // to stay as it is.
  auto body = std::make_shared<pb::TxBody>(tx_.record().body());
  body->DiscardUnknownFields();
  auto auth_info = std::make_shared<pb::AuthInfo>(tx_.record().auth_info());
  // Only the parsed view loses the tip and the unknown fields. AuthInfoBytes below comes from the
  // cache or the untouched record and may still carry them.
  auth_info->clear_tip();
  auth_info->DiscardUnknownFields();
  if (auth_info->has_fee()) CanonicalAmounts(*auth_info->mutable_fee());

  signmode::TxData data;
  // Taking the bytes here fills both caches, so a later encoding can reuse the bytes that were
  // signed.
  data.BodyBytes = BodyBytes();
  data.AuthInfoBytes = AuthInfoBytes();
  data.Body = std::move(body);
  data.AuthInfo = std::move(auth_info);
  data.BodyHasUnknownNonCriticals = false;
  return data;
}

// Packs a copy of the record, so the builder remains free to change its own.
Result<Any> wrapper::AsAny() const { return Any::New(std::make_shared<records::Tx>(tx_)); }

Result<void> wrapper::AddAuxSignerData(const records::AuxSignerData& data) {
  VYROP_TRY(data.ValidateBasic());
  records::TxBody body;
  // The body arrives as the encoded bytes of the signer's sign document and must be decoded before
  // it can be compared.
  VYROP_TRY(cdc_->Unmarshal(platform::AsBytes(data.record().sign_doc().body_bytes()), body));

  // Every comparison comes before any change.
  const pb::TxBody& held = tx_.record().body();
  const pb::TxBody& got = body.record();
  // An empty memo counts as unset and takes any. The timeout height below works alike with 0: a
  // held 0 accepts 50, a held 40 refuses it.
  if (!held.memo().empty() && held.memo() != got.memo()) {
    return errors::Wrapf(errors::ErrInvalidRequest, "TxBuilder has memo {}, got {} in AuxSignerData", held.memo(),
                         got.memo());
  }
  if (held.timeout_height() != 0 && held.timeout_height() != got.timeout_height()) {
    return errors::Wrapf(errors::ErrInvalidRequest, "TxBuilder has timeout height {}, got {} in AuxSignerData",
                         held.timeout_height(), got.timeout_height());
  }
  VYROP_TRY(CompareList(tx_.ExtensionOptions(), body.ExtensionOptions(), "extension options", "extension option"));
  VYROP_TRY(CompareList(tx_.NonCriticalExtensionOptions(), body.NonCriticalExtensionOptions(),
                        "non-critical extension options", "non-critical extension option"));
  VYROP_TRY(CompareList(tx_.Messages(), body.Messages(), "Msgs", "Msg"));

  pb::TxBody& mutable_body = *tx_.mutable_record().mutable_body();
  // After the comparisons, these assignments either fill in what was unset or write the value
  // already held.
  mutable_body.set_memo(got.memo());
  mutable_body.set_timeout_height(got.timeout_height());
  tx_.SetExtensionOptions(body.ExtensionOptions());
  tx_.SetNonCriticalExtensionOptions(body.NonCriticalExtensionOptions());
  ClearBody();
  auto msgs = records::GetMsgs(body.Messages(), "transaction");
  if (!msgs) return msgs.error();
  // Goes through SetMsgs and not straight to the record because that drops the cached signers,
  // which are read next and must be those of the new messages.
  VYROP_TRY(SetMsgs(*msgs));

  auto signers = GetSigners();
  if (!signers) return signers.error();
  const auto& addresses = *cdc_->InterfaceRegistry().SigningContext().AddressCodec();
  // Optional, so that a match at index 0 differs from no match.
  std::optional<size_t> index;
  for (size_t i = 0; i < signers->size(); ++i) {
    auto address = addresses.StringToBytes(data.record().address());
    if (!address) return address.error();
    // Addresses are compared as decoded bytes, not as text.
    if (*address == (*signers)[i]) index = i;  // the last equal signer counts
  }
  if (!index) return errors::Wrapf(errors::ErrLogic, "address {} is not a signer", data.record().address());
  return PutAuxSigner(*index, signers->size(), data);
}

// Places one signer's info and signature at `index`, the signer's position among `signer_count`
// signers. In a new builder with three signers and index 2, both lists grow to three entries and
// the last is filled; a later call for index 0 finds them at that size and fills its own entry.
Result<void> wrapper::PutAuxSigner(size_t index, size_t signer_count, const records::AuxSignerData& data) {
  std::vector<records::SignerInfo> infos = tx_.SignerInfos();
  // Default entries hold the places of signers whose data has not come yet.
  if (infos.empty()) infos.resize(signer_count);
  pb::Tx& record = tx_.mutable_record();
  // An empty signature list counts as full length because it is extended to `signer_count` below.
  const size_t signatures = record.signatures_size() == 0 ? signer_count : static_cast<size_t>(record.signatures_size());
  // Lists made earlier for fewer signers cannot take this one; both are checked before either changes.
  if (index >= infos.size()) {
    return errors::Wrapf(errors::ErrInvalidRequest, "TxBuilder has {} signer infos, got signer at index {} in AuxSignerData",
                         infos.size(), index);
  }
  if (index >= signatures) {
    return errors::Wrapf(errors::ErrInvalidRequest, "TxBuilder has {} signatures, got signer at index {} in AuxSignerData",
                         signatures, index);
  }

  pb::ModeInfo mode_info;
  mode_info.mutable_single()->set_mode(data.record().mode());
  // Replaces whatever the entry held, so adding the same signer again overwrites the earlier data.
  infos[index] = records::SignerInfo(data.PublicKey(), std::move(mode_info), data.record().sign_doc().sequence());
  tx_.SetSignerInfos(std::move(infos));
  ClearAuthInfo();
  if (record.signatures_size() == 0) {
    // Empty signatures keep the other positions, so that this one can be set by index.
    for (size_t i = 0; i < signer_count; ++i) record.add_signatures();
  }
  record.set_signatures(static_cast<int>(index), data.record().sig());
  return platform::Ok();
}

// The result is borrowed: it points into `tx` and is valid only while `tx` lives.
Result<const wrapper*> AsWrapper(const ::sdk::types::Tx& tx) {
  if (const auto* builder = dynamic_cast<const wrapper*>(&tx)) return builder;
  return Error(fmt::format("expected {}, got {}", wrapper::kTypeName, tx.TypeName()));
}

Result<std::shared_ptr<wrapper>> AsWrapper(const std::shared_ptr<::sdk::types::Tx>& tx) {
  // The result shares ownership with `tx`. A null `tx` also fails this cast and is reported as
  // "<nil>".
  if (auto builder = std::dynamic_pointer_cast<wrapper>(tx)) return builder;
  return Error(fmt::format("expected {}, got {}", wrapper::kTypeName, tx ? tx.get()->TypeName() : "<nil>"));
}

}  // namespace sdk::x::auth::tx
