/*
 * Turns one request into a signed, encoded transaction. The vault file is read and decrypted into
 * a Signer, the requested action becomes one or two messages, and a builder gathers them with gas,
 * fee, timeout and the signer entry. That entry is set twice: first with empty signature bytes, so
 * the bytes to sign can be taken, then with the real signature. The result goes out as base64 with
 * its hash. The first step that fails ends the run with its error, so a wrong passphrase is
 * reported before a bad amount.
 */
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cosmos/bank/v1beta1/tx.pb.h"
#include "cosmos/distribution/v1beta1/tx.pb.h"
#include "cosmos/slashing/v1beta1/tx.pb.h"
#include "cosmos/staking/v1beta1/staking.pb.h"
#include "cosmos/staking/v1beta1/tx.pb.h"
#include "operator/commands.h"
#include "operator/interfaces.h"
#include "operator/vault.h"
#include "platform/base64.h"
#include "platform/files.h"
#include "platform/hex.h"
#include "platform/sha256.h"
#include "sdk/codec/proto_codec.h"
#include "sdk/codec/types/interface_registry.h"
#include "sdk/codec/types/proto_message.h"
#include "sdk/crypto/keys/hybrid/hybrid.h"
#include "sdk/types/address.h"
#include "sdk/types/math/coin.h"
#include "sdk/types/math/coin_proto.h"
#include "sdk/types/math/dec.h"
#include "sdk/types/tx/signing/signature.h"
#include "sdk/x/auth/signing/adapter.h"
#include "sdk/x/auth/tx/config/config.h"
#include "sdk/x/staking/types/msg.h"
#include "security/hybrid/keys.h"
#include "security/hybrid/signature.h"

namespace vyrop {
namespace {

using platform::Error;
using platform::Result;
using MsgPtr = std::shared_ptr<sdk::codec::types::ProtoMessage>;
using sdk::x::tx::signing::signmode::SignMode;

constexpr std::string_view kDenom = "uvyr";
// Amounts are whole numbers of uvyr, and both bounds are themselves allowed.
constexpr int64_t kMinAmount = 1;
constexpr int64_t kMaxAmount = 1101000000;
// The lower bound for registering only; delegating and sending start at kMinAmount.
constexpr int64_t kMinStake = 1000000;
constexpr size_t kMaxMonikerBytes = 48;
// One limit and one fee serve every action, so the limit has to cover the largest of them,
// including the two messages of a withdrawal.
constexpr uint64_t kGasLimit = 1500000;
constexpr int64_t kFee = 100;
constexpr std::string_view kCommissionRate = "0.10";
constexpr std::string_view kCommissionMaxRate = "0.20";
constexpr std::string_view kCommissionMaxChangeRate = "0.01";
// Keep this no higher than kMinStake: a registration at the minimum stake declares this amount as
// its own delegation, and a larger figure here would exceed the stake.
constexpr int64_t kMinSelfDelegation = 1000000;

// Who signs: the operator key and its two address texts.
struct Signer {
  security::hybrid::PrivateKey key;
  std::shared_ptr<sdk::crypto::keys::hybrid::PubKey> public_key;
  std::string account;
  std::string operator_address;
};

// The codec and transaction configuration of one run, each built fresh.
struct Encoding {
  std::shared_ptr<sdk::codec::ProtoCodec> codec;
  std::shared_ptr<sdk::x::auth::tx::config::TxConfig> config;
};

// The registry is filled before the codec is built on it, and the codec is moved out only after
// the configuration has been made from it.
Encoding encoding() {
  std::shared_ptr<sdk::codec::types::InterfaceRegistry> registry = sdk::codec::types::NewInterfaceRegistry();
  RegisterTransactionInterfaces(*registry);
  std::shared_ptr<sdk::codec::ProtoCodec> codec = sdk::codec::NewProtoCodec(registry);
  auto config = sdk::x::auth::tx::config::NewTxConfig(codec, sdk::x::tx::signing::signmode::StandardSignModes(), {});
  return {std::move(codec), std::move(config)};
}

bool InRange(int64_t value, int64_t low, int64_t high) { return value >= low && value <= high; }

// Every byte a printable ASCII character: a non-ASCII character or a malformed byte is outside.
bool PrintableAscii(std::string_view text) {
  for (unsigned char c : text) {
    // Space (0x20) and tilde (0x7E) pass, while tab (0x09) and delete (0x7F) do not. Empty text
    // also passes, so callers must check for it themselves.
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

// Steps 1-4: the vault opened, the key parsed, the addresses derived.
Result<Signer> Unlock(const Input& input) {
  // A regular file only: a FIFO whose writer stays silent would hang the run.
  auto vault = platform::ReadRegularFile(platform::JoinPath({input.Dir, kVaultFile}), kMaxVaultBytes + 1);
  if (!vault) return vault.error();
  // No vault can have been made with a passphrase that is not faithful text; other inputs would
  // derive the same key.
  if (!IsPassphraseText(input.Passphrase, input.PassphraseInvalidUtf8)) {
    // The text is the same as for a failed decryption below, so the answer does not show which of
    // the two checks refused.
    return Error("operator vault could not be unlocked");
  }
  auto envelope = decrypt(*vault, input.Passphrase);
  if (!envelope) return Error("operator vault could not be unlocked");
  auto key = security::hybrid::ParsePrivate(*envelope);
  // The plain envelope is wiped before the parse result is looked at, so a failed parse clears it
  // too.
  platform::Wipe(*envelope);
  if (!key) return key.error();
  auto public_bytes = key->public_key.Bytes();
  if (!public_bytes) return public_bytes.error();

  Signer signer;
  signer.public_key = std::make_shared<sdk::crypto::keys::hybrid::PubKey>(*public_bytes);
  // Both texts are made from the same address bytes, which is why one key can act as the account
  // and as the validator's operator.
  const platform::Bytes address = signer.public_key->Address().Bytes();
  signer.account = sdk::types::AccAddress(address).String();
  signer.operator_address = sdk::types::ValAddress(address).String();
  // The key is moved last, because its public half is read above and it must not be used after the
  // move.
  signer.key = std::move(*key);
  return signer;
}

// There is no range check here: callers check the request's amount first, or pass the fixed fee.
sdk::types::Coin Uvyr(int64_t amount) { return sdk::types::NewInt64Coin(std::string(kDenom), amount); }

// The commission fields take the marshalled form of a Dec, not the typed text, so each rate is
// parsed and marshalled before it is set.
Result<std::string> DecimalWire(std::string_view text) {
  auto dec = sdk::types::Dec::FromString(text);
  if (!dec) return dec.error();
  return dec->Marshal();
}

Result<MsgPtr> CreateValidator(const Input& input, const Signer& signer) {
  // A stake of 999999 is refused and 1000000 accepted; a moniker of 48 bytes passes and one of 49
  // does not.
  if (!InRange(input.Amount, kMinStake, kMaxAmount) || input.Moniker.empty() ||
      input.Moniker.size() > kMaxMonikerBytes) {
    return Error("invalid testnet stake or moniker");
  }
  if (!PrintableAscii(input.Moniker)) return Error("use a printable English moniker");
  auto key_bytes = platform::base64::Decode(input.PublicKey);
  if (!key_bytes) return key_bytes.error();
  // The parse serves only as a check that the bytes form a public key; the message below is built
  // from the decoded bytes themselves.
  auto parsed = security::hybrid::ParsePublicKey(*key_bytes);
  if (!parsed) return parsed.error();

  cosmos::staking::v1beta1::Description description;
  description.set_moniker(input.Moniker);
  cosmos::staking::v1beta1::CommissionRates commission;
  auto rate = DecimalWire(kCommissionRate);
  auto max_rate = DecimalWire(kCommissionMaxRate);
  auto max_change = DecimalWire(kCommissionMaxChangeRate);
  if (!rate) return rate.error();
  if (!max_rate) return max_rate.error();
  if (!max_change) return max_change.error();
  commission.set_rate(*rate);
  commission.set_max_rate(*max_rate);
  commission.set_max_change_rate(*max_change);

  // The new validator is run by the signer, but its consensus key is the one given in the request,
  // not the operator key from the vault.
  auto msg = sdk::x::staking::types::NewMsgCreateValidator(
      signer.operator_address, std::make_shared<sdk::crypto::keys::hybrid::ConsensusPubKey>(*key_bytes),
      Uvyr(input.Amount), std::move(description), std::move(commission), sdk::types::NewInt(kMinSelfDelegation));
  if (!msg) return msg.error();
  return MsgPtr(std::make_shared<sdk::x::staking::types::MsgCreateValidator>(std::move(*msg)));
}

// Step 6: the action's checks, then its messages in order.
Result<std::vector<MsgPtr>> Messages(const Input& input, const Signer& signer) {
  using sdk::codec::types::MakeMsg;
  // Actions are matched by exact text, so an empty or differently cased name falls through to the
  // error at the end.
  const std::string& action = input.Action;
  if (action == "send") {
    if (!InRange(input.Amount, kMinAmount, kMaxAmount)) return Error("invalid send amount");
    // The parsed address is used only to refuse a bad recipient; the message carries the text as
    // it was given.
    auto recipient = sdk::types::AccAddressFromBech32(input.Recipient);
    if (!recipient) return recipient.error();
    cosmos::bank::v1beta1::MsgSend msg;
    msg.set_from_address(signer.account);
    msg.set_to_address(input.Recipient);
    sdk::types::CoinsToProto(sdk::types::NewCoins({Uvyr(input.Amount)}), msg.mutable_amount());
    return std::vector<MsgPtr>{MakeMsg(std::move(msg))};
  }
  // Both actions share one range check and one coin, and both name the signer's own validator; the
  // request's recipient plays no part.
  if (action == "delegate" || action == "undelegate") {
    if (!InRange(input.Amount, kMinAmount, kMaxAmount)) return Error("invalid staking amount");
    const auto amount = sdk::types::CoinToProto(Uvyr(input.Amount));
    if (action == "delegate") {
      cosmos::staking::v1beta1::MsgDelegate msg;
      msg.set_delegator_address(signer.account);
      msg.set_validator_address(signer.operator_address);
      *msg.mutable_amount() = amount;
      return std::vector<MsgPtr>{MakeMsg(std::move(msg))};
    }
    cosmos::staking::v1beta1::MsgUndelegate msg;
    msg.set_delegator_address(signer.account);
    msg.set_validator_address(signer.operator_address);
    *msg.mutable_amount() = amount;
    return std::vector<MsgPtr>{MakeMsg(std::move(msg))};
  }
  if (action == "register") {
    // The amount, moniker and public key are checked inside CreateValidator, with the higher
    // minimum stake.
    auto msg = CreateValidator(input, signer);
    if (!msg) return msg.error();
    return std::vector<MsgPtr>{*msg};
  }
  if (action == "unjail") {
    cosmos::slashing::v1beta1::MsgUnjail msg;
    msg.set_validator_addr(signer.operator_address);
    return std::vector<MsgPtr>{MakeMsg(std::move(msg))};
  }
  // A withdrawal is two messages in one transaction, the delegator's reward and then the
  // validator's commission, so one signature covers both.
  if (action == "withdraw") {
    cosmos::distribution::v1beta1::MsgWithdrawDelegatorReward reward;
    reward.set_delegator_address(signer.account);
    reward.set_validator_address(signer.operator_address);
    cosmos::distribution::v1beta1::MsgWithdrawValidatorCommission commission;
    commission.set_validator_address(signer.operator_address);
    return std::vector<MsgPtr>{MakeMsg(std::move(reward)), MakeMsg(std::move(commission))};
  }
  return Error("unsupported validator operation");
}

// The signer entry of the auth info, with or without the signature bytes.
sdk::types::tx::signing::SignatureV2 Signature(const Signer& signer, uint64_t sequence, platform::Bytes bytes) {
  sdk::types::tx::signing::SignatureV2 signature;
  signature.PubKey = signer.public_key;
  signature.Data =
      std::make_shared<sdk::types::tx::signing::SingleSignatureData>(SignMode::SIGN_MODE_DIRECT, std::move(bytes));
  signature.Sequence = sequence;
  return signature;
}

}  // namespace

Result<Answer> prepare(const Input& input) {
  auto signer = Unlock(input);
  if (!signer) return signer.error();
  // In the Cosmos SDK a timeout height of zero means no timeout, so a signed transaction would
  // carry no height after which it lapses.
  if (input.Timeout == 0) return Error("a transaction timeout is required");
  auto msgs = Messages(input, *signer);
  if (!msgs) return msgs.error();

  // The transaction with a placeholder signer entry, so the auth info is final before signing.
  const Encoding enc = encoding();
  auto builder = enc.config->NewTxBuilder();
  VYROP_TRY(builder->SetMsgs(*msgs));
  // Gas, fee and timeout must all be set before the sign bytes are taken; a later change would
  // leave the signature covering different bytes.
  builder->SetGasLimit(kGasLimit);
  builder->SetFeeAmount(sdk::types::NewCoins({Uvyr(kFee)}));
  builder->SetTimeoutHeight(input.Timeout);
  VYROP_TRY(builder->SetSignatures({Signature(*signer, input.Sequence, {})}));

  // The direct sign bytes, signed, and the signature put in place.
  sdk::x::auth::signing::SignerData signer_data{signer->account, std::string(kChainId), input.Account,
                                                input.Sequence, signer->public_key};
  // Direct mode signs the encoded body and auth info with the chain id and account number. The
  // sequence is covered through the signer entry, which is why that entry must already be there.
  auto sign_bytes = sdk::x::auth::signing::GetSignBytesAdapter({}, enc.config->SignModeHandler(),
                                                               SignMode::SIGN_MODE_DIRECT, signer_data,
                                                               builder->GetTx());
  if (!sign_bytes) return sign_bytes.error();
  auto signature =
      security::hybrid::Sign(signer->key, kChainId, security::hybrid::kPurposeTransaction, *sign_bytes);
  if (!signature) return signature.error();
  // Key, mode and sequence must equal those of the placeholder, or the auth info would no longer
  // be what was signed; only the signature bytes differ.
  VYROP_TRY(builder->SetSignatures({Signature(*signer, input.Sequence, std::move(*signature))}));

  // Encoded, hashed, answered.
  auto tx = enc.config->TxEncoder()(builder->GetTx());
  if (!tx) return tx.error();
  Answer answer = Answer::Object();
  answer.Add("account", Answer::String(signer->account));
  answer.Add("operator", Answer::String(signer->operator_address));
  answer.Add("sequence", Answer::Uint(input.Sequence));
  answer.Add("timeout_height", Answer::Uint(input.Timeout));
  answer.Add("tx_base64", Answer::String(platform::base64::Encode(*tx)));
  // The hash is taken over the raw encoded bytes, not over the base64 text, and written in
  // upper-case hex.
  answer.Add("tx_hash", Answer::String(platform::hex::EncodeUpper(platform::Sha256(*tx))));
  return answer;
}

}  // namespace vyrop
