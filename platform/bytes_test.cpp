#include "platform/bytes.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(ConstantTimeEqual, ComparesLengthAndBytes) {
  EXPECT_TRUE(ConstantTimeEqual(Bytes{}, Bytes{}));
  EXPECT_TRUE(ConstantTimeEqual(Bytes{1, 2, 3}, Bytes{1, 2, 3}));
  EXPECT_FALSE(ConstantTimeEqual(Bytes{1, 2, 3}, Bytes{1, 2, 4}));
  EXPECT_FALSE(ConstantTimeEqual(Bytes{1, 2}, Bytes{1, 2, 3}));
}

TEST(SecretBytes, CopiesKeepTheBytes) {
  const SecretBytes long_key(Bytes{1, 2, 3, 4});
  SecretBytes key(Bytes{9});
  const SecretBytes copy(long_key);
  EXPECT_EQ(copy.get(), (Bytes{1, 2, 3, 4}));

  key = long_key;  // a longer value into a shorter one
  EXPECT_EQ(key.get(), (Bytes{1, 2, 3, 4}));
  key = SecretBytes(Bytes{7});
  EXPECT_EQ(key.get(), (Bytes{7}));

  // Wiping before the copy must not destroy the value when both sides are one object.
  auto& same = key;
  key = same;
  EXPECT_EQ(key.get(), (Bytes{7}));
}

}  // namespace
}  // namespace platform
