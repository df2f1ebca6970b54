/*
 * Tests the textual handler from three sides: the renderers it hands out for single messages and
 * fields, the screens it builds for whole transactions, and the bytes made from those screens.
 * Handler builds a handler that knows no coin metadata, and MakeTx builds serialised transactions
 * together with matching signer data. Where parsing back is covered, the screens Format gave are
 * fed to Parse and the result is compared as serialised bytes. Each test makes its own handler, so
 * an entry defined in one does not reach another.
 */
#include "sdk/x/tx/signing/textual/handler.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "cosmos/bank/v1beta1/tx.pb.h"
#include "cosmos/crypto/ed25519/keys.pb.h"
#include "cosmos/tx/v1beta1/tx.pb.h"
#include "sdk/x/tx/signing/textual/cbor_reader_test.h"
#include "sdk/x/tx/signing/textual/message.h"
#include "sdk/x/tx/signing/textual/renderer_test.h"
#include "textual.pb.h"
#include "sdk/x/tx/signing/textual/scalars.h"
#include "vyrop/test/aminojson.pb.h"
#include "vyrop/test/textual.pb.h"

namespace sdk::x::tx::signing::textual {
namespace {

using testing::Context;
namespace txpb = ::cosmos::tx::v1beta1;

std::shared_ptr<SignModeHandler> Handler() {
  auto handler = NewSignModeHandler(
      {.CoinMetadataQuerier = [](const CallContext&, std::string_view) -> Result<std::optional<Metadata>> {
        // Success with nothing found, not an error, so rendering a coin goes on without metadata.
        return std::optional<Metadata>();
      },
       .FileResolver = nullptr,
       .TypeResolver = nullptr});
  // EXPECT rather than ASSERT, as the googletest ASSERT macros return without a value and cannot
  // be used in a function that returns one.
  EXPECT_TRUE(handler) << handler.error().text();
  return *handler;
}

Screen S(std::string title, std::string content, int64_t indent, bool expert = false) {
  return Screen{.Title = std::move(title), .Content = std::move(content), .Indent = indent, .Expert = expert};
}

TEST(TextualHandler, NeedsAQueryFunction) {
  auto handler = NewSignModeHandler({});
  ASSERT_FALSE(handler);
  EXPECT_EQ(handler.error().text(), "coinMetadataQuerier must be non-empty");
  auto h = Handler();
  EXPECT_EQ(h->SpecVersion(), 0u);
  EXPECT_EQ(h->Mode(), signmode::SignMode::SIGN_MODE_TEXTUAL);
}

TEST(TextualMessageRenderer, GoldenScreensAndBack) {
  auto h = Handler();
  vyrop::test::textual::Memos memos;
  memos.add_memos("a");
  memos.add_memos("b");
  auto renderer = h->GetMessageValueRenderer(memos.GetDescriptor());
  auto screens = renderer->Format(Context(), Value::Borrow(memos));
  ASSERT_TRUE(screens) << screens.error().text();
  // The list header stands one level below the object header, its elements one level below that,
  // and the closing line returns to the level of the list header.
  const std::vector<Screen> want = {S("", "Memos object", 0), S("Memos", "2 String", 1), S("Memos (1/2)", "a", 2),
                                    S("Memos (2/2)", "b", 2), S("", "End of Memos", 1)};
  EXPECT_EQ(*screens, want) << ScreensText(*screens);
  auto back = renderer->Parse(Context(), *screens);
  ASSERT_TRUE(back) << back.error().text();
  // Compared as serialised bytes, since the parsed message is only known by its base class.
  EXPECT_EQ(back->message()->SerializeAsString(), memos.SerializeAsString());

  vyrop::test::textual::Empty empty;
  auto none = h->GetMessageValueRenderer(empty.GetDescriptor())->Format(Context(), Value::Borrow(empty));
  ASSERT_TRUE(none);
  EXPECT_EQ(*none, (std::vector<Screen>{S("", "Empty object", 0)}));
}

TEST(TextualMessageRenderer, ParseFailures) {
  auto h = Handler();
  auto renderer = h->GetMessageValueRenderer(vyrop::test::textual::Memos::descriptor());
  struct Case {
    const char* name;
    std::vector<Screen> screens;
    std::string error;
  };
  // The rows run from the header inwards. The 20-digit count is above the largest 64-bit number,
  // whereas 1000000000000 fits and fails only because no element follows. The title in the last
  // row lacks the brackets of "Memos (1/1)".
  const std::vector<Case> cases = {
      {"no screens", {}, "expect at least one screen"},
      {"wrong header", {S("", "Other object", 0)}, "bad header: want \"Memos object\", got \"Other object\""},
      {"header indented", {S("", "Memos object", 1)}, "bad message indentation: want 0, got 1"},
      {"field too deep", {S("", "Memos object", 0), S("Memos", "1 String", 2)},
       "bad message indentation: want 1, got 2"},
      {"no count", {S("", "Memos object", 0), S("Memos", "String", 1)}, "failed to match <int> <field_kind>"},
      {"count too large",
       {S("", "Memos object", 0), S("Memos", "99999999999999999999 String", 1)},
       "malformed length: \"99999999999999999999\" with error: parsing \"99999999999999999999\": value out of range"},
      // A claimed count is never trusted: with no element after the header the reading fails.
      {"header alone", {S("", "Memos object", 0), S("Memos", "1000000000000 String", 1)},
       "element malformed: no element screen after the header"},
      {"bad element title", {S("", "Memos object", 0), S("Memos", "1 String", 1), S("Memos 1/1", "a", 2)},
       "element malformed"},
  };
  for (const Case& c : cases) EXPECT_EQ(testing::ParseError(*renderer, c.screens), c.error) << c.name;
}

TEST(TextualAnyRenderer, KeyWithoutItsHeaderAndBack) {
  auto h = Handler();
  cosmos::crypto::ed25519::PubKey key;
  // Three bytes are enough to show the grouping: six hex digits, parted after the fourth, give
  // "0101 01".
  key.set_key(std::string(3, '\x01'));
  google::protobuf::Any any;
  any.set_type_url("/cosmos.crypto.ed25519.PubKey");
  any.set_value(key.SerializeAsString());
  auto renderer = h->GetMessageValueRenderer(google::protobuf::Any::descriptor());
  auto screens = renderer->Format(Context(), Value::Borrow(any));
  ASSERT_TRUE(screens) << screens.error().text();
  // The type URL takes the place of the inner message's own "PubKey object" header, and the inner
  // field follows one level below it.
  EXPECT_EQ(*screens, (std::vector<Screen>{S("", "/cosmos.crypto.ed25519.PubKey", 0), S("Key", "0101 01", 1)}));
  auto back = renderer->Parse(Context(), *screens);
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_EQ(back->message()->SerializeAsString(), any.SerializeAsString());

  google::protobuf::Any unknown;
  unknown.set_type_url("/no.such.Type");
  // The two directions word the failure differently: Format keeps the leading slash of the type
  // URL, while Parse drops it and begins with "textual".
  EXPECT_EQ(testing::FormatError(*renderer, Value::Borrow(unknown)),
            "protoFiles does not have descriptor /no.such.Type: proto: not found");
  EXPECT_EQ(testing::ParseError(*renderer, {S("", "/no.such.Type", 0)}),
            "textual protoFiles does not have descriptor no.such.Type: proto: not found");
  EXPECT_EQ(testing::ParseError(*renderer, {S("", "/cosmos.crypto.ed25519.PubKey", 1)}),
            "bad indentation: want 0, got 1");
  // Screens after the URL must be nested below it, so level 0 is refused; the 1 in the message is
  // the position of the screen in the list.
  EXPECT_EQ(testing::ParseError(*renderer, {S("", "/cosmos.crypto.ed25519.PubKey", 0), S("Key", "01", 0)}),
            "bad indent for subscreen 1: 0");
}

TEST(TextualHandler, FieldRendererKinds) {
  auto h = Handler();
  struct Case {
    const google::protobuf::FieldDescriptor* field;
    std::string error;  // empty: a renderer is found
  };
  // The first three rows are a string, an enum and a repeated message, which have a renderer. The
  // map and both floating-point kinds are refused, each error naming the kind.
  const std::vector<Case> cases = {
      {cosmos::bank::v1beta1::MsgSend::descriptor()->FindFieldByName("from_address"), ""},
      {txpb::ModeInfo::Single::descriptor()->FindFieldByName("mode"), ""},
      {txpb::Fee::descriptor()->FindFieldByName("amount"), ""},
      {vyrop::test::aminojson::Mapped::descriptor()->FindFieldByName("counts"),
       "value renderers cannot format value of type map"},
      {vyrop::test::aminojson::Floats::descriptor()->FindFieldByName("d"),
       "value renderers cannot format value of type double"},
      {vyrop::test::aminojson::Floats::descriptor()->FindFieldByName("f"),
       "value renderers cannot format value of type float"},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.field, nullptr);
    auto renderer = h->GetFieldValueRenderer(c.field);
    EXPECT_EQ(renderer ? "" : renderer.error().text(), c.error) << c.field->full_name();
  }
  // The coin type has its own renderer; a cosmos.Int text is grouped as an integer.
  auto coins = h->GetFieldValueRenderer(txpb::Fee::descriptor()->FindFieldByName("amount"));
  EXPECT_NE(dynamic_cast<const coinsValueRenderer*>(coins->get()), nullptr);
  auto amount = h->GetFieldValueRenderer(CoinProto::descriptor()->FindFieldByName("amount"));
  EXPECT_EQ(testing::Shown(**amount, Value::String("1000000")), "1'000'000");
  // A defined renderer replaces the built-in one.
  h->DefineMessageRenderer("cosmos.base.v1beta1.Coin", std::make_shared<const stringValueRenderer>());
  // Looked up again because coins still holds the renderer that was current before the definition.
  coins = h->GetFieldValueRenderer(txpb::Fee::descriptor()->FindFieldByName("amount"));
  EXPECT_NE(dynamic_cast<const stringValueRenderer*>(coins->get()), nullptr);
}

struct Tx {
  signmode::SignerData signer;
  signmode::TxData data;
};

// One byte repeated 32 times, so different fill values give different keys, which is what Format
// compares to tell the signer's own info from the others.
google::protobuf::Any PackKey(char fill) {
  cosmos::crypto::ed25519::PubKey key;
  key.set_key(std::string(32, fill));
  google::protobuf::Any any;
  any.set_type_url("/cosmos.crypto.ed25519.PubKey");
  any.set_value(key.SerializeAsString());
  return any;
}

// Signer data and auth info agree on key and sequence, so the first info counts as the signer's
// own and is left out of the other signers. second_signer adds a second info in any case, but only
// the message at index 1 is sent from addr2, so a transaction that is to get both infos back from
// Parse needs at least two messages.
Tx MakeTx(int messages, const std::string& memo, bool second_signer) {
  txpb::TxBody body;
  for (int i = 0; i < messages; ++i) {
    cosmos::bank::v1beta1::MsgSend send;
    send.set_from_address(i == 1 && second_signer ? "addr2" : "addr1");
    send.set_to_address("addr3");
    auto* coin = send.add_amount();
    coin->set_denom("uvyr");
    coin->set_amount("1000");
    // With the prefix "/" the type URL is a slash and the full message name, as in
    // "/cosmos.bank.v1beta1.MsgSend".
    body.add_messages()->PackFrom(send, "/");
  }
  body.set_memo(memo);
  txpb::AuthInfo auth;
  auto* mine = auth.add_signer_infos();
  *mine->mutable_public_key() = PackKey('\x01');
  mine->mutable_mode_info()->mutable_single()->set_mode(::cosmos::tx::signing::v1beta1::SIGN_MODE_TEXTUAL);
  mine->set_sequence(2);
  if (second_signer) {
    auto* other = auth.add_signer_infos();
    *other->mutable_public_key() = PackKey('\x02');
    // A mode other than the signer's own, so that an info read from the screens can be told from
    // one Parse fills in.
    other->mutable_mode_info()->mutable_single()->set_mode(::cosmos::tx::signing::v1beta1::SIGN_MODE_DIRECT);
    other->set_sequence(5);
  }
  auth.mutable_fee()->set_gas_limit(200000);
  auto* fee = auth.mutable_fee()->add_amount();
  fee->set_denom("uvyr");
  fee->set_amount("50");
  Tx tx;
  tx.signer = {.Address = "addr1", .ChainID = "vyr-1", .AccountNumber = 0, .Sequence = 2, .PubKey = PackKey('\x01')};
  tx.data.BodyBytes = platform::ToBytes(body.SerializeAsString());
  tx.data.AuthInfoBytes = platform::ToBytes(auth.SerializeAsString());
  return tx;
}

std::vector<Screen> TopLevel(const std::vector<Screen>& screens) {
  std::vector<Screen> top;
  for (const Screen& s : screens) {
    if (s.Indent == 0) top.push_back(s);
  }
  return top;
}

TEST(TextualHandler, MessageCountSentence) {
  auto h = Handler();
  // One and two cover the singular and the plural, and ten covers a count of more than one digit.
  for (auto [n, sentence] : {std::pair{1, "This transaction has 1 Message"}, {2, "This transaction has 2 Messages"},
                             {10, "This transaction has 10 Messages"}}) {
    Tx tx = MakeTx(n, "", false);
    auto screens = h->Screens(Context(), tx.signer, tx.data);
    ASSERT_TRUE(screens) << screens.error().text();
    int found = 0;
    for (const Screen& s : *screens) {
      if (s.Content == sentence && s.Title.empty() && s.Indent == 0 && !s.Expert) ++found;
    }
    EXPECT_EQ(found, 1) << n << ScreensText(*screens);
  }
}

TEST(TextualHandler, TopLevelScreensAndExpertMarking) {
  auto h = Handler();
  Tx tx = MakeTx(1, "", true);
  auto screens = h->Screens(Context(), tx.signer, tx.data);
  ASSERT_TRUE(screens) << screens.error().text();
  std::vector<std::string> titles;
  // Titleless screens are listed by their content, so that the sentence and the closing lines are
  // checked for their place too.
  for (const Screen& s : TopLevel(*screens)) titles.push_back(s.Title.empty() ? s.Content : s.Title);
  // Account number 0 is not shown; neither are the empty memo, payer, granter, timeout and unordered.
  EXPECT_EQ(titles, (std::vector<std::string>{"Chain id", "Sequence", "Address", "Public key",
                                              "This transaction has 1 Message", "End of Message", "Fees",
                                              "Gas limit", "Other signer", "End of Other signer",
                                              "Hash of raw bytes"}));
  // Works out the expected mark separately: it is decided at each level-0 screen and holds for the
  // nested screens up to the next one. The closing line of the other signers has no title, so it
  // is known by its content.
  bool in_expert = false;
  for (const Screen& s : *screens) {
    if (s.Indent == 0) {
      in_expert = s.Title == "Address" || s.Title == "Public key" || s.Title == "Gas limit" ||
                  s.Title == "Other signer" || s.Content == "End of Other signer" || s.Title == "Hash of raw bytes";
    }
    EXPECT_EQ(s.Expert, in_expert) << ScreensText(std::span(&s, 1));
  }
  // Only the second signer's info is shown, as a SignerInfo.
  int other = 0;
  for (const Screen& s : *screens) {
    if (s.Title == "Other signer (1/1)") {
      ++other;
      EXPECT_EQ(s.Content, "SignerInfo object");
    }
  }
  EXPECT_EQ(other, 1);
}

TEST(TextualHandler, HashOfRawBytes) {
  auto h = Handler();
  signmode::TxData data;
  data.BodyBytes = {0x12, 0x01, 0x61};
  // No auth info bytes are given, and empty input decodes to an empty message. The hash covers 8
  // length bytes, the 3 of the body and 8 more for the length 0, 19 in all.
  auto screens = h->Screens(Context(), {}, data);
  ASSERT_TRUE(screens) << screens.error().text();
  // The body is the memo "a"; an empty signer shows no chain, account number or sequence, and no fee is shown.
  EXPECT_EQ(*screens,
            (std::vector<Screen>{
                S("Memo", "a", 0),
                S("Hash of raw bytes", "c3f9aaa46fee8c06813b2545949e2cf6db2dba35745977d541aa437d8ebadd23", 0, true)}))
      << ScreensText(*screens);
}

TEST(TextualHandler, ParseGivesBackBodyFeeAndSigners) {
  auto h = Handler();
  // The third memo copies the sentence Format writes for the message list. It must come back as a
  // memo, because its screen keeps the title "Memo" and Parse only rewrites screens without one.
  for (const std::string memo : {"", "note", "This transaction has 7 Messages"}) {
    Tx tx = MakeTx(2, memo, true);
    auto screens = h->Screens(Context(), tx.signer, tx.data);
    ASSERT_TRUE(screens) << screens.error().text();
    auto parsed = h->GetMessageValueRenderer(::TextualData::descriptor())->Parse(Context(), *screens);
    ASSERT_TRUE(parsed) << memo << ": " << parsed.error().text();
    ::TextualData data;
    ASSERT_TRUE(data.ParseFromString(parsed->message()->SerializeAsString()));
    txpb::TxBody body_in, body_out;
    txpb::AuthInfo auth_in, auth_out;
    ASSERT_TRUE(body_in.ParseFromString(platform::ToString(tx.data.BodyBytes)));
    ASSERT_TRUE(auth_in.ParseFromString(platform::ToString(tx.data.AuthInfoBytes)));
    ASSERT_TRUE(body_out.ParseFromString(data.body_bytes()));
    ASSERT_TRUE(auth_out.ParseFromString(data.auth_info_bytes()));
    EXPECT_EQ(body_out.SerializeAsString(), body_in.SerializeAsString()) << memo;
    // AuthInfo is compared in parts, because the first signer info is built by Parse while the
    // second is read from the screens. addr1 and addr2 are no bech32 addresses, so the signers are
    // matched by their text.
    EXPECT_EQ(auth_out.fee().SerializeAsString(), auth_in.fee().SerializeAsString());
    ASSERT_EQ(auth_out.signer_infos_size(), 2);
    EXPECT_EQ(auth_out.signer_infos(0).mode_info().single().mode(), ::cosmos::tx::signing::v1beta1::SIGN_MODE_TEXTUAL);
    EXPECT_EQ(auth_out.signer_infos(1).SerializeAsString(), auth_in.signer_infos(1).SerializeAsString());
    EXPECT_EQ(data.signer_data().address(), "addr1");
    EXPECT_EQ(data.signer_data().sequence(), 2u);
  }
}

TEST(TextualHandler, ParseRefusesIndentationOutOfRange) {
  auto h = Handler();
  auto renderer = h->GetMessageValueRenderer(::TextualData::descriptor());
  // -1 and 257 lie just outside the range, and the largest int64 would overflow if one were added
  // before the check. The bad screen is the second, after a valid one.
  for (int64_t indent : {int64_t{-1}, int64_t{257}, INT64_MAX}) {
    EXPECT_EQ(testing::ParseError(*renderer, {S("Chain id", "c", 0), S("x", "y", indent)}),
              fmt::format("bad indentation {}: want 0 to 256", indent));
  }
}

TEST(TextualHandler, SignBytesDecodeToTheScreens) {
  auto h = Handler();
  for (bool second : {false, true}) {
    Tx tx = MakeTx(second ? 2 : 1, "m", second);
    auto screens = h->Screens(Context(), tx.signer, tx.data);
    auto bytes = h->GetSignBytes(Context(), tx.signer, tx.data);
    ASSERT_TRUE(screens && bytes);
    // Both sides come from EncodeScreens, so this shows only that GetSignBytes encodes the same
    // screens. Decoding with a separate reader then checks that nothing is lost.
    EXPECT_EQ(*bytes, *EncodeScreens(*screens));
    auto decoded = testing::CborReader(*bytes).Screens();
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, *screens);
  }
  // Fixed bytes pin the encoding itself: a change made alike to writer and reader would pass the
  // checks above but not these.
  const std::vector<std::pair<std::vector<Screen>, platform::Bytes>> encoded = {
      {{}, {0xA1, 0x01, 0x80}},
      {{S("", "a", 0)}, {0xA1, 0x01, 0x81, 0xA1, 0x02, 0x61, 0x61}},
  };
  for (const auto& [screens, bytes] : encoded) {
    EXPECT_EQ(*EncodeScreens(screens), bytes);
    EXPECT_EQ(testing::CborReader(bytes).Screens(), std::optional(screens));
  }
}

}  // namespace
}  // namespace sdk::x::tx::signing::textual
