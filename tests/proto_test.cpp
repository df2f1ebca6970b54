/*
 * Checks the generated Sample class by its exact wire bytes and by its registration with the
 * descriptor pool and the compiled file list.
 */
#include <algorithm>

#include <google/protobuf/descriptor.h>
#include <gtest/gtest.h>

#include "proto_files.h"
#include "vyrop/test/sample.pb.h"

namespace {

TEST(GeneratedCode, RoundTripsAndIsInThePool) {
  vyrop::test::Sample sample;
  sample.set_name("a");
  sample.set_count(300);
  sample.add_blobs("\x01");
  std::string wire;
  ASSERT_TRUE(sample.SerializeToString(&wire));
  // 300 is 0b10'0101100: the low seven bits with the continuation bit give 0xac, the rest 0x02.
  EXPECT_EQ(wire, std::string("\x0a\x01" "a" "\x10\xac\x02\x1a\x01\x01", 9));

  const auto* pool = google::protobuf::DescriptorPool::generated_pool();
  EXPECT_NE(pool->FindMessageTypeByName("vyrop.test.Sample"), nullptr);
  const auto& files = proto::CompiledFiles();
  EXPECT_NE(std::find(files.begin(), files.end(), "vyrop/test/sample.proto"), files.end());
}

}  // namespace
