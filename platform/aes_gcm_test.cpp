/*
 * Checks AES-GCM sealing and opening against published vectors and against inputs changed in one
 * place. The vector test joins ciphertext and tag into the layout AesGcmOpen reads, and seals
 * again whatever opens. The second test seals one message itself and tries altered copies of it.
 */
#include "platform/aes_gcm.h"

#include <gtest/gtest.h>


#include <nlohmann/json.hpp>

#include "platform/hex.h"
#include "tests/support/hex.h"
#include "tests/support/vectors.h"

namespace platform {
namespace {

using tests::support::LoadVectors;
using tests::support::Hex;

// Only the groups with a 256-bit key, a 96-bit nonce and a 128-bit tag are kept in the copy.
TEST(AesGcm, MatchesWycheproof) {
  const auto doc = LoadVectors("wycheproof_aes_256_gcm_96_test.json");
  ASSERT_FALSE(doc.is_null());
  int checked = 0;
  for (const auto& group : doc["testGroups"]) {
    // The sizes are in bits. They are asserted before the fixed-size spans are built below,
    // because those must cover exactly 32 and 12 bytes.
    ASSERT_EQ(group["keySize"], 256);
    ASSERT_EQ(group["ivSize"], 96);
    ASSERT_EQ(group["tagSize"], 128);
    for (const auto& test : group["tests"]) {
      SCOPED_TRACE(test["tcId"].get<int>());
      const Bytes key = Hex(test["key"].get<std::string>());
      const Bytes iv = Hex(test["iv"].get<std::string>());
      const Bytes aad = Hex(test["aad"].get<std::string>());
      const Bytes msg = Hex(test["msg"].get<std::string>());
      Bytes sealed = Hex(test["ct"].get<std::string>());
      Append(sealed, Hex(test["tag"].get<std::string>()));
      const AesGcmKey k(key.data(), kAesGcmKeySize);
      const AesGcmNonce n(iv.data(), kAesGcmNonceSize);

      auto opened = AesGcmOpen(k, n, sealed, aad);
      if (test["result"] == "valid") {
        ASSERT_TRUE(opened.has_value()) << opened.error().text();
        EXPECT_EQ(*opened, msg);
        auto resealed = AesGcmSeal(k, n, msg, aad);
        ASSERT_TRUE(resealed.has_value());
        // With key and nonce given, sealing is deterministic, so the bytes must equal the
        // vector's.
        EXPECT_EQ(*resealed, sealed);
      } else {
        ASSERT_FALSE(opened.has_value());
        EXPECT_EQ(opened.error().text(), "cipher: message authentication failed");
      }
      ++checked;
    }
  }
  // Comparing with the file's own total keeps a skipped or empty group from passing unnoticed.
  EXPECT_EQ(checked, doc["numberOfTests"].get<int>());
}

TEST(AesGcm, RefusesWhatWasNotSealedSo) {
  const Bytes key(kAesGcmKeySize, 7);
  const Bytes nonce(kAesGcmNonceSize, 9);
  const AesGcmKey k(key.data(), kAesGcmKeySize);
  const AesGcmNonce n(nonce.data(), kAesGcmNonceSize);
  const Bytes plain = ToBytes("operator envelope");
  const Bytes aad = ToBytes("associated");
  auto sealed = AesGcmSeal(k, n, plain, aad);
  ASSERT_TRUE(sealed.has_value());
  ASSERT_EQ(sealed->size(), plain.size() + kAesGcmTagSize);

  const Bytes other_key(kAesGcmKeySize, 8);
  const Bytes other_nonce(kAesGcmNonceSize, 10);
  // The 17-byte message is sealed into 33 bytes, so index 3 lies in the ciphertext and the last
  // byte in the tag.
  Bytes flipped = *sealed;
  flipped[3] ^= 1;
  Bytes tag_flipped = *sealed;
  tag_flipped.back() ^= 0x80;
  struct Case { const char* why; Result<Bytes> result; };
  // Each row differs from the sealed message in one respect. With the last byte cut off, 32 bytes
  // remain: the final 16 are still taken as a tag, but they start one byte too early. The last two
  // rows are too short to hold a tag.
  const Case cases[] = {
      {"other key", AesGcmOpen(AesGcmKey(other_key.data(), kAesGcmKeySize), n, *sealed, aad)},
      {"other nonce", AesGcmOpen(k, AesGcmNonce(other_nonce.data(), kAesGcmNonceSize), *sealed, aad)},
      {"other associated data", AesGcmOpen(k, n, *sealed, ToBytes("associatee"))},
      {"altered ciphertext", AesGcmOpen(k, n, flipped, aad)},
      {"altered tag", AesGcmOpen(k, n, tag_flipped, aad)},
      {"tag cut off", AesGcmOpen(k, n, ByteView(*sealed).first(sealed->size() - 1), aad)},
      {"shorter than a tag", AesGcmOpen(k, n, ByteView(*sealed).first(kAesGcmTagSize - 1), aad)},
      {"empty", AesGcmOpen(k, n, {}, aad)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    ASSERT_FALSE(c.result.has_value());
    EXPECT_EQ(c.result.error().text(), "cipher: message authentication failed");
  }
  // The untouched message still opens, so the refusals above come from the changes and not from a
  // faulty setup.
  auto opened = AesGcmOpen(k, n, *sealed, aad);
  ASSERT_TRUE(opened.has_value());
  EXPECT_EQ(*opened, plain);
}

}  // namespace
}  // namespace platform
