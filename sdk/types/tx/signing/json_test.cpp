/*
 * Sends a single and a nested multisignature record through JSON and back, then checks the errors
 * for missing keys and data. Codec supplies a registry that knows the test key, and Records builds
 * equal input on each call, so a test can alter one copy and compare with another.
 */
#include "sdk/types/tx/signing/json.h"

#include <gtest/gtest.h>

#include <string>

#include "sdk/codec/proto_codec.h"
#include "sdk/types/tx/records/key_fixture_test.h"

namespace sdk::types::tx::signing {
namespace {

using crypto::types::bitarray::NewCompactBitArray;
using records::testing::TestKey;
namespace v1beta1 = cosmos::tx::signing::v1beta1;

std::unique_ptr<codec::ProtoCodec> Codec() {
  std::shared_ptr<codec::types::InterfaceRegistry> registry = codec::types::InterfaceRegistry::New();
  registry->RegisterInterface<crypto::types::PubKey, TestKey>("cosmos.crypto.PubKey");
  return codec::NewProtoCodec(registry);
}

// Covers values that are easily lost on the way: the first record has an empty signature, the
// second a sequence of zero and a nested signature under a bit array.
std::vector<SignatureV2> Records() {
  auto bits = NewCompactBitArray(2);
  // Of the two slots only the second is set, which goes with the one nested signature below.
  bits.SetIndex(1, true);
  const auto multi = std::make_shared<MultiSignatureData>(
      bits, std::vector<SignatureDataPtr>{
                std::make_shared<SingleSignatureData>(v1beta1::SIGN_MODE_LEGACY_AMINO_JSON, platform::ToBytes("m"))});
  return {
      {std::make_shared<TestKey>("a"), std::make_shared<SingleSignatureData>(v1beta1::SIGN_MODE_DIRECT, platform::Bytes()), 3},
      {std::make_shared<TestKey>("b"), multi, 0},
  };
}

TEST(SignatureJSON, RoundTrips) {
  const auto cdc = Codec();
  const auto json = MarshalSignatureJSON(*cdc, Records());
  ASSERT_TRUE(json.has_value()) << json.error().text();
  const std::string text = platform::ToString(*json);
  EXPECT_NE(text.find(R"("public_key":{"@type":"/cosmos.crypto.hybrid.PubKey")"), std::string::npos) << text;
  // Protobuf JSON writes 64-bit integers as strings, hence the quotes around the 3.
  EXPECT_NE(text.find(R"("sequence":"3")"), std::string::npos) << text;

  const auto back = UnmarshalSignatureJSON(*cdc, *json);
  ASSERT_TRUE(back.has_value()) << back.error().text();
  ASSERT_EQ(back->size(), 2u);
  // Built again because the keys and data are held by pointer, so they have to be compared by
  // content.
  const auto want = Records();
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE((*back)[i].PubKey->Equals(*want[i].PubKey));
    EXPECT_EQ((*back)[i].Sequence, want[i].Sequence);
  }
  // Casting to a reference throws if the data came back as the other kind, so a mix-up of single
  // and multi cannot pass unnoticed.
  const auto& single = dynamic_cast<const SingleSignatureData&>(*(*back)[0].Data);
  EXPECT_EQ(single.SignMode, v1beta1::SIGN_MODE_DIRECT);
  EXPECT_TRUE(single.Signature.empty());
  const auto& multi = dynamic_cast<const MultiSignatureData&>(*(*back)[1].Data);
  EXPECT_TRUE(multi.BitArray.Equal(dynamic_cast<const MultiSignatureData&>(*want[1].Data).BitArray));
  EXPECT_EQ(dynamic_cast<const SingleSignatureData&>(*multi.Signatures.at(0)).Signature, platform::ToBytes("m"));

  // Written again, the same text.
  EXPECT_EQ(platform::ToString(*MarshalSignatureJSON(*cdc, *back)), text);
}

TEST(SignatureJSON, RecordsWithoutKeyOrDataAreRefused) {
  const auto cdc = Codec();
  auto no_data = Records();
  // The first record is still complete, so this also shows that an error in a later record fails
  // the whole call.
  no_data[1].Data = nullptr;
  EXPECT_EQ(MarshalSignatureJSON(*cdc, no_data).error().text(), "unexpected case <nil>");
  auto no_key = Records();
  no_key[0].PubKey = nullptr;
  EXPECT_EQ(MarshalSignatureJSON(*cdc, no_key).error().text(),
            "expecting non nil value to create a new Any, failed packing protobuf message to Any");

  struct Case {
    const char* why;
    const char* json;
    const char* text;
  };
  // These inputs are written by hand because MarshalSignatureJSON refuses records without a key or
  // data and so cannot produce them.
  const Case cases[] = {
      {"a descriptor without key", R"({"signatures":[{"data":{"single":{"mode":"SIGN_MODE_DIRECT"}}}]})",
       "signature descriptor 0 has no public key"},
      {"a descriptor without data",
       R"({"signatures":[{"public_key":{"@type":"/cosmos.crypto.hybrid.PubKey","key":"YQ=="}}]})",
       "unexpected case <nil>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const auto got = UnmarshalSignatureJSON(*cdc, platform::ToBytes(c.json));
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().text(), c.text);
  }
  // A field name the descriptor does not declare is an error in JSON, whereas the binary sign
  // documents skip unknown fields.
  EXPECT_FALSE(UnmarshalSignatureJSON(*cdc, platform::ToBytes(R"({"signatures":[{"nope":1}]})")).has_value());
}

}  // namespace
}  // namespace sdk::types::tx::signing
