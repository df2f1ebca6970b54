// The transactions of the six validator operations, built as the operator command builds them, go
// through the encoder and back through the decoder with its layout and unknown-field checks.
#include <gtest/gtest.h>

#include "cosmos/bank/v1beta1/tx.pb.h"
#include "cosmos/distribution/v1beta1/tx.pb.h"
#include "cosmos/slashing/v1beta1/tx.pb.h"
#include "cosmos/staking/v1beta1/tx.pb.h"
#include "cosmos/tx/v1beta1/tx.pb.h"
#include "platform/int256.h"
#include "sdk/codec/proto_codec.h"
#include "sdk/codec/types/marshal.h"
#include "sdk/crypto/keys/hybrid/hybrid.h"
#include "sdk/std/std.h"
#include "sdk/types/bech32_codec.h"
#include "sdk/types/errors/errors.h"
#include "sdk/types/math/coin_proto.h"
#include "sdk/types/math/dec.h"
#include "sdk/types/tx/sign_doc.h"
#include "sdk/x/auth/signing/adapter.h"
#include "sdk/x/auth/tx/coders.h"
#include "sdk/x/auth/tx/direct.h"
#include "sdk/x/bank/types/codec.h"
#include "sdk/x/distribution/types/codec.h"
#include "sdk/x/slashing/types/codec.h"
#include "sdk/x/staking/types/codec.h"
#include "sdk/x/staking/types/msg.h"

namespace sdk::x::auth::tx {
namespace {

namespace bankpb = ::cosmos::bank::v1beta1;
namespace distrpb = ::cosmos::distribution::v1beta1;
namespace slashpb = ::cosmos::slashing::v1beta1;
namespace stakingpb = ::cosmos::staking::v1beta1;
namespace txsigning = ::sdk::types::tx::signing;
using codec::types::MakeMsg;
using platform::Bytes;
using cosmos::tx::signing::v1beta1::SIGN_MODE_DIRECT;

// Gives the registry its bech32 codecs at creation, since the signing context needs them to turn
// signer texts into bytes, and then registers the interfaces and messages of the modules used
// below. A message type left out here could not be unpacked by the decoder. Failure ends the
// process, because the helper has no error to return.
std::shared_ptr<const codec::Codec> OperatorCodec() {
  ::sdk::x::tx::signing::Options options;
  options.address_codec = std::make_shared<::sdk::types::Bech32Codec>("cosmos");
  options.validator_address_codec = std::make_shared<::sdk::types::Bech32Codec>("cosmosvaloper");
  auto made = codec::types::InterfaceRegistry::NewWithOptions(::sdk::x::tx::signing::GlobalFiles(), std::move(options));
  if (!made) platform::fatal(made.error().text());
  std::shared_ptr<codec::types::InterfaceRegistry> registry(std::move(*made));
  ::sdk::standard::RegisterInterfaces(*registry);
  bank::types::RegisterInterfaces(*registry);
  staking::types::RegisterInterfaces(*registry);
  distribution::types::RegisterInterfaces(*registry);
  slashing::types::RegisterInterfaces(*registry);
  return codec::NewProtoCodec(registry);
}

// One set of 32 bytes serves under two prefixes, so the account and the operator are the same
// signer. The constant must stay above the texts made from it: globals like these in one source
// file are initialized from top to bottom.
const Bytes kAccountBytes(32, 0x42);
const std::string kAccount = *::sdk::types::Bech32Codec("cosmos").BytesToString(kAccountBytes);
const std::string kOperator = *::sdk::types::Bech32Codec("cosmosvaloper").BytesToString(kAccountBytes);
const std::string kRecipient = *::sdk::types::Bech32Codec("cosmos").BytesToString(Bytes(32, 0x17));

cosmos::base::v1beta1::Coin Uvyr(int64_t amount) {
  return ::sdk::types::CoinToProto(::sdk::types::NewInt64Coin("uvyr", amount));
}

// Gives the form a Dec takes on the wire, not the text passed in. The parse result is used
// unchecked, so the text has to be a valid decimal.
std::string DecWire(std::string_view text) { return ::sdk::types::Dec::FromString(text)->Marshal(); }

std::vector<MsgPtr> Send() {
  bankpb::MsgSend msg;
  msg.set_from_address(kAccount);
  msg.set_to_address(kRecipient);
  *msg.add_amount() = Uvyr(5);
  return {MakeMsg(msg)};
}

template <class M>
std::vector<MsgPtr> Staking() {
  M msg;
  msg.set_delegator_address(kAccount);
  msg.set_validator_address(kOperator);
  *msg.mutable_amount() = Uvyr(1101000000);
  return {MakeMsg(msg)};
}

// Goes through NewMsgCreateValidator, which takes the consensus key as an object and returns a
// typed message, where the other helpers wrap a plain record with MakeMsg. An error is fatal
// because the helper runs while the case table is being filled.
std::vector<MsgPtr> Register() {
  stakingpb::Description description;
  description.set_moniker("lab validator");
  stakingpb::CommissionRates rates;
  rates.set_rate(DecWire("0.10"));
  rates.set_max_rate(DecWire("0.20"));
  rates.set_max_change_rate(DecWire("0.01"));
  const auto key = std::make_shared<crypto::keys::hybrid::ConsensusPubKey>(Bytes(1985, 0x33));
  auto msg = staking::types::NewMsgCreateValidator(kOperator, key, ::sdk::types::NewInt64Coin("uvyr", 1000000),
                                                   description, rates, ::sdk::types::NewInt(1000000));
  if (!msg) platform::fatal(msg.error().text());
  return {std::make_shared<staking::types::MsgCreateValidator>(std::move(*msg))};
}

std::vector<MsgPtr> Unjail() {
  slashpb::MsgUnjail msg;
  msg.set_validator_addr(kOperator);
  return {MakeMsg(msg)};
}

// The first message is signed by the delegator and the second by the validator. Both addresses
// come from the same bytes, so the transaction still has one signer and needs one signature.
std::vector<MsgPtr> Withdraw() {
  distrpb::MsgWithdrawDelegatorReward reward;
  reward.set_delegator_address(kAccount);
  reward.set_validator_address(kOperator);
  distrpb::MsgWithdrawValidatorCommission commission;
  commission.set_validator_address(kOperator);
  return {MakeMsg(reward), MakeMsg(commission)};
}

TEST(OperatorTransactions, RoundTripThroughTheCheckedDecoder) {
  const auto cdc = OperatorCodec();
  // The key is filler and kAccount is not derived from it; neither signing nor decoding compares
  // the two here.
  const auto key = std::make_shared<crypto::keys::hybrid::PubKey>(Bytes(1985, 0x21));
  const signmode::HandlerMap handlers({std::make_shared<DirectHandler>()});
  struct Case {
    const char* action;
    std::vector<MsgPtr> msgs;
  };
  const Case cases[] = {
      {"send", Send()},
      {"delegate", Staking<stakingpb::MsgDelegate>()},
      {"undelegate", Staking<stakingpb::MsgUndelegate>()},
      {"register", Register()},
      {"unjail", Unjail()},
      {"withdraw", Withdraw()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    wrapper builder(cdc);
    ASSERT_TRUE(builder.SetMsgs(c.msgs).has_value());
    builder.SetGasLimit(1500000);
    builder.SetFeeAmount(::sdk::types::NewCoins({::sdk::types::NewInt64Coin("uvyr", 100)}));
    builder.SetTimeoutHeight(4242);
    // Used twice with the same key, mode and sequence, so the two calls differ in the signature
    // bytes alone and lead to the same auth info.
    auto signature = [&](Bytes bytes) {
      return SignatureV2{key, std::make_shared<txsigning::SingleSignatureData>(SIGN_MODE_DIRECT, std::move(bytes)), 11};
    };
    // This must come before the sign bytes are made: it puts the signer's key, mode and sequence
    // into the auth info. Without it the document would cover an auth info lacking them, and the
    // comparison after decoding would fail.
    ASSERT_TRUE(builder.SetSignatures({signature({})}).has_value());
    const signing::SignerData signer{kAccount, "vyr-lab-test-1", 7, 11, key};
    const auto sign_bytes = signing::GetSignBytesAdapter(signmode::CallContext(), handlers, SIGN_MODE_DIRECT, signer, builder);
    ASSERT_TRUE(sign_bytes.has_value()) << sign_bytes.error().text();
    // Fills in the signature after signing. The bytes are filler, which the decoder accepts
    // because it does not verify signatures.
    ASSERT_TRUE(builder.SetSignatures({signature(Bytes(3374, 0x5a))}).has_value());

    const auto bytes = EncodeTx(builder);
    ASSERT_TRUE(bytes.has_value());
    const auto decoded = DecodeTx(cdc, *bytes);
    ASSERT_TRUE(decoded.has_value()) << decoded.error().text();
    // Encoding the decoded transaction again has to give the same bytes, which shows that decoding
    // dropped and reordered nothing.
    EXPECT_EQ(*EncodeTx(**decoded), *bytes);
    EXPECT_FALSE((*decoded)->BodyHasUnknownNonCriticals());

    // What was signed is what was sent.
    const auto doc = *::sdk::types::tx::UnmarshalSignDoc(*sign_bytes);
    EXPECT_EQ(platform::ToBytes(doc.body_bytes()), (*decoded)->BodyBytes());
    EXPECT_EQ(platform::ToBytes(doc.auth_info_bytes()), (*decoded)->AuthInfoBytes());

    // The decoded messages are typed values equal to the ones built.
    const auto msgs = (*decoded)->GetMsgs();
    ASSERT_TRUE(msgs.has_value()) << msgs.error().text();
    ASSERT_EQ(msgs->size(), c.msgs.size());
    for (size_t i = 0; i < c.msgs.size(); ++i) {
      EXPECT_EQ((*msgs)[i]->TypeName(), c.msgs[i]->TypeName());
      EXPECT_EQ(*codec::types::Marshal((*msgs)[i]->Proto()), *codec::types::Marshal(c.msgs[i]->Proto()));
    }
    const auto signers = (*decoded)->GetSigners();
    ASSERT_TRUE(signers.has_value()) << signers.error().text();
    // For withdraw, the account and the operator are reduced to one entry, because signers are
    // compared as bytes and not as text with its prefix.
    EXPECT_EQ(*signers, std::vector<Bytes>{kAccountBytes});
    EXPECT_TRUE((*decoded)->ValidateBasic().has_value());
    const auto sigs = (*decoded)->GetSignaturesV2();
    ASSERT_TRUE(sigs.has_value()) << sigs.error().text();
    EXPECT_TRUE(sigs->front().PubKey->Equals(*key));
  }
}

// A transaction whose body carries `msg` and whose fee is `fee_amount` uvyr, both texts as they are.
cosmos::tx::v1beta1::Tx RawTx(const google::protobuf::Message& msg, const std::string& fee_amount) {
  // The transaction is put together field by field, past the builder and the typed coins, because
  // those take numbers and could not hold a text such as abc or 1.5.
  cosmos::tx::v1beta1::Tx tx;
  auto* any = tx.mutable_body()->add_messages();
  any->set_type_url("/" + msg.GetDescriptor()->full_name());
  any->set_value(platform::ToString(*codec::types::Marshal(msg)));
  auto* fee = tx.mutable_auth_info()->mutable_fee()->add_amount();
  fee->set_denom("uvyr");
  fee->set_amount(fee_amount);
  return tx;
}

// Wraps body and auth info as already encoded bytes, the form the binary decoder reads. No
// signatures are set; the largest-amount case below shows that decoding does not require them.
Bytes Encoded(const cosmos::tx::v1beta1::Tx& tx) {
  cosmos::tx::v1beta1::TxRaw raw;
  raw.set_body_bytes(platform::ToString(*codec::types::Marshal(tx.body())));
  raw.set_auth_info_bytes(platform::ToString(*codec::types::Marshal(tx.auth_info())));
  return *codec::types::Marshal(raw);
}

TEST(OperatorTransactions, BothDecodersRefuseAmountsAndRatesThatDoNotRead) {
  const auto cdc = OperatorCodec();
  // 2^256 is the smallest number that needs 257 bits, hence the 257 in the expected error; 2^256 -
  // 1 needs 256 and is accepted at the end.
  const std::string two_256 = platform::int256::FormatDecimal(platform::int256::BigInt(1) << 256);
  const std::string dec_limit =
      platform::int256::FormatDecimal((platform::int256::BigInt(1) << 256) * platform::int256::Pow10(18));
  // Uvyr supplies the denomination and a valid amount, and the amount text is then overwritten, so
  // the message differs from a good one in that field alone. The fee defaults to a valid 100,
  // unless the fee is what the case is about.
  auto send = [](const std::string& amount, const std::string& fee = "100") {
    bankpb::MsgSend msg;
    msg.set_from_address(kAccount);
    msg.set_to_address(kRecipient);
    *msg.add_amount() = Uvyr(1);
    msg.mutable_amount(0)->set_amount(amount);
    return RawTx(msg, fee);
  };
  auto delegate = [](const std::string& amount) {
    stakingpb::MsgDelegate msg;
    msg.set_delegator_address(kAccount);
    msg.set_validator_address(kOperator);
    *msg.mutable_amount() = Uvyr(1);
    msg.mutable_amount()->set_amount(amount);
    return RawTx(msg, "100");
  };
  // Passing one bad argument and one good one decides which field the decoder stops at. max_rate
  // is taken in wire form, so a good value goes through DecWire while dec_limit is used as it is.
  auto create = [](const std::string& max_rate, const std::string& min_self_delegation) {
    stakingpb::MsgCreateValidator msg;
    msg.set_validator_address(kOperator);
    msg.mutable_commission()->set_rate(DecWire("0.10"));
    msg.mutable_commission()->set_max_rate(max_rate);
    msg.mutable_commission()->set_max_change_rate(DecWire("0.01"));
    msg.set_min_self_delegation(min_self_delegation);
    *msg.mutable_value() = Uvyr(1000000);
    return RawTx(msg, "100");
  };
  struct Case { const char* why; cosmos::tx::v1beta1::Tx tx; const char* error; };
  const Case cases[] = {
      {"a sent amount that is no number", send("abc"), "invalid integer: abc"},
      {"a sent amount with a fraction", send("1.5"), "invalid integer: 1.5"},
      {"a sent amount of 2^256", send(two_256), "integer out of range; got: 257, max: 256"},
      {"a delegated amount of 2^256", delegate(two_256), "integer out of range; got: 257, max: 256"},
      {"a fee amount that is no number", send("5", "abc"), "invalid integer: abc"},
      {"a commission rate beyond the decimal range", create(dec_limit, "1"), "decimal out of range"},
      {"a minimum self-delegation with a fraction", create(DecWire("0.20"), "1.5"), "invalid integer: 1.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const auto binary = DecodeTx(cdc, Encoded(c.tx));
    ASSERT_FALSE(binary.has_value());
    EXPECT_TRUE(::sdk::types::errors::Is(binary.error(), ::sdk::types::errors::ErrTxDecode));
    EXPECT_EQ(binary.error().text(), std::string(c.error) + ": tx parse error");

    // Writing JSON has to succeed even for the bad texts; the refusal belongs to reading, so both
    // decoders are tested on the same content.
    const auto json = cdc->MarshalJSON(&c.tx);
    ASSERT_TRUE(json.has_value()) << json.error().text();
    const auto from_json = DecodeTxJSON(cdc, *json);
    ASSERT_FALSE(from_json.has_value());
    EXPECT_EQ(from_json.error().text(), std::string(c.error) + ": tx parse error");
  }

  // The largest amount passes, and the decoded message holds it.
  const std::string largest = platform::int256::FormatDecimal((platform::int256::BigInt(1) << 256) - 1);
  // This amount needs exactly 256 bits, the limit named in the error above. Comparing its full
  // decimal text after both decoders shows that no digit is lost.
  const auto largest_tx = send(largest);
  for (const auto& decoded : {DecodeTx(cdc, Encoded(largest_tx)), DecodeTxJSON(cdc, *cdc->MarshalJSON(&largest_tx))}) {
    ASSERT_TRUE(decoded.has_value()) << decoded.error().text();
    const auto msgs = (*decoded)->GetMsgs();
    ASSERT_TRUE(msgs.has_value()) << msgs.error().text();
    ASSERT_EQ(msgs->size(), 1u);
    EXPECT_EQ(codec::types::RecordAs<bankpb::MsgSend>(*msgs->front())->amount(0).amount(), largest);
  }
}

}  // namespace
}  // namespace sdk::x::auth::tx
