/*
 * Tests the unpacking of validator keys against a real interface registry, and the copying of
 * query requests. The fixture registers ed25519 as the only key type, which makes any other type
 * URL an unknown one. Records are filled with packed keys, unpacked through the response, and then
 * compared by position in PubKeys().
 */
#include "sdk/client/grpc/cmtservice/types.h"

#include <gtest/gtest.h>

#include <string>

#include "sdk/codec/types/interface_registry.h"
#include "sdk/crypto/keys/ed25519/ed25519.h"

namespace sdk::client::grpc::cmtservice {
namespace {

using Ed25519PubKey = sdk::crypto::keys::ed25519::PubKey;

// An ed25519 key's Any as a decoder gives it: type URL and bytes, no typed
// value.
google::protobuf::Any PackedKey(char fill) {
  cosmos::crypto::ed25519::PubKey key;
  // Every byte of the key is the fill character, so a test can tell by its bytes which validator a
  // key came from.
  key.set_key(std::string(32, fill));
  google::protobuf::Any any;
  any.set_type_url("/cosmos.crypto.ed25519.PubKey");
  any.set_value(key.SerializeAsString());
  return any;
}

class ValidatorSetUnpack : public testing::Test {
 protected:
  ValidatorSetUnpack() : registry_(codec::types::InterfaceRegistry::New()) {
    // The name given here is the one the error text for an unknown type shows, with an asterisk
    // before it.
    registry_->RegisterInterface<crypto::types::PubKey, Ed25519PubKey>("cosmos.crypto.PubKey");
  }

  std::unique_ptr<codec::types::InterfaceRegistry> registry_;
};

TEST_F(ValidatorSetUnpack, NoValidators) {
  GetLatestValidatorSetResponse response;
  EXPECT_TRUE(response.UnpackInterfaces(*registry_).has_value());
  EXPECT_TRUE(response.PubKeys().empty());
}

TEST_F(ValidatorSetUnpack, EveryKeyInOrder) {
  pb::GetLatestValidatorSetResponse record;
  record.set_block_height(9);
  *record.add_validators()->mutable_pub_key() = PackedKey('\x01');
  // Placed between two keyed validators, so a skipped entry would move the third key to index 1
  // and fail the checks below.
  record.add_validators();  // no key
  *record.add_validators()->mutable_pub_key() = PackedKey('\x03');
  GetLatestValidatorSetResponse response(record);
  ASSERT_TRUE(response.UnpackInterfaces(*registry_).has_value());
  // Stops the test before the indexing below could run past a shorter list.
  ASSERT_EQ(response.PubKeys().size(), 3u);
  EXPECT_EQ(response.PubKeys()[0]->Bytes(), platform::Bytes(32, 1));
  EXPECT_EQ(response.PubKeys()[1], nullptr);
  EXPECT_EQ(response.PubKeys()[2]->Bytes(), platform::Bytes(32, 3));
}

TEST_F(ValidatorSetUnpack, StopsAtTheFirstUnknownType) {
  pb::GetLatestValidatorSetResponse record;
  *record.add_validators()->mutable_pub_key() = PackedKey('\x01');
  // Only the type URL is set: the lookup fails on it, so no key bytes are needed. A valid key
  // follows to show that unpacking does not go on after the error.
  record.add_validators()->mutable_pub_key()->set_type_url("/cosmos.crypto.secp256k1.PubKey");
  *record.add_validators()->mutable_pub_key() = PackedKey('\x03');
  GetLatestValidatorSetResponse response(record);
  auto unpacked = response.UnpackInterfaces(*registry_);
  ASSERT_FALSE(unpacked.has_value());
  EXPECT_EQ(unpacked.error().text(),
            "no concrete type registered for type URL "
            "/cosmos.crypto.secp256k1.PubKey against interface "
            "*cosmos.crypto.PubKey");
  ASSERT_EQ(response.PubKeys().size(), 1u) << "the one before stays unpacked, the rest packed";
  EXPECT_EQ(response.PubKeys()[0]->Bytes(), platform::Bytes(32, 1));
}

TEST(ToABCIRequestQuery, CopiesEveryField) {
  pb::ABCIQueryRequest request;
  // The explicit length keeps the leading zero byte; built from the literal alone, the string
  // would end there and be empty.
  request.set_data(std::string("\x00\x01q", 3));
  request.set_path("/store/bank/key");
  // A negative height must pass through unchanged, as the conversion does no range check.
  request.set_height(-4);
  request.set_prove(true);
  const tendermint::abci::RequestQuery query = ToABCIRequestQuery(request);
  EXPECT_EQ(query.data(), std::string("\x00\x01q", 3));
  EXPECT_EQ(query.path(), "/store/bank/key");
  EXPECT_EQ(query.height(), -4);
  EXPECT_TRUE(query.prove());

  // Leaves data unset, which must arrive as empty without disturbing the other fields.
  pb::ABCIQueryRequest no_data;
  no_data.set_path("p");
  no_data.set_height(3);
  no_data.set_prove(true);
  const tendermint::abci::RequestQuery copied = ToABCIRequestQuery(no_data);
  EXPECT_TRUE(copied.data().empty());
  EXPECT_EQ(copied.path(), "p");
  EXPECT_EQ(copied.height(), 3);
  EXPECT_TRUE(copied.prove());
}

}  // namespace
}  // namespace sdk::client::grpc::cmtservice
