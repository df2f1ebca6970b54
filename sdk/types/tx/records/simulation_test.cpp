/*
 * Checks that the simulation key present after start-up is a compressed secp256k1 point whose x
 * coordinate is one more than the hash of a fixed phrase.
 */
#include "sdk/types/tx/records/simulation.h"

#include <gtest/gtest.h>

#include <boost/multiprecision/cpp_int.hpp>

#include "platform/sha256.h"

namespace sdk::types::tx::records {
namespace {

using boost::multiprecision::cpp_int;

cpp_int BigEndian(platform::ByteView bytes) {
  cpp_int v;
  import_bits(v, bytes.begin(), bytes.end());
  return v;
}

TEST(SimulationPubKey, IsAValidPointWithoutKnownSecret) {
  const platform::Bytes key = SimSecp256k1Pubkey().Bytes();  // filled at start-up
  ASSERT_EQ(key.size(), 33u);
  EXPECT_EQ(key[0], 0x03);

  const cpp_int p = (cpp_int(1) << 256) - (cpp_int(1) << 32) - 977;
  const cpp_int x = BigEndian(platform::ByteView(key).subspan(1));
  const cpp_int cube = powm(x, cpp_int(3), p);
  const cpp_int rhs = (cube + 7) % p;
  // Euler's criterion: modulo the odd prime p, a non-zero rhs is a square exactly when this power
  // is 1, so no root has to be computed.
  const cpp_int euler = powm(rhs, cpp_int((p - 1) / 2), p);
  EXPECT_EQ(euler, 1) << "x^3 + 7 is a square: the point exists";

  const auto digest = platform::Sha256(platform::ToBytes("vyrop/simulation-public-key"));
  EXPECT_EQ(x, BigEndian(digest) + 1) << "a coordinate nobody chose";
}

}  // namespace
}  // namespace sdk::types::tx::records
