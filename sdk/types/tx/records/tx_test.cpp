/*
 * Exercises the packing, encoding, unpacking and reading of transaction records, with coin records
 * registered as messages. Field assembles the expected wire bytes by hand, so encodings are
 * compared with bytes that did not come from the marshaller under test. Registry knows one message
 * type and one key type but no extension option type, and the failure cases depend on exactly
 * that. Several tests compare cached values by pointer, to tell a value that was kept from one
 * that was decoded again.
 */
#include "sdk/types/tx/records/tx.h"

#include <gtest/gtest.h>

#include <string>

#include "cosmos/base/v1beta1/coin.pb.h"
#include "sdk/codec/types/interface_registry.h"
#include "sdk/codec/types/marshal.h"
#include "sdk/crypto/types/types.h"
#include "sdk/types/tx/records/key_fixture_test.h"

namespace sdk::types::tx::records {
namespace {

using codec::types::InterfaceRegistry;
using platform::Bytes;
using CoinRecord = cosmos::base::v1beta1::Coin;

using testing::TestKey;

std::string Str(const Bytes& bytes) { return platform::ToString(bytes); }

// A length-delimited field: tag byte, one-byte length, contents.
std::string Field(char tag, const std::string& contents) {
  // The single length byte is a complete varint only up to 127, so contents must stay below 128
  // bytes. Field('\x0a', "b") gives 0A 01 62.
  return std::string(1, tag) + static_cast<char>(contents.size()) + contents;
}

CoinRecord MakeCoin(const char* denom, const char* amount) {
  CoinRecord coin;
  coin.set_denom(denom);
  coin.set_amount(amount);
  return coin;
}

// The interface names given here come back in the expected error texts, such as
// "*cosmos.base.v1beta1.Msg", so they have to change together with UnpackingFailuresAreReturned.
std::unique_ptr<InterfaceRegistry> Registry() {
  auto registry = InterfaceRegistry::New();
  registry->RegisterInterface<codec::types::Msg, CoinRecord>("cosmos.base.v1beta1.Msg");
  registry->RegisterInterface<crypto::types::PubKey, TestKey>("cosmos.crypto.PubKey");
  return registry;
}

pb::ModeInfo DirectModeInfo() {
  pb::ModeInfo mode_info;
  mode_info.mutable_single()->set_mode(cosmos::tx::signing::v1beta1::SIGN_MODE_DIRECT);
  return mode_info;
}

TEST(Msgs, PackInOrderAndReadBackTheCachedValues) {
  const auto first = codec::types::MakeMsg(MakeCoin("a", "1"));
  const auto second = codec::types::MakeMsg(MakeCoin("b", "2"));
  const auto anys = SetMsgs({first, second});
  ASSERT_TRUE(anys.has_value());
  ASSERT_EQ(anys->size(), 2u);
  EXPECT_EQ((*anys)[0].type_url(), "/cosmos.base.v1beta1.Coin");
  // A tag is the field number times 8 plus the wire type, which is 2 for length-delimited
  // contents: field 1, the denom, gives 0A and field 2, the amount, gives 12.
  EXPECT_EQ(Str((*anys)[1].value()), Field('\x0a', "b") + Field('\x12', "2"));
  const auto msgs = GetMsgs(*anys, "transaction");
  ASSERT_TRUE(msgs.has_value());
  // This compares pointers: reading back must return the very object that was packed, not an equal
  // copy.
  EXPECT_EQ((*msgs)[0], first);
  EXPECT_EQ((*msgs)[1], second);
}

// A null after a valid message fails the whole call, so a caller never gets a shortened list.
TEST(Msgs, PackingNothingFailsAndGivesNoList) {
  const auto anys = SetMsgs({codec::types::MakeMsg(MakeCoin("a", "1")), nullptr});
  ASSERT_FALSE(anys.has_value());
  EXPECT_EQ(anys.error().text(),
            "expecting non nil value to create a new Any, failed packing protobuf message to Any");
}

TEST(Msgs, AnAnyNeverUnpackedHasNoMessage) {
  // An Any made from a type URL and bytes has no typed value. GetMsgs does not decode it but
  // reports it, placing its second argument in the error text.
  const std::vector<Any> anys = {Any("/cosmos.base.v1beta1.Coin", {})};
  const auto msgs = GetMsgs(anys, "auxiliary");
  ASSERT_FALSE(msgs.has_value());
  EXPECT_EQ(msgs.error().text(),
            "any cached value is nil, auxiliary messages must be correctly packed any values");
}

TEST(TxRecord, EncodesAsTheFieldTablesSay) {
  Tx tx;
  tx.SetMessages(*SetMsgs({codec::types::MakeMsg(MakeCoin("uvyr", "1"))}));
  tx.mutable_record().mutable_body()->set_memo("m");
  std::vector<SignerInfo> infos;
  infos.emplace_back(std::nullopt, DirectModeInfo(), 7);
  tx.SetSignerInfos(std::move(infos));
  tx.mutable_record().mutable_auth_info()->mutable_fee();
  tx.mutable_record().add_signatures("sig");

  const std::string coin = Field('\x0a', "uvyr") + Field('\x12', "1");
  // The coin takes 2 + 4 + 2 + 1 = 9 bytes and the type URL 25, so this Any is 2 + 25 + 2 + 9 = 38
  // bytes long, and the body around it 43. Both stay within Field's one-byte length.
  const std::string any = Field('\x0a', "/cosmos.base.v1beta1.Coin") + Field('\x12', coin);
  const std::string body = Field('\x0a', any) + Field('\x12', "m");
  // No public key; the direct-mode placeholder mode info 0A 02 08 01; sequence 7.
  const std::string signer_info = Field('\x12', std::string("\x0a\x02\x08\x01", 4)) + "\x18\x07";
  // The fee is present though empty, so it is written as a zero-length field.
  const std::string auth_info = Field('\x0a', signer_info) + std::string("\x12\x00", 2);
  const std::string want = Field('\x0a', body) + Field('\x12', auth_info) + Field('\x1a', "sig");

  const auto bytes = codec::types::Marshal(tx.record());
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(Str(*bytes), want);
  EXPECT_EQ(Str(*codec::types::Marshal(pb::AuthInfo(tx.record().auth_info()))), auth_info);

  // Protobuf tracks presence for message fields, so a fee that was merely touched is written as
  // tag 12 with length 0, even when the auth info holds nothing else.
  pb::AuthInfo empty_fee;
  empty_fee.mutable_fee();
  EXPECT_EQ(Str(*codec::types::Marshal(empty_fee)), std::string("\x12\x00", 2));
}

TEST(TxRecord, UnpacksEveryAnyAndWritesTheRepackedValuesBack) {
  // The message carries an unknown field 9; unpacking re-encodes it without.
  const std::string coin = Field('\x0a', "uvyr") + Field('\x12', "5");
  // The extra bytes are the unknown field: 48 is 9 * 8 + 0, a varint field, and 01 is its value.
  const std::string message = Field('\x0a', "/cosmos.base.v1beta1.Coin") + Field('\x12', coin + "\x48\x01");
  const std::string key = Field('\x0a', "/cosmos.crypto.hybrid.PubKey") + Field('\x12', Field('\x0a', "k"));
  const std::string signer_info = Field('\x0a', key) + Field('\x12', std::string("\x0a\x02\x08\x01", 4));
  const std::string wire = Field('\x0a', Field('\x0a', message)) + Field('\x12', Field('\x0a', signer_info)) +
                           Field('\x1a', "sig");

  Tx tx;
  // Decoding fills the record alone. The cache is still empty, which is why GetMsgs must fail
  // until UnpackInterfaces has run.
  ASSERT_TRUE(codec::types::Unmarshal(platform::ToBytes(wire), tx.MutableProto()).has_value());
  EXPECT_FALSE(tx.GetMsgs().has_value()) << "not unpacked yet";
  const auto registry = Registry();
  ASSERT_TRUE(tx.UnpackInterfaces(*registry).has_value());

  const auto msgs = tx.GetMsgs();
  ASSERT_TRUE(msgs.has_value());
  ASSERT_EQ(msgs->size(), 1u);
  const auto* got = codec::types::RecordAs<CoinRecord>(*(*msgs)[0]);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->amount(), "5");
  // The record and the cached entry must both hold the re-encoded bytes. If only the cached one
  // did, the comparison on the next read would reject it and the typed value would be lost.
  EXPECT_EQ(tx.record().body().messages(0).value(), coin) << "the record carries the re-encoded message";
  EXPECT_EQ(Str(tx.Messages()[0].value()), coin);

  const auto keys = tx.SignerPublicKeys();
  ASSERT_EQ(keys.size(), 1u);
  ASSERT_TRUE(keys[0].has_value());
  const auto cached = keys[0]->cached_value();
  ASSERT_NE(cached, nullptr);
  EXPECT_NE(dynamic_cast<const crypto::types::PubKey*>(cached.get()), nullptr);
  const auto infos = tx.SignerInfos();
  ASSERT_EQ(infos.size(), 1u);
  // The same pointer shows that SignerInfos hands on the value already unpacked for the
  // transaction instead of decoding the key again.
  EXPECT_EQ(infos[0].PublicKey()->cached_value(), cached);
  EXPECT_EQ(infos[0].record().mode_info().single().mode(), cosmos::tx::signing::v1beta1::SIGN_MODE_DIRECT);
}

TEST(TxRecord, UnpackingFailuresAreReturned) {
  struct Case {
    const char* why;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*edit)(pb::Tx&);
    const char* text;
  };
  const Case cases[] = {
      {"a message of an unregistered type",
       [](pb::Tx& tx) { tx.mutable_body()->add_messages()->set_type_url("/vyrop.Unknown"); },
       "no concrete type registered for type URL /vyrop.Unknown against interface *cosmos.base.v1beta1.Msg"},
      {"an extension option, of which no type is registered",
       [](pb::Tx& tx) { tx.mutable_body()->add_extension_options()->set_type_url("/cosmos.base.v1beta1.Coin"); },
       "no registered implementations of type cosmos.tx.v1beta1.TxExtensionOptionI"},
      {"a non-critical extension option likewise",
       [](pb::Tx& tx) {
         // The two lists unpacked earlier are empty here and succeed, so the third one is reached.
         tx.mutable_body()->add_non_critical_extension_options()->set_type_url("/cosmos.base.v1beta1.Coin");
       },
       "no registered implementations of type cosmos.tx.v1beta1.TxExtensionOptionI"},
      {"a signer key that is a message, not a key",
       [](pb::Tx& tx) {
         // The coin type is registered, but as a message: lookup goes by interface. Keys do have a
         // registered type, so the error names the type URL, while the option cases, whose
         // interface has none, get the other text.
         tx.mutable_auth_info()->add_signer_infos()->mutable_public_key()->set_type_url("/cosmos.base.v1beta1.Coin");
       },
       "no concrete type registered for type URL /cosmos.base.v1beta1.Coin against interface *cosmos.crypto.PubKey"},
  };
  const auto registry = Registry();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Each case starts from an empty record, so the one Any it adds is the only possible source of
    // the error.
    pb::Tx record;
    c.edit(record);
    Tx tx(record);
    const auto got = tx.UnpackInterfaces(*registry);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().text(), c.text);
  }
}

TEST(TxRecord, AMessageWithoutTypeURLUnpacksToNothingAndGetMsgsRefusesIt) {
  pb::Tx record;
  // Only the value is set. The type URL stays empty, so unpacking succeeds without producing a
  // typed value, and the refusal has to come from GetMsgs.
  record.mutable_body()->add_messages()->set_value("ignored");
  Tx tx(record);
  ASSERT_TRUE(tx.UnpackInterfaces(*Registry()).has_value());
  const auto msgs = tx.GetMsgs();
  ASSERT_FALSE(msgs.has_value()) << "an error, not a stop";
  EXPECT_EQ(msgs.error().text(),
            "any cached value is nil, transaction messages must be correctly packed any values");
}

TEST(TxRecord, ATypedValueCountsOnlyWhileItMatchesTheRecord) {
  const auto msg = codec::types::MakeMsg(MakeCoin("uvyr", "1"));
  Tx tx;
  tx.SetMessages(*SetMsgs({msg}));
  // Packed in this process: unpacking keeps the value without a registration.
  ASSERT_TRUE(tx.UnpackInterfaces(*InterfaceRegistry::New()).has_value());
  // The registry above was empty, so getting the same pointer back proves that the cached message
  // was kept and not looked up by type.
  ASSERT_EQ(tx.GetMsgs()->at(0), msg);

  // 0A 01 78 is itself a valid coin, with denom "x". The typed value is therefore dropped because
  // the bytes differ, not because they fail to decode.
  tx.mutable_record().mutable_body()->mutable_messages(0)->set_value("\x0a\x01x");
  const auto msgs = tx.GetMsgs();
  ASSERT_FALSE(msgs.has_value()) << "the record changed under the value";
  // The entry is still listed, with the new bytes; only its typed value is gone.
  EXPECT_EQ(tx.Messages()[0].cached_value(), nullptr);

  // Decoding afresh into an unpacked record leaves nothing stale either.
  Tx decoded;
  decoded.SetMessages(*SetMsgs({msg}));
  // `tx` carries the bytes changed above, so after decoding, the coin cached in `decoded` no
  // longer matches entry 0.
  ASSERT_TRUE(codec::types::Unmarshal(*codec::types::Marshal(tx.record()), decoded.MutableProto()).has_value());
  EXPECT_FALSE(decoded.GetMsgs().has_value());
}

TEST(TxRecord, AbsentPartsReadAsEmpty) {
  const Tx tx;
  EXPECT_TRUE(tx.GetMsgs()->empty());
  EXPECT_EQ(tx.GetGas(), 0u);
  EXPECT_TRUE(tx.GetFee()->Empty());
  EXPECT_TRUE(tx.SignerInfos().empty());
  // Unpacking modifies the object, so it runs on a copy of the const transaction.
  Tx copy = tx;
  ASSERT_TRUE(copy.UnpackInterfaces(*Registry()).has_value());
  EXPECT_FALSE(copy.record().has_body()) << "unpacking creates nothing";
  EXPECT_FALSE(copy.record().has_auth_info());
}

TEST(TxRecord, GivesGasAndFee) {
  pb::Tx record;
  auto* fee = record.mutable_auth_info()->mutable_fee();
  fee->set_gas_limit(200000);
  *fee->add_amount() = MakeCoin("uvyr", "500");
  const Tx tx(record);
  EXPECT_EQ(tx.GetGas(), 200000u);
  const auto coins = tx.GetFee();
  ASSERT_TRUE(coins.has_value());
  EXPECT_EQ(coins->String(), "500uvyr");
}

TEST(TxParts, UnpackTheirOwnAnys) {
  const auto registry = Registry();
  pb::TxBody body_record;
  *body_record.add_messages() = Any::New(codec::types::MakeMsg(MakeCoin("uvyr", "1")))->ToProto();
  TxBody body(body_record);
  // ToProto() passes on only the type URL and the bytes, so the body starts without a typed value
  // although the message was packed just above.
  EXPECT_EQ(body.Messages()[0].cached_value(), nullptr);
  ASSERT_TRUE(body.UnpackInterfaces(*registry).has_value());
  EXPECT_NE(body.Messages()[0].cached_value(), nullptr);

  pb::SignerInfo info_record;
  // Empty bytes are a valid encoding of a message with no fields set, so the type URL alone is
  // enough to unpack a key.
  info_record.mutable_public_key()->set_type_url("/cosmos.crypto.hybrid.PubKey");
  pb::AuthInfo auth_record;
  *auth_record.add_signer_infos() = info_record;
  auth_record.add_signer_infos();  // a signer without key

  SignerInfo info(info_record);
  ASSERT_TRUE(info.UnpackInterfaces(*registry).has_value());
  EXPECT_NE(info.PublicKey()->cached_value(), nullptr);

  AuthInfo auth(auth_record);
  ASSERT_TRUE(auth.UnpackInterfaces(*registry).has_value());
  const auto keys = auth.PublicKeys();
  // The signer without a key keeps its slot, so keys[i] belongs to signer i.
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_NE(keys[0]->cached_value(), nullptr);
  EXPECT_FALSE(keys[1].has_value());
  EXPECT_FALSE(auth.record().signer_infos(1).has_public_key()) << "an absent key stays absent";
}

}  // namespace
}  // namespace sdk::types::tx::records
