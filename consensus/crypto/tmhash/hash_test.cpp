/*
 * Checks SHA-256 against the well-known digest of "abc", and SumMany against hashing the joined
 * bytes: where the input is split must not change the digest.
 */
#include "consensus/crypto/tmhash/hash.h"

#include <gtest/gtest.h>

#include "platform/hex.h"

namespace consensus::crypto::tmhash {
namespace {

using platform::AsBytes;

TEST(Tmhash, Sha256AndSumMany) {
  EXPECT_EQ(platform::hex::EncodeUpper(Sha256(AsBytes("abc"))),
            "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
  EXPECT_EQ(SumMany(AsBytes("ab"), AsBytes("c")), Sha256(AsBytes("abc")));
  EXPECT_EQ(SumMany(AsBytes("abc")), Sha256(AsBytes("abc")));
  // A 1-byte vector and a 32-byte digest go in as separate arguments of different types and must
  // hash like the 33 joined bytes.
  const platform::Bytes a = {0x01};
  const platform::Sha256Digest b = Sha256(AsBytes("x"));
  platform::Bytes joined = a;
  platform::Append(joined, b);
  platform::Append(joined, AsBytes(""));
  EXPECT_EQ(SumMany(a, b, AsBytes("")), Sha256(joined));
}

}  // namespace
}  // namespace consensus::crypto::tmhash
