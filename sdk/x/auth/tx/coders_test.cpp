/*
 * Checks the coders against bytes put together by hand and against round trips. Built supplies a
 * realistic signed transaction, while the refusal cases use short byte strings that break one rule
 * each. Each test makes its own Env, whose codec knows the test messages, so no state passes
 * between tests. Some calls go to EncodeTx and DecodeTx directly and others through the Default
 * closures, which covers both ways in.
 */
#include "sdk/x/auth/tx/coders.h"

#include <gtest/gtest.h>

#include "platform/wire.h"
#include "sdk/codec/types/marshal.h"
#include "sdk/types/errors/errors.h"
#include "sdk/x/auth/tx/tx_fixture_test.h"

namespace sdk::x::auth::tx {
namespace {

namespace errors = ::sdk::types::errors;
namespace txsigning = ::sdk::types::tx::signing;
using platform::Bytes;
using testing::AnyBytes;
using testing::Concat;
using testing::Delimited;
using testing::Env;
using testing::Key;
using testing::MsgSignedBy;
using cosmos::tx::signing::v1beta1::SIGN_MODE_DIRECT;

Bytes Text(std::string_view text) { return platform::ToBytes(text); }

// AppendVarint writes the shortest form, so prefixes made here pass the minimal-length check.
Bytes Varint(uint64_t value) {
  Bytes out;
  platform::wire::AppendVarint(out, value);
  return out;
}

// Key and mode are fixed, so two calls with the same sequence differ in the signature alone.
SignatureV2 Direct(uint64_t sequence, std::string signature) {
  return SignatureV2{Key('k'), std::make_shared<txsigning::SingleSignatureData>(SIGN_MODE_DIRECT, Text(signature)),
                     sequence};
}

// The account of 1 as a validator operator.
MsgPtr ValidatorMsg() {
  // Names the same account as MsgSignedBy(1), but in text with the validator prefix. A transaction
  // with both messages must therefore report one signer, not two.
  vyrop::test::ValidatorSigner msg;
  msg.set_validator(*::sdk::types::Bech32Codec("cosmosvaloper").BytesToString(testing::Address(1)));
  return codec::types::MakeMsg(msg);
}

// A transaction as the operator command builds one: two messages of one signer.
std::shared_ptr<wrapper> Built(const Env& env) {
  // The signatures are set twice, in the order a signer works. The first call, with an empty
  // signature, puts key, mode and sequence into the auth info, which is part of what gets signed;
  // then the signing data is read; then the real signature goes in. Both calls must use sequence
  // 7, or the auth info would change after signing.
  const auto builder = env.NewBuilder();
  EXPECT_TRUE(builder->SetMsgs({MsgSignedBy(1), ValidatorMsg()}).has_value());
  builder->SetGasLimit(1500000);
  builder->SetFeeAmount(::sdk::types::NewCoins({::sdk::types::NewInt64Coin("uvyr", 100)}));
  builder->SetTimeoutHeight(1234);
  EXPECT_TRUE(builder->SetSignatures({Direct(7, "")}).has_value());
  (void)builder->GetSigningTxData();
  // 3374 bytes need a two-byte length prefix, ae 1a (46 + 26 * 128), so the encoder is tried
  // beyond one-byte lengths.
  EXPECT_TRUE(builder->SetSignatures({Direct(7, std::string(3374, 's'))}).has_value());
  return builder;
}

TEST(TxEncoder, WritesTheRawLayout) {
  Env env;
  const auto builder = Built(env);
  const auto bytes = EncodeTx(*builder);
  ASSERT_TRUE(bytes.has_value());
  // The expected value takes the parts from the builder itself, so this pins the framing around
  // them and not their content.
  EXPECT_EQ(*bytes, Concat({Delimited(1, builder->BodyBytes()), Delimited(2, builder->AuthInfoBytes()),
                            Delimited(3, Bytes(3374, 's'))}));

  // Empty parts are left out; an empty signature is written.
  const auto empty = env.NewBuilder();
  // Two signatures without key or data still make two signer infos, so the auth info is not empty
  // while the untouched body is.
  EXPECT_TRUE(empty->SetSignatures({SignatureV2{nullptr, nullptr, 0}, SignatureV2{nullptr, nullptr, 0}}).has_value());
  const auto sparse = EncodeTx(*empty);
  ASSERT_TRUE(sparse.has_value());
  // Field 1 is absent, and each empty signature is the tag 1a (field 3, length-delimited) with
  // length 0.
  EXPECT_EQ(*sparse, Concat({Delimited(2, empty->AuthInfoBytes()), Bytes{0x1a, 0x00, 0x1a, 0x00}}));

  // A transaction that is no wrapper. Its TypeName supplies the end of the expected error text.
  class Other final : public ::sdk::types::Tx {
   public:
    std::string TypeName() const override { return "*other.Tx"; }
    platform::Result<std::vector<MsgPtr>> GetMsgs() const override { return std::vector<MsgPtr>(); }
    platform::Result<std::vector<std::shared_ptr<const google::protobuf::Message>>> GetMsgsV2() const override {
      return std::vector<std::shared_ptr<const google::protobuf::Message>>();
    }
  };
  EXPECT_EQ(DefaultTxEncoder()(Other()).error().text(), "expected *tx.wrapper, got *other.Tx");
  EXPECT_EQ(DefaultJSONTxEncoder(env.cdc)(Other()).error().text(), "expected *tx.wrapper, got *other.Tx");
}

TEST(TxDecoder, ABuiltTransactionDecodesBackToTheSameBytes) {
  Env env;
  const auto builder = Built(env);
  const Bytes bytes = *EncodeTx(*builder);
  // The closure returns a plain Tx, so AsWrapper is needed further down to reach the wrapper's
  // readers.
  const auto decoded = DefaultTxDecoder(env.cdc)(bytes);
  ASSERT_TRUE(decoded.has_value()) << decoded.error().text();
  const auto again = DefaultTxEncoder()(**decoded);
  ASSERT_TRUE(again.has_value());
  // Byte equality is the main point: a decoded transaction that encoded differently would no
  // longer match its signatures.
  EXPECT_EQ(*again, bytes);

  const auto tx = *AsWrapper(*decoded);
  EXPECT_EQ(tx->BodyBytes(), builder->BodyBytes());
  EXPECT_EQ(tx->AuthInfoBytes(), builder->AuthInfoBytes());
  EXPECT_FALSE(tx->BodyHasUnknownNonCriticals());
  EXPECT_EQ(tx->GetTimeoutHeight(), 1234u);
  EXPECT_EQ(tx->GetGas(), 1500000u);
  EXPECT_EQ(tx->GetFee()->String(), "100uvyr");
  EXPECT_EQ(*tx->GetSigners(), *builder->GetSigners());
  const auto msgs = tx->GetMsgs();
  ASSERT_TRUE(msgs.has_value()) << msgs.error().text();
  ASSERT_EQ(msgs->size(), 2u);
  EXPECT_EQ(msgs->at(1)->TypeName(), "vyrop.test.ValidatorSigner");
  // The messages are compared through their encodings, which covers all their fields at once.
  EXPECT_EQ(codec::types::Marshal(msgs->at(1)->Proto()).value(), codec::types::Marshal(ValidatorMsg()->Proto()).value());
  // The comparison with the builder above would also hold if both were wrong in the same way; this
  // one names the expected account, once for two messages.
  EXPECT_EQ(*tx->GetSigners(), std::vector<Bytes>{testing::Address(1)});
  const auto sigs = tx->GetSignaturesV2();
  ASSERT_TRUE(sigs.has_value()) << sigs.error().text();
  ASSERT_EQ(sigs->size(), 1u);
  EXPECT_TRUE(sigs->front().PubKey->Equals(*Key('k')));
  EXPECT_EQ(sigs->front().Sequence, 7u);
  EXPECT_TRUE(tx->ValidateBasic().has_value());
}

TEST(TxDecoder, KeepsTheReceivedBodyAndAuthInfoBytes) {
  Env env;
  // Valid but out of field order: decoded, and written back exactly as received.
  const Bytes body = Concat({Bytes{0x18, 0x07}, Delimited(2, Text("m"))});
  // The fee, field 2, stands before the signer info, field 1. Inside them, 10 05 is gas limit 5
  // and 18 01 is sequence 1. The body above likewise puts timeout height 7 before the memo.
  const Bytes auth_info = Concat({Delimited(2, Bytes{0x10, 0x05}), Delimited(1, Bytes{0x18, 0x01})});
  const Bytes raw = Concat({Delimited(1, body), Delimited(2, auth_info), Delimited(3, Text("a")), Delimited(3, Text("b"))});
  const auto decoded = DecodeTx(env.cdc, raw);
  ASSERT_TRUE(decoded.has_value()) << decoded.error().text();
  EXPECT_EQ((*decoded)->GetMemo(), "m");
  EXPECT_EQ((*decoded)->GetGas(), 5u);
  // Encoding from the records would sort the fields, so equality shows that the received bytes
  // were used.
  EXPECT_EQ(*EncodeTx(**decoded), raw);
  // A change re-encodes only the part it touches.
  (*decoded)->SetMemo("n");
  // The new body is in field order, memo before timeout height, because it was encoded afresh. The
  // auth info still has its fee first, so its received bytes survived the memo change.
  EXPECT_EQ(*EncodeTx(**decoded), Concat({Delimited(1, Concat({Delimited(2, Text("n")), Bytes{0x18, 0x07}})),
                                          Delimited(2, auth_info), Delimited(3, Text("a")), Delimited(3, Text("b"))}));
}

TEST(TxDecoder, EmptyInputIsAnEmptyTransaction) {
  Env env;
  // The layout loop has nothing to read, and empty bytes decode to empty records, so no stage
  // objects. DecodeTx still sets a body and an auth info in the record, unlike the JSON decoder
  // given {}.
  const auto decoded = DecodeTx(env.cdc, {});
  ASSERT_TRUE(decoded.has_value()) << decoded.error().text();
  EXPECT_EQ((*decoded)->GetProtoTx().record().signatures_size(), 0);
  EXPECT_EQ((*decoded)->GetProtoTx().record().body().messages_size(), 0);
  EXPECT_EQ((*decoded)->GetProtoTx().record().auth_info().signer_infos_size(), 0);
}

TEST(TxDecoder, RefusesWhatIsNotTheCanonicalRawLayout) {
  Env env;
  Bytes long_prefix = {0x0a, 0xc8, 0x81, 0x00};  // 200 written in three bytes
  // The announced 200 bytes are really there, so the length of the prefix is the only thing wrong.
  platform::Append(long_prefix, Bytes(200, 0));
  Bytes huge_prefix = {0x0a};
  // 2^64 - 1 takes ten bytes in its shortest form. The prefix itself is thus valid, and the
  // failure comes from the content that does not follow.
  platform::Append(huge_prefix, Varint(UINT64_MAX));
  // `why` labels a failing case in the trace; `want` is the cause alone, without the ": tx parse
  // error" that the loop adds.
  struct Case {
    const char* why;
    Bytes raw;
    const char* want;
  };
  // The cases follow the stages of DecodeTx: layout first, then unknown fields and type URLs, and
  // last a memo that only the codec refuses. In the one-byte cases the tag tells all: 0e is field
  // 1 with wire type 6, refused before a prefix is looked for. A prefix of eleven bytes overflows
  // because 64 bits fit in ten.
  const Case cases[] = {
      {"field 2 before field 1", Concat({Delimited(2, {}), Delimited(1, {})}),
       "txRaw must follow the canonical raw layout, got tagNum 1 after tagNum 2"},
      {"field 3 before field 2", Concat({Delimited(3, Text("s")), Delimited(2, {})}),
       "txRaw must follow the canonical raw layout, got tagNum 2 after tagNum 3"},
      {"a 3-byte prefix for 200", long_prefix, "length prefix varint for tagNum 1 is not as short as possible, read 3, only need 2"},
      {"a 2-byte prefix for 0", {0x1a, 0x80, 0x00}, "length prefix varint for tagNum 3 is not as short as possible, read 2, only need 1"},
      {"field 1 as a varint", {0x08, 0x01}, "expected 2 wire type, got 0"},
      {"a reserved wire type", {0x0e}, "expected 2 wire type, got 6"},
      {"a tag that never ends", {0x80}, "invalid length; unexpected EOF"},
      {"field number 0", {0x02, 0x00}, "invalid length; invalid field number"},
      {"a prefix that never ends", {0x0a, 0x80}, "invalid length; unexpected EOF"},
      {"a prefix of eleven bytes", {0x0a, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01},
       "invalid length; variable length integer overflow"},
      {"content past the end", {0x0a, 0x05, 0x01}, "invalid length; unexpected EOF"},
      {"a length of 2^64 - 1", huge_prefix, "invalid length; unexpected EOF"},
      // The layout holds; the schemas refuse.
      {"a field 4", Delimited(4, Text("x")), "errUnknownField \"cosmos.tx.v1beta1.TxRaw\": {TagNum: 4, WireType:\"bytes\"}"},
      {"an unknown field 100 in the body", Delimited(1, Bytes{0xa0, 0x06, 0x01}),
       "errUnknownField \"cosmos.tx.v1beta1.TxBody\": {TagNum: 100, WireType:\"varint\"}"},
      {"an unknown non-critical field in the auth info", Delimited(2, Bytes{0xb0, 0x40, 0x01}),
       "errUnknownField \"cosmos.tx.v1beta1.AuthInfo\": {TagNum: 1030, WireType:\"varint\"}"},
      {"an unknown field inside a message", Delimited(1, Delimited(1, AnyBytes("/vyrop.test.TwoSigners", Bytes{0x48, 0x01}))),
       "errUnknownField \"vyrop.test.TwoSigners\": {TagNum: 9, WireType:\"varint\"}"},
      {"an unknown field inside a signer's key",
       Delimited(2, Delimited(1, Delimited(1, AnyBytes("/cosmos.crypto.hybrid.PubKey", Bytes{0x10, 0x01})))),
       "errUnknownField \"cosmos.crypto.hybrid.PubKey\": {TagNum: 2, WireType:\"varint\"}"},
      {"an unknown field inside the fee's coins", Delimited(2, Delimited(2, Delimited(1, Bytes{0x18, 0x01}))),
       "errUnknownField \"cosmos.base.v1beta1.Coin\": {TagNum: 3, WireType:\"varint\"}"},
      {"a message type nobody registered", Delimited(1, Delimited(1, AnyBytes("/vyrop.test.Missing", {}))),
       "unable to resolve type URL /vyrop.test.Missing"},
      {"an extension option as a message", Delimited(1, Delimited(1, AnyBytes("/vyrop.test.Sample", {}))),
       "no concrete type registered for type URL /vyrop.test.Sample against interface *cosmos.base.v1beta1.Msg"},
      {"a memo that is no text", Delimited(1, Delimited(2, Bytes{0xff})), "proto: cannot parse invalid wire-format data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const auto decoded = DecodeTx(env.cdc, c.raw);
    ASSERT_FALSE(decoded.has_value());
    // The kind and the text are both checked, since the cause lives only in the text.
    EXPECT_TRUE(errors::Is(decoded.error(), errors::ErrTxDecode));
    EXPECT_EQ(decoded.error().text(), std::string(c.want) + ": tx parse error");
  }
}

TEST(TxDecoder, NonCriticalFieldsOnlyInTheBody) {
  Env env;
  // Field 1030 of the body, and inside the body's first message.
  for (const Bytes& body : {Bytes{0xb0, 0x40, 0x01},
                            Delimited(1, AnyBytes("/vyrop.test.TwoSigners", Concat({Delimited(2, Text(testing::AccountText(1))), Bytes{0xb0, 0x40, 0x01}})))}) {
    // The second body hides the field inside a packed message, so the flag must also come up from
    // nested levels. In both, b0 40 is the tag of field 1030 as a varint, and 01 its value.
    const auto decoded = DecodeTx(env.cdc, Delimited(1, body));
    ASSERT_TRUE(decoded.has_value()) << decoded.error().text();
    EXPECT_TRUE((*decoded)->BodyHasUnknownNonCriticals());
    // Kept as received, though the record dropped the field.
    EXPECT_EQ((*decoded)->BodyBytes(), body);
  }
}

TEST(TxJSON, RoundTripsTheRecord) {
  Env env;
  const auto builder = Built(env);
  builder->SetMemo("json");
  const auto json = DefaultJSONTxEncoder(env.cdc)(*builder);
  ASSERT_TRUE(json.has_value()) << json.error().text();
  // Fragments are searched for instead of comparing the whole document, which leaves the order of
  // keys open.
  EXPECT_NE(platform::AsText(*json).find("\"memo\":\"json\""), std::string_view::npos);
  EXPECT_NE(platform::AsText(*json).find("\"@type\":\"/vyrop.test.TwoSigners\""), std::string_view::npos);

  // What follows the first JSON value is not read.
  Bytes with_trailer = *json;
  // The trailer is not valid JSON, so decoding would fail if it were read.
  platform::Append(with_trailer, Text(" trailing {garbage"));
  const auto decoded = DefaultJSONTxDecoder(env.cdc)(with_trailer);
  ASSERT_TRUE(decoded.has_value()) << decoded.error().text();
  const auto tx = *AsWrapper(*decoded);
  // JSON carries no encoded parts, so equal bytes show that encoding the decoded record gives the
  // builder's own result.
  EXPECT_EQ(tx->BodyBytes(), builder->BodyBytes());
  EXPECT_EQ(tx->AuthInfoBytes(), builder->AuthInfoBytes());
  EXPECT_EQ(*EncodeTx(*tx), *EncodeTx(*builder));
  EXPECT_EQ(tx->GetMsgs()->size(), 2u);

  // An unknown key, a document that breaks off, and a registered type that is not a message. Only
  // the kind of error is checked here, not the codec's wording.
  for (const char* bad : {"{\"body\":{\"nope\":1}}", "[", "{\"body\":{\"messages\":[{\"@type\":\"/vyrop.test.Sample\"}]}}"}) {
    SCOPED_TRACE(bad);
    const auto refused = DecodeTxJSON(env.cdc, Text(bad));
    ASSERT_FALSE(refused.has_value());
    EXPECT_TRUE(errors::Is(refused.error(), errors::ErrTxDecode));
  }
}

TEST(TxJSON, PartsMayBeMissing) {
  Env env;
  const auto decoded = DecodeTxJSON(env.cdc, Text("{}"));
  ASSERT_TRUE(decoded.has_value()) << decoded.error().text();
  // The JSON decoder fills in just what the text contains, so the body stays unset and
  // ValidateBasic can report it missing.
  EXPECT_FALSE((*decoded)->GetProtoTx().record().has_body());
  EXPECT_EQ((*decoded)->ValidateBasic().error().text(), "missing TxBody");
  // Readers answer without a body, an auth info or a fee.
  EXPECT_EQ((*decoded)->GetGas(), 0u);
  EXPECT_TRUE((*decoded)->FeePayer().empty());
  EXPECT_TRUE((*decoded)->GetMsgs()->empty());
  // With both parts empty and no signatures there is nothing to frame, so the encoding has zero
  // bytes.
  EXPECT_TRUE(EncodeTx(**decoded)->empty());
}

}  // namespace
}  // namespace sdk::x::auth::tx
