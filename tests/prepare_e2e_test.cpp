// The prepare command end to end: every refusal with its text, and the transactions it signs.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "cosmos/tx/v1beta1/tx.pb.h"
#include "operator/interfaces.h"
#include "operator/vault.h"
#include "platform/base64.h"
#include "platform/files.h"
#include "platform/hex.h"
#include "platform/sha256.h"
#include "sdk/crypto/keys/hybrid/hybrid.h"
#include "sdk/codec/proto_codec.h"
#include "sdk/types/address.h"
#include "sdk/x/auth/tx/coders.h"
#include "sdk/types/tx/sign_doc.h"
#include "tests/tool_runner.h"

namespace vyrop::testing {
namespace {

using nlohmann::json;
using platform::Bytes;

constexpr const char* kPassphrase = "correct horse battery staple";
// A 20-byte account address under the account prefix.
std::string Recipient() { return sdk::types::AccAddress(Bytes(20, 0x5A)).String(); }

// One operator directory made by init, shared by every test here.
class Prepare : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = new TempDir();
    dir_ = root_->path() + "/operator";
    Outcome o = RunTool({"init"}, json{{"dir", dir_}, {"passphrase", kPassphrase}}.dump());
    ASSERT_EQ(o.status, 0) << o.err;
    init_ = json::parse(o.out);
  }
  static void TearDownTestSuite() { delete root_; }

  static json Request(json fields) {
    json request = {{"dir", dir_},          {"passphrase", kPassphrase}, {"account_number", 7},
                    {"sequence", 3},        {"timeout_height", 1000}};
    for (auto& [key, value] : fields.items()) request[key] = value;
    return request;
  }

  static Outcome Run(const json& request) { return RunTool({"prepare"}, request.dump()); }

  static inline TempDir* root_ = nullptr;
  static inline std::string dir_;
  static inline json init_;
};

// A codec that knows what a transaction of this tool may carry, as a node reading it would have.
std::shared_ptr<const sdk::codec::ProtoCodec> ReaderCodec() {
  std::shared_ptr<sdk::codec::types::InterfaceRegistry> registry = sdk::codec::types::NewInterfaceRegistry();
  vyrop::RegisterTransactionInterfaces(*registry);
  return sdk::codec::NewProtoCodec(registry);
}

Bytes Base64(const std::string& text) {
  auto bytes = platform::base64::Decode(text);
  EXPECT_TRUE(bytes.has_value());
  return bytes ? *bytes : Bytes{};
}

TEST_F(Prepare, RefusesWithTheTextOfEachCheck) {
  const std::string key = init_["consensus_public_key"];
  const std::string moniker48(48, 'm');
  struct Case {
    const char* why;
    json fields;
    std::string err;
  };
  const Case cases[] = {
      {"wrong passphrase", {{"passphrase", "not the passphrase"}}, "operator vault could not be unlocked"},
      {"no timeout, even for an unknown action", {{"timeout_height", 0}, {"action", "nope"}},
       "a transaction timeout is required"},
      {"send 0", {{"action", "send"}, {"amount_uvyr", 0}, {"recipient", Recipient()}}, "invalid send amount"},
      {"send -1", {{"action", "send"}, {"amount_uvyr", -1}, {"recipient", Recipient()}}, "invalid send amount"},
      {"send over the bound", {{"action", "send"}, {"amount_uvyr", 1101000001}, {"recipient", Recipient()}},
       "invalid send amount"},
      {"delegate 0", {{"action", "delegate"}, {"amount_uvyr", 0}}, "invalid staking amount"},
      {"undelegate over the bound", {{"action", "undelegate"}, {"amount_uvyr", 1101000001}}, "invalid staking amount"},
      {"register below the stake",
       {{"action", "register"}, {"amount_uvyr", 999999}, {"moniker", "m"}, {"consensus_public_key", key}},
       "invalid testnet stake or moniker"},
      {"register over the stake",
       {{"action", "register"}, {"amount_uvyr", 1101000001}, {"moniker", "m"}, {"consensus_public_key", key}},
       "invalid testnet stake or moniker"},
      {"register without moniker", {{"action", "register"}, {"amount_uvyr", 1000000}, {"consensus_public_key", key}},
       "invalid testnet stake or moniker"},
      {"register 49-byte moniker, bad key too",
       {{"action", "register"}, {"amount_uvyr", 1000000}, {"moniker", moniker48 + "m"}, {"consensus_public_key", "!"}},
       "invalid testnet stake or moniker"},
      {"register accented moniker",
       {{"action", "register"}, {"amount_uvyr", 1000000}, {"moniker", "caf\u00e9"}, {"consensus_public_key", key}},
       "use a printable English moniker"},
      {"register tab in moniker",
       {{"action", "register"}, {"amount_uvyr", 1000000}, {"moniker", "a\tb"}, {"consensus_public_key", key}},
       "use a printable English moniker"},
      {"register unpadded key",
       {{"action", "register"}, {"amount_uvyr", 1000000}, {"moniker", "m"}, {"consensus_public_key", "AAA"}},
       "illegal base64 data at input byte 0"},
      {"capitalised action", {{"action", "Send"}, {"amount_uvyr", 5}, {"recipient", Recipient()}},
       "unsupported validator operation"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Outcome o = Run(Request(c.fields));
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, c.err + "\n");
  }
}

TEST_F(Prepare, PassesOnTheErrorsOfTheDecoders) {
  struct Case {
    const char* why;
    json fields;
  };
  const Case cases[] = {
      {"recipient under another prefix", {{"action", "send"}, {"amount_uvyr", 5}, {"recipient", init_["operator"]}}},
      {"recipient not bech32", {{"action", "send"}, {"amount_uvyr", 5}, {"recipient", "cosmos1"}}},
      {"consensus key of the wrong length",
       {{"action", "register"}, {"amount_uvyr", 1000000}, {"moniker", "m"}, {"consensus_public_key", "AAAA"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Outcome o = Run(Request(c.fields));
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_FALSE(o.err.empty());
    EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
  }
}

TEST_F(Prepare, EveryVaultProblemReadsTheSame) {
  TempDir other;
  const std::string vault = platform::ToString(*platform::ReadFileLimited(dir_ + "/operator.vault.json", 30000));
  json altered = json::parse(vault);
  altered["nonce"] = "AAAAAAAAAAAAAAAA";
  const std::pair<const char*, std::string> vaults[] = {
      {"changed nonce", altered.dump()},
      {"not JSON", "not json"},
      {"oversized", vault + std::string(20000, ' ')},
  };
  for (const auto& [why, text] : vaults) {
    SCOPED_TRACE(why);
    const std::string dir = other.path() + "/" + why;
    ASSERT_TRUE(platform::MakeDir(dir, 0700));
    ASSERT_TRUE(exclusive(dir + "/operator.vault.json", platform::AsBytes(text)));
    Outcome o = Run(Request({{"dir", dir}, {"action", "unjail"}}));
    EXPECT_EQ(o.err, "operator vault could not be unlocked\n");
    EXPECT_EQ(o.status, 1);
  }

  Outcome missing = Run(Request({{"dir", other.path()}, {"action", "unjail"}}));
  EXPECT_EQ(missing.err, "open " + other.path() + "/operator.vault.json: no such file or directory\n");

  // A vault that opens but holds no key envelope: the envelope's own error, not the vault's.
  const std::string bad = other.path() + "/bad-envelope";
  ASSERT_TRUE(platform::MakeDir(bad, 0700));
  auto sealed = encrypt(platform::AsBytes("not an envelope"), kPassphrase);
  ASSERT_TRUE(sealed);
  ASSERT_TRUE(exclusive(bad + "/operator.vault.json", *sealed));
  Outcome envelope = Run(Request({{"dir", bad}, {"action", "unjail"}}));
  EXPECT_EQ(envelope.status, 1);
  EXPECT_NE(envelope.err, "operator vault could not be unlocked\n");
}

// The transaction of an answer, checked field by field; returns its decoded body.
cosmos::tx::v1beta1::TxBody CheckTransaction(const json& answer, const json& init, uint64_t account_number,
                                             uint64_t sequence, uint64_t timeout) {
  EXPECT_EQ(answer["account"], init["account"]);
  EXPECT_EQ(answer["operator"], init["operator"]);
  EXPECT_EQ(answer["sequence"], sequence);
  EXPECT_EQ(answer["timeout_height"], timeout);
  const Bytes tx = Base64(answer["tx_base64"]);
  EXPECT_EQ(answer["tx_hash"], platform::hex::EncodeUpper(platform::Sha256(tx)));

  // The project's decoder, with its layout and unknown-field checks, takes it back unchanged.
  auto decoded = sdk::x::auth::tx::DecodeTx(ReaderCodec(), tx);
  EXPECT_TRUE(decoded.has_value()) << (decoded ? "" : decoded.error().text());
  cosmos::tx::v1beta1::TxRaw raw;
  EXPECT_TRUE(raw.ParseFromString(platform::ToString(tx)));
  if (decoded) {
    EXPECT_EQ(platform::ToString((*decoded)->BodyBytes()), raw.body_bytes());
    EXPECT_EQ(platform::ToString((*decoded)->AuthInfoBytes()), raw.auth_info_bytes());
    auto reencoded = sdk::x::auth::tx::EncodeTx(**decoded);
    EXPECT_TRUE(reencoded && *reencoded == tx);
  }
  cosmos::tx::v1beta1::TxBody body;
  cosmos::tx::v1beta1::AuthInfo auth;
  EXPECT_TRUE(body.ParseFromString(raw.body_bytes()));
  EXPECT_TRUE(auth.ParseFromString(raw.auth_info_bytes()));
  EXPECT_EQ(body.timeout_height(), timeout);
  EXPECT_EQ(body.memo(), "");
  EXPECT_EQ(auth.fee().gas_limit(), 1500000u);
  EXPECT_EQ(auth.fee().amount_size(), 1);
  if (auth.fee().amount_size() == 1) {
    EXPECT_EQ(auth.fee().amount(0).denom(), "uvyr");
    EXPECT_EQ(auth.fee().amount(0).amount(), "100");
  }
  EXPECT_EQ(auth.signer_infos_size(), 1);
  if (auth.signer_infos_size() == 1) {
    const auto& info = auth.signer_infos(0);
    EXPECT_EQ(info.sequence(), sequence);
    EXPECT_EQ(info.mode_info().single().mode(), 1);
    EXPECT_EQ(info.public_key().type_url(), "/cosmos.crypto.hybrid.PubKey");
  }
  EXPECT_EQ(raw.signatures_size(), 1);
  if (raw.signatures_size() != 1) return body;
  EXPECT_EQ(raw.signatures(0).size(), 3374u);

  // The signature verifies over the direct sign document rebuilt from the transaction's own bytes.
  const sdk::crypto::keys::hybrid::PubKey key(Base64(init["account_public_key"]));
  auto doc = sdk::types::tx::Marshal(sdk::types::tx::NewSignDoc(
      platform::AsBytes(raw.body_bytes()), platform::AsBytes(raw.auth_info_bytes()), "vyr-lab-test-1", account_number));
  EXPECT_TRUE(doc.has_value());
  if (doc) {
    EXPECT_TRUE(key.VerifySignature(*doc, platform::AsBytes(raw.signatures(0))));
  }
  auto other_account = sdk::types::tx::Marshal(sdk::types::tx::NewSignDoc(
      platform::AsBytes(raw.body_bytes()), platform::AsBytes(raw.auth_info_bytes()), "vyr-lab-test-1",
      account_number + 1));
  if (other_account) {
    EXPECT_FALSE(key.VerifySignature(*other_account, platform::AsBytes(raw.signatures(0))));
  }
  return body;
}

TEST_F(Prepare, SignsEachOperation) {
  struct Case {
    json fields;
    std::vector<std::string> type_urls;
  };
  const Case cases[] = {
      {{{"action", "send"}, {"amount_uvyr", 1}, {"recipient", Recipient()}}, {"/cosmos.bank.v1beta1.MsgSend"}},
      {{{"action", "send"}, {"amount_uvyr", 1101000000}, {"recipient", Recipient()}}, {"/cosmos.bank.v1beta1.MsgSend"}},
      {{{"action", "delegate"}, {"amount_uvyr", 1}}, {"/cosmos.staking.v1beta1.MsgDelegate"}},
      {{{"action", "undelegate"}, {"amount_uvyr", 1101000000}}, {"/cosmos.staking.v1beta1.MsgUndelegate"}},
      {{{"action", "register"},
        {"amount_uvyr", 1000000},
        {"moniker", std::string(48, '~')},
        {"consensus_public_key", init_["consensus_public_key"]}},
       {"/cosmos.staking.v1beta1.MsgCreateValidator"}},
      {{{"action", "unjail"}, {"amount_uvyr", -5}}, {"/cosmos.slashing.v1beta1.MsgUnjail"}},
      {{{"action", "withdraw"}},
       {"/cosmos.distribution.v1beta1.MsgWithdrawDelegatorReward",
        "/cosmos.distribution.v1beta1.MsgWithdrawValidatorCommission"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields.dump());
    Outcome o = Run(Request(c.fields));
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    ASSERT_EQ(o.out.back(), '\n');
    const json answer = json::parse(o.out);
    EXPECT_EQ(answer.size(), 6u);
    const auto body = CheckTransaction(answer, init_, 7, 3, 1000);
    ASSERT_EQ(body.messages_size(), static_cast<int>(c.type_urls.size()));
    for (int i = 0; i < body.messages_size(); ++i) EXPECT_EQ(body.messages(i).type_url(), c.type_urls[i]);
  }
}

TEST_F(Prepare, SameRequestTwiceSignsTheSameDocumentAfresh) {
  const json request = Request({{"action", "delegate"}, {"amount_uvyr", 42}, {"sequence", 0}, {"account_number", 0}});
  Outcome first = Run(request);
  Outcome second = Run(request);
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_EQ(second.status, 0) << second.err;
  const json a = json::parse(first.out), b = json::parse(second.out);
  EXPECT_NE(a["tx_base64"], b["tx_base64"]);
  EXPECT_NE(a["tx_hash"], b["tx_hash"]);
  cosmos::tx::v1beta1::TxRaw raw_a, raw_b;
  ASSERT_TRUE(raw_a.ParseFromString(platform::ToString(Base64(a["tx_base64"]))));
  ASSERT_TRUE(raw_b.ParseFromString(platform::ToString(Base64(b["tx_base64"]))));
  EXPECT_EQ(raw_a.body_bytes(), raw_b.body_bytes());
  EXPECT_EQ(raw_a.auth_info_bytes(), raw_b.auth_info_bytes());
  CheckTransaction(a, init_, 0, 0, 1000);
}

TEST_F(Prepare, LargestCountersRoundTrip) {
  const uint64_t max = UINT64_MAX;
  Outcome o = Run(Request({{"action", "unjail"}, {"sequence", max}, {"timeout_height", max}, {"account_number", max}}));
  ASSERT_EQ(o.status, 0) << o.err;
  CheckTransaction(json::parse(o.out), init_, max, max, max);
}

}  // namespace
}  // namespace vyrop::testing
