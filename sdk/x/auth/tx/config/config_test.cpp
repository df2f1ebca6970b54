/*
 * Builds transaction configurations from different settings and checks the parts they hand out:
 * the handler map, the signing context, the coders and the builders. Tests start from a Road,
 * whose codec goes into NewTxConfig or, with settings, into NewTxConfigWithOptions. Resolvers,
 * contexts and maps are compared by address to show which object is in use, while handlers and
 * coders are told apart by the fixed text they return. SendBuilder supplies one bank send to the
 * coder and sign-byte tests, so its amounts reappear in their expected values. Failures are read
 * as an error from the one constructor and as a program stop from the other.
 */
#include "sdk/x/auth/tx/config/config.h"

#include <gtest/gtest.h>

#include "cosmos/bank/v1beta1/tx.pb.h"
#include "cosmos/tx/v1beta1/tx.pb.h"
#include "platform/error.h"
#include "sdk/codec/proto_codec.h"
#include "sdk/codec/types/interface_registry.h"
#include "sdk/codec/types/marshal.h"
#include "sdk/codec/types/proto_message.h"
#include "sdk/crypto/keys/hybrid/hybrid.h"
#include "sdk/std/std.h"
#include "sdk/types/bech32_codec.h"
#include "sdk/types/math/coin.h"
#include "sdk/x/auth/signing/adapter.h"
#include "sdk/x/bank/types/codec.h"
#include "sdk/x/distribution/types/codec.h"
#include "sdk/x/slashing/types/codec.h"
#include "sdk/x/staking/types/codec.h"
#include "sdk/x/tx/signing/resolvers.h"
#include "sdk/x/tx/signing/textual/uvyr_metadata_test.h"

namespace sdk::x::auth::tx::config {
namespace {

namespace txpb = ::cosmos::tx::v1beta1;
namespace txsigning = ::sdk::x::tx::signing;
using platform::Bytes;
using signmode::SignMode;
using SignModes = std::vector<SignMode>;

constexpr SignMode kDirect = SignMode::SIGN_MODE_DIRECT;
constexpr SignMode kTextual = SignMode::SIGN_MODE_TEXTUAL;
constexpr SignMode kDirectAux = SignMode::SIGN_MODE_DIRECT_AUX;
constexpr SignMode kAminoJSON = SignMode::SIGN_MODE_LEGACY_AMINO_JSON;

// The registry and codec of one operator-command run: the standard and the four module registrations.
struct Road {
  // `files`: a registry over these schema files instead of the compiled ones.
  explicit Road(std::shared_ptr<const txsigning::ProtoFileResolver> files = nullptr) {
    // Both branches leave an empty registry for the registrations below. With `files`, the default
    // signing options supply the two address codecs, and a refused registry stops the program.
    if (files) {
      auto made = codec::types::InterfaceRegistry::NewWithOptions(files, NewDefaultSigningOptions());
      if (!made) platform::fatal(made.error().text());
      registry = std::move(*made);
    } else {
      registry = std::shared_ptr<codec::types::InterfaceRegistry>(codec::types::NewInterfaceRegistry());
    }
    ::sdk::standard::RegisterInterfaces(*registry);
    ::sdk::x::bank::types::RegisterInterfaces(*registry);
    ::sdk::x::staking::types::RegisterInterfaces(*registry);
    ::sdk::x::distribution::types::RegisterInterfaces(*registry);
    ::sdk::x::slashing::types::RegisterInterfaces(*registry);
    // The codec shares the registry, so a configuration made from it can find the registry's file
    // resolver as well as the registered types.
    cdc = codec::NewProtoCodec(registry);
  }

  // For settings that are expected to work: an error becomes a program stop, so callers need no
  // check. The settings are taken by value, and a caller that passes a named object can still
  // compare against it afterwards.
  std::unique_ptr<TxConfig> Config(TxConfigSettings settings = {}) const {
    auto made = NewTxConfigWithOptions(cdc, std::move(settings));
    if (!made) platform::fatal(made.error().text());
    return std::move(*made);
  }

  // Kept beside the codec so that a test can compare its file resolver with the one in the signing
  // context.
  std::shared_ptr<codec::types::InterfaceRegistry> registry;
  std::shared_ptr<const codec::Codec> cdc;
};

// The compiled schema files behind a resolver of its own, so that a test can tell which one is used.
class ForwardingFiles final : public txsigning::ProtoFileResolver {
 public:
  // This and the two methods below pass straight on to GlobalFiles, so the descriptors found are
  // the same and only the resolver's own address differs.
  platform::Result<const google::protobuf::Descriptor*> FindDescriptorByName(std::string_view name) const override {
    return txsigning::GlobalFiles()->FindDescriptorByName(name);
  }
  platform::Result<const google::protobuf::FileDescriptor*> FindFileByPath(std::string_view path) const override {
    return txsigning::GlobalFiles()->FindFileByPath(path);
  }
  void RangeFiles(const std::function<bool(const google::protobuf::FileDescriptor&)>& visit) const override {
    txsigning::GlobalFiles()->RangeFiles(visit);
  }
};

// Answers with a fixed tag, so a test can tell which handler served a request.
class TagHandler final : public signmode::SignModeHandler {
 public:
  TagHandler(SignMode mode, std::string tag) : mode_(mode), tag_(std::move(tag)) {}
  // The signer and transaction are ignored, which lets a test ask for sign bytes with empty data.
  platform::Result<Bytes> GetSignBytes(const signmode::CallContext&, const signmode::SignerData&,
                                       const signmode::TxData&) const override {
    return platform::ToBytes(tag_);
  }
  SignMode Mode() const override { return mode_; }

 private:
  SignMode mode_;
  std::string tag_;
};

// Takes a plain number so that modes without a constant here, such as 200, can be given a handler.
HandlerPtr Tag(int mode, std::string tag = "extra") {
  return std::make_shared<TagHandler>(static_cast<SignMode>(mode), std::move(tag));
}

// Twenty consecutive byte values: Address(1) is 1 to 20 and Address(50) is 50 to 69. Values past
// 255 wrap to 0, and different starts give different addresses.
Bytes Address(uint8_t first) {
  Bytes bytes(20);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(first + i);
  return bytes;
}
// Uses the account prefix of the default signing options, so the text equals what the
// configuration's own address codec gives for the same bytes.
std::string Account(uint8_t first) { return *::sdk::types::Bech32Codec("cosmos").BytesToString(Address(first)); }

// What the text of a program stop says, or "" when the call returned.
template <class Fn>
std::string StopText(Fn&& fn) {
  // A program stop arrives here as an exception. Other exceptions pass through, and a call that
  // returns gives "", so comparing with a non-empty text also fails when no stop happened.
  try {
    fn();
  } catch (const platform::ProgramStop& stop) {
    return stop.message;
  }
  return "";
}

TEST(TxConfig, StandardModesOfTheOperatorRoad) {
  const Road road;
  const auto config = NewTxConfig(road.cdc, signmode::StandardSignModes(), {});
  EXPECT_EQ(config->SignModeHandler().SupportedModes(), (SignModes{kDirect, kDirectAux, kAminoJSON}));
  EXPECT_EQ(config->SignModeHandler().DefaultMode(), kDirect);

  const auto& context = config->SigningContext();
  ASSERT_TRUE(context);
  // The default options name no file resolver, so the context must hold the very object of the
  // codec's registry. The type resolver, also unnamed, falls back to the process-wide one.
  EXPECT_EQ(context->FileResolver().get(), road.registry->FileResolver().get());
  EXPECT_EQ(context->TypeResolver().get(), txsigning::GlobalTypes().get());
  // The default options leave the depth at 0, for which the context reports 32.
  EXPECT_EQ(context->MaxRecursionDepth(), 32);
  EXPECT_EQ(*context->AddressCodec()->BytesToString(Address(1)), Account(1));
  EXPECT_EQ(*context->ValidatorAddressCodec()->BytesToString(Address(1)),
            *::sdk::types::Bech32Codec("cosmosvaloper").BytesToString(Address(1)));
}

TEST(TxConfig, HandlerMapFromEnabledModesThenExtraHandlers) {
  struct Case {
    const char* why;
    SignModes enabled;
    std::vector<HandlerPtr> extra;
    SignModes modes;
    SignMode defaultMode;
  };
  // Each row gives the enabled modes, the extra handlers, the expected list and the expected
  // default. In the second row nothing is enabled, so the three standard modes come first and 200
  // follows them.
  const Case cases[] = {
      {"standard list", {kDirect, kDirectAux, kAminoJSON}, {}, {kDirect, kDirectAux, kAminoJSON}, kDirect},
      {"no modes means the standard list", {}, {Tag(200)}, {kDirect, kDirectAux, kAminoJSON, SignMode(200)}, kDirect},
      {"extra direct handler", {}, {Tag(1)}, {kDirect, kDirectAux, kAminoJSON, kDirect}, kDirect},
      {"the first mode is the default", {kAminoJSON, kDirect}, {}, {kAminoJSON, kDirect}, kAminoJSON},
      {"only extra handlers after one mode", {kDirectAux}, {Tag(5), Tag(6)}, {kDirectAux, SignMode(5), SignMode(6)},
       kDirectAux},
  };
  const Road road;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const auto config = NewTxConfig(road.cdc, c.enabled, c.extra);
    // The list keeps order and duplicates: an extra direct handler after the standard three gives
    // four entries, with direct both first and last.
    EXPECT_EQ(config->SignModeHandler().SupportedModes(), c.modes);
    // The default is the first entry's mode and not a fixed one, so enabling amino JSON before
    // direct makes amino JSON the default.
    EXPECT_EQ(config->SignModeHandler().DefaultMode(), c.defaultMode);
  }
}

// Two handlers now share the direct mode. The extra one is added after the built-in one, and a
// lookup by mode must reach the later of the two.
TEST(TxConfig, ExtraHandlerReplacesTheBuiltInOneOfItsMode) {
  const Road road;
  const auto config = NewTxConfig(road.cdc, {}, {Tag(1, "replacement")});
  auto bytes = config->SignModeHandler().GetSignBytes(signmode::CallContext{}, kDirect, {}, {});
  ASSERT_TRUE(bytes) << bytes.error().text();
  EXPECT_EQ(platform::ToString(*bytes), "replacement");
}

TEST(TxConfig, Refusals) {
  struct Case {
    const char* why;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*change)(TxConfigSettings&);
    const char* error;
  };
  // Options that are given replace the default ones as a whole: an empty Options does not receive
  // the default codecs and is refused. The last row sets the account codec alone, which moves the
  // refusal on to the validator codec.
  const Case cases[] = {
      {"textual among valid modes",
       [](TxConfigSettings& s) { s.EnabledModes = {kDirect, kTextual, kAminoJSON}; },
       "cannot enable SIGN_MODE_TEXTUAL without a TextualCoinMetadataQueryFn"},
      {"signing options without codecs", [](TxConfigSettings& s) { s.SignerOptions = txsigning::Options{}; },
       "address codec is required"},
      {"signing options without validator codec",
       [](TxConfigSettings& s) {
         s.SignerOptions = txsigning::Options{};
         s.SignerOptions->address_codec = std::make_shared<::sdk::types::Bech32Codec>("cosmos");
       },
       "validator address codec is required"},
  };
  const Road road;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Fresh settings for each row, so a change made by one case cannot leak into the next.
    TxConfigSettings settings;
    c.change(settings);
    auto made = NewTxConfigWithOptions(road.cdc, settings);
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().text(), c.error);
  }
}

TEST(TxConfig, NewTxConfigStopsWithTheRefusal) {
  const Road road;
  const SignModes textual{kTextual};
  // NewTxConfig has no error to return, so the refusal seen in the table above has to arrive as
  // the text of a stop.
  EXPECT_EQ(StopText([&] { NewTxConfig(road.cdc, textual, {}); }),
            "cannot enable SIGN_MODE_TEXTUAL without a TextualCoinMetadataQueryFn");
}

TEST(TxConfig, ModeWithoutHandlerStops) {
  const Road road;
  for (int mode : {0, 191, 4}) {
    SCOPED_TRACE(mode);
    // Direct comes first to show that one mode with a handler does not save a list that also holds
    // a mode without one.
    const SignModes enabled{kDirect, SignMode(mode)};
    EXPECT_EQ(StopText([&] { NewTxConfig(road.cdc, enabled, {}); }), "nil handler");
  }
}

TEST(TxConfig, DefaultSigningOptionsHoldOnlyTheAddressCodecs) {
  const auto options = NewDefaultSigningOptions();
  ASSERT_TRUE(options.address_codec && options.validator_address_codec);
  EXPECT_EQ(*options.address_codec->BytesToString(Address(9)), Account(9));
  EXPECT_EQ(*options.validator_address_codec->BytesToString(Address(9)),
            *::sdk::types::Bech32Codec("cosmosvaloper").BytesToString(Address(9)));
  // These fields must stay empty. A configuration takes the codec registry's file resolver only
  // when the options name none, so a default set here would hide the registry's.
  EXPECT_FALSE(options.file_resolver);
  EXPECT_FALSE(options.type_resolver);
  EXPECT_TRUE(options.custom_get_signers.empty());
  EXPECT_EQ(options.max_recursion_depth, 0);
}

TEST(TxConfig, GivenPartsAreUsedAsTheyAre) {
  const Road road;
  TxConfigSettings settings;
  // Neither handler is called in this test; the map only has to be recognisable by its address.
  settings.PresetHandlerMap = std::make_shared<signmode::HandlerMap>(std::vector<HandlerPtr>{Tag(3), Tag(1)});
  auto options = NewDefaultSigningOptions();
  options.max_recursion_depth = 5;
  settings.SignerContext = std::shared_ptr<const txsigning::Context>(*txsigning::NewContext(options));
  // Each of the four coders answers with its own text, so a configuration that swapped binary with
  // JSON, or fell back to a standard coder, would fail below.
  settings.BinaryEncoder = [](const ::sdk::types::Tx&) -> platform::Result<Bytes> { return platform::ToBytes("bin"); };
  settings.JsonEncoder = [](const ::sdk::types::Tx&) -> platform::Result<Bytes> { return platform::ToBytes("json"); };
  settings.BinaryDecoder = [](platform::ByteView) -> platform::Result<std::shared_ptr<::sdk::types::Tx>> {
    return platform::Error("own binary decoder");
  };
  settings.JsonDecoder = [](platform::ByteView) -> platform::Result<std::shared_ptr<::sdk::types::Tx>> {
    return platform::Error("own JSON decoder");
  };
  const auto config = road.Config(settings);

  // Equal addresses show that the preset map itself is handed out, not a copy of it or a newly
  // built one.
  EXPECT_EQ(&config->SignModeHandler(), settings.PresetHandlerMap.get());
  EXPECT_EQ(config->SigningContext(), settings.SignerContext);
  const auto builder = config->NewTxBuilder();
  EXPECT_EQ(platform::ToString(*config->TxEncoder()(builder->GetTx())), "bin");
  EXPECT_EQ(platform::ToString(*config->TxJSONEncoder()(builder->GetTx())), "json");
  // The replacement decoders ignore their input, so empty bytes are enough to reach them.
  EXPECT_EQ(config->TxDecoder()(Bytes{}).error().text(), "own binary decoder");
  EXPECT_EQ(config->TxJSONDecoder()(Bytes{}).error().text(), "own JSON decoder");
}

TEST(TxConfig, FileResolverOfTheSigningContext) {
  const auto files = std::make_shared<ForwardingFiles>();
  // The registry is built over `files`, which makes this resolver the one that a configuration
  // should pick up from the codec.
  const Road road(files);
  EXPECT_EQ(NewTxConfig(road.cdc, {}, {})->SigningContext()->FileResolver().get(), files.get());

  TxConfigSettings settings;
  // Options with a depth but no file resolver: the depth of 7 must survive while the missing
  // resolver is filled in from the registry.
  settings.SignerOptions = NewDefaultSigningOptions();
  settings.SignerOptions->max_recursion_depth = 7;
  const auto config = road.Config(settings);
  EXPECT_EQ(config->SigningContext()->MaxRecursionDepth(), 7);
  EXPECT_EQ(config->SigningContext()->FileResolver().get(), files.get());

  // A resolver named in the options wins over the registry's, which is still `files` here.
  settings.SignerOptions->file_resolver = txsigning::GlobalFiles();
  EXPECT_EQ(road.Config(settings)->SigningContext()->FileResolver().get(), txsigning::GlobalFiles().get());
}

// A builder holding the operator command's send: timeout 120, fee 100uvyr with gas 1500000.
std::shared_ptr<TxBuilder> SendBuilder(const TxConfig& config) {
  auto builder = config.NewTxBuilder();
  cosmos::bank::v1beta1::MsgSend send;
  // The sender is the signer of this message. No fee payer is set on the builder, so Account(1)
  // also counts as the payer, which the direct-aux checks depend on.
  send.set_from_address(Account(1));
  send.set_to_address(Account(50));
  *send.add_amount() = [] {
    cosmos::base::v1beta1::Coin coin;
    coin.set_denom("uvyr");
    coin.set_amount("250");
    return coin;
  }();
  EXPECT_TRUE(builder->SetMsgs({codec::types::MakeMsg(send)}));
  // The gas, fee and timeout appear literally in the amino JSON expected further down, and the fee
  // also in the textual screens. Change them together.
  builder->SetGasLimit(1500000);
  builder->SetFeeAmount(::sdk::types::NewCoins({::sdk::types::NewInt64Coin("uvyr", 100)}));
  builder->SetTimeoutHeight(120);
  return builder;
}

TEST(TxConfig, StandardCoders) {
  const Road road;
  const auto config = NewTxConfig(road.cdc, signmode::StandardSignModes(), {});

  // An empty body is not written; the auth info holds the empty fee.
  const auto empty = config->TxEncoder()(config->NewTxBuilder()->GetTx());
  ASSERT_TRUE(empty) << empty.error().text();
  // Tag 0x12 is field 2, the auth info, two bytes long. Inside it 0x12 is again field 2, the fee,
  // with length 0. A written body would come first, under tag 0x0A.
  EXPECT_EQ(*empty, (Bytes{0x12, 0x02, 0x12, 0x00}));

  const auto builder = SendBuilder(*config);
  const auto bytes = config->TxEncoder()(builder->GetTx());
  ASSERT_TRUE(bytes) << bytes.error().text();
  auto decoded = config->TxDecoder()(*bytes);
  ASSERT_TRUE(decoded) << decoded.error().text();
  // The decoded transaction is compared through its encoding: encoding it again must give the same
  // bytes.
  EXPECT_EQ(*config->TxEncoder()(**decoded), *bytes);

  const auto json = config->TxJSONEncoder()(builder->GetTx());
  ASSERT_TRUE(json) << json.error().text();
  auto fromJson = config->TxJSONDecoder()(*json);
  ASSERT_TRUE(fromJson) << fromJson.error().text();
  // The JSON form is held against the binary encoding too, so a field lost on the way through JSON
  // would show.
  EXPECT_EQ(*config->TxEncoder()(**fromJson), *bytes);

  auto wrapped = config->WrapTxBuilder(*decoded);
  ASSERT_TRUE(wrapped) << wrapped.error().text();
  // The builder and the transaction are two interfaces of one object. The cast crosses from one to
  // the other, so the addresses match only if no copy was made.
  EXPECT_EQ(dynamic_cast<const ::sdk::types::Tx*>(wrapped->get()), decoded->get());
}

TEST(TxConfig, WrapTxBuilderRefusesOtherTransactions) {
  class Other final : public ::sdk::types::Tx {
   public:
    // This text ends up after "got" in the expected error.
    std::string TypeName() const override { return "*other.Tx"; }
    platform::Result<std::vector<std::shared_ptr<codec::types::ProtoMessage>>> GetMsgs() const override {
      return std::vector<std::shared_ptr<codec::types::ProtoMessage>>{};
    }
    platform::Result<std::vector<std::shared_ptr<const google::protobuf::Message>>> GetMsgsV2() const override {
      return std::vector<std::shared_ptr<const google::protobuf::Message>>{};
    }
  };
  const Road road;
  const auto config = NewTxConfig(road.cdc, signmode::StandardSignModes(), {});
  auto wrapped = config->WrapTxBuilder(std::make_shared<Other>());
  ASSERT_FALSE(wrapped);
  EXPECT_EQ(wrapped.error().text(), "expected *tx.wrapper, got *other.Tx");
}

TEST(TxConfig, SignBytesOfEachStandardMode) {
  const Road road;
  const auto config = NewTxConfig(road.cdc, signmode::StandardSignModes(), {});
  const auto builder = SendBuilder(*config);
  // A fixed key of 33 bytes. Nothing is signed with it; it only fills the signer's data.
  const auto key = std::make_shared<crypto::keys::hybrid::PubKey>(platform::AsBytes(std::string(33, 'k')));
  // In order: address, chain identifier, account number 7, sequence 3 and key.
  signing::SignerData signer{Account(1), "vyr-lab-test-1", 7, 3, key};
  // Every mode works on the same builder and map, so differences in the results come from the mode
  // and the signer alone.
  const auto signBytes = [&](SignMode mode, const signing::SignerData& who) {
    return signing::GetSignBytesAdapter(signmode::CallContext{}, config->SignModeHandler(), mode, who, builder->GetTx());
  };

  const auto amino = signBytes(kAminoJSON, signer);
  ASSERT_TRUE(amino) << amino.error().text();
  // Object keys are in alphabetical order, numbers are written as strings, and the empty memo is
  // still present. The comparison is exact because these bytes are what gets signed.
  EXPECT_EQ(platform::ToString(*amino),
            R"({"account_number":"7","chain_id":"vyr-lab-test-1","fee":{"amount":[{"amount":"100","denom":"uvyr"}],)"
            R"("gas":"1500000"},"memo":"","msgs":[{"type":"cosmos-sdk/MsgSend","value":{"amount":[{"amount":"250",)"
            R"("denom":"uvyr"}],"from_address":")" + Account(1) + R"(","to_address":")" + Account(50) +
                R"("}}],"sequence":"3","timeout_height":"120"})");

  const auto direct = signBytes(kDirect, signer);
  ASSERT_TRUE(direct) << direct.error().text();
  // The expected document needs the exact body and auth-info encodings, which are read from the
  // concrete builder type.
  const auto& built = dynamic_cast<const wrapper&>(builder->GetTx());
  txpb::SignDoc doc;
  doc.set_body_bytes(platform::ToString(built.BodyBytes()));
  doc.set_auth_info_bytes(platform::ToString(built.AuthInfoBytes()));
  doc.set_chain_id("vyr-lab-test-1");
  // The signer's sequence of 3 is not set because this document has no field for it, unlike the
  // direct-aux one below.
  doc.set_account_number(7);
  EXPECT_EQ(*direct, *codec::types::Marshal(doc));

  // The configuration's own signing context reads the message's signer, the fee payer here.
  const auto payer = signBytes(kDirectAux, signer);
  ASSERT_FALSE(payer);
  EXPECT_EQ(payer.error().text(), "fee payer " + Account(1) + " cannot sign with SIGN_MODE_DIRECT_AUX: unauthorized");
  signing::SignerData aux = signer;
  // Account(90) is not the payer, so the same transaction now yields sign bytes.
  aux.Address = Account(90);
  const auto auxBytes = signBytes(kDirectAux, aux);
  ASSERT_TRUE(auxBytes) << auxBytes.error().text();
  txpb::SignDocDirectAux auxDoc;
  ASSERT_TRUE(auxDoc.ParseFromString(platform::ToString(*auxBytes)));
  EXPECT_EQ(auxDoc.body_bytes(), platform::ToString(built.BodyBytes()));
  EXPECT_EQ(auxDoc.sequence(), 3u);

  // Textual is not among the standard modes, so the map holds no handler for it. Asking for it
  // returns an error and does not stop the program.
  const auto textual = signBytes(kTextual, signer);
  ASSERT_FALSE(textual);
  EXPECT_EQ(textual.error().text(), "unsuppored sign mode SIGN_MODE_TEXTUAL");
}

TEST(TxConfig, TextualWithACoinMetadataQuery) {
  const Road road;
  TxConfigSettings settings;
  settings.EnabledModes = {kDirect, kTextual};
  // With this query set, the mode that the refusal tests see rejected is accepted.
  settings.TextualCoinMetadataQueryFn = ::sdk::x::tx::signing::textual::UvyrMetadataQuery();
  auto config = NewTxConfigWithOptions(road.cdc, settings);
  ASSERT_TRUE(config) << config.error().text();
  EXPECT_EQ((*config)->SignModeHandler().SupportedModes(), (SignModes{kDirect, kTextual}));
  const auto builder = SendBuilder(**config);
  const auto key = std::make_shared<crypto::keys::hybrid::PubKey>(platform::AsBytes(std::string(33, 'k')));
  signing::SignerData signer{Account(1), "vyr-lab-test-1", 7, 3, key};
  const auto bytes = signing::GetSignBytesAdapter(signmode::CallContext{}, (*config)->SignModeHandler(), kTextual,
                                                  signer, builder->GetTx());
  ASSERT_TRUE(bytes) << bytes.error().text();
  ASSERT_GE(bytes->size(), 2u);
  EXPECT_EQ((*bytes)[0], 0xA1);  // the map {1: [screens]}
  EXPECT_EQ((*bytes)[1], 0x01);
  // CBOR stores text as plain UTF-8, so the screens can be searched without decoding them. One vyr
  // is 1000000uvyr: the 250uvyr sent reads 0.00025 vyr and the fee of 100uvyr reads 0.0001 vyr.
  const std::string text = platform::ToString(*bytes);
  // Amounts are shown in the display unit the query gives.
  for (const char* shown : {"vyr-lab-test-1", "This transaction has 1 Message", "0.00025 vyr", "0.0001 vyr"}) {
    EXPECT_NE(text.find(shown), std::string::npos) << shown;
  }
}

TEST(TxConfig, SignatureJSONRoundTrip) {
  const Road road;
  const auto config = NewTxConfig(road.cdc, signmode::StandardSignModes(), {});
  ::sdk::types::tx::signing::SignatureV2 signature;
  signature.PubKey = std::make_shared<crypto::keys::hybrid::PubKey>(platform::AsBytes(std::string(33, 'k')));
  // Arbitrary bytes serve as the signature, since the round trip converts records and does not
  // verify them.
  signature.Data = std::make_shared<::sdk::types::tx::signing::SingleSignatureData>(kDirect, platform::ToBytes("sig"));
  signature.Sequence = 4;
  const auto json = config->MarshalSignatureJSON({signature});
  ASSERT_TRUE(json) << json.error().text();
  const auto back = config->UnmarshalSignatureJSON(*json);
  ASSERT_TRUE(back) << back.error().text();
  ASSERT_EQ(back->size(), 1u);
  // The decoded key is a new object, so it is compared by value, after a check that there is one.
  EXPECT_TRUE((*back)[0].PubKey && (*back)[0].PubKey->Equals(*signature.PubKey));
  EXPECT_EQ((*back)[0].Sequence, 4u);
  // Data is held through a base type; the cast checks that a single signature came back as a
  // single signature.
  const auto* single = dynamic_cast<const ::sdk::types::tx::signing::SingleSignatureData*>((*back)[0].Data.get());
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(single->SignMode, kDirect);
  EXPECT_EQ(platform::ToString(single->Signature), "sig");
}

}  // namespace
}  // namespace sdk::x::auth::tx::config
