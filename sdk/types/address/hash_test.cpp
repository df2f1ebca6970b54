/*
 * Checks the address derivations against digests built by hand from plain SHA-256, and the module
 * chain against Hash itself.
 */
#include "sdk/types/address/hash.h"

#include <gtest/gtest.h>

#include "platform/sha256.h"

namespace sdk::types::address {
namespace {

platform::Bytes Digest(platform::ByteView data) {
  const auto d = platform::Sha256(data);
  return platform::Bytes(d.begin(), d.end());
}

TEST(AddressHash, IsShaOfTheTypeHashAndTheKey) {
  platform::Bytes input = Digest(platform::AsBytes("secp256r1"));
  platform::Append(input, platform::AsBytes("key"));
  EXPECT_EQ(Hash("secp256r1", platform::AsBytes("key")), Digest(input));
}

TEST(ModuleAddress, LengthsAndDerivation) {
  const platform::Bytes digest = Digest(platform::AsBytes("bank"));
  EXPECT_EQ(Module("bank"), platform::Bytes(digest.begin(), digest.begin() + 20));

  const platform::Bytes c = platform::ToBytes("c");
  const platform::Bytes bc = platform::ToBytes("bc");
  // The span views a single local value, so `c` must outlive the call. "ab" with "c" and "a" with
  // "bc" would join to the same "abc" without a separator.
  const auto one = Module("ab", std::span(&c, 1));
  EXPECT_EQ(one.size(), 32u);
  EXPECT_EQ(one, Hash("module", platform::Bytes{'a', 'b', 0, 'c'}));
  EXPECT_NE(one, Module("a", std::span(&bc, 1))) << "the zero byte separates name and key";

  const platform::Bytes keys[] = {c, bc};
  // With two keys, the one-key address is the intermediate step.
  EXPECT_EQ(Module("ab", keys), Hash(platform::AsText(one), bc));
}

}  // namespace
}  // namespace sdk::types::address
