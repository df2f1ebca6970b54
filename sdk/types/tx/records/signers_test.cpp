/*
 * Checks who signs a transaction and who pays its fee, using real bech32 codecs and a test message
 * with a signer field. The helpers build a codec for the account and validator prefixes and a
 * transaction from a list of signer texts plus an optional payer and granter. GetSigners is
 * expected to return codec errors, while FeePayer and FeeGranter answer with empty bytes when they
 * cannot tell.
 */
#include <gtest/gtest.h>

#include "sdk/codec/proto_codec.h"
#include "sdk/types/bech32_codec.h"
#include "sdk/types/tx/records/tx.h"
#include "vyrop/test/signing.pb.h"

namespace sdk::types::tx::records {
namespace {

using platform::Bytes;

// The bytes 1..20 and 21..40 and their account texts.
constexpr char kA[] = "cosmos1qypqxpq9qcrsszg2pvxq6rs0zqg3yyc5lzv7xu";
constexpr char kB[] = "cosmos1z5tpwxqergd3c8g7ruszzg3rysjjvfegg8csw2";
// The same 20 bytes as kA under the validator prefix, so an account codec refuses it for its
// prefix and not for its content.
constexpr char kOperatorA[] = "cosmosvaloper1qypqxpq9qcrsszg2pvxq6rs0zqg3yyc56kct20";

// Range(1) gives the bytes 1 to 20, the address behind kA, and Range(21) gives 21 to 40, the
// address behind kB.
Bytes Range(uint8_t first) {
  Bytes bytes(20);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(first + i);
  return bytes;
}

std::unique_ptr<codec::ProtoCodec> Codec() {
  x::tx::signing::Options options;
  options.address_codec = std::make_shared<Bech32Codec>("cosmos");
  options.validator_address_codec = std::make_shared<Bech32Codec>("cosmosvaloper");
  auto registry = codec::types::InterfaceRegistry::NewWithOptions(x::tx::signing::GlobalFiles(), std::move(options));
  if (!registry) platform::fatal(registry.error().text());
  return codec::NewProtoCodec(std::shared_ptr<codec::types::InterfaceRegistry>(std::move(*registry)));
}

// Makes one message per signer text, in order. The fee record is created even when payer and
// granter are empty, so "no payer" here means an empty text in a present fee, unlike a plain Tx().
Tx TxSignedBy(std::initializer_list<const char*> signers, const char* payer = "", const char* granter = "") {
  std::vector<MsgPtr> msgs;
  for (const char* signer : signers) {
    vyrop::test::TwoSigners msg;
    msg.set_single(signer);
    msgs.push_back(codec::types::MakeMsg(msg));
  }
  Tx tx;
  tx.SetMessages(*SetMsgs(msgs));
  tx.mutable_record().mutable_auth_info()->mutable_fee()->set_payer(payer);
  tx.mutable_record().mutable_auth_info()->mutable_fee()->set_granter(granter);
  return tx;
}

TEST(TxSigners, EachAddressOnceWithThePayerLast) {
  const auto cdc = Codec();
  struct Case {
    const char* why;
    Tx tx;
    std::vector<Bytes> want;
  };
  // An address keeps the place of its first appearance. With signers kA, kA and payer kB, the
  // first message adds 1..20, the second adds nothing and the payer adds 21..40. The case kB, kA
  // shows that the result is not sorted.
  const Case cases[] = {
      {"two messages, one signer", TxSignedBy({kA, kA}), {Range(1)}},
      {"a payer equal to the signer", TxSignedBy({kA, kA}, kA), {Range(1)}},
      {"a different payer", TxSignedBy({kA, kA}, kB), {Range(1), Range(21)}},
      {"two signers in message order", TxSignedBy({kB, kA}), {Range(21), Range(1)}},
      {"no messages, only a payer", TxSignedBy({}, kB), {Range(21)}},
      {"nothing at all", Tx(), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const auto got = c.tx.GetSigners(*cdc);
    ASSERT_TRUE(got.has_value()) << got.error().text();
    EXPECT_EQ(got->signers, c.want);
    // Messages are not merged as signers are: two messages by kA give one signer but still two
    // messages.
    ASSERT_EQ(got->msgs.size(), static_cast<size_t>(c.tx.record().body().messages_size()));
    for (const auto& msg : got->msgs) EXPECT_EQ(msg->GetDescriptor()->full_name(), "vyrop.test.TwoSigners");
  }
}

TEST(TxSigners, ErrorsOfTheCodecsAreReturned) {
  const auto cdc = Codec();
  const auto bad_signer = TxSignedBy({kOperatorA});
  const auto got = bad_signer.GetSigners(*cdc);
  ASSERT_FALSE(got.has_value());
  EXPECT_NE(got.error().text().find("hrp does not match bech32 prefix"), std::string::npos) << got.error().text();

  // The signer is valid here, so the error can come only from the payer's address.
  const auto bad_payer = TxSignedBy({kA}, kOperatorA);
  const auto payer = bad_payer.GetSigners(*cdc);
  ASSERT_FALSE(payer.has_value());
  EXPECT_NE(payer.error().text().find("hrp does not match bech32 prefix"), std::string::npos) << payer.error().text();
}

TEST(TxSigners, FeePayerAndGranter) {
  const auto cdc = Codec();
  // An empty payer falls back to the first signer, while kB as payer takes precedence over signer
  // kA. A payer that cannot be read gives empty bytes and does not fall back to the signer.
  EXPECT_EQ(TxSignedBy({kA}).FeePayer(*cdc), Range(1)) << "the first signer";
  EXPECT_EQ(TxSignedBy({kA}, kB).FeePayer(*cdc), Range(21));
  EXPECT_TRUE(TxSignedBy({kA}, "nonsense").FeePayer(*cdc).empty()) << "no answer, and no stop";
  EXPECT_TRUE(Tx().FeePayer(*cdc).empty()) << "no signer";
  EXPECT_TRUE(TxSignedBy({kOperatorA}).FeePayer(*cdc).empty()) << "the signers cannot be read";

  // The granter has no such fallback: an empty text gives empty bytes even though the transaction
  // has a signer.
  EXPECT_TRUE(TxSignedBy({kA}).FeeGranter(*cdc).empty());
  EXPECT_EQ(TxSignedBy({kA}, "", kB).FeeGranter(*cdc), Range(21));
  EXPECT_TRUE(TxSignedBy({kA}, "", "nonsense").FeeGranter(*cdc).empty());
}

}  // namespace
}  // namespace sdk::types::tx::records
