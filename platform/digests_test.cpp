/*
 * Checks the three one-shot digests against known answers, and the incremental SHA-256 and SHA-512
 * hashers against the one-shot results. The table supplies messages with lower-case digests, while
 * the encoder gives upper case, so results pass through Hex and then Lower before they are
 * compared.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/hex.h"
#include "platform/ripemd160.h"
#include "platform/sha256.h"
#include "platform/sha512.h"

namespace platform {
namespace {

// N is deduced from the digest's array type, so one helper serves the 20, 32 and 64 byte digests.
template <size_t N>
std::string Hex(const std::array<uint8_t, N>& digest) {
  return hex::EncodeUpper(digest);
}

std::string Lower(std::string text) {
  // tolower is undefined for negative values other than EOF, so the character goes through
  // unsigned char first.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

struct Vector {
  std::string message;
  const char* sha256;
  const char* sha512;
  const char* ripemd160;
};

// FIPS 180-2 examples and the RIPEMD-160 authors' test set.
const Vector kVectors[] = {
    {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
     "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81"
     "a538327af927da3e",
     "9c1185a5c5e9fc54612808977ee8f548b2258d31"},
    {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e"
     "2a9ac94fa54ca49f",
     "8eb208f7e05d987a9b044a8e98c6b087f15a0bfc"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1",
     "204a8fc6dda82f0a0ced7beb8e08a41657c16ef468b228a8279be331a703c33596fd15c13b1b07f9aa1d3bea57789ca031ad85c7a71dd703"
     "54ec631238ca3445",
     "12a053384a9c0c88e405a06c27dcf49ada62eb2b"},
    {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0",
     "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973ebde0ff244877ea60a4cb0432ce577c31beb009c5c2c49aa2e"
     "4eadb217ad8cc09b",
     "52783243c1697bdbe16d37f97f68f08325dc1528"},
};

TEST(Digests, MatchThePublishedVectors) {
  for (const auto& v : kVectors) {
    // The last message is a million characters long; the trace shows at most 20 of them.
    SCOPED_TRACE(v.message.substr(0, 20));
    EXPECT_EQ(Lower(Hex(Sha256(AsBytes(v.message)))), v.sha256);
    EXPECT_EQ(Lower(Hex(Sha512(AsBytes(v.message)))), v.sha512);
    EXPECT_EQ(Lower(Hex(Ripemd160(AsBytes(v.message)))), v.ripemd160);
  }
}

TEST(Digests, IncrementalEqualsOneShotAndRestartsAfterFinal) {
  const std::string message = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  Sha256Hasher sha256;
  Sha512Hasher sha512;
  // Nothing resets the hashers between rounds, so the second round matches only if Final left them
  // ready for a new message.
  for (int round = 0; round < 2; ++round) {
    // The 56-byte message goes in as eight pieces of 7 bytes, none of which fills a hash block by
    // itself.
    for (size_t i = 0; i < message.size(); i += 7) {
      const auto piece = AsBytes(std::string_view(message).substr(i, 7));
      sha256.Update(piece);
      sha512.Update(piece);
    }
    EXPECT_EQ(sha256.Final(), Sha256(AsBytes(message)));
    EXPECT_EQ(sha512.Final(), Sha512(AsBytes(message)));
  }
  // No Update came after the last Final, so this must be the digest of the empty message, the
  // first vector.
  EXPECT_EQ(Lower(Hex(sha256.Final())), kVectors[0].sha256);
}

}  // namespace
}  // namespace platform
