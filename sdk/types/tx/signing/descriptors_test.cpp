/*
 * Unpacks descriptors against a registry that knows a single test key type. It checks that keys
 * keep their positions, that a descriptor without a key leaves an empty entry, and that an
 * unregistered type is refused.
 */
#include "sdk/types/tx/signing/descriptors.h"

#include <gtest/gtest.h>

#include "sdk/codec/types/interface_registry.h"
#include "sdk/types/tx/records/key_fixture_test.h"

namespace sdk::types::tx::signing {
namespace {

using records::testing::TestKey;

TEST(SignatureDescriptors, UnpackEveryPublicKeyInOrder) {
  auto registry = codec::types::InterfaceRegistry::New();
  registry->RegisterInterface<crypto::types::PubKey, TestKey>("cosmos.crypto.PubKey");

  pb::SignatureDescriptors record;
  *record.add_signatures()->mutable_public_key() = Any::New(std::make_shared<TestKey>("a"))->ToProto();
  // The keyless descriptor sits in the middle, so an implementation that skipped it would move the
  // third key to index 1.
  record.add_signatures()->set_sequence(4);  // no key
  *record.add_signatures()->mutable_public_key() = Any::New(std::make_shared<TestKey>("c"))->ToProto();
  // The constructor takes the record by value, so the edits made to it further down do not reach
  // this object.
  SignatureDescriptors descriptors(record);
  ASSERT_TRUE(descriptors.UnpackInterfaces(*registry).has_value());
  const auto keys = descriptors.PublicKeys();
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(std::dynamic_pointer_cast<crypto::types::PubKey>(keys[0]->cached_value())->String(), "TestKey{a}");
  EXPECT_FALSE(keys[1].has_value());
  EXPECT_EQ(std::dynamic_pointer_cast<crypto::types::PubKey>(keys[2]->cached_value())->String(), "TestKey{c}");

  record.mutable_signatures(2)->mutable_public_key()->set_type_url("/vyrop.Unknown");
  SignatureDescriptors refused(record);
  const auto got = refused.UnpackInterfaces(*registry);
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().text(),
            "no concrete type registered for type URL /vyrop.Unknown against interface *cosmos.crypto.PubKey");

  // Descriptor 0 still has its registered key, since only index 2 was changed.
  SignatureDescriptor one(record.signatures(0));
  ASSERT_TRUE(one.UnpackInterfaces(*registry).has_value());
  EXPECT_NE(one.PublicKey()->cached_value(), nullptr);
}

}  // namespace
}  // namespace sdk::types::tx::signing
