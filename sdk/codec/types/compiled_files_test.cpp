// The build's list of compiled schemas, which start-up and the file resolver walk, against the generated pool.
#include <google/protobuf/descriptor.h>
#include <gtest/gtest.h>

#include "proto_files.h"

namespace {

TEST(CompiledFiles, ListEveryProductSchemaAndNoTestSchema) {
  const auto* pool = google::protobuf::DescriptorPool::generated_pool();
  const auto& files = proto::CompiledFiles();
  ASSERT_FALSE(files.empty());
  for (const std::string_view path : files) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(path.starts_with("vyrop/test/"));
    // A file dropped by the linker would be listed but missing here.
    EXPECT_NE(pool->FindFileByName(std::string(path)), nullptr);
  }
  EXPECT_NE(pool->FindFileByName("cosmos/tx/v1beta1/tx.proto"), nullptr);
  // Test programs carry the test schemas beside the list.
  EXPECT_NE(pool->FindFileByName("vyrop/test/sample.proto"), nullptr);
}

}  // namespace
