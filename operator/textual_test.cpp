// The transactions prepare writes, shown as textual screens and read back: what a signing device
// would display for each operation, with and without the display unit of the chain's coin.
#include <gtest/gtest.h>
#include <google/protobuf/util/message_differencer.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cosmos/bank/v1beta1/bank.pb.h"
#include "cosmos/staking/v1beta1/tx.pb.h"
#include "cosmos/tx/v1beta1/tx.pb.h"
#include "operator/commands.h"
#include "operator/interfaces.h"
#include "platform/base64.h"
#include "sdk/codec/proto_codec.h"
#include "sdk/codec/types/any.h"
#include "sdk/crypto/keys/hybrid/hybrid.h"
#include "sdk/x/auth/signing/adapter.h"
#include "sdk/x/auth/tx/coders.h"
#include "sdk/x/auth/tx/config/config.h"
#include "sdk/x/tx/signing/textual/cbor_reader_test.h"
#include "sdk/x/tx/signing/textual/handler.h"
#include "sdk/x/tx/signing/textual/screen.h"
#include "sdk/x/tx/signing/textual/uvyr_metadata_test.h"
#include "tests/support/temp_dir.h"
#include "textual.pb.h"

namespace vyrop {
namespace {

namespace textual = sdk::x::tx::signing::textual;
namespace signmode = sdk::x::tx::signing::signmode;
namespace txpb = cosmos::tx::v1beta1;
using platform::Bytes;
using signmode::SignMode;

constexpr std::string_view kPassphrase = "correct horse battery staple";
// Both numbers go into the prepare request, both signer records and the final comparison, so they
// must stay the same in all of them.
constexpr uint64_t kAccountNumber = 7, kSequence = 3;

// A missing key is recorded as a failure and yields an empty string, so the caller carries on
// instead of reading through a null pointer.
std::string Text(const Answer& answer, std::string_view key) {
  const Answer* value = answer.Find(key);
  EXPECT_NE(value, nullptr) << key;
  return value ? value->text : "";
}

Bytes Base64(const std::string& text) {
  auto bytes = platform::base64::Decode(text);
  EXPECT_TRUE(bytes.has_value()) << text;
  return bytes ? *bytes : Bytes{};
}

// Succeeds with an empty optional for any denomination: the metadata is unknown, but the query has
// not failed, so amounts stay in uvyr.
textual::CoinMetadataQueryFn NoMetadata() {
  return [](const textual::CallContext&, std::string_view) -> platform::Result<std::optional<textual::Metadata>> {
    return std::optional<textual::Metadata>();
  };
}

// The interfaces are registered before the codec is used, because DecodeTx has to resolve the Any
// messages inside a transaction to concrete types.
std::shared_ptr<sdk::codec::ProtoCodec> Codec() {
  std::shared_ptr<sdk::codec::types::InterfaceRegistry> registry = sdk::codec::types::NewInterfaceRegistry();
  RegisterTransactionInterfaces(*registry);
  return sdk::codec::NewProtoCodec(registry);
}

// What reading the screens back can give of a body: the register message loses its consensus key's
// bytes (shown as a digest, being over 35 long) and keeps its decimals as shown, not in their wire form.
txpb::TxBody ReadableBody(txpb::TxBody body) {
  for (auto& any : *body.mutable_messages()) {
    if (any.type_url() != "/cosmos.staking.v1beta1.MsgCreateValidator") continue;
    cosmos::staking::v1beta1::MsgCreateValidator msg;
    EXPECT_TRUE(any.UnpackTo(&msg));
    auto* commission = msg.mutable_commission();
    // The wire form is the decimal times 10^18: 10^17 stands for 0.1, 2·10^17 for 0.2 and 10^16
    // for 0.01. Each wire value is checked before it is replaced, so a changed commission fails
    // here and is not overwritten unnoticed.
    EXPECT_EQ(commission->rate(), "100000000000000000");
    commission->set_rate("0.1");
    EXPECT_EQ(commission->max_rate(), "200000000000000000");
    commission->set_max_rate("0.2");
    EXPECT_EQ(commission->max_change_rate(), "10000000000000000");
    commission->set_max_change_rate("0.01");
    // The key message's one field is its bytes; cleared, the message serializes to nothing.
    EXPECT_GT(msg.pubkey().value().size(), 35u);
    msg.mutable_pubkey()->clear_value();
    // The prefix "/" keeps the type URL in the form tested above; the default prefix,
    // type.googleapis.com/, would make the later comparison fail on the URL alone.
    any.PackFrom(msg, "/");
  }
  return body;
}

std::vector<std::string> TopLevelTitles(const std::vector<textual::Screen>& screens) {
  std::vector<std::string> titles;
  for (const auto& s : screens) {
    // A screen without a title is listed by its content, so untitled lines take part in the order
    // check too.
    if (s.Indent == 0) titles.push_back(s.Title.empty() ? s.Content : s.Title);
  }
  return titles;
}

// Compares field by field, not by serialized bytes. Compare fills `diff` before the failure
// message is streamed, so the report names the fields that differ.
void ExpectSame(const google::protobuf::Message& want, const google::protobuf::Message& got) {
  std::string diff;
  google::protobuf::util::MessageDifferencer differencer;
  differencer.ReportDifferencesToString(&diff);
  EXPECT_TRUE(differencer.Compare(want, got)) << diff;
}

// One init makes the keys for all cases. Each operation is then prepared once and rendered twice,
// without and with metadata; each rendering is checked as sign bytes, as titles, as coin amounts
// and as a message parsed back.
TEST(TextualOfPrepare, EachOperationShowsAndReadsBack) {
  tests::support::TempDir root;
  Input init_input;
  // A subdirectory that does not exist yet, because init stops at an existing directory.
  init_input.Dir = root.path() + "/operator";
  init_input.Passphrase = std::string(kPassphrase);
  auto init = initialize(init_input);
  ASSERT_TRUE(init) << init.error().text();
  const std::string account = Text(*init, "account");
  auto public_key = std::make_shared<sdk::crypto::keys::hybrid::PubKey>(Base64(Text(*init, "account_public_key")));

  struct Case {
    const char* action;
    int64_t amount;
    int messages;
    std::string amount_without, amount_with;  // the coin screen of the message, if it has one
  };
  // One vyr is 1,000,000 uvyr, so 2500000 becomes 2.5 vyr and 1 becomes 0.000001 vyr. Apostrophes
  // group the thousands in either unit: 1101000000 uvyr is 1'101 vyr. Empty strings mark
  // operations whose messages show no coin.
  const Case cases[] = {
      {"send", 2500000, 1, "2'500'000 uvyr", "2.5 vyr"},
      {"delegate", 1, 1, "1 uvyr", "0.000001 vyr"},
      {"undelegate", 1101000000, 1, "1'101'000'000 uvyr", "1'101 vyr"},
      {"register", 1000000, 1, "1'000'000 uvyr", "1 vyr"},
      {"unjail", 0, 1, "", ""},
      {"withdraw", 0, 2, "", ""},
  };
  const auto codec = Codec();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    Input input;
    input.Dir = init_input.Dir;
    input.Passphrase = std::string(kPassphrase);
    input.Action = c.action;
    input.Amount = c.amount;
    // The operator's own account serves as recipient, so send needs no second address.
    input.Recipient = account;
    input.Moniker = "node-1";
    input.PublicKey = Text(*init, "consensus_public_key");
    input.Account = kAccountNumber;
    input.Sequence = kSequence;
    input.Timeout = 1000;
    auto answer = prepare(input);
    ASSERT_TRUE(answer) << answer.error().text();
    auto decoded = sdk::x::auth::tx::DecodeTx(codec, Base64(Text(*answer, "tx_base64")));
    ASSERT_TRUE(decoded) << decoded.error().text();
    const signmode::TxData data = (*decoded)->GetSigningTxData();
    // These parsed copies of the transaction's raw bytes are the reference for the read-back and
    // are shared by both metadata passes.
    txpb::TxBody body_in;
    txpb::AuthInfo auth_in;
    ASSERT_TRUE(body_in.ParseFromString(platform::ToString(data.BodyBytes)));
    ASSERT_TRUE(auth_in.ParseFromString(platform::ToString(data.AuthInfoBytes)));

    for (bool with_metadata : {false, true}) {
      SCOPED_TRACE(with_metadata ? "uvyr metadata" : "no metadata");
      const textual::CoinMetadataQueryFn query = with_metadata ? textual::UvyrMetadataQuery() : NoMetadata();
      sdk::x::auth::tx::config::TxConfigSettings settings;
      settings.EnabledModes = {SignMode::SIGN_MODE_DIRECT, SignMode::SIGN_MODE_TEXTUAL};
      // The handler built further down gets this same query; with a different one, its screens
      // could show other amounts than the sign bytes do.
      settings.TextualCoinMetadataQueryFn = query;
      auto config = sdk::x::auth::tx::config::NewTxConfigWithOptions(codec, settings);
      ASSERT_TRUE(config) << config.error().text();
      // Chain id and account number are not part of the transaction itself, so the signer record
      // has to supply them.
      const sdk::x::auth::signing::SignerData signer{account, std::string(kChainId), kAccountNumber, kSequence,
                                                     public_key};
      auto bytes = sdk::x::auth::signing::GetSignBytesAdapter({}, (*config)->SignModeHandler(),
                                                              SignMode::SIGN_MODE_TEXTUAL, signer, **decoded);
      ASSERT_TRUE(bytes) << bytes.error().text();

      // The same screens the handler shows for this signer, read from the bytes apart from the encoder.
      auto handler = textual::NewSignModeHandler({.CoinMetadataQuerier = query, .FileResolver = nullptr,
                                                  .TypeResolver = nullptr});
      ASSERT_TRUE(handler) << handler.error().text();
      auto packed_key = sdk::codec::types::Any::New(sdk::crypto::types::AsProtoMessage(signer.PubKey));
      ASSERT_TRUE(packed_key) << packed_key.error().text();
      // The handler's own signer record takes the key packed as an Any, not as a key object. Its
      // other values must equal those in `signer`, or the two sets of screens would differ.
      const signmode::SignerData handed{account, std::string(kChainId), kAccountNumber, kSequence,
                                        packed_key->ToProto()};
      auto screens = (*handler)->Screens({}, handed, data);
      ASSERT_TRUE(screens) << screens.error().text();
      auto read = textual::testing::CborReader(*bytes).Screens();
      ASSERT_TRUE(read.has_value());
      EXPECT_EQ(*read, *screens) << textual::ScreensText(*screens);

      const std::string sentence =
          c.messages == 1 ? "This transaction has 1 Message" : "This transaction has 2 Messages";
      // Only the message count varies between cases: the details of each message sit on indented
      // screens, which this list leaves out.
      EXPECT_EQ(TopLevelTitles(*screens),
                (std::vector<std::string>{"Chain id", "Account number", "Sequence", "Address", "Public key", sentence,
                                          "End of Message", "Fees", "Gas limit", "Timeout height",
                                          "Hash of raw bytes"}))
          << textual::ScreensText(*screens);
      // The coins in the display unit only when it is known.
      std::vector<std::string> coins;
      for (const auto& s : *screens) {
        if (s.Title == "Fees" || s.Title == "Amount" || s.Title == "Value") coins.push_back(s.Content);
      }
      std::vector<std::string> want_coins;
      // The message's coin comes before the fee, in screen order. For send with metadata the list
      // is "2.5 vyr", "0.0001 vyr"; for unjail it is the fee alone.
      if (!c.amount_without.empty()) want_coins.push_back(with_metadata ? c.amount_with : c.amount_without);
      want_coins.push_back(with_metadata ? "0.0001 vyr" : "100 uvyr");
      EXPECT_EQ(coins, want_coins) << textual::ScreensText(*screens);

      // Read back: the body and fee as they were, the signer now in textual mode.
      auto parsed = (*handler)->GetMessageValueRenderer(::TextualData::descriptor())->Parse({}, *screens);
      // A failed parse skips only this metadata pass, so the remaining passes and operations still
      // run; an ASSERT would end the whole test.
      if (!parsed) {
        ADD_FAILURE() << parsed.error().text();
        continue;
      }
      ::TextualData back;
      // Serializing and parsing again turns the renderer's result, whatever message class holds
      // it, into the generated type with its named accessors.
      ASSERT_TRUE(back.ParseFromString(parsed->message()->SerializeAsString()));
      txpb::TxBody body_out;
      txpb::AuthInfo auth_out;
      ASSERT_TRUE(body_out.ParseFromString(back.body_bytes()));
      ASSERT_TRUE(auth_out.ParseFromString(back.auth_info_bytes()));
      // The original body is first reduced to what screens can carry; without that, register would
      // differ in its key bytes and its decimals.
      ExpectSame(ReadableBody(body_in), body_out);
      // The fee is compared apart from the rest of AuthInfo, because the signer's mode is expected
      // to change.
      ExpectSame(auth_in.fee(), auth_out.fee());
      // Must hold before the first signer entry is read below, so it ends the test on failure.
      ASSERT_EQ(auth_out.signer_infos_size(), 1);
      EXPECT_EQ(auth_out.signer_infos(0).mode_info().single().mode(),
                cosmos::tx::signing::v1beta1::SIGN_MODE_TEXTUAL);
      // These values are recovered from the screens and compared with what was handed in, which
      // shows that the display binds the signature to this account, chain and sequence.
      EXPECT_EQ(back.signer_data().address(), account);
      EXPECT_EQ(back.signer_data().chain_id(), kChainId);
      EXPECT_EQ(back.signer_data().account_number(), kAccountNumber);
      EXPECT_EQ(back.signer_data().sequence(), kSequence);
    }
  }
}

}  // namespace
}  // namespace vyrop
