/*
 * Checks the bytes the direct and direct-aux sign modes produce, by building the expected protobuf
 * fields by hand and comparing. The tests pass a transaction builder and a signer description to
 * the adapter, which refuses or converts the mode, packs the key and hands the encoded parts to
 * the handler map, and the map picks the handler. Direct covers body, auth info, chain and account
 * number; direct-aux covers body, the signer's own key, chain, account number and sequence. A
 * recording handler shows what crosses from adapter to handler, and decoding shows that the signed
 * parts are the ones sent.
 */
#include "sdk/x/auth/tx/direct.h"

#include <gtest/gtest.h>

#include "platform/wire.h"
#include "sdk/codec/types/marshal.h"
#include "sdk/types/tx/sign_doc.h"
#include "sdk/x/auth/signing/adapter.h"
#include "sdk/x/auth/tx/coders.h"
#include "sdk/x/auth/tx/tx_fixture_test.h"
#include "sdk/x/tx/signing/signmode/handler_map.h"

namespace sdk::x::auth::tx {
namespace {

namespace txsigning = ::sdk::types::tx::signing;
using platform::Bytes;
using testing::AccountText;
using testing::Concat;
using testing::Delimited;
using testing::Env;
using testing::Key;
using testing::MsgSignedBy;
using namespace cosmos::tx::signing::v1beta1;

// Encodes one varint field as tag, then value. Number 4 with 300 gives the tag 0x20 (4 shifted
// left by 3, wire type 0) and then AC 02. Unlike a proto3 encoder it has no test for zero, so an
// expected form with a zero field has to leave the call out.
Bytes Varint(uint32_t number, uint64_t value) {
  Bytes out;
  platform::wire::AppendTag(out, number, platform::wire::WireType::kVarint);
  platform::wire::AppendVarint(out, value);
  return out;
}

Bytes Text(std::string_view text) { return platform::ToBytes(text); }

// The signature bytes are empty because signing happens before a signature exists; key, mode and
// sequence are the parts that reach the auth info.
SignatureV2 Direct(uint64_t sequence) {
  return SignatureV2{Key('k'), std::make_shared<txsigning::SingleSignatureData>(SIGN_MODE_DIRECT, Bytes()), sequence};
}

// Two calls with the same memo give separate builders of equal content, which lets a test compare
// a changed builder with a fresh one. The checks are EXPECT and not ASSERT because gtest's ASSERT
// macros return without a value and so do not compile in a function that returns one.
std::shared_ptr<wrapper> Built(const Env& env, std::string memo = "") {
  const auto builder = env.NewBuilder();
  EXPECT_TRUE(builder->SetMsgs({MsgSignedBy(1)}).has_value());
  builder->SetGasLimit(1500000);
  builder->SetFeeAmount(::sdk::types::NewCoins({::sdk::types::NewInt64Coin("uvyr", 100)}));
  builder->SetTimeoutHeight(99);
  builder->SetMemo(memo);
  EXPECT_TRUE(builder->SetSignatures({Direct(4)}).has_value());
  return builder;
}

const ::sdk::x::tx::signing::signmode::CallContext kContext;

// The handler map of the standard direct modes.
signmode::HandlerMap Handlers(const Env& env) {
  return signmode::HandlerMap({std::make_shared<DirectHandler>(),
                               *DirectAuxHandler::New(env.SigningContext(), env.registry->FileResolver(), nullptr)});
}

// The key is the one Direct puts into the signature, whatever the account, so address and key do
// not belong together; these tests build sign bytes and verify nothing with the key.
signing::SignerData Signer(uint8_t account, uint64_t number, uint64_t sequence, std::string chain = "vyr-lab-test-1") {
  return signing::SignerData{AccountText(account), std::move(chain), number, sequence, Key('k')};
}

TEST(DirectSignBytes, AreTheSignDocOfTheCachedEncodings) {
  Env env;
  const auto builder = Built(env);
  const auto bytes = signing::GetSignBytesAdapter(kContext, Handlers(env), SIGN_MODE_DIRECT, Signer(1, 300, 4), *builder);
  ASSERT_TRUE(bytes.has_value()) << bytes.error().text();
  EXPECT_EQ(*bytes, Concat({Delimited(1, builder->BodyBytes()), Delimited(2, builder->AuthInfoBytes()),
                            Delimited(3, Text("vyr-lab-test-1")), Varint(4, 300)}));
  // The same bytes the record encodes to, and the same for a second builder of the same content.
  EXPECT_EQ(builder->BodyBytes(), *codec::types::Marshal(builder->GetProtoTx().record().body()));
  // A new builder shares no encodings with the first, so equality shows that the bytes depend on
  // the content alone.
  EXPECT_EQ(*signing::GetSignBytesAdapter(kContext, Handlers(env), SIGN_MODE_DIRECT, Signer(1, 300, 4), *Built(env)),
            *bytes);

  // Account number 0 and an empty chain leave their fields out; the signer's address, sequence and key
  // are not part of the document.
  EXPECT_EQ(*signing::GetSignBytesAdapter(kContext, Handlers(env), SIGN_MODE_DIRECT, Signer(21, 0, 8, ""), *builder),
            Concat({Delimited(1, builder->BodyBytes()), Delimited(2, builder->AuthInfoBytes())}));
  const signmode::TxData empty;
  EXPECT_TRUE(DirectHandler().GetSignBytes(kContext, signmode::SignerData(), empty)->empty());
}

TEST(DirectSignBytes, FollowTheMemo) {
  Env env;
  const auto builder = Built(env);
  // This call reads the body encoding before the memo changes. Were that encoding kept past
  // SetMemo, both results would be equal and the check below would fail.
  const auto before = signing::GetSignBytesAdapter(kContext, Handlers(env), SIGN_MODE_DIRECT, Signer(1, 3, 4), *builder);
  builder->SetMemo("later");
  const auto after = signing::GetSignBytesAdapter(kContext, Handlers(env), SIGN_MODE_DIRECT, Signer(1, 3, 4), *builder);
  EXPECT_NE(*before, *after);
  EXPECT_EQ(*after, *signing::GetSignBytesAdapter(kContext, Handlers(env), SIGN_MODE_DIRECT, Signer(1, 3, 4), *Built(env, "later")));
  const auto decoded = DecodeTx(env.cdc, *EncodeTx(*builder));
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ((*decoded)->GetMemo(), "later");
}

TEST(DirectSignBytes, SignedAndEncodedAuthInfoAreTheSame) {
  Env env;
  const auto builder = Built(env);
  // The document is made while the signature is still empty, the order a real signer has to
  // follow, since a signature cannot exist before the bytes it signs.
  const auto sign_bytes = signing::GetSignBytesAdapter(kContext, Handlers(env), SIGN_MODE_DIRECT, Signer(1, 3, 4), *builder);
  ASSERT_TRUE(sign_bytes.has_value());
  const auto signature = std::string(3374, 'z');
  // Setting the signature again with the same key, mode and sequence must leave the auth info as
  // it was, because the signature bytes travel outside it in the transaction. A different sequence
  // here would change the auth info, and the comparison would fail.
  ASSERT_TRUE(builder
                  ->SetSignatures({SignatureV2{Key('k'),
                                               std::make_shared<txsigning::SingleSignatureData>(SIGN_MODE_DIRECT, Text(signature)), 4}})
                  .has_value());
  const auto decoded = DecodeTx(env.cdc, *EncodeTx(*builder));
  ASSERT_TRUE(decoded.has_value());
  const auto doc = *::sdk::types::tx::UnmarshalSignDoc(*sign_bytes);
  EXPECT_EQ(platform::ToBytes(doc.body_bytes()), (*decoded)->BodyBytes());
  EXPECT_EQ(platform::ToBytes(doc.auth_info_bytes()), (*decoded)->AuthInfoBytes());
}

// Answers with a marker and remembers what it was handed.
class Recorder final : public signmode::SignModeHandler {
 public:
  explicit Recorder(signmode::SignMode mode) : mode_(mode) {}
  platform::Result<Bytes> GetSignBytes(const signmode::CallContext&, const signmode::SignerData& signer,
                                       const signmode::TxData& tx) const override {
    ++calls;
    seen_signer = signer;
    seen_tx = tx;
    return Text("recorded");
  }
  signmode::SignMode Mode() const override { return mode_; }

  // GetSignBytes is const in the handler interface, so the fields it writes have to be mutable. A
  // further call overwrites the seen values and raises the count.
  mutable int calls = 0;
  mutable signmode::SignerData seen_signer;
  mutable signmode::TxData seen_tx;

 private:
  signmode::SignMode mode_;
};

TEST(SignBytesAdapter, ConvertsTheModeAndPacksTheKey) {
  Env env;
  const auto builder = Built(env);
  // A handler for this mode is put in the map on purpose, so that the refusal below can come from
  // the adapter alone and not from a missing handler.
  const auto eip191 = std::make_shared<Recorder>(SIGN_MODE_EIP_191);
  const auto direct = std::make_shared<Recorder>(SIGN_MODE_DIRECT);
  const signmode::HandlerMap handlers({direct, eip191});

  const auto unsupported = signing::GetSignBytesAdapter(kContext, handlers, SIGN_MODE_EIP_191, Signer(1, 3, 4), *builder);
  ASSERT_FALSE(unsupported.has_value());
  EXPECT_EQ(unsupported.error().text(), "unsupported sign mode SIGN_MODE_EIP_191");
  EXPECT_EQ(eip191->calls, 0);
  EXPECT_EQ(signing::GetSignBytesAdapter(kContext, handlers, static_cast<SignMode>(9), Signer(1, 3, 4), *builder).error().text(),
            "unsupported sign mode 9");
  // Textual passes the adapter and fails in a map without its handler.
  EXPECT_EQ(signing::GetSignBytesAdapter(kContext, handlers, SIGN_MODE_TEXTUAL, Signer(1, 3, 4), *builder).error().text(),
            "unsuppored sign mode SIGN_MODE_TEXTUAL");

  ASSERT_EQ(*signing::GetSignBytesAdapter(kContext, handlers, SIGN_MODE_DIRECT, Signer(1, 3, 4), *builder), Text("recorded"));
  EXPECT_EQ(direct->seen_signer.Address, AccountText(1));
  EXPECT_EQ(direct->seen_signer.ChainID, "vyr-lab-test-1");
  EXPECT_EQ(direct->seen_signer.AccountNumber, 3u);
  EXPECT_EQ(direct->seen_signer.Sequence, 4u);
  ASSERT_TRUE(direct->seen_signer.PubKey.has_value());
  EXPECT_EQ(direct->seen_signer.PubKey->type_url(), "/cosmos.crypto.hybrid.PubKey");
  EXPECT_EQ(direct->seen_tx.BodyBytes, builder->BodyBytes());
  EXPECT_EQ(direct->seen_tx.AuthInfoBytes, builder->AuthInfoBytes());

  // A signer without a key is accepted: the null pointer becomes an empty optional and the handler
  // still runs.
  auto keyless = Signer(1, 3, 4);
  keyless.PubKey = nullptr;
  ASSERT_TRUE(signing::GetSignBytesAdapter(kContext, handlers, SIGN_MODE_DIRECT, keyless, *builder).has_value());
  EXPECT_FALSE(direct->seen_signer.PubKey.has_value());

  // A minimal transaction type without the interface through which the adapter obtains body and
  // auth info. TypeName supplies the text at the end of the error.
  class Plain final : public ::sdk::types::Tx {
   public:
    std::string TypeName() const override { return "*plain.Tx"; }
    platform::Result<std::vector<MsgPtr>> GetMsgs() const override { return std::vector<MsgPtr>(); }
    platform::Result<std::vector<std::shared_ptr<const google::protobuf::Message>>> GetMsgsV2() const override {
      return std::vector<std::shared_ptr<const google::protobuf::Message>>();
    }
  };
  EXPECT_EQ(signing::GetSignBytesAdapter(kContext, handlers, SIGN_MODE_DIRECT, Signer(1, 3, 4), Plain()).error().text(),
            "expected tx to be V2AdaptableTx, got *plain.Tx");
}

TEST(DirectAuxSignBytes, SignTheBodyWithTheSignersOwnKeyAndSequence) {
  Env env;
  const auto builder = Built(env);  // its only message is signed by the account of 1
  // Account 21 signs because account 1, as the first signer, would be the fee payer and be
  // refused. The handler does not check that 21 signs a message.
  const auto bytes = signing::GetSignBytesAdapter(kContext, Handlers(env), SIGN_MODE_DIRECT_AUX, Signer(21, 300, 6), *builder);
  ASSERT_TRUE(bytes.has_value()) << bytes.error().text();
  // Field 2 holds the key wrapped in an Any and encoded, where the direct document has the auth
  // info; the sequence then needs its own field 5, since no auth info carries it.
  const Bytes key = *codec::types::Marshal(codec::types::Any::New(Key('k'))->ToProto());
  EXPECT_EQ(*bytes, Concat({Delimited(1, builder->BodyBytes()), Delimited(2, key), Delimited(3, Text("vyr-lab-test-1")),
                            Varint(4, 300), Varint(5, 6)}));
}

TEST(DirectAuxSignBytes, TheFeePayerCannotSignThisWay) {
  Env env;
  const std::string refused = "fee payer " + AccountText(1) + " cannot sign with SIGN_MODE_DIRECT_AUX: unauthorized";
  // The first signer of the first message, with no payer named.
  const auto builder = Built(env);
  EXPECT_EQ(signing::GetSignBytesAdapter(kContext, Handlers(env), SIGN_MODE_DIRECT_AUX, Signer(1, 3, 4), *builder).error().text(),
            refused);
  // The payer named in the fee, whoever signs the messages.
  const auto paid = Built(env);
  // With 21 named as payer, the fallback to the first signer no longer applies, so account 1 may
  // sign and 21 may not.
  paid->SetFeePayer(::sdk::types::AccAddress(testing::Address(21)));
  EXPECT_TRUE(signing::GetSignBytesAdapter(kContext, Handlers(env), SIGN_MODE_DIRECT_AUX, Signer(1, 3, 4), *paid).has_value());
  EXPECT_EQ(signing::GetSignBytesAdapter(kContext, Handlers(env), SIGN_MODE_DIRECT_AUX, Signer(21, 3, 4), *paid).error().text(),
            "fee payer " + AccountText(21) + " cannot sign with SIGN_MODE_DIRECT_AUX: unauthorized");
}

TEST(DirectAuxSignBytes, FindsNoFeePayer) {
  Env env;
  const auto handlers = Handlers(env);
  EXPECT_EQ(signing::GetSignBytesAdapter(kContext, handlers, SIGN_MODE_DIRECT_AUX, Signer(1, 3, 4), *env.NewBuilder()).error().text(),
            "no signer found");

  // A first message of a type nobody knows.
  signmode::TxData unknown;
  auto body = std::make_shared<cosmos::tx::v1beta1::TxBody>();
  body->add_messages()->set_type_url("/vyrop.test.Missing");
  unknown.Body = body;
  unknown.AuthInfo = std::make_shared<cosmos::tx::v1beta1::AuthInfo>();
  // The null file resolver is accepted, and the handler still finds known types, as the Inputs
  // case below relies on.
  const auto aux = *DirectAuxHandler::New(env.SigningContext(), nullptr, nullptr);
  signmode::SignerData signer;
  signer.Address = AccountText(1);
  EXPECT_EQ(aux->GetSignBytes(kContext, signer, unknown).error().text(), "proto: not found");

  // A first message without signers: an empty list of inputs.
  body->mutable_messages(0)->set_type_url("/vyrop.test.Inputs");
  EXPECT_EQ(aux->GetSignBytes(kContext, signer, unknown).error().text(), "no signer found");

  EXPECT_EQ(DirectAuxHandler::New(nullptr, nullptr, nullptr).error().text(), "signers context is required");
  EXPECT_EQ(aux->Mode(), SIGN_MODE_DIRECT_AUX);
  EXPECT_EQ(DirectHandler().Mode(), SIGN_MODE_DIRECT);
}

}  // namespace
}  // namespace sdk::x::auth::tx
