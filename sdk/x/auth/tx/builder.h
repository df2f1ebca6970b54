// sdk/x/auth/tx/builder.h — one transaction while it is put together, signed and encoded.
//
// The builder keeps the transaction record and, beside it, the encodings of its body and auth info:
// exactly the bytes the direct sign mode signs and the encoder writes. Every setter clears the cache of
// the part it changes:
//   SetMsgs (on success)                              body, signers and messages
//   SetMemo, SetTimeoutHeight, SetUnordered,
//   SetExtensionOptions, SetNonCriticalExtensionOptions,
//   SetTimeoutTimestamp (when it stores)              body
//   SetGasLimit, SetFeeAmount, SetFeePayer,
//   SetFeeGranter, SetSignatures                      auth info
//   AddAuxSignerData (on success)                     all three
// Nothing else clears a cache: a new fee payer keeps the signers, new signatures keep the body bytes.
//
// The same object is the signing layer's view of a transaction, built here or decoded (coders.h). It
// takes no lock and even its readers fill caches: one thread at a time.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <google/protobuf/timestamp.pb.h>

#include "platform/bytes.h"
#include "platform/result.h"
#include "sdk/codec/codec.h"
#include "sdk/codec/types/any.h"
#include "sdk/types/address.h"
#include "sdk/types/math/coin.h"
#include "sdk/types/tx/records/aux_signer_data.h"
#include "sdk/types/tx/records/tx.h"
#include "sdk/types/tx/signing/signature.h"
#include "sdk/types/tx_msg.h"
#include "sdk/x/auth/signing/tx.h"
#include "sdk/x/tx/signing/signmode/signer_data.h"

namespace sdk::x::auth::tx {

using codec::types::Any;
using MsgPtr = std::shared_ptr<codec::types::ProtoMessage>;
using ::sdk::types::tx::signing::SignatureV2;

class TxBuilder {
 public:
  virtual ~TxBuilder() = default;

  // Merges what an auxiliary signer signed in direct-aux or legacy amino JSON mode.
  virtual platform::Result<void> AddAuxSignerData(const ::sdk::types::tx::records::AuxSignerData& data) = 0;
  // The builder as the signing layer's view of its transaction.
  virtual const signing::Tx& GetTx() const = 0;
  virtual void SetFeeAmount(const ::sdk::types::Coins& coins) = 0;
  virtual void SetFeeGranter(const ::sdk::types::AccAddress& granter) = 0;
  virtual void SetFeePayer(const ::sdk::types::AccAddress& payer) = 0;
  virtual void SetGasLimit(uint64_t limit) = 0;
  virtual void SetMemo(std::string_view memo) = 0;
  virtual platform::Result<void> SetMsgs(const std::vector<MsgPtr>& msgs) = 0;
  virtual platform::Result<void> SetSignatures(const std::vector<SignatureV2>& signatures) = 0;
  virtual void SetTimeoutHeight(uint64_t height) = 0;
  virtual void SetTimeoutTimestamp(const google::protobuf::Timestamp& timestamp) = 0;
  virtual void SetUnordered(bool unordered) = 0;
};

// The builder of this system's transaction configuration.
class wrapper final : public TxBuilder, public signing::Tx, public ::sdk::x::tx::signing::signmode::V2AdaptableTx {
 public:
  static constexpr std::string_view kTypeName = "*tx.wrapper";

  // An empty body, an auth info holding an empty fee, no signatures, empty caches. `cdc` is shared with
  // the configuration that made the builder.
  explicit wrapper(std::shared_ptr<const codec::Codec> cdc);

  // A builder over a decoded transaction whose caches hold the body and auth-info bytes exactly as
  // received; only the decoders make one.
  static std::shared_ptr<wrapper> FromDecoded(std::shared_ptr<const codec::Codec> cdc,
                                              ::sdk::types::tx::records::Tx tx, platform::Bytes body_bytes,
                                              platform::Bytes auth_info_bytes, bool body_has_unknown_non_criticals);

  // TxBuilder.
  platform::Result<void> AddAuxSignerData(const ::sdk::types::tx::records::AuxSignerData& data) override;
  const signing::Tx& GetTx() const override { return *this; }
  // Stored under the account prefix, as the signers read them.
  void SetFeeAmount(const ::sdk::types::Coins& coins) override;
  void SetFeeGranter(const ::sdk::types::AccAddress& granter) override;
  void SetFeePayer(const ::sdk::types::AccAddress& payer) override;
  void SetGasLimit(uint64_t limit) override;
  void SetMemo(std::string_view memo) override;
  // Packs each message; a packing error is returned and nothing changes.
  platform::Result<void> SetMsgs(const std::vector<MsgPtr>& msgs) override;
  // One signer info and one signature per record, replacing both lists; a record's key packing error is
  // returned and nothing changes. A record without key gives a signer info without key, one without
  // data a signer info without mode info.
  platform::Result<void> SetSignatures(const std::vector<SignatureV2>& signatures) override;
  void SetTimeoutHeight(uint64_t height) override;
  // Ignored for the zero time and for any point at or before 1970-01-01T00:00:00Z, so a timeout time
  // once set cannot be removed this way.
  void SetTimeoutTimestamp(const google::protobuf::Timestamp& timestamp) override;
  void SetUnordered(bool unordered) override;

  // Replace the body's lists.
  void SetExtensionOptions(std::vector<Any> options);
  void SetNonCriticalExtensionOptions(std::vector<Any> options);
  std::vector<Any> GetExtensionOptions() const { return tx_.ExtensionOptions(); }
  std::vector<Any> GetNonCriticalExtensionOptions() const { return tx_.NonCriticalExtensionOptions(); }

  // The general transaction.
  std::string TypeName() const override { return std::string(kTypeName); }
  platform::Result<std::vector<MsgPtr>> GetMsgs() const override { return tx_.GetMsgs(); }
  platform::Result<std::vector<std::shared_ptr<const google::protobuf::Message>>> GetMsgsV2() const override;

  // The signing layer's view. Absent parts of a decoded record read as empty.
  platform::Bytes FeeGranter() const override { return tx_.FeeGranter(*cdc_); }
  platform::Bytes FeePayer() const override;
  platform::Result<::sdk::types::Coins> GetFee() const override { return tx_.GetFee(); }
  uint64_t GetGas() const override { return tx_.GetGas(); }
  std::string GetMemo() const override { return tx_.record().body().memo(); }
  // A key that did not unpack to an account key fails with internal logic error wrapped with
  // "Expecting PubKey, got: %T".
  platform::Result<std::vector<std::shared_ptr<crypto::types::PubKey>>> GetPubKeys() const override;
  // As many signer infos as signatures, else tx parse error wrapped with "expected %d signatures, got %d".
  platform::Result<std::vector<SignatureV2>> GetSignaturesV2() const override;
  platform::Result<std::vector<platform::Bytes>> GetSigners() const override;
  uint64_t GetTimeoutHeight() const override { return tx_.record().body().timeout_height(); }
  google::protobuf::Timestamp GetTimeoutTimeStamp() const override;
  bool GetUnordered() const override { return tx_.record().body().unordered(); }
  // The record's own checks, then as many signatures as signers, else unauthorized wrapped with
  // "wrong number of signers; expected %d, got %d".
  platform::Result<void> ValidateBasic() const override;

  // Copies of the body and auth info (the deprecated tip left out) beside the cached encodings.
  ::sdk::x::tx::signing::signmode::TxData GetSigningTxData() const override;

  // The cached encodings, computed on first use. An encoding failure stops the program.
  const platform::Bytes& BodyBytes() const;
  const platform::Bytes& AuthInfoBytes() const;
  // Whether the decoded body carried unknown non-critical fields.
  bool BodyHasUnknownNonCriticals() const { return txBodyHasUnknownNonCriticals_; }

  const ::sdk::types::tx::records::Tx& GetProtoTx() const { return tx_; }
  // The record packed as an Any under "/cosmos.tx.v1beta1.Tx", a copy of it kept as the cached value.
  platform::Result<Any> AsAny() const;

 private:
  // What GetSigners computes: the signers and the messages they were read from. Cached on success.
  platform::Result<const ::sdk::types::tx::records::Signers*> CachedSigners() const;
  void ClearBody() { bodyBz_.clear(); }
  void ClearAuthInfo() { authInfoBz_.clear(); }
  ::cosmos::tx::v1beta1::Fee& MutableFee();
  platform::Result<void> PutAuxSigner(size_t index, size_t signer_count,
                                      const ::sdk::types::tx::records::AuxSignerData& data);

  std::shared_ptr<const codec::Codec> cdc_;
  ::sdk::types::tx::records::Tx tx_;
  mutable platform::Bytes bodyBz_;      // empty: not computed
  mutable platform::Bytes authInfoBz_;  // empty: not computed
  bool txBodyHasUnknownNonCriticals_ = false;
  mutable std::optional<::sdk::types::tx::records::Signers> signers_;  // with the messages' reflective forms
};

// `tx` as this system's builder; "expected *tx.wrapper, got %T" otherwise.
platform::Result<const wrapper*> AsWrapper(const ::sdk::types::Tx& tx);
platform::Result<std::shared_ptr<wrapper>> AsWrapper(const std::shared_ptr<::sdk::types::Tx>& tx);

}  // namespace sdk::x::auth::tx
