/*
 * Checks how values move between the builder's setters, its record and its cached encodings, and
 * which input it refuses. A test starts either from a fresh builder, whose bytes come from
 * encoding the record, or from wire bytes run through the decoder, whose caches keep those bytes
 * as received. Accounts and keys are made from a single byte or character, so the same argument
 * means the same signer throughout a test. Calls within a test build on the state left by earlier
 * ones, so their order matters. Refusals are compared by full error text, followed by a look at
 * what the builder kept.
 */
#include "sdk/x/auth/tx/builder.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/wire.h"
#include "sdk/codec/types/marshal.h"
#include "sdk/types/errors/errors.h"
#include "sdk/types/tx/records/msgs.h"
#include "sdk/x/auth/tx/coders.h"
#include "sdk/x/auth/tx/tx_fixture_test.h"

namespace sdk::x::auth::tx {
namespace {

namespace errors = ::sdk::types::errors;
namespace pb = ::cosmos::tx::v1beta1;
namespace records = ::sdk::types::tx::records;
namespace txsigning = ::sdk::types::tx::signing;
using platform::Bytes;
using testing::AccountText;
using testing::Address;
using testing::AnyBytes;
using testing::Concat;
using testing::Delimited;
using testing::Env;
using testing::Key;
using testing::MsgSignedBy;
using cosmos::tx::signing::v1beta1::SIGN_MODE_DIRECT;
using cosmos::tx::signing::v1beta1::SIGN_MODE_DIRECT_AUX;

// Dereferences the encoding result without looking at it, so it is meant for messages that are
// known to encode.
Bytes Encoded(const google::protobuf::Message& message) { return *codec::types::Marshal(message); }

// The encoded Any around a test message, for bodies assembled by hand. The type URL has to match
// the message that MsgSignedBy makes, or the decoder could not unpack it.
Bytes MsgAnyBytes(uint8_t signer) {
  return AnyBytes("/vyrop.test.TwoSigners", Encoded(MsgSignedBy(signer)->Proto()));
}

// A signature record in direct mode. The signature may stay empty where a test looks only at
// signer infos or counts.
SignatureV2 Direct(std::shared_ptr<crypto::types::PubKey> key, uint64_t sequence, std::string signature = "") {
  return SignatureV2{std::move(key), std::make_shared<txsigning::SingleSignatureData>(SIGN_MODE_DIRECT, platform::ToBytes(signature)),
                     sequence};
}

// Stores both parts as given, without normalising them, so a test can combine negative seconds
// with positive nanos.
google::protobuf::Timestamp Time(int64_t seconds, int32_t nanos = 0) {
  google::protobuf::Timestamp time;
  time.set_seconds(seconds);
  time.set_nanos(nanos);
  return time;
}

// A transaction whose body and auth info are valid but not in canonical field order, so that a cached
// encoding (the received bytes) can be told from a fresh one.
struct Received {
  // The fields come in the order 3, 2, 1: a varint 7 (timeout height), the memo "m", then one
  // message signed by the account of 1. An encoder writes them as 1, 2, 3, so the same content
  // encoded again gives different bytes.
  Bytes body = Concat({Bytes{0x18, 0x07}, Delimited(2, platform::ToBytes("m")), Delimited(1, MsgAnyBytes(1))});
  // The fee (field 2, with gas limit 5) stands before the single signer info (field 1), again the
  // reverse of what an encoder writes. The signer info carries a 33-byte key, direct mode and
  // sequence 3.
  Bytes auth_info = Concat({Delimited(2, Bytes{0x10, 0x05}),
                            Delimited(1, Concat({Delimited(1, AnyBytes("/cosmos.crypto.hybrid.PubKey", Delimited(1, Bytes(33, 'k')))),
                                                 Delimited(2, Delimited(1, Bytes{0x08, 0x01})), Bytes{0x18, 0x03}}))});
  // Body, auth info and one signature. The one signature matches the one signer info and the one
  // signer of the message.
  Bytes raw = Concat({Delimited(1, body), Delimited(2, auth_info), Delimited(3, platform::ToBytes("s"))});
};

// Stops the program when the bytes do not decode: a test using it is about the builder, and a
// broken fixture should not look like a builder failure.
std::shared_ptr<wrapper> Decode(const Env& env, const Bytes& raw) {
  auto tx = DecodeTx(env.cdc, raw);
  if (!tx) platform::fatal(tx.error().text());
  return *tx;
}

// Auxiliary signer data over `body` for the account of `signer`.
records::AuxSignerData AuxData(const Bytes& body, uint8_t signer, std::string sig = "aux-sig") {
  // The address, the mode and the signature sit beside the sign doc, while the body, the key and
  // the sequence 9 sit inside it. The key is only packed here; a test that reads it back through
  // the builder unpacks the interfaces first.
  pb::AuxSignerData data;
  data.set_address(AccountText(signer));
  data.set_mode(SIGN_MODE_DIRECT_AUX);
  data.set_sig(std::move(sig));
  auto& doc = *data.mutable_sign_doc();
  doc.set_body_bytes(platform::ToString(body));
  *doc.mutable_public_key() = codec::types::Any::New(Key('a'))->ToProto();
  doc.set_sequence(9);
  return records::AuxSignerData(std::move(data));
}

// Guards the starting state that the other tests rely on: body, auth info and fee are present as
// messages even though nothing is set.
TEST(Builder, NewBuilderHasAnEmptyBodyAndFee) {
  Env env;
  const auto builder = env.NewBuilder();
  const auto& record = builder->GetProtoTx().record();
  EXPECT_TRUE(record.has_body());
  EXPECT_TRUE(record.has_auth_info());
  EXPECT_TRUE(record.auth_info().has_fee());
  EXPECT_EQ(record.signatures_size(), 0);
  // An empty body encodes to zero bytes, which is also the value the cache uses for "not
  // computed".
  EXPECT_TRUE(builder->BodyBytes().empty());
  // An empty fee is written as an empty field 2.
  EXPECT_EQ(builder->AuthInfoBytes(), (Bytes{0x12, 0x00}));
  // The wrapper has several bases, so its address as a signing::Tx may differ from its address as
  // a wrapper. The cast makes both sides the same kind of pointer.
  EXPECT_EQ(&builder->GetTx(), static_cast<const signing::Tx*>(builder.get()));
}

// Runs each operation on two decoded builders. The first shows through the bytes whether the body
// and auth-info caches were dropped, the second shows through the fee payer whether the signers
// were.
TEST(Builder, EachSetterClearsTheCachesOfWhatItChanges) {
  Env env;
  const Received received;
  struct Case {
    const char* op;
    std::function<void(wrapper&)> apply;
    bool body, auth_info, signers;  // which caches are cleared
  };
  // Some cases store what the record already holds, such as gas limit 5, the same message or empty
  // option lists. They still count as clearing, because a setter drops the cache without comparing
  // values. The epoch timestamp and the failing SetMsgs must drop nothing, as neither stores
  // anything.
  const Case cases[] = {
      {"SetMsgs", [](wrapper& b) { ASSERT_TRUE(b.SetMsgs({MsgSignedBy(1)}).has_value()); }, true, false, true},
      {"SetMemo", [](wrapper& b) { b.SetMemo("new"); }, true, false, false},
      {"SetTimeoutHeight", [](wrapper& b) { b.SetTimeoutHeight(8); }, true, false, false},
      {"SetUnordered", [](wrapper& b) { b.SetUnordered(true); }, true, false, false},
      {"SetExtensionOptions", [](wrapper& b) { b.SetExtensionOptions({}); }, true, false, false},
      {"SetNonCriticalExtensionOptions", [](wrapper& b) { b.SetNonCriticalExtensionOptions({}); }, true, false, false},
      {"SetTimeoutTimestamp", [](wrapper& b) { b.SetTimeoutTimestamp(Time(1)); }, true, false, false},
      {"SetTimeoutTimestamp at the epoch", [](wrapper& b) { b.SetTimeoutTimestamp(Time(0)); }, false, false, false},
      {"SetGasLimit", [](wrapper& b) { b.SetGasLimit(5); }, false, true, false},
      {"SetFeeAmount", [](wrapper& b) { b.SetFeeAmount({}); }, false, true, false},
      {"SetFeePayer", [](wrapper& b) { b.SetFeePayer(::sdk::types::AccAddress(Address(1))); }, false, true, false},
      {"SetFeeGranter", [](wrapper& b) { b.SetFeeGranter(::sdk::types::AccAddress(Address(1))); }, false, true, false},
      {"SetSignatures", [](wrapper& b) { ASSERT_TRUE(b.SetSignatures({}).has_value()); }, false, true, false},
      {"a failing SetMsgs", [](wrapper& b) { EXPECT_FALSE(b.SetMsgs({nullptr}).has_value()); }, false, false, false},
      {"AddAuxSignerData",
       [&](wrapper& b) {
         // Signs over the received body itself, so memo, timeout height and message agree with the
         // builder and the merge goes through. Even so, all three caches are cleared.
         const auto done = b.AddAuxSignerData(AuxData(received.body, 1));
         ASSERT_TRUE(done.has_value()) << done.error().text();
       },
       true, true, true},
      {"reading", [](wrapper& b) { (void)b.GetSigningTxData(); (void)b.ValidateBasic(); (void)b.FeePayer(); }, false,
       false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.op);
    const auto builder = Decode(env, received.raw);
    c.apply(*builder);
    // True only if the received bytes are gone: a kept cache returns them unchanged, while a fresh
    // encoding has its fields in ascending order and so differs.
    EXPECT_EQ(builder->BodyBytes() != received.body, c.body);
    EXPECT_EQ(builder->AuthInfoBytes() != received.auth_info, c.auth_info);

    // A new fee payer leaves the signers as they were read; a setter that clears them lets it show.
    const auto fresh = Decode(env, received.raw);
    // Fills the signer cache before the payer changes. Without this read the signers would first
    // be computed with the new payer, and every case would find account 50.
    ASSERT_TRUE(fresh->GetSigners().has_value());
    // Account 50 signs no message, so it can enter the signers only as fee payer, and only when
    // they are computed anew.
    fresh->SetFeePayer(::sdk::types::AccAddress(Address(50)));
    c.apply(*fresh);
    const auto signers = fresh->GetSigners();
    ASSERT_TRUE(signers.has_value()) << signers.error().text();
    // Account 50 shows up after SetMsgs and AddAuxSignerData, which clear the signers. For the
    // other cases the list read earlier is still in use.
    EXPECT_EQ(std::find(signers->begin(), signers->end(), Address(50)) != signers->end(), c.signers);
  }
}

TEST(Builder, TimeoutTimestampAfterTheEpochOnly) {
  Env env;
  // Whole seconds decide: 0 seconds with 999999999 nanos lies just after the epoch and is ignored
  // all the same. The smallest time that gets stored is 1 second.
  for (const auto& ignored : {signing::ZeroTime(), Time(0), Time(0, 999999999), Time(-1), Time(-1, 5)}) {
    SCOPED_TRACE(ignored.ShortDebugString());
    const auto builder = env.NewBuilder();
    builder->SetTimeoutTimestamp(ignored);
    EXPECT_FALSE(builder->GetProtoTx().record().body().has_timeout_timestamp());
    // An unset timeout reads as 0001-01-01T00:00:00Z, the earliest time a protobuf Timestamp can
    // hold, and not as the epoch.
    EXPECT_EQ(builder->GetTimeoutTimeStamp().seconds(), -62135596800);
  }
  const auto builder = env.NewBuilder();
  builder->SetTimeoutTimestamp(Time(1));
  // The body consists of field 5 alone, holding seconds = 1. Nanos are zero and therefore not
  // written.
  EXPECT_EQ(builder->BodyBytes(), Delimited(5, Bytes{0x08, 0x01}));
  // Once set, it cannot be removed this way.
  builder->SetTimeoutTimestamp(signing::ZeroTime());
  // Ignoring the zero time means leaving the stored value alone, so the earlier 1 second is still
  // there.
  EXPECT_EQ(builder->GetTimeoutTimeStamp().seconds(), 1);
}

// Sets each value once and reads it back both through the signing view and from the record, where
// payer and granter are kept as account text rather than raw address bytes.
TEST(Builder, SettersStoreWhatTheyAreGiven) {
  Env env;
  const auto builder = env.NewBuilder();
  ASSERT_TRUE(builder->SetMsgs({MsgSignedBy(1), MsgSignedBy(21)}).has_value());
  builder->SetMemo("memo");
  builder->SetTimeoutHeight(12);
  builder->SetUnordered(true);
  builder->SetGasLimit(1500000);
  builder->SetFeeAmount(::sdk::types::NewCoins({::sdk::types::NewInt64Coin("uvyr", 100)}));
  builder->SetFeePayer(::sdk::types::AccAddress(Address(21)));
  builder->SetFeeGranter(::sdk::types::AccAddress(Address(41)));

  EXPECT_EQ(builder->GetMemo(), "memo");
  EXPECT_EQ(builder->GetTimeoutHeight(), 12u);
  EXPECT_TRUE(builder->GetUnordered());
  EXPECT_EQ(builder->GetGas(), 1500000u);
  EXPECT_EQ(builder->GetFee()->String(), "100uvyr");
  const auto& fee = builder->GetProtoTx().record().auth_info().fee();
  EXPECT_EQ(fee.payer(), AccountText(21));
  EXPECT_EQ(fee.granter(), AccountText(41));
  EXPECT_EQ(builder->FeePayer(), Address(21));
  EXPECT_EQ(builder->FeeGranter(), Address(41));
  // The payer 21 already signs the second message, so it is not listed twice, and the granter 41
  // does not become a signer. The order is that of the messages.
  EXPECT_EQ(*builder->GetSigners(), (std::vector<Bytes>{Address(1), Address(21)}));
  const auto msgs = builder->GetMsgs();
  ASSERT_TRUE(msgs.has_value());
  ASSERT_EQ(msgs->size(), 2u);
  EXPECT_EQ(msgs->front()->TypeName(), "vyrop.test.TwoSigners");
  const auto msgs_v2 = builder->GetMsgsV2();
  ASSERT_TRUE(msgs_v2.has_value());
  EXPECT_EQ(msgs_v2->size(), 2u);
}

// The fallback takes the first signer in message order, not the lowest address: messages signed by
// 21 and then 1 give payer 21. With neither payer nor messages the result is empty rather than an
// error.
TEST(Builder, FeePayerWithoutPayerTextIsTheFirstSigner) {
  Env env;
  const auto builder = env.NewBuilder();
  EXPECT_TRUE(builder->FeePayer().empty());
  ASSERT_TRUE(builder->SetMsgs({MsgSignedBy(21), MsgSignedBy(1)}).has_value());
  EXPECT_EQ(builder->FeePayer(), Address(21));
  EXPECT_TRUE(builder->FeeGranter().empty());
}

TEST(Builder, SignaturesBecomeSignerInfosAndBack) {
  Env env;
  const auto builder = env.NewBuilder();
  const auto key = Key('k');
  // The second record has neither key nor data, only sequence 4, so both optional parts of a
  // signer info are tested as absent.
  ASSERT_TRUE(builder->SetSignatures({Direct(key, 3, "sig"), SignatureV2{nullptr, nullptr, 4}}).has_value());
  const auto& record = builder->GetProtoTx().record();
  ASSERT_EQ(record.auth_info().signer_infos_size(), 2);
  const auto& with_key = record.auth_info().signer_infos(0);
  EXPECT_EQ(with_key.public_key().type_url(), "/cosmos.crypto.hybrid.PubKey");
  EXPECT_EQ(with_key.sequence(), 3u);
  // Field 1 with length 2 holds the single mode, and inside it field 1 holds the value 1, direct
  // mode.
  EXPECT_EQ(Encoded(with_key.mode_info()), (Bytes{0x0a, 0x02, 0x08, 0x01}));
  // No key: no field 1; no data: no mode info.
  const auto& bare = record.auth_info().signer_infos(1);
  EXPECT_FALSE(bare.has_public_key());
  EXPECT_FALSE(bare.has_mode_info());
  EXPECT_EQ(Encoded(bare), (Bytes{0x18, 0x04}));
  EXPECT_EQ(record.signatures(0), "sig");
  // A record without data still gets an empty signature, which keeps signatures and signer infos
  // equal in number and paired by index.
  EXPECT_EQ(record.signatures(1), "");

  const auto keys = builder->GetPubKeys();
  ASSERT_TRUE(keys.has_value());
  // Compares pointers: packing keeps the key object that was passed in, and reading it back
  // returns that object instead of a decoded copy.
  EXPECT_EQ((*keys)[0], key);
  // A missing key yields a null entry and is not skipped, so positions keep matching the signer
  // infos. Callers have to expect nulls.
  EXPECT_EQ((*keys)[1], nullptr);

  const auto sigs = builder->GetSignaturesV2();
  ASSERT_TRUE(sigs.has_value()) << sigs.error().text();
  ASSERT_EQ(sigs->size(), 2u);
  const auto* single = dynamic_cast<const txsigning::SingleSignatureData*>((*sigs)[0].Data.get());
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(single->SignMode, SIGN_MODE_DIRECT);
  EXPECT_EQ(single->Signature, platform::ToBytes("sig"));
  EXPECT_EQ((*sigs)[0].Sequence, 3u);
  // Without a mode info only the key is kept.
  EXPECT_EQ((*sigs)[1].Data, nullptr);
  // The signer info did store sequence 4, as its encoding above shows, so this value does not
  // survive the round trip.
  EXPECT_EQ((*sigs)[1].Sequence, 0u);

  // An empty list leaves no signer infos and no signatures.
  ASSERT_TRUE(builder->SetSignatures({}).has_value());
  EXPECT_EQ(builder->GetProtoTx().record().auth_info().signer_infos_size(), 0);
  EXPECT_EQ(builder->GetProtoTx().record().signatures_size(), 0);
}

TEST(Builder, ASignatureThatCannotBePackedChangesNothing) {
  Env env;
  const auto builder = env.NewBuilder();
  ASSERT_TRUE(builder->SetSignatures({Direct(Key('k'), 3, "sig")}).has_value());
  // Has to be a copy, because AuthInfoBytes returns a reference to the cache that setters clear.
  const Bytes before = builder->AuthInfoBytes();
  // A key that is no protobuf message cannot be packed.
  class Bare final : public crypto::types::PubKey {
   public:
    crypto::types::Address Address() const override { return {}; }
    // Inside this class the plain name Bytes finds the method, so the return type needs its
    // namespace.
    platform::Bytes Bytes() const override { return {}; }
    bool Equals(const PubKey&) const override { return false; }
    void Reset() override {}
    std::string String() const override { return ""; }
    std::string_view Type() const override { return "bare"; }
    bool VerifySignature(platform::ByteView, platform::ByteView) const override { return false; }
  };
  // The first record is good and the second fails. A setter that stored records as it went would
  // leave key 'x' behind, which the checks below would notice.
  const auto failed = builder->SetSignatures({Direct(Key('x'), 1), Direct(std::make_shared<Bare>(), 2)});
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().text(), "expecting non nil value to create a new Any, failed packing protobuf message to Any");
  EXPECT_EQ(builder->AuthInfoBytes(), before);
  EXPECT_EQ(builder->GetProtoTx().record().signatures(0), "sig");
}

TEST(Builder, SignatureCountsMustMatch) {
  Env env;
  // Two signer infos and one signature.
  const Bytes info = Delimited(1, Concat({Delimited(2, Delimited(1, Bytes{0x08, 0x01}))}));
  // Leaves the body out altogether; the decoder accepts this, and the mismatch appears only when
  // the signatures are read.
  const Bytes raw = Concat({Delimited(2, Concat({info, info})), Delimited(3, platform::ToBytes("s"))});
  const auto decoded = Decode(env, raw);
  const auto sigs = decoded->GetSignaturesV2();
  ASSERT_FALSE(sigs.has_value());
  EXPECT_TRUE(errors::Is(sigs.error(), errors::ErrTxDecode));
  EXPECT_EQ(sigs.error().text(), "expected 2 signatures, got 1: tx parse error");

  // One message, one signer, two signatures.
  const auto builder = env.NewBuilder();
  ASSERT_TRUE(builder->SetMsgs({MsgSignedBy(1)}).has_value());
  // The same key signs twice on purpose: the check compares the number of signatures with the
  // number of signers and does not look at keys.
  ASSERT_TRUE(builder->SetSignatures({Direct(Key('k'), 0, "a"), Direct(Key('k'), 0, "b")}).has_value());
  const auto checked = builder->ValidateBasic();
  ASSERT_FALSE(checked.has_value());
  EXPECT_TRUE(errors::Is(checked.error(), errors::ErrUnauthorized));
  EXPECT_EQ(checked.error().text(), "wrong number of signers; expected 1, got 2: unauthorized");

  ASSERT_TRUE(builder->SetSignatures({Direct(Key('k'), 0, "a")}).has_value());
  EXPECT_TRUE(builder->ValidateBasic().has_value());

  // The record's own checks come first.
  const auto empty = env.NewBuilder();
  EXPECT_EQ(empty->ValidateBasic().error().text(), "no signatures supplied");
}

TEST(Builder, KeysThatAreNoAccountKeys) {
  Env env;
  records::Tx tx;
  const auto msg = MsgSignedBy(1);
  // Holds an unpacked message that is not a key, so the error can name its type. The next one has
  // a key's URL but nothing unpacked, which reads as <nil>.
  records::SignerInfo not_a_key(*codec::types::Any::New(msg), pb::ModeInfo(), 0);
  records::SignerInfo not_unpacked(codec::types::Any("/cosmos.crypto.hybrid.PubKey", {}), pb::ModeInfo(), 0);
  struct Case {
    records::SignerInfo info;
    const char* want;
  };
  const Case cases[] = {
      {not_a_key, "Expecting PubKey, got: vyrop.test.TwoSigners: internal logic error"},
      {not_unpacked, "Expecting PubKey, got: <nil>: internal logic error"},
  };
  for (const auto& c : cases) {
    tx.SetSignerInfos({c.info});
    // Built straight from the record, without the decoder, so the signer infos reach the builder
    // exactly as made above.
    const auto builder = wrapper::FromDecoded(env.cdc, tx, {}, {}, false);
    const auto keys = builder->GetPubKeys();
    ASSERT_FALSE(keys.has_value());
    EXPECT_TRUE(errors::Is(keys.error(), errors::ErrLogic));
    EXPECT_EQ(keys.error().text(), c.want);
    // The record has one signer info and no signature, yet the key error is what comes back: keys
    // are read before the counts are compared.
    EXPECT_EQ(builder->GetSignaturesV2().error().text(), c.want);
  }
}

TEST(Builder, SigningViewCopiesTheRecordBesideTheEncodings) {
  Env env;
  const auto builder = env.NewBuilder();
  ASSERT_TRUE(builder->SetMsgs({MsgSignedBy(1)}).has_value());
  builder->SetFeeAmount(::sdk::types::NewCoins({::sdk::types::NewInt64Coin("uvyr", 100)}));
  ASSERT_TRUE(builder->SetSignatures({Direct(Key('k'), 3)}).has_value());
  const auto data = builder->GetSigningTxData();
  EXPECT_EQ(data.BodyBytes, Encoded(builder->GetProtoTx().record().body()));
  EXPECT_EQ(data.AuthInfoBytes, Encoded(builder->GetProtoTx().record().auth_info()));
  EXPECT_EQ(Encoded(*data.Body), data.BodyBytes);
  EXPECT_EQ(Encoded(*data.AuthInfo), data.AuthInfoBytes);
  EXPECT_FALSE(data.BodyHasUnknownNonCriticals);

  // The deprecated tip is left out, and amounts are read as numbers.
  const Bytes coin = Concat({Delimited(1, platform::ToBytes("uvyr")), Delimited(2, platform::ToBytes("0100"))});
  const Bytes tip = Delimited(1, coin);
  const Bytes raw = Delimited(2, Concat({Delimited(2, Delimited(1, coin)), Delimited(3, tip)}));
  const auto decoded = Decode(env, raw);
  const auto view = decoded->GetSigningTxData();
  EXPECT_FALSE(view.AuthInfo->has_tip());
  EXPECT_EQ(view.AuthInfo->fee().amount(0).amount(), "100");
  // The bytes stay as they came.
  EXPECT_EQ(view.AuthInfoBytes, Concat({Delimited(2, Delimited(1, coin)), Delimited(3, tip)}));
}

TEST(Builder, AsAnyPacksTheRecord) {
  Env env;
  const auto builder = env.NewBuilder();
  builder->SetMemo("m");
  const auto any = builder->AsAny();
  ASSERT_TRUE(any.has_value());
  EXPECT_EQ(any->type_url(), "/cosmos.tx.v1beta1.Tx");
  EXPECT_EQ(any->value(), Encoded(builder->GetProtoTx().record()));
  // The cached value lets a reader of the Any get at the transaction without decoding its bytes.
  ASSERT_NE(any->cached_value(), nullptr);
  EXPECT_EQ(any->cached_value()->TypeName(), "cosmos.tx.v1beta1.Tx");
}

TEST(Builder, OnlyBuildersAreBuilders) {
  Env env;
  // A complete transaction of another type, whose own type name has to appear in the error.
  class Other final : public ::sdk::types::Tx {
   public:
    std::string TypeName() const override { return "*other.Tx"; }
    platform::Result<std::vector<MsgPtr>> GetMsgs() const override { return std::vector<MsgPtr>(); }
    platform::Result<std::vector<std::shared_ptr<const google::protobuf::Message>>> GetMsgsV2() const override {
      return std::vector<std::shared_ptr<const google::protobuf::Message>>();
    }
  };
  EXPECT_EQ(AsWrapper(Other()).error().text(), "expected *tx.wrapper, got *other.Tx");
  EXPECT_EQ(AsWrapper(std::shared_ptr<::sdk::types::Tx>()).error().text(), "expected *tx.wrapper, got <nil>");
  const auto builder = env.NewBuilder();
  // The pointer form returns the same object, not a copy, so changes through either pointer are
  // seen by both.
  EXPECT_EQ(*AsWrapper(std::shared_ptr<::sdk::types::Tx>(builder)), builder);
}

// Shared setup for merging an auxiliary signer's data. GoogleTest makes a new fixture for each
// test, so no environment is carried over.
class AuxSigner : public ::testing::Test {
 protected:
  // A body with memo "aux", timeout height 5 and one message signed by the account of 1.
  Bytes AuxBody(std::string memo = "aux", uint64_t height = 5, std::vector<MsgPtr> msgs = {}) const {
    records::TxBody body;
    body.mutable_record().set_memo(memo);
    body.mutable_record().set_timeout_height(height);
    // An empty list stands for the default message, so this helper cannot make a body without
    // messages.
    if (msgs.empty()) msgs = {MsgSignedBy(1)};
    body.SetMessages(*records::SetMsgs(msgs));
    return Encoded(body.record());
  }

  Env env;
};

TEST_F(AuxSigner, TakesOverTheBodyAndPlacesTheSigner) {
  const auto builder = env.NewBuilder();
  // As the codec hands it over: with its key unpacked.
  auto data = AuxData(AuxBody(), 1);
  ASSERT_TRUE(data.UnpackInterfaces(*env.registry).has_value());
  const auto added = builder->AddAuxSignerData(data);
  ASSERT_TRUE(added.has_value()) << added.error().text();
  EXPECT_EQ(builder->GetMemo(), "aux");
  EXPECT_EQ(builder->GetTimeoutHeight(), 5u);
  // The merged record encodes to the same bytes the auxiliary signer signed, which its signature
  // depends on.
  EXPECT_EQ(builder->BodyBytes(), AuxBody());
  const auto& record = builder->GetProtoTx().record();
  ASSERT_EQ(record.auth_info().signer_infos_size(), 1);
  const auto& info = record.auth_info().signer_infos(0);
  EXPECT_EQ(info.mode_info().single().mode(), SIGN_MODE_DIRECT_AUX);
  EXPECT_EQ(info.sequence(), 9u);
  EXPECT_EQ(info.public_key().type_url(), "/cosmos.crypto.hybrid.PubKey");
  EXPECT_EQ(record.signatures(0), "aux-sig");
  const auto keys = builder->GetPubKeys();
  ASSERT_TRUE(keys.has_value()) << keys.error().text();
  EXPECT_EQ((*keys)[0]->Bytes(), Bytes(33, 'a'));
}

TEST_F(AuxSigner, SecondSignerGetsItsOwnPlace) {
  const auto builder = env.NewBuilder();
  const auto body = AuxBody("", 0, {MsgSignedBy(1), MsgSignedBy(21)});
  // Account 21 is the second signer of the body. The empty lists grow to two places at once, and
  // the first is left blank for account 1.
  ASSERT_TRUE(builder->AddAuxSignerData(AuxData(body, 21, "second")).has_value());
  const auto& record = builder->GetProtoTx().record();
  ASSERT_EQ(record.auth_info().signer_infos_size(), 2);
  EXPECT_FALSE(record.auth_info().signer_infos(0).has_mode_info());
  EXPECT_EQ(record.auth_info().signer_infos(1).sequence(), 9u);
  ASSERT_EQ(record.signatures_size(), 2);
  EXPECT_EQ(record.signatures(0), "");
  EXPECT_EQ(record.signatures(1), "second");
  // The first signer's data fills the other place and keeps the second.
  ASSERT_TRUE(builder->AddAuxSignerData(AuxData(body, 1, "first")).has_value());
  EXPECT_EQ(builder->GetProtoTx().record().signatures(0), "first");
  EXPECT_EQ(builder->GetProtoTx().record().signatures(1), "second");
}

// Each case prepares a fresh builder, merges data that conflicts with it or is bad in itself, and
// compares error text and encodings.
TEST_F(AuxSigner, RefusesWhatDiffersAndChangesNothing) {
  Any option = *codec::types::Any::New(codec::types::MakeMsg(vyrop::test::Sample()));
  vyrop::test::Sample named;
  named.set_name("n");
  Any other_option = *codec::types::Any::New(codec::types::MakeMsg(named));
  const std::string msg_text = [] {
    const auto any = *codec::types::Any::New(MsgSignedBy(1));
    std::string bytes;
    // Writes the bytes as decimals separated by spaces, with none before the first: bytes 10 and 2
    // become "10 2".
    for (size_t i = 0; i < any.value().size(); ++i) bytes += (i ? " " : "") + std::to_string(any.value()[i]);
    return "&Any{TypeUrl:/vyrop.test.TwoSigners,Value:[" + bytes + "],XXX_unrecognized:[],}";
  }();
  const std::string other_text = [] {
    const auto any = *codec::types::Any::New(MsgSignedBy(21));
    std::string bytes;
    for (size_t i = 0; i < any.value().size(); ++i) bytes += (i ? " " : "") + std::to_string(any.value()[i]);
    return "&Any{TypeUrl:/vyrop.test.TwoSigners,Value:[" + bytes + "],XXX_unrecognized:[],}";
  }();

  struct Case {
    const char* why;
    std::function<void(wrapper&)> prepare;
    records::AuxSignerData data;
    std::string want;
    // Null where the error belongs to no registered kind, as for a body that does not decode; then
    // only the text is compared.
    const platform::Error* kind;
  };
  // A value conflicts only if the builder has set it. In the timeout case the builder's memo is
  // empty while the document says "aux", and the error is still about the height. The undecodable
  // body announces a field of 5 bytes and then ends.
  const Case cases[] = {
      {"another memo", [](wrapper& b) { b.SetMemo("mine"); }, AuxData(AuxBody(), 1),
       "TxBuilder has memo mine, got aux in AuxSignerData: invalid request", &errors::ErrInvalidRequest},
      {"another timeout", [](wrapper& b) { b.SetTimeoutHeight(6); }, AuxData(AuxBody(), 1),
       "TxBuilder has timeout height 6, got 5 in AuxSignerData: invalid request", &errors::ErrInvalidRequest},
      {"more messages", [](wrapper& b) { ASSERT_TRUE(b.SetMsgs({MsgSignedBy(1), MsgSignedBy(1)}).has_value()); },
       AuxData(AuxBody(), 1), "TxBuilder has 2 Msgs, got 1 in AuxSignerData: invalid request",
       &errors::ErrInvalidRequest},
      {"another message", [](wrapper& b) { ASSERT_TRUE(b.SetMsgs({MsgSignedBy(1)}).has_value()); },
       AuxData(AuxBody("aux", 5, {MsgSignedBy(21)}), 21),
       "TxBuilder has Msg " + msg_text + " at index 0, got " + other_text + " in AuxSignerData: invalid request",
       &errors::ErrInvalidRequest},
      {"extension options", [&](wrapper& b) { b.SetExtensionOptions({option}); }, AuxData(AuxBody(), 1),
       "TxBuilder has 1 extension options, got 0 in AuxSignerData: invalid request", &errors::ErrInvalidRequest},
      {"non-critical extension options", [&](wrapper& b) { b.SetNonCriticalExtensionOptions({option, other_option}); },
       AuxData(AuxBody(), 1), "TxBuilder has 2 non-critical extension options, got 0 in AuxSignerData: invalid request",
       &errors::ErrInvalidRequest},
      {"no signer of the body", [](wrapper&) {}, AuxData(AuxBody(), 21),
       "address " + AccountText(21) + " is not a signer: internal logic error", &errors::ErrLogic},
      {"data that fails its own check", [](wrapper&) {}, AuxData(AuxBody(), 1, ""),
       "signature cannot be empty: no signatures supplied", &errors::ErrNoSignatures},
      {"a body that does not decode", [](wrapper&) {}, AuxData(Bytes{0x0a, 0x05}, 1),
       "proto: cannot parse invalid wire-format data", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const auto builder = env.NewBuilder();
    c.prepare(*builder);
    // Taken after the preparation and copied, so they describe the builder as it was just before
    // the refused call.
    const Bytes body = builder->BodyBytes();
    const Bytes auth_info = builder->AuthInfoBytes();
    const auto added = builder->AddAuxSignerData(c.data);
    ASSERT_FALSE(added.has_value());
    EXPECT_EQ(added.error().text(), c.want);
    if (c.kind != nullptr) {
      EXPECT_TRUE(errors::Is(added.error(), *c.kind));
    }
    // Picks the case by its label, so the text here and in the table must change together.
    if (std::string_view(c.why) == "no signer of the body") {
      // Found out after the body was taken over: the body stays, no signer is added.
      EXPECT_EQ(builder->GetMemo(), "aux");
      EXPECT_EQ(builder->GetProtoTx().record().auth_info().signer_infos_size(), 0);
      continue;
    }
    EXPECT_EQ(builder->BodyBytes(), body);
    EXPECT_EQ(builder->AuthInfoBytes(), auth_info);
  }
}

// Equal values are no conflict: memo "aux", height 5 and the one message agree with the document,
// and neither side has extension options.
TEST_F(AuxSigner, AnEmptyBuilderListAcceptsTheDocuments) {
  const auto builder = env.NewBuilder();
  builder->SetMemo("aux");
  builder->SetTimeoutHeight(5);
  ASSERT_TRUE(builder->SetMsgs({MsgSignedBy(1)}).has_value());
  EXPECT_TRUE(builder->AddAuxSignerData(AuxData(AuxBody(), 1)).has_value());
}

// Lists that already have entries are not extended. Account 21 would need index 1, but one signer
// info is present, so the call fails; with empty lists the same signer would get its place.
TEST_F(AuxSigner, ListsTooShortForTheSignerAreRefused) {
  const auto builder = env.NewBuilder();
  ASSERT_TRUE(builder->SetSignatures({Direct(Key('k'), 0, "a")}).has_value());
  const auto added = builder->AddAuxSignerData(AuxData(AuxBody("aux", 5, {MsgSignedBy(1), MsgSignedBy(21)}), 21));
  ASSERT_FALSE(added.has_value());
  EXPECT_EQ(added.error().text(), "TxBuilder has 1 signer infos, got signer at index 1 in AuxSignerData: invalid request");
  EXPECT_EQ(builder->GetProtoTx().record().signatures_size(), 1);
  EXPECT_EQ(builder->GetProtoTx().record().auth_info().signer_infos_size(), 1);
}

}  // namespace
}  // namespace sdk::x::auth::tx
