// The prepare command end to end: every refusal with its text, and the transactions it signs.
#include <fcntl.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "cosmos/bank/v1beta1/tx.pb.h"
#include "cosmos/base/v1beta1/coin.pb.h"
#include "cosmos/crypto/hybrid/keys.pb.h"
#include "cosmos/distribution/v1beta1/tx.pb.h"
#include "cosmos/slashing/v1beta1/tx.pb.h"
#include "cosmos/staking/v1beta1/tx.pb.h"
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

// Seals the suite's vault and is the default in Request; a test of another passphrase overrides
// that field.
constexpr const char* kPassphrase = "correct horse battery staple";
// A 20-byte account address under the account prefix.
std::string Recipient() { return sdk::types::AccAddress(Bytes(20, 0x5A)).String(); }

// One operator directory made by init, shared by every test here.
class Prepare : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite. The init answer is kept because later tests take
  // their expected account, operator address and keys from it.
  static void SetUpTestSuite() {
    root_ = new TempDir();
    dir_ = root_->path() + "/operator";
    Outcome o = RunTool({"init"}, json{{"dir", dir_}, {"passphrase", kPassphrase}}.dump());
    ASSERT_EQ(o.status, 0) << o.err;
    init_ = json::parse(o.out);
  }
  static void TearDownTestSuite() { delete root_; }

  // Starts from a request that unlocks the vault and has a timeout, but names no action. Each
  // field given replaces the default of the same name or is added: timeout_height 0 overwrites
  // 1000, while action is new. The defaults 7, 3 and 1000 are the numbers that tests hand to
  // CheckTransaction, so they must change together.
  static json Request(json fields) {
    json request = {{"dir", dir_},          {"passphrase", kPassphrase}, {"account_number", 7},
                    {"sequence", 3},        {"timeout_height", 1000}};
    for (auto& [key, value] : fields.items()) request[key] = value;
    return request;
  }

  // dump() throws on text that is not UTF-8; requests with raw bytes go through WithRawPassphrase
  // and RunTool instead.
  static Outcome Run(const json& request) { return RunTool({"prepare"}, request.dump()); }

  // Shared by the whole suite: set in SetUpTestSuite, read by the tests and released in
  // TearDownTestSuite. A test that needs a damaged or different vault makes one in its own
  // temporary directory, so the outcome does not depend on the order of the tests.
  static inline TempDir* root_ = nullptr;
  static inline std::string dir_;
  static inline json init_;
};

// A codec that knows what a transaction of this tool may carry, as a node reading it would have.
std::shared_ptr<const sdk::codec::ProtoCodec> ReaderCodec() {
  std::shared_ptr<sdk::codec::types::InterfaceRegistry> registry = sdk::codec::types::NewInterfaceRegistry();
  // The types must be registered before the codec is used, because decoding resolves the type URL
  // of each packed message and key through this registry.
  vyrop::RegisterTransactionInterfaces(*registry);
  return sdk::codec::NewProtoCodec(registry);
}

Bytes Base64(const std::string& text) {
  auto bytes = platform::base64::Decode(text);
  EXPECT_TRUE(bytes.has_value());
  return bytes ? *bytes : Bytes{};
}

// The table fixes the order of the checks as well as their texts. The vault is opened first, then
// the timeout is checked, then the action, so a request with several errors reports the earliest.
// The rejected amounts lie one step outside each range, 0 and 1101000001, or 999999 for register;
// SignsEachOperation accepts the values on the bounds.
TEST_F(Prepare, RefusesWithTheTextOfEachCheck) {
  const std::string key = init_["consensus_public_key"];
  // The longest moniker accepted. One more letter makes 49 and is refused, even before the bad
  // consensus key in the same request is looked at.
  const std::string moniker48(48, 'm');
  struct Case {
    const char* why;
    // A braced list of pairs whose first members are strings becomes a JSON object, which is what
    // Request walks through.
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
    // A refusal must leave standard output empty, so that a caller does not take part of an answer
    // for a transaction.
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, c.err + "\n");
  }
}

// Each input gets past the checks of the action and the amount and fails in a decoder, whose text
// must come through unchanged. "AAAA" is valid base64 for three bytes, so here the key parser
// refuses it, whereas "AAA" in the test above fails as base64.
TEST_F(Prepare, PassesOnTheErrorsOfTheDecoders) {
  struct Case {
    const char* why;
    json fields;
    std::string err;
  };
  std::string mixed_case = Recipient();
  // Index 7 is the first character after "cosmos1". The address bytes 0x5A begin with the bits
  // 01011, value 11, which bech32 writes as 't'; being a letter and not a digit, it really changes
  // case.
  mixed_case[7] = static_cast<char>(std::toupper(static_cast<unsigned char>(mixed_case[7])));
  const Case cases[] = {
      {"recipient under another prefix", {{"action", "send"}, {"amount_uvyr", 5}, {"recipient", init_["operator"]}},
       "invalid Bech32 prefix; expected cosmos, got cosmosvaloper"},
      {"recipient not bech32", {{"action", "send"}, {"amount_uvyr", 5}, {"recipient", "cosmos1"}},
       "decoding bech32 failed: invalid bech32 string length 7"},
      {"recipient in mixed case", {{"action", "send"}, {"amount_uvyr", 5}, {"recipient", mixed_case}},
       "decoding bech32 failed: string not all lowercase or all uppercase"},
      {"consensus key of the wrong length",
       {{"action", "register"}, {"amount_uvyr", 1000000}, {"moniker", "m"}, {"consensus_public_key", "AAAA"}},
       "invalid hybrid public key length or version"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Outcome o = Run(Request(c.fields));
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, c.err + "\n");
  }
}

// Damaged content, a file that is no vault and a file over the size limit all give the text of a
// wrong passphrase, so the message does not tell them apart. A missing file is reported by its
// path instead, and a vault that opens onto something other than a key gives the envelope's error.
TEST_F(Prepare, EveryVaultProblemReadsTheSame) {
  TempDir other;
  const std::string vault = platform::ToString(*platform::ReadFileLimited(dir_ + "/operator.vault.json", 30000));
  json altered = json::parse(vault);
  // The 16 characters are well-formed base64 for 12 bytes, so the file still parses as a vault,
  // but the nonce is no longer the one it was sealed with.
  altered["nonce"] = "AAAAAAAAAAAAAAAA";
  const std::pair<const char*, std::string> vaults[] = {
      {"changed nonce", altered.dump()},
      {"not JSON", "not json"},
      {"oversized", vault + std::string(20000, ' ')},
  };
  for (const auto& [why, text] : vaults) {
    SCOPED_TRACE(why);
    // The description doubles as the directory name, so each has to be unique and free of slashes.
    const std::string dir = other.path() + "/" + why;
    ASSERT_TRUE(platform::MakeDir(dir, 0700));
    ASSERT_TRUE(exclusive(dir + "/operator.vault.json", platform::AsBytes(text)));
    Outcome o = Run(Request({{"dir", dir}, {"action", "unjail"}}));
    EXPECT_EQ(o.err, "operator vault could not be unlocked\n");
    EXPECT_EQ(o.status, 1);
  }

  // The parent directory itself holds no vault, which makes it serve as the missing case.
  Outcome missing = Run(Request({{"dir", other.path()}, {"action", "unjail"}}));
  EXPECT_EQ(missing.err, "open " + other.path() + "/operator.vault.json: no such file or directory\n");

  // A vault that opens but holds no key envelope: the envelope's own error, not the vault's.
  const std::string bad = other.path() + "/bad-envelope";
  ASSERT_TRUE(platform::MakeDir(bad, 0700));
  // Sealed with the right passphrase, so unlocking succeeds and the failure can come only from
  // parsing what is inside.
  auto sealed = encrypt(platform::AsBytes("not an envelope"), kPassphrase);
  ASSERT_TRUE(sealed);
  ASSERT_TRUE(exclusive(bad + "/operator.vault.json", *sealed));
  Outcome envelope = Run(Request({{"dir", bad}, {"action", "unjail"}}));
  EXPECT_EQ(envelope.status, 1);
  EXPECT_EQ(envelope.err, "invalid private key envelope\n");
}

// A FIFO and a directory stand where the vault should be. Both must be refused by kind, with the
// same text, before the tool tries to read from them.
TEST_F(Prepare, RefusesAVaultThatIsNotARegularFile) {
  TempDir other;
  const std::string fifo_dir = other.path() + "/fifo", dir_dir = other.path() + "/dir";
  ASSERT_TRUE(platform::MakeDir(fifo_dir, 0700));
  ASSERT_TRUE(platform::MakeDir(dir_dir, 0700));
  ASSERT_EQ(::mkfifo((fifo_dir + "/operator.vault.json").c_str(), 0600), 0);
  ASSERT_TRUE(platform::MakeDir(dir_dir + "/operator.vault.json", 0700));
  // A writer that stays silent: reading the FIFO would wait for ever.
  const int writer = ::open((fifo_dir + "/operator.vault.json").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  // Linux opens a FIFO for reading and writing without waiting for a peer. While this descriptor
  // stays open the FIFO has a writer, so a read in the tool would block and not see the end of the
  // file.
  ASSERT_GE(writer, 0);
  for (const std::string& dir : {fifo_dir, dir_dir}) {
    SCOPED_TRACE(dir);
    RunOptions options;
    // Turns a tool that does wait on the FIFO into a failed test instead of a test run that hangs.
    options.timeout_seconds = 20;
    const Outcome o = RunTool({"prepare"}, Request({{"dir", dir}, {"action", "unjail"}}).dump(), options);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "open " + dir + "/operator.vault.json: not a regular file\n");
  }
  ::close(writer);
}

// The request with the passphrase written as `passphrase_json` stands in it, quotes excluded: the
// text may hold bytes that are not UTF-8, which a JSON library would refuse to write.
std::string WithRawPassphrase(const json& request, const std::string& passphrase_json) {
  json copy = request;
  // A plain ASCII marker that dump() leaves as it is. Its 12 characters are the count replaced
  // below, and the quotes around it stay. The marker must not occur earlier in the request, since
  // find takes the first match.
  copy["passphrase"] = "@PASSPHRASE@";
  std::string text = copy.dump();
  text.replace(text.find("@PASSPHRASE@"), 12, passphrase_json);
  return text;
}

TEST_F(Prepare, OnlyThePassphraseItselfUnlocks) {
  // A vault made with the text U+FFFD U+FFFD U+FFFD U+FFFD, which four invalid bytes read as.
  TempDir other;
  // Each U+FFFD takes 3 bytes in UTF-8, so the four make 12, just enough for a passphrase.
  const std::string replacement_text = "\uFFFD\uFFFD\uFFFD\uFFFD";
  // Takes the key envelope out of the suite's vault and seals it again under the other passphrase,
  // so both directories hold the same key and differ in what unlocks them.
  auto envelope = decrypt(*platform::ReadFileLimited(dir_ + "/operator.vault.json", 30000), kPassphrase);
  ASSERT_TRUE(envelope);
  const std::string replaced_dir = other.path() + "/replaced";
  ASSERT_TRUE(platform::MakeDir(replaced_dir, 0700));
  auto replaced_vault = encrypt(*envelope, replacement_text);
  ASSERT_TRUE(replaced_vault);
  ASSERT_TRUE(exclusive(replaced_dir + "/operator.vault.json", *replaced_vault));

  struct Case {
    const char* why;
    std::string dir;
    std::string passphrase_json;
    std::string err;
  };
  const std::string locked = "operator vault could not be unlocked\n";
  // Timeout 0 serves as a probe. The vault is opened before the timeout is checked, so this text
  // proves that the passphrase worked, and nothing has to be signed to show it.
  const std::string opened = "a transaction timeout is required\n";  // the vault opened, the next check fails
  const Case cases[] = {
      {"the passphrase", dir_, kPassphrase, opened},
      {"the passphrase and a NUL", dir_, std::string(kPassphrase) + "\\u0000", locked},
      {"the passphrase and three NULs", dir_, std::string(kPassphrase) + "\\u0000\\u0000\\u0000", locked},
      {"the replacement characters themselves", replaced_dir, replacement_text, opened},
      {"the same, escaped", replaced_dir, "\\ufffd\\ufffd\\ufffd\\ufffd", opened},
      {"four invalid bytes", replaced_dir, "\xff\xff\xff\xff", locked},
      {"four other invalid bytes", replaced_dir, "\x80\x81\xfe\xc0", locked},
      {"four lone surrogates", replaced_dir, "\\ud800\\udc00\\udfff\\udbff", locked},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const Outcome o = RunTool({"prepare"}, WithRawPassphrase(Request({{"dir", c.dir}, {"timeout_height", 0}}),
                                                             c.passphrase_json));
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, c.err);
  }
}

// The request is valid, so all goes well until the answer is written. The text is the bare write
// error, without the sentence on new keys that init puts before it.
TEST_F(Prepare, AnAnswerThatCannotBeWrittenIsAnError) {
  RunOptions options;
  options.close_stdout = true;
  const Outcome o = RunTool({"prepare"}, Request({{"action", "unjail"}}).dump(), options);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "write standard output: bad file descriptor\n");
}


// The transaction of an answer, checked field by field; returns its decoded body.
cosmos::tx::v1beta1::TxBody CheckTransaction(const json& answer, const json& init, uint64_t account_number,
                                             uint64_t sequence, uint64_t timeout) {
  // The checks here use EXPECT and not ASSERT, because ASSERT returns without a value and this
  // function returns one. Where a later step needs an earlier result, an if or an early return
  // guards it instead.
  EXPECT_EQ(answer["account"], init["account"]);
  EXPECT_EQ(answer["operator"], init["operator"]);
  EXPECT_EQ(answer["sequence"], sequence);
  EXPECT_EQ(answer["timeout_height"], timeout);
  const Bytes tx = Base64(answer["tx_base64"]);
  // The hash is taken over the raw transaction bytes, not over their base64 text, and is written
  // in upper-case hex.
  EXPECT_EQ(answer["tx_hash"], platform::hex::EncodeUpper(platform::Sha256(tx)));

  // The project's decoder, with its layout and unknown-field checks, takes it back unchanged.
  auto decoded = sdk::x::auth::tx::DecodeTx(ReaderCodec(), tx);
  EXPECT_TRUE(decoded.has_value()) << (decoded ? "" : decoded.error().text());
  // TxRaw leaves the body and the auth info as undecoded bytes, exactly as they were signed. The
  // decoder must report those same bytes, and encoding its result must reproduce the whole
  // transaction.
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
  // The timeout height is the one body option the tool sets. Memo, unordered flag, timestamp and
  // extension options must all stay at their defaults, as must tip, payer and granter further
  // down.
  EXPECT_EQ(body.timeout_height(), timeout);
  EXPECT_EQ(body.memo(), "");
  EXPECT_FALSE(body.unordered());
  EXPECT_FALSE(body.has_timeout_timestamp());
  EXPECT_EQ(body.extension_options_size(), 0);
  EXPECT_EQ(body.non_critical_extension_options_size(), 0);
  EXPECT_FALSE(auth.has_tip());
  EXPECT_EQ(auth.fee().payer(), "");
  EXPECT_EQ(auth.fee().granter(), "");
  // Gas limit and fee do not depend on the operation: one coin of 100 uvyr each time.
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
    // Mode 1 is SIGN_MODE_DIRECT: the signature covers the serialized body and auth info
    // themselves, which is why the sign document below can be rebuilt from the raw bytes.
    EXPECT_EQ(info.mode_info().single().mode(), 1);
    EXPECT_EQ(info.public_key().type_url(), "/cosmos.crypto.hybrid.PubKey");
    cosmos::crypto::hybrid::PubKey key;
    EXPECT_TRUE(key.ParseFromString(info.public_key().value()));
    // It must be the account key that signs, not the consensus key, which init returns beside it.
    EXPECT_EQ(platform::base64::Encode(platform::AsBytes(key.key())), init["account_public_key"]);
  }
  EXPECT_EQ(raw.signatures_size(), 1);
  // Without exactly one signature the index 0 below could be out of range, so the remaining checks
  // are skipped.
  if (raw.signatures_size() != 1) return body;
  // An Ed25519 signature has 64 bytes and an ML-DSA-65 one 3309; with one byte more that is 3374.
  EXPECT_EQ(raw.signatures(0).size(), 3374u);

  // The signature verifies over the direct sign document rebuilt from the transaction's own bytes.
  const sdk::crypto::keys::hybrid::PubKey key(Base64(init["account_public_key"]));
  // Chain identifier and account number are signed but do not appear in the transaction, so the
  // caller has to pass the account number used in the request.
  auto doc = sdk::types::tx::Marshal(sdk::types::tx::NewSignDoc(
      platform::AsBytes(raw.body_bytes()), platform::AsBytes(raw.auth_info_bytes()), "vyr-lab-test-1", account_number));
  EXPECT_TRUE(doc.has_value());
  if (doc) {
    EXPECT_TRUE(key.VerifySignature(*doc, platform::AsBytes(raw.signatures(0))));
  }
  auto other_account = sdk::types::tx::Marshal(sdk::types::tx::NewSignDoc(
      platform::AsBytes(raw.body_bytes()), platform::AsBytes(raw.auth_info_bytes()), "vyr-lab-test-1",
      account_number + 1));
  // The counterpart of the check above: the same signature must fail for another account number,
  // or the number would not be covered at all. For the largest value the addition wraps to 0,
  // which still differs.
  if (other_account) {
    EXPECT_FALSE(key.VerifySignature(*other_account, platform::AsBytes(raw.signatures(0))));
  }
  return body;
}

using MessagePtr = std::shared_ptr<const google::protobuf::Message>;

// A Coin carries its amount as decimal text, so the expected value is passed as a string too.
cosmos::base::v1beta1::Coin Uvyr(const std::string& amount) {
  cosmos::base::v1beta1::Coin coin;
  coin.set_denom("uvyr");
  coin.set_amount(amount);
  return coin;
}

// Takes the message by value, so the caller's object stays usable, and hands it out through the
// common base type. That lets one list hold messages of different kinds.
template <class M>
MessagePtr Msg(M message) {
  return std::make_shared<M>(std::move(message));
}

// Each packed message decodes, as the type its URL names, to exactly the expected message: every
// field, and nothing its schema does not know.
void ExpectMessages(const cosmos::tx::v1beta1::TxBody& body, const std::vector<MessagePtr>& expected) {
  // In this void function an ASSERT ends just the function; the calling test goes on to its next
  // case.
  ASSERT_EQ(body.messages_size(), static_cast<int>(expected.size()));
  for (int i = 0; i < body.messages_size(); ++i) {
    SCOPED_TRACE(i);
    const auto& any = body.messages(i);
    EXPECT_EQ(any.type_url(), "/" + expected[i]->GetDescriptor()->full_name());
    // New() makes an empty message of the same concrete type as the expected one, and the
    // unique_ptr takes ownership of it.
    std::unique_ptr<google::protobuf::Message> got(expected[i]->New());
    ASSERT_TRUE(got->ParseFromString(any.value()));
    // Counts unknown fields at the top level of the message only.
    EXPECT_EQ(got->GetReflection()->GetUnknownFields(*got).field_count(), 0);
    std::string diff;
    google::protobuf::util::MessageDifferencer differencer;
    // Has to be set before Compare, which fills the string; it then names the differing fields if
    // the check fails.
    differencer.ReportDifferencesToString(&diff);
    EXPECT_TRUE(differencer.Compare(*expected[i], *got)) << diff;
  }
}

// Each case states its message in full, and ExpectMessages compares all of it, so a field set by
// mistake fails as well as a missing one. The amounts sit on the bounds where there is one: 1 and
// 1101000000 for send, 1 for delegate, 1101000000 for undelegate and 1000000 for register.
TEST_F(Prepare, SignsEachOperation) {
  const std::string account = init_["account"], operator_address = init_["operator"];
  // A recipient in upper case is valid bech32; the message carries the text as given.
  std::string upper_recipient = Recipient();
  // The whole address is raised, prefix included, since bech32 refuses a mixture of cases.
  for (char& ch : upper_recipient) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));

  const auto send = [&](const std::string& to, const std::string& amount) {
    cosmos::bank::v1beta1::MsgSend msg;
    msg.set_from_address(account);
    msg.set_to_address(to);
    *msg.add_amount() = Uvyr(amount);
    return Msg(msg);
  };
  cosmos::staking::v1beta1::MsgDelegate delegate;
  delegate.set_delegator_address(account);
  delegate.set_validator_address(operator_address);
  *delegate.mutable_amount() = Uvyr("1");
  cosmos::staking::v1beta1::MsgUndelegate undelegate;
  undelegate.set_delegator_address(account);
  undelegate.set_validator_address(operator_address);
  *undelegate.mutable_amount() = Uvyr("1101000000");

  cosmos::staking::v1beta1::MsgCreateValidator create;
  // Two limits at once: 48 characters is the longest moniker allowed, and '~' is the last
  // printable ASCII character.
  create.mutable_description()->set_moniker(std::string(48, '~'));  // and nothing else of the description
  // The commission rates travel as whole numbers scaled by 10^18, so 0.10 becomes 10^17, a 1
  // followed by 17 zeros.
  create.mutable_commission()->set_rate("100000000000000000");       // 0.10 as an 18-place decimal
  create.mutable_commission()->set_max_rate("200000000000000000");   // 0.20
  create.mutable_commission()->set_max_change_rate("10000000000000000");  // 0.01
  create.set_min_self_delegation("1000000");
  create.set_validator_address(operator_address);  // the delegator address stays empty
  // The validator's key is packed as ConsensusPubKey, a different type from the PubKey of the
  // signer. It carries the decoded bytes, not the base64 text of the request.
  cosmos::crypto::hybrid::ConsensusPubKey consensus_key;
  consensus_key.set_key(platform::ToString(Base64(init_["consensus_public_key"])));
  create.mutable_pubkey()->set_type_url("/cosmos.crypto.hybrid.ConsensusPubKey");
  create.mutable_pubkey()->set_value(consensus_key.SerializeAsString());
  *create.mutable_value() = Uvyr("1000000");

  // Its case sends an amount of -5, which send would refuse. Unjail takes no amount, so the value
  // must neither stop the request nor show up in the message.
  cosmos::slashing::v1beta1::MsgUnjail unjail;
  unjail.set_validator_addr(operator_address);
  cosmos::distribution::v1beta1::MsgWithdrawDelegatorReward reward;
  reward.set_delegator_address(account);
  reward.set_validator_address(operator_address);
  cosmos::distribution::v1beta1::MsgWithdrawValidatorCommission commission;
  commission.set_validator_address(operator_address);

  struct Case {
    json fields;
    // Written out as literals, because ExpectMessages derives its URL from the compiled schema. A
    // renamed type would change both sides of that comparison but not these strings.
    std::vector<std::string> type_urls;
    std::vector<MessagePtr> messages;
  };
  const Case cases[] = {
      {{{"action", "send"}, {"amount_uvyr", 1}, {"recipient", Recipient()}},
       {"/cosmos.bank.v1beta1.MsgSend"},
       {send(Recipient(), "1")}},
      {{{"action", "send"}, {"amount_uvyr", 1101000000}, {"recipient", Recipient()}},
       {"/cosmos.bank.v1beta1.MsgSend"},
       {send(Recipient(), "1101000000")}},
      {{{"action", "send"}, {"amount_uvyr", 77}, {"recipient", upper_recipient}},
       {"/cosmos.bank.v1beta1.MsgSend"},
       {send(upper_recipient, "77")}},
      {{{"action", "delegate"}, {"amount_uvyr", 1}}, {"/cosmos.staking.v1beta1.MsgDelegate"}, {Msg(delegate)}},
      {{{"action", "undelegate"}, {"amount_uvyr", 1101000000}},
       {"/cosmos.staking.v1beta1.MsgUndelegate"},
       {Msg(undelegate)}},
      {{{"action", "register"},
        {"amount_uvyr", 1000000},
        {"moniker", std::string(48, '~')},
        {"consensus_public_key", init_["consensus_public_key"]}},
       {"/cosmos.staking.v1beta1.MsgCreateValidator"},
       {Msg(create)}},
      {{{"action", "unjail"}, {"amount_uvyr", -5}}, {"/cosmos.slashing.v1beta1.MsgUnjail"}, {Msg(unjail)}},
      {{{"action", "withdraw"}},
       {"/cosmos.distribution.v1beta1.MsgWithdrawDelegatorReward",
        "/cosmos.distribution.v1beta1.MsgWithdrawValidatorCommission"},
       {Msg(reward), Msg(commission)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields.dump());
    Outcome o = Run(Request(c.fields));
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    ASSERT_EQ(o.out.back(), '\n');
    const json answer = json::parse(o.out);
    // CheckTransaction reads exactly six keys, namely account, operator, sequence, timeout_height,
    // tx_base64 and tx_hash, so a count of six leaves no room for another.
    EXPECT_EQ(answer.size(), 6u);
    const auto body = CheckTransaction(answer, init_, 7, 3, 1000);
    ASSERT_EQ(body.messages_size(), static_cast<int>(c.type_urls.size()));
    for (int i = 0; i < body.messages_size(); ++i) EXPECT_EQ(body.messages(i).type_url(), c.type_urls[i]);
    // The order counts as well: withdraw puts the delegator's reward first and the validator's
    // commission second, both in a single transaction under one signature.
    ExpectMessages(body, c.messages);
  }
}

// Two runs must sign the same body and auth info, yet give different signatures and so different
// hashes. Sequence 0 and account number 0, the values of a new account, must be accepted and not
// taken for missing fields.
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

// The maximum, 18446744073709551615, fits neither a signed 64-bit integer nor a double exactly. It
// comes through unchanged only if the counters stay unsigned 64-bit from the request to the answer
// and the signed bytes.
TEST_F(Prepare, LargestCountersRoundTrip) {
  const uint64_t max = UINT64_MAX;
  Outcome o = Run(Request({{"action", "unjail"}, {"sequence", max}, {"timeout_height", max}, {"account_number", max}}));
  ASSERT_EQ(o.status, 0) << o.err;
  CheckTransaction(json::parse(o.out), init_, max, max, max);
}

TEST_F(Prepare, ReadsNoOpenSslConfiguration) {
  // A configuration that allows FIPS-approved algorithms only, from a provider not even installed.
  TempDir other;
  const std::string config = other.path() + "/openssl.cnf";
  // The stream is a temporary, so it is flushed and closed at the end of this statement, and the
  // file is complete before the tool starts.
  std::ofstream(config) << "openssl_conf = openssl_init\n"
                           "[openssl_init]\nproviders = provider_sect\nalg_section = algorithm_sect\n"
                           "[provider_sect]\nfips = fips_sect\n"
                           "[fips_sect]\nactivate = 1\n"
                           "[algorithm_sect]\ndefault_properties = fips=yes\n";
  RunOptions options;
  // OpenSSL looks in this variable for the path of its configuration. A tool that read the file
  // would then ask for FIPS implementations alone and find no algorithm to work with.
  options.env = {{"OPENSSL_CONF", config}};
  const Outcome made = RunTool({"init"}, json{{"dir", other.path() + "/op"}, {"passphrase", kPassphrase}}.dump(), options);
  EXPECT_EQ(made.status, 0) << made.err;
  // Works on the suite's vault, not on the one just made, so signing is tested even if the init
  // above has failed.
  const Outcome signed_tx = RunTool({"prepare"}, Request({{"action", "unjail"}}).dump(), options);
  ASSERT_EQ(signed_tx.status, 0) << signed_tx.err;
  CheckTransaction(json::parse(signed_tx.out), init_, 7, 3, 1000);
}

}  // namespace
}  // namespace vyrop::testing
