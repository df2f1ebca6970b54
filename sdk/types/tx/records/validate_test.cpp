/*
 * Checks the refusals of the stateless validators by exact text and by error kind. Each table row
 * starts from a freshly built valid record, lets its edit damage it, and passes the result to
 * ExpectRefusal. Many rows break several things at once, so that the wanted text shows which check
 * ran first. Changing the order of the checks therefore fails these tests even when every check is
 * still there.
 */
#include "sdk/types/tx/records/validate.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "sdk/types/errors/errors.h"

namespace sdk::types::tx::records {
namespace {

namespace errors = types::errors;
using cosmos::tx::signing::v1beta1::SignMode;

constexpr char kAccount[] = "cosmos1qypqxpq9qcrsszg2pvxq6rs0zqg3yyc5lzv7xu";
// The human-readable prefix here is cosmosvaloper, so as a fee payer this address is refused for
// its prefix, not for being malformed.
constexpr char kOperator[] = "cosmosvaloper1qypqxpq9qcrsszg2pvxq6rs0zqg3yyc56kct20";

// The baseline that the edits break. Calling mutable_body() is enough to make the body present
// although it stays empty, and no payer is set because a fee without one is valid. The single
// coin, 500uvyr, sits at index 0, where several rows rewrite it.
pb::Tx ValidTx() {
  pb::Tx tx;
  tx.mutable_body();
  auto* fee = tx.mutable_auth_info()->mutable_fee();
  fee->set_gas_limit(200000);
  auto* coin = fee->add_amount();
  coin->set_denom("uvyr");
  coin->set_amount("500");
  tx.add_signatures("sig");
  return tx;
}

// What a failed check must look like. An empty kind means that the error must carry no kind at
// all, not that the kind is left unchecked.
struct Refusal {
  std::string text;
  std::optional<platform::Error> kind;
};

// Compares one result with the wanted refusal. A fatal assertion returns from this helper only,
// which keeps error() from being read on a success while the caller's loop goes on to its next
// row.
void ExpectRefusal(const platform::Result<void>& got, const Refusal& want) {
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().text(), want.text);
  if (want.kind) {
    EXPECT_TRUE(errors::Is(got.error(), *want.kind));
  } else {
    EXPECT_EQ(got.error().kind(), nullptr) << "a plain error";
  }
}

TEST(TxValidateBasic, AcceptsACompleteRecord) {
  const pb::Tx tx = ValidTx();
  EXPECT_TRUE(ValidateBasic(&tx).has_value());
  // The payer is optional, but once set it has to be a valid account address.
  pb::Tx with_payer = ValidTx();
  with_payer.mutable_auth_info()->mutable_fee()->set_payer(kAccount);
  EXPECT_TRUE(ValidateBasic(&with_payer).has_value());
  pb::Tx free = ValidTx();
  free.mutable_auth_info()->mutable_fee()->clear_amount();
  // This is 2^63 - 1, the largest value a signed 64-bit integer holds, so the limit itself is
  // accepted. The refusal table uses the next value up, 2^63.
  free.mutable_auth_info()->mutable_fee()->set_gas_limit(9223372036854775807ULL);
  EXPECT_TRUE(ValidateBasic(&free).has_value()) << "no coins, the largest gas limit";
}

TEST(TxValidateBasic, RefusesInOrder) {
  // Each row breaks one thing more than the row below it can see, so the earlier check must win.
  struct Case {
    const char* why;
    // A plain function pointer is enough because none of the lambdas captures anything.
    void (*edit)(pb::Tx&);
    Refusal want;
  };
  // The edits leave later faults in place on purpose. In the first row the body, the auth info and
  // the signatures are all gone, yet only the missing body may be reported.
  const Case cases[] = {
      {"no body", [](pb::Tx& tx) { tx.clear_body(); tx.clear_auth_info(); tx.clear_signatures(); },
       {"missing TxBody", std::nullopt}},
      {"no auth info", [](pb::Tx& tx) { tx.clear_auth_info(); tx.clear_signatures(); },
       {"missing AuthInfo", std::nullopt}},
      {"no fee", [](pb::Tx& tx) { tx.mutable_auth_info()->clear_fee(); tx.clear_signatures(); },
       {"missing fee", std::nullopt}},
      {"gas of 2^63 before a nil coin",
       [](pb::Tx& tx) {
         auto* fee = tx.mutable_auth_info()->mutable_fee();
         // One above the signed maximum. The field is unsigned, so it can hold the value, and it
         // is the validator that has to refuse it.
         fee->set_gas_limit(9223372036854775808ULL);
         // Clearing the amount leaves a coin that has a denomination but no number, which would be
         // refused as a nil coin if the gas check did not come first.
         fee->mutable_amount(0)->clear_amount();
         tx.clear_signatures();
       },
       {"invalid gas supplied; 9223372036854775808 > 9223372036854775807: invalid request",
        errors::ErrInvalidRequest}},
      {"a nil coin before a negative one",
       [](pb::Tx& tx) {
         auto* fee = tx.mutable_auth_info()->mutable_fee();
         // The second coin is negative while the first is stripped of its amount below. The wanted
         // text reads null instead of naming -1zvyr, so the missing amount has to win.
         auto* negative = fee->add_amount();
         negative->set_denom("zvyr");
         negative->set_amount("-1");
         fee->mutable_amount(0)->clear_amount();
         tx.clear_signatures();
       },
       {"invalid fee provided: null: insufficient fee", errors::ErrInsufficientFee}},
      {"a negative coin before the payer",
       [](pb::Tx& tx) {
         auto* fee = tx.mutable_auth_info()->mutable_fee();
         // The refusal prints the amount followed by the denomination from ValidTx, hence -5uvyr.
         // The payer set next is invalid too and must not be reached.
         fee->mutable_amount(0)->set_amount("-5");
         fee->set_payer("nonsense");
         tx.clear_signatures();
       },
       {"invalid fee provided: -5uvyr: insufficient fee", errors::ErrInsufficientFee}},
      {"a validator-operator payer before the signatures",
       [](pb::Tx& tx) {
         // The signatures are removed as well, so this row also shows that the payer is checked
         // before them.
         tx.mutable_auth_info()->mutable_fee()->set_payer(kOperator);
         tx.clear_signatures();
       },
       {"Invalid fee payer address (invalid Bech32 prefix; expected cosmos, got cosmosvaloper): invalid address",
        errors::ErrInvalidAddress}},
      {"no signatures", [](pb::Tx& tx) { tx.clear_signatures(); },
       {"no signatures supplied", errors::ErrNoSignatures}},
  };
  // A missing record is tested outside the table because the edits take a reference and so need a
  // record to work on.
  EXPECT_EQ(ValidateBasic(nullptr).error().text(), "bad Tx");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Built anew for each row, so that no edit carries over into the next one.
    pb::Tx tx = ValidTx();
    c.edit(tx);
    ExpectRefusal(ValidateBasic(&tx), c.want);
  }
}

TEST(TxValidateBasic, NoSignaturesIsTheBareRootError) {
  pb::Tx tx = ValidTx();
  tx.clear_signatures();
  const auto got = ValidateBasic(&tx);
  ASSERT_FALSE(got.has_value());
  // The text must equal that of the root error and the list of causes must be empty, so the error
  // is returned without added context. The auxiliary signer's check differs: it puts "signature
  // cannot be empty" in front of the same root.
  EXPECT_EQ(got.error().text(), errors::ErrNoSignatures.text());
  EXPECT_TRUE(got.error().causes().empty()) << "not wrapped";
}

// The valid auxiliary record the edits start from. Its signature and body bytes are placeholders
// that only have to be non-empty, and a key with a type URL but no value already counts as
// present.
pb::AuxSignerData ValidAuxData() {
  pb::AuxSignerData data;
  data.set_address(kAccount);
  data.set_mode(cosmos::tx::signing::v1beta1::SIGN_MODE_DIRECT_AUX);
  data.set_sig("sig");
  data.mutable_sign_doc()->set_body_bytes("body");
  data.mutable_sign_doc()->mutable_public_key()->set_type_url("/cosmos.crypto.secp256k1.PubKey");
  return data;
}

TEST(AuxSignerDataValidateBasic, AcceptsBothAuxiliaryModes) {
  pb::AuxSignerData data = ValidAuxData();
  EXPECT_TRUE(ValidateBasic(data).has_value());
  // Only the mode changes between the two checks, so a refusal here could come from nothing else.
  data.set_mode(cosmos::tx::signing::v1beta1::SIGN_MODE_LEGACY_AMINO_JSON);
  EXPECT_TRUE(ValidateBasic(data).has_value());
}

TEST(AuxSignerDataValidateBasic, RefusesInOrder) {
  struct Case {
    const char* why;
    void (*edit)(pb::AuxSignerData&);
    Refusal want;
  };
  // As in the transaction table, a row may break a later check too: the first clears the address
  // and also sets a refused mode. The row with mode 5 uses a number that has no enumerator.
  // Protobuf keeps such a value in the field, so it must be refused like a known but unsupported
  // mode.
  const Case cases[] = {
      {"empty address before the mode",
       [](pb::AuxSignerData& d) { d.clear_address(); d.set_mode(cosmos::tx::signing::v1beta1::SIGN_MODE_DIRECT); },
       {"address cannot be empty: invalid request", errors::ErrInvalidRequest}},
      {"direct mode before the signature",
       [](pb::AuxSignerData& d) { d.set_mode(cosmos::tx::signing::v1beta1::SIGN_MODE_DIRECT); d.clear_sig(); },
       {"AuxTxBuilder can only sign with SIGN_MODE_DIRECT_AUX or SIGN_MODE_LEGACY_AMINO_JSON: invalid request",
        errors::ErrInvalidRequest}},
      {"an unnamed mode", [](pb::AuxSignerData& d) { d.set_mode(static_cast<SignMode>(5)); },
       {"AuxTxBuilder can only sign with SIGN_MODE_DIRECT_AUX or SIGN_MODE_LEGACY_AMINO_JSON: invalid request",
        errors::ErrInvalidRequest}},
      {"empty signature before the document",
       [](pb::AuxSignerData& d) { d.clear_sig(); d.clear_sign_doc(); },
       {"signature cannot be empty: no signatures supplied", errors::ErrNoSignatures}},
      {"no document", [](pb::AuxSignerData& d) { d.clear_sign_doc(); },
       {"sign doc cannot be empty: invalid request", errors::ErrInvalidRequest}},
      {"empty body bytes before the key",
       [](pb::AuxSignerData& d) { d.mutable_sign_doc()->clear_body_bytes(); d.mutable_sign_doc()->clear_public_key(); },
       {"body bytes cannot be empty: invalid request", errors::ErrInvalidRequest}},
      {"no public key", [](pb::AuxSignerData& d) { d.mutable_sign_doc()->clear_public_key(); },
       {"public key cannot be empty: invalid pubkey", errors::ErrInvalidPubKey}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // A new record per row keeps the edits independent of each other.
    pb::AuxSignerData data = ValidAuxData();
    c.edit(data);
    ExpectRefusal(ValidateBasic(data), c.want);
  }
}

}  // namespace
}  // namespace sdk::types::tx::records
