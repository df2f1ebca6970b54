/*
 * Pins the exact text of the amino JSON sign document and of the refusals that come before it.
 * Most tests start from the Tx fixture, change its records and compare the string from Doc with a
 * literal. Doc folds success and failure into one string, so both are compared in the same way.
 * Tx::Data encodes the records when it is called, so changes to a fixture must be made before Doc.
 */
#include "sdk/x/tx/signing/aminojson/handler/sign_mode_handler.h"

#include <gtest/gtest.h>

#include "cosmos/bank/v1beta1/tx.pb.h"
#include "cosmos/crypto/hybrid/keys.pb.h"
#include "cosmos/distribution/v1beta1/tx.pb.h"
#include "cosmos/slashing/v1beta1/tx.pb.h"
#include "cosmos/staking/v1beta1/tx.pb.h"
#include "cosmos/tx/v1beta1/tx.pb.h"
#include "platform/bytes.h"
#include "sdk/codec/types/marshal.h"
#include "vyrop/test/aminojson.pb.h"

namespace sdk::x::tx::signing::aminojson::handler {
namespace {

namespace txpb = ::cosmos::tx::v1beta1;
using signmode::CallContext;
using signmode::SignerData;
using signmode::TxData;

// The type URL is a slash and the full name without a host. That is why the validator's key
// appears as "/cosmos.crypto.hybrid.ConsensusPubKey" in the register document. A message that
// fails to encode has no value for value() to return, so the helper is meant for well-formed
// messages.
google::protobuf::Any Pack(const google::protobuf::Message& message) {
  google::protobuf::Any any;
  any.set_type_url("/" + message.GetDescriptor()->full_name());
  any.set_value(platform::ToString(codec::types::Marshal(message).value()));
  return any;
}

// A transaction as the builder hands it to the handlers: the records beside their encodings.
struct Tx {
  txpb::TxBody body;
  txpb::AuthInfo auth;
  std::string extraBodyBytes;  // appended to the body encoding

  // These defaults appear in the expected texts as timeout_height "120", a fee of 100 uvyr and gas
  // "1500000". Changing one here means changing the literals of nearly every document below.
  Tx() {
    body.set_timeout_height(120);
    auto* fee = auth.mutable_fee();
    auto* coin = fee->add_amount();
    coin->set_denom("uvyr");
    coin->set_amount("100");
    fee->set_gas_limit(1500000);
  }

  TxData Data() const {
    TxData data;
    data.Body = std::make_shared<txpb::TxBody>(body);
    data.AuthInfo = std::make_shared<txpb::AuthInfo>(auth);
    data.BodyBytes = codec::types::Marshal(body).value();
    // The extra bytes reach the handler only through BodyBytes; the parsed Body does not hold
    // them. A test can so add a field that the schema does not know, which the record's setters
    // could not express.
    data.BodyBytes.insert(data.BodyBytes.end(), extraBodyBytes.begin(), extraBodyBytes.end());
    data.AuthInfoBytes = codec::types::Marshal(auth).value();
    return data;
  }
};

// The defaults give account_number "7", sequence "3" and the chain_id seen in the expected
// documents. The address is not part of the document; it only has to be non-empty to pass the
// handler's check.
SignerData Signer(uint64_t account = 7, uint64_t sequence = 3, std::string chain = "vyr-lab-test-1") {
  SignerData signer;
  signer.Address = "cosmos1signer";
  signer.ChainID = std::move(chain);
  signer.AccountNumber = account;
  signer.Sequence = sequence;
  return signer;
}

// The sign document, or "error: " and the failure text.
std::string Doc(const Tx& tx, const SignerData& signer = Signer(), const SignModeHandler& handler = *NewSignModeHandler()) {
  // With the default argument, the temporary shared_ptr that owns the handler lives until the full
  // expression containing the Doc call ends, so the reference stays valid here.
  auto bytes = handler.GetSignBytes(CallContext{}, signer, tx.Data());
  if (!bytes) return "error: " + bytes.error().text();
  return platform::ToString(*bytes);
}

// With the default encoder this message is written under the amino name cosmos-sdk/MsgSend, and
// with AminoNameAsTypeURL under /vyrop.test.aminojson.Send. ReadyEncoderIsUsed relies on that
// difference.
vyrop::test::aminojson::Send Send(std::string amount) {
  vyrop::test::aminojson::Send send;
  send.set_from_address("cosmos1from");
  send.set_to_address("cosmos1to");
  auto* coin = send.add_amount();
  coin->set_denom("uvyr");
  coin->set_amount(std::move(amount));
  return send;
}

TEST(AminoJSONSignMode, ModeIsLegacyAminoJSON) {
  EXPECT_EQ(NewSignModeHandler()->Mode(), signmode::SignMode::SIGN_MODE_LEGACY_AMINO_JSON);
  // The number is checked beside the name because the number is what protobuf encodes for an
  // enumeration.
  EXPECT_EQ(static_cast<int>(NewSignModeHandler()->Mode()), 127);
}

// Keys are sorted inside nested objects too: a coin shows amount before denom although Send sets
// denom first. The 64-bit integers are quoted, so account number 7 is written as "7". The unset
// payer, granter and unordered are left out, while the empty memo stays.
TEST(AminoJSONSignMode, DocumentKeysInByteOrder) {
  Tx tx;
  *tx.body.add_messages() = Pack(Send("5"));
  EXPECT_EQ(Doc(tx),
            R"({"account_number":"7","chain_id":"vyr-lab-test-1",)"
            R"("fee":{"amount":[{"amount":"100","denom":"uvyr"}],"gas":"1500000"},"memo":"",)"
            R"("msgs":[{"type":"cosmos-sdk/MsgSend","value":{"amount":[{"amount":"5","denom":"uvyr"}],)"
            R"("from_address":"cosmos1from","to_address":"cosmos1to"}}],"sequence":"3","timeout_height":"120"})");
}

// Both addresses appear unchanged in the documents. They need no valid checksum, because the text
// is copied and not decoded to bytes.
constexpr const char* kAccount = "cosmos1operator";
constexpr const char* kOperator = "cosmosvaloper1operator";

cosmos::base::v1beta1::Coin Uvyr(const std::string& amount) {
  cosmos::base::v1beta1::Coin coin;
  coin.set_denom("uvyr");
  coin.set_amount(amount);
  return coin;
}

std::vector<google::protobuf::Any> SendMsgs() {
  cosmos::bank::v1beta1::MsgSend msg;
  msg.set_from_address(kAccount);
  msg.set_to_address("cosmos1recipient");
  *msg.add_amount() = Uvyr("250");
  return {Pack(msg)};
}

// Works for a message type with a delegator, a validator and one single coin. As amount is not a
// list here, the document shows an object where MsgSend shows an array.
template <class M>
std::vector<google::protobuf::Any> StakingMsgs() {
  M msg;
  msg.set_delegator_address(kAccount);
  msg.set_validator_address(kOperator);
  *msg.mutable_amount() = Uvyr("1101000000");
  return {Pack(msg)};
}

std::vector<google::protobuf::Any> RegisterMsgs() {
  cosmos::staking::v1beta1::MsgCreateValidator msg;
  msg.mutable_description()->set_moniker("node <1>");
  // Rates are held as integers scaled by 10^18 and written as decimals with 18 places.
  // 100000000000000000 is 10^17 and gives "0.100000000000000000"; the maximum change rate of 10^16
  // gives "0.010000000000000000".
  msg.mutable_commission()->set_rate("100000000000000000");
  msg.mutable_commission()->set_max_rate("200000000000000000");
  msg.mutable_commission()->set_max_change_rate("10000000000000000");
  msg.set_min_self_delegation("1000000");
  msg.set_validator_address(kOperator);
  cosmos::crypto::hybrid::ConsensusPubKey key;
  // A bytes field is written as base64, so the bytes 1, 2, 3, 4 become "AQIDBA==".
  key.set_key(std::string("\x01\x02\x03\x04", 4));
  *msg.mutable_pubkey() = Pack(key);
  *msg.mutable_value() = Uvyr("1000000");
  return {Pack(msg)};
}

std::vector<google::protobuf::Any> UnjailMsgs() {
  cosmos::slashing::v1beta1::MsgUnjail msg;
  // The document writes this field under the key "address" and not under its protobuf name, so the
  // key in the literal must not be derived from the setter.
  msg.set_validator_addr(kOperator);
  return {Pack(msg)};
}

// Two messages in one transaction: msgs keeps the order of the list, reward first. Only object
// keys are sorted, not array elements. Both amino names differ from the protobuf names, such as
// MsgWithdrawValCommission for MsgWithdrawValidatorCommission.
std::vector<google::protobuf::Any> WithdrawMsgs() {
  cosmos::distribution::v1beta1::MsgWithdrawDelegatorReward reward;
  reward.set_delegator_address(kAccount);
  reward.set_validator_address(kOperator);
  cosmos::distribution::v1beta1::MsgWithdrawValidatorCommission commission;
  commission.set_validator_address(kOperator);
  return {Pack(reward), Pack(commission)};
}

// The transactions the operator command builds, one per operation: timeout 120, fee 100uvyr with gas
// 1500000, no memo; signed by account 7 at sequence 3.
TEST(AminoJSONSignMode, OperatorOperations) {
  struct Case {
    const char* operation;
    // A function instead of a ready list, so a row's messages are built inside the loop, under
    // that row's trace.
    std::vector<google::protobuf::Any> (*msgs)();
    const char* doc;
  };
  const Case cases[] = {
      {"send", SendMsgs,
       R"({"account_number":"7","chain_id":"vyr-lab-test-1","fee":{"amount":[{"amount":"100","denom":"uvyr"}],)"
       R"("gas":"1500000"},"memo":"","msgs":[{"type":"cosmos-sdk/MsgSend","value":{"amount":[{"amount":"250",)"
       R"("denom":"uvyr"}],"from_address":"cosmos1operator","to_address":"cosmos1recipient"}}],"sequence":"3",)"
       R"("timeout_height":"120"})"},
      {"delegate", StakingMsgs<cosmos::staking::v1beta1::MsgDelegate>,
       R"({"account_number":"7","chain_id":"vyr-lab-test-1","fee":{"amount":[{"amount":"100","denom":"uvyr"}],)"
       R"("gas":"1500000"},"memo":"","msgs":[{"type":"cosmos-sdk/MsgDelegate","value":{"amount":{)"
       R"("amount":"1101000000","denom":"uvyr"},"delegator_address":"cosmos1operator",)"
       R"("validator_address":"cosmosvaloper1operator"}}],"sequence":"3","timeout_height":"120"})"},
      {"undelegate", StakingMsgs<cosmos::staking::v1beta1::MsgUndelegate>,
       R"({"account_number":"7","chain_id":"vyr-lab-test-1","fee":{"amount":[{"amount":"100","denom":"uvyr"}],)"
       R"("gas":"1500000"},"memo":"","msgs":[{"type":"cosmos-sdk/MsgUndelegate","value":{"amount":{)"
       R"("amount":"1101000000","denom":"uvyr"},"delegator_address":"cosmos1operator",)"
       R"("validator_address":"cosmosvaloper1operator"}}],"sequence":"3","timeout_height":"120"})"},
      {"register", RegisterMsgs,
       R"({"account_number":"7","chain_id":"vyr-lab-test-1","fee":{"amount":[{"amount":"100","denom":"uvyr"}],)"
       R"("gas":"1500000"},"memo":"","msgs":[{"type":"cosmos-sdk/MsgCreateValidator","value":{)"
       R"("commission":{"max_change_rate":"0.010000000000000000","max_rate":"0.200000000000000000",)"
       R"("rate":"0.100000000000000000"},"description":{"moniker":"node \u003c1\u003e"},)"
       R"("min_self_delegation":"1000000","pubkey":{"type":"/cosmos.crypto.hybrid.ConsensusPubKey",)"
       R"("value":{"key":"AQIDBA=="}},"validator_address":"cosmosvaloper1operator",)"
       R"("value":{"amount":"1000000","denom":"uvyr"}}}],"sequence":"3","timeout_height":"120"})"},
      {"unjail", UnjailMsgs,
       R"({"account_number":"7","chain_id":"vyr-lab-test-1","fee":{"amount":[{"amount":"100","denom":"uvyr"}],)"
       R"("gas":"1500000"},"memo":"","msgs":[{"type":"cosmos-sdk/MsgUnjail",)"
       R"("value":{"address":"cosmosvaloper1operator"}}],"sequence":"3","timeout_height":"120"})"},
      {"withdraw", WithdrawMsgs,
       R"({"account_number":"7","chain_id":"vyr-lab-test-1","fee":{"amount":[{"amount":"100","denom":"uvyr"}],)"
       R"("gas":"1500000"},"memo":"","msgs":[{"type":"cosmos-sdk/MsgWithdrawDelegationReward",)"
       R"("value":{"delegator_address":"cosmos1operator","validator_address":"cosmosvaloper1operator"}},)"
       R"({"type":"cosmos-sdk/MsgWithdrawValCommission","value":{"validator_address":"cosmosvaloper1operator"}}],)"
       R"("sequence":"3","timeout_height":"120"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operation);
    Tx tx;
    // The range-for keeps the list returned by msgs() alive until the loop ends, so the references
    // into it stay valid.
    for (const auto& msg : c.msgs()) *tx.body.add_messages() = msg;
    EXPECT_EQ(Doc(tx), c.doc);
  }
}

// Shows which empty parts stay and which drop out. Account number, sequence, chain identifier,
// memo and gas are written even when zero or empty, while timeout_height, payer, granter and
// unordered disappear. Empty lists differ by field: no messages give null, but an empty fee amount
// gives [].
TEST(AminoJSONSignMode, EmptyAndOptionalParts) {
  struct Case {
    const char* why;
    // The rows use lambdas without captures, since only those convert to a plain function pointer.
    void (*change)(Tx&, SignerData&);
    const char* doc;
  };
  const Case cases[] = {
      {"no messages, zero numbers, no timeout, empty chain and fee",
       [](Tx& tx, SignerData& signer) {
         tx.body.set_timeout_height(0);
         // Clear empties the fee record but leaves it present in the auth info, so the refusal for
         // a missing fee does not fire.
         tx.auth.mutable_fee()->Clear();
         signer.AccountNumber = 0;
         signer.Sequence = 0;
         signer.ChainID.clear();
       },
       R"({"account_number":"0","chain_id":"","fee":{"amount":[],"gas":"0"},"memo":"","msgs":null,"sequence":"0"})"},
      {"coin without amount or denomination",
       [](Tx& tx, SignerData&) {
         tx.body.set_timeout_height(0);
         // The cleared coin stays in the list as one element. Its amount is written as "0" while
         // its empty denom is dropped, which gives [{"amount":"0"}].
         tx.auth.mutable_fee()->mutable_amount(0)->Clear();
       },
       R"({"account_number":"7","chain_id":"vyr-lab-test-1","fee":{"amount":[{"amount":"0"}],"gas":"1500000"},)"
       R"("memo":"","msgs":null,"sequence":"3"})"},
      {"payer, granter, memo with characters escaped",
       [](Tx& tx, SignerData&) {
         tx.auth.mutable_fee()->set_payer("cosmos1payer");
         tx.auth.mutable_fee()->set_granter("cosmos1granter");
         tx.body.set_memo("a<b>&\"c\"");
       },
       R"({"account_number":"7","chain_id":"vyr-lab-test-1","fee":{"amount":[{"amount":"100","denom":"uvyr"}],)"
       R"("gas":"1500000","granter":"cosmos1granter","payer":"cosmos1payer"},"memo":"a\u003cb\u003e\u0026\"c\"",)"
       R"("msgs":null,"sequence":"3","timeout_height":"120"})"},
      {"unordered with a timeout time",
       [](Tx& tx, SignerData&) {
         tx.body.set_unordered(true);
         tx.body.mutable_timeout_timestamp()->set_seconds(1);
         // One second plus 500000000 nanoseconds is written as "1970-01-01T00:00:01.5Z", with the
         // trailing zeros of the fraction dropped. The timeout height of 120 remains, so both
         // timeouts appear in the same document.
         tx.body.mutable_timeout_timestamp()->set_nanos(500000000);
       },
       R"({"account_number":"7","chain_id":"vyr-lab-test-1","fee":{"amount":[{"amount":"100","denom":"uvyr"}],)"
       R"("gas":"1500000"},"memo":"","msgs":null,"sequence":"3","timeout_height":"120",)"
       R"("timeout_timestamp":"1970-01-01T00:00:01.5Z","unordered":true})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Tx tx;
    SignerData signer = Signer();
    c.change(tx, signer);
    EXPECT_EQ(Doc(tx, signer), c.doc);
  }
}

// Only the fee is taken from the auth info. The document therefore does not change when signer
// infos or a tip are added, and one signer's text does not depend on the sequence or mode recorded
// for another.
TEST(AminoJSONSignMode, SignerInfosAndTipTakeNoPart) {
  Tx plain;
  Tx extra;
  auto* info = extra.auth.add_signer_infos();
  info->set_sequence(99);
  info->mutable_mode_info()->mutable_single()->set_mode(cosmos::tx::signing::v1beta1::SIGN_MODE_LEGACY_AMINO_JSON);
  extra.auth.mutable_tip()->set_tipper("cosmos1tipper");
  EXPECT_EQ(Doc(plain), Doc(extra));
}

// The expected text is the first document with three replacements. Equality with the second
// document thus shows both that the signer's values changed and that everything around them stayed
// the same.
TEST(AminoJSONSignMode, TwoSignersDifferOnlyInTheirOwnData) {
  Tx tx;
  *tx.body.add_messages() = Pack(Send("5"));
  const std::string first = Doc(tx, Signer(7, 3, "vyr-lab-test-1"));
  const std::string second = Doc(tx, Signer(12, 0, "other-chain"));
  std::string expected = first;
  const auto swap = [&](const std::string& from, const std::string& to) {
    const auto at = expected.find(from);
    // ASSERT_NE returns from the lambda only: a text that is not found is reported, replace is not
    // called with npos, which would throw, and the test goes on to its next swap.
    ASSERT_NE(at, std::string::npos) << from;
    expected.replace(at, from.size(), to);
  };
  // The search text includes the key, because a bare "7" or "3" could match some other value in
  // the document.
  swap(R"("account_number":"7")", R"("account_number":"12")");
  swap(R"("chain_id":"vyr-lab-test-1")", R"("chain_id":"other-chain")");
  swap(R"("sequence":"3")", R"("sequence":"0")");
  EXPECT_EQ(second, expected);
}

// Each row breaks one check and every check after it, so the row's text is the first check's.
TEST(AminoJSONSignMode, ChecksInOrder) {
  struct Case {
    const char* why;
    // The flags stand in the order of the handler's checks. Each row clears one more flag from the
    // left than the row before, so the next check becomes the first to fail. Swapping two checks
    // in the handler would change the text of a row.
    bool unknownField, extensionOption, emptyAddress, noFee;
    const char* error;
  };
  const Case cases[] = {
      {"unknown field in the body", true, true, true, true,
       "cosmos.tx.v1beta1.TxBody: {TagNum: 1030, WireType:\"varint\"}: unknown protobuf field"},
      {"extension option", false, true, true, true,
       "SIGN_MODE_LEGACY_AMINO_JSON does not support protobuf extension options: invalid request"},
      {"empty signer address", false, false, true, true,
       "got empty address in SIGN_MODE_LEGACY_AMINO_JSON handler: invalid request"},
      {"no fee", false, false, false, true, "fee cannot be nil when tipper is not signer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Tx tx;
    SignerData signer = Signer();
    // The tag is 1030 * 8 + 0 = 8240, which is 64 * 128 + 48. As a varint, its low seven bits come
    // first with the continuation bit, 48 + 128 = 0xb0, followed by 64 = 0x40. The last byte is
    // the value 1.
    if (c.unknownField) tx.extraBodyBytes = std::string("\xb0\x40\x01", 3);  // field 1030, varint 1
    // The option is a field that TxBody knows and it packs a known message, so it passes the
    // unknown-field check and is stopped only by the extension check.
    if (c.extensionOption) *tx.body.add_extension_options() = Pack(Send("1"));
    if (c.emptyAddress) signer.Address.clear();
    // clear_fee removes the record, so has_fee turns false; clearing the fee's contents would not
    // do that.
    if (c.noFee) tx.auth.clear_fee();
    EXPECT_EQ(Doc(tx, signer), std::string("error: ") + c.error);
  }
}

// Even options that the schema calls non-critical are refused, with the same text as the critical
// ones, because the document has no place to show them to the signer.
TEST(AminoJSONSignMode, NonCriticalExtensionOptionIsRefused) {
  Tx tx;
  *tx.body.add_non_critical_extension_options() = Pack(Send("1"));
  EXPECT_EQ(Doc(tx), "error: SIGN_MODE_LEGACY_AMINO_JSON does not support protobuf extension options: invalid request");
}

TEST(AminoJSONSignMode, UnknownFieldInsideAMessageIsRefused) {
  Tx tx;
  auto any = Pack(Send("1"));
  // Appending a complete tag and value leaves the packed bytes a valid encoding, so the failure
  // comes from the field being unknown and not from broken bytes.
  any.mutable_value()->append("\xb0\x40\x01", 3);  // non-critical field 1030 of the message
  *tx.body.add_messages() = any;
  EXPECT_EQ(Doc(tx), "error: vyrop.test.aminojson.Send: {TagNum: 1030, WireType:\"varint\"}: unknown protobuf field");
}

TEST(AminoJSONSignMode, ReadyEncoderIsUsed) {
  Tx tx;
  *tx.body.add_messages() = Pack(Send("5"));
  SignModeHandlerOptions options;
  EncoderOptions encoderOptions;
  // The encoder that the handler builds by itself writes cosmos-sdk/MsgSend here, so finding the
  // type URL in the text proves that the supplied encoder was used.
  encoderOptions.AminoNameAsTypeURL = true;
  options.Encoder = NewEncoder(encoderOptions);
  const SignModeHandler handler(options);
  const std::string doc = Doc(tx, Signer(), handler);
  EXPECT_NE(doc.find(R"("msgs":[{"type":"/vyrop.test.aminojson.Send","value":)"), std::string::npos) << doc;
}

}  // namespace
}  // namespace sdk::x::tx::signing::aminojson::handler
