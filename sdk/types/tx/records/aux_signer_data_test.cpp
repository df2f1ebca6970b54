/*
 * Follows a public key from its packed wire form to the typed key in a signature record, for a
 * bare sign document and for one inside signer data. Documents start with a key that is packed but
 * not unpacked, so the tests can tell the state before UnpackInterfaces from the state after it.
 * Several tests then edit the record to show that it, and not the value kept beside it, decides
 * what PublicKey returns.
 */
#include "sdk/types/tx/records/aux_signer_data.h"

#include <gtest/gtest.h>

#include "sdk/codec/types/interface_registry.h"
#include "sdk/types/errors/errors.h"
#include "sdk/types/tx/records/key_fixture_test.h"

namespace sdk::types::tx::records {
namespace {

using testing::TestKey;

// Ties TestKey to the account key interface; unpacking a key of another type URL against this
// registry fails.
std::unique_ptr<codec::types::InterfaceRegistry> Registry() {
  auto registry = codec::types::InterfaceRegistry::New();
  registry->RegisterInterface<crypto::types::PubKey, TestKey>("cosmos.crypto.PubKey");
  return registry;
}

// ToProto carries the type URL and the bytes but not the typed key, so a class built on this
// document has no cached value until it is unpacked.
pb::SignDocDirectAux Doc() {
  pb::SignDocDirectAux doc;
  doc.set_body_bytes("body");
  *doc.mutable_public_key() = Any::New(std::make_shared<TestKey>("k"))->ToProto();
  return doc;
}

TEST(SignDocDirectAux, UnpacksItsKeyAndChecksItself) {
  SignDocDirectAux doc(Doc());
  EXPECT_TRUE(doc.ValidateBasic().has_value());
  EXPECT_EQ(doc.PublicKey()->cached_value(), nullptr);
  ASSERT_TRUE(doc.UnpackInterfaces(*Registry()).has_value());
  const auto key = std::dynamic_pointer_cast<crypto::types::PubKey>(doc.PublicKey()->cached_value());
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->String(), "TestKey{k}");

  // This clears the key in the record and leaves the Any beside it in place, yet PublicKey must
  // report none. The body bytes are still set, so ValidateBasic gets past them and refuses the
  // key.
  doc.mutable_record().clear_public_key();
  EXPECT_FALSE(doc.PublicKey().has_value());
  const auto refused = doc.ValidateBasic();
  ASSERT_FALSE(refused.has_value());
  EXPECT_TRUE(errors::Is(refused.error(), errors::ErrInvalidPubKey));
  EXPECT_TRUE(doc.UnpackInterfaces(*Registry()).has_value()) << "no key, nothing to unpack";
}

TEST(AuxSignerData, UnpacksTheKeyOfItsDocument) {
  pb::AuxSignerData record;
  record.set_address("cosmos1qypqxpq9qcrsszg2pvxq6rs0zqg3yyc5lzv7xu");
  record.set_mode(cosmos::tx::signing::v1beta1::SIGN_MODE_DIRECT_AUX);
  record.set_sig("sig");
  *record.mutable_sign_doc() = Doc();
  AuxSignerData data(record);
  EXPECT_TRUE(data.ValidateBasic().has_value());
  ASSERT_TRUE(data.UnpackInterfaces(*Registry()).has_value());
  EXPECT_NE(data.PublicKey()->cached_value(), nullptr);

  // The kept Any still holds the old type URL and its typed key. Because the two no longer match,
  // the second unpacking starts from the edited record and fails in the registry instead of
  // succeeding with the old key.
  data.mutable_record().mutable_sign_doc()->mutable_public_key()->set_type_url("/vyrop.Unknown");
  const auto failed = data.UnpackInterfaces(*Registry());
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().text(),
            "no concrete type registered for type URL /vyrop.Unknown against interface *cosmos.crypto.PubKey");

  // With no document there is nothing to unpack, which counts as success.
  AuxSignerData without_doc;
  EXPECT_TRUE(without_doc.UnpackInterfaces(*Registry()).has_value());
  EXPECT_FALSE(without_doc.PublicKey().has_value());
}

TEST(AuxSignerData, GivesItsSignatureRecord) {
  pb::AuxSignerData record;
  // The record has no address, and GetSignatureV2 does not run ValidateBasic, so the mode passes
  // into the signature data unchanged.
  record.set_mode(cosmos::tx::signing::v1beta1::SIGN_MODE_LEGACY_AMINO_JSON);
  record.set_sig("sig");
  *record.mutable_sign_doc() = Doc();
  record.mutable_sign_doc()->set_sequence(9);

  AuxSignerData data(record);
  ASSERT_TRUE(data.UnpackInterfaces(*Registry()).has_value());
  const auto sig = data.GetSignatureV2();
  ASSERT_TRUE(sig.has_value());
  EXPECT_EQ(sig->PubKey->String(), "TestKey{k}");
  EXPECT_EQ(sig->Sequence, 9u);
  const auto& single = dynamic_cast<const signing::SingleSignatureData&>(*sig->Data);
  EXPECT_EQ(single.SignMode, cosmos::tx::signing::v1beta1::SIGN_MODE_LEGACY_AMINO_JSON);
  EXPECT_EQ(single.Signature, platform::ToBytes("sig"));
}

TEST(AuxSignerData, NeedsAnUnpackedAccountKey) {
  pb::AuxSignerData with_key;
  *with_key.mutable_sign_doc() = Doc();
  pb::AuxSignerData no_key = with_key;
  no_key.mutable_sign_doc()->clear_public_key();
  struct Case {
    const char* why;
    pb::AuxSignerData record;
  };
  // In the first case an Any exists but has no cached value; in the other two there is no Any at
  // all. All three read as "<nil>" in the error.
  const Case cases[] = {{"never unpacked", with_key}, {"no key", no_key}, {"no document", pb::AuxSignerData()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const auto got = AuxSignerData(c.record).GetSignatureV2();
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().text(), "expected cosmos.crypto.PubKey, got <nil>: invalid type");
    EXPECT_TRUE(errors::Is(got.error(), errors::ErrInvalidType));
  }

}

}  // namespace
}  // namespace sdk::types::tx::records
