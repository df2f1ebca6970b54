#include "platform/aes_gcm.h"

#include <gtest/gtest.h>

#include <iostream>

#include <nlohmann/json.hpp>

#include "platform/hex.h"
#include "tests/support/hex.h"
#include "tests/support/vectors.h"

namespace platform {
namespace {

using tests::support::LoadVectors;
using tests::support::Hex;

// The implementation the tool runs (libsodium's where the processor allows it), and OpenSSL's, which runs
// elsewhere: both must give every answer of the vectors.
struct Implementation {
  const char* name;
  Result<Bytes> (*seal)(AesGcmKey, AesGcmNonce, ByteView, ByteView);
  Result<Bytes> (*open)(AesGcmKey, AesGcmNonce, ByteView, ByteView);
};
const Implementation kImplementations[] = {
    {"in use", AesGcmSeal, AesGcmOpen},
    {"openssl", detail::AesGcmSealOpenSsl, detail::AesGcmOpenOpenSsl},
};

// Only the groups with a 256-bit key, a 96-bit nonce and a 128-bit tag are kept in the copy.
TEST(AesGcm, MatchesWycheproof) {
  std::cout << "libsodium's implementation " << (detail::AesGcmSodiumAvailable() ? "runs" : "is not available")
            << " on this processor\n";
  const auto doc = LoadVectors("wycheproof_aes_256_gcm_96_test.json");
  ASSERT_FALSE(doc.is_null());
  int checked = 0;
  for (const auto& group : doc["testGroups"]) {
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

      for (const Implementation& implementation : kImplementations) {
        SCOPED_TRACE(implementation.name);
        auto opened = implementation.open(k, n, sealed, aad);
        if (test["result"] == "valid") {
          ASSERT_TRUE(opened.has_value()) << opened.error().text();
          EXPECT_EQ(*opened, msg);
          auto resealed = implementation.seal(k, n, msg, aad);
          ASSERT_TRUE(resealed.has_value());
          EXPECT_EQ(*resealed, sealed);
        } else {
          ASSERT_FALSE(opened.has_value());
          EXPECT_EQ(opened.error().text(), "cipher: message authentication failed");
        }
      }
      ++checked;
    }
  }
  EXPECT_EQ(checked, doc["numberOfTests"].get<int>());
}

// What one implementation seals the other opens, for every length around the block and the vault's envelope.
TEST(AesGcm, BothImplementationsAgree) {
  Bytes key(kAesGcmKeySize), nonce(kAesGcmNonceSize);
  for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>(3 * i + 1);
  for (size_t i = 0; i < nonce.size(); ++i) nonce[i] = static_cast<uint8_t>(5 * i + 2);
  const AesGcmKey k(key.data(), kAesGcmKeySize);
  const AesGcmNonce n(nonce.data(), kAesGcmNonceSize);
  for (size_t length : {0, 1, 15, 16, 17, 31, 32, 33, 63, 64, 65, 255, 256, 257, 4096, 4097, 4111, 65537}) {
    SCOPED_TRACE(length);
    Bytes plain(length), aad(length % 37);
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i * 7 + length);
    for (size_t i = 0; i < aad.size(); ++i) aad[i] = static_cast<uint8_t>(i + 11);
    auto ours = AesGcmSeal(k, n, plain, aad);
    auto theirs = detail::AesGcmSealOpenSsl(k, n, plain, aad);
    ASSERT_TRUE(ours && theirs);
    EXPECT_EQ(*ours, *theirs);
    auto opened = AesGcmOpen(k, n, *theirs, aad);
    ASSERT_TRUE(opened);
    EXPECT_EQ(*opened, plain);
    auto reopened = detail::AesGcmOpenOpenSsl(k, n, *ours, aad);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(*reopened, plain);
  }
}

TEST(AesGcm, RefusesWhatWasNotSealedSo) {
  for (const Implementation& implementation : kImplementations) {
    SCOPED_TRACE(implementation.name);
    const Bytes key(kAesGcmKeySize, 7);
    const Bytes nonce(kAesGcmNonceSize, 9);
    const AesGcmKey k(key.data(), kAesGcmKeySize);
    const AesGcmNonce n(nonce.data(), kAesGcmNonceSize);
    const Bytes plain = ToBytes("operator envelope");
    const Bytes aad = ToBytes("associated");
    auto sealed = implementation.seal(k, n, plain, aad);
    ASSERT_TRUE(sealed.has_value());
    ASSERT_EQ(sealed->size(), plain.size() + kAesGcmTagSize);

    const Bytes other_key(kAesGcmKeySize, 8);
    const Bytes other_nonce(kAesGcmNonceSize, 10);
    Bytes flipped = *sealed;
    flipped[3] ^= 1;
    Bytes tag_flipped = *sealed;
    tag_flipped.back() ^= 0x80;
    struct Case { const char* why; Result<Bytes> result; };
    const Case cases[] = {
        {"other key", implementation.open(AesGcmKey(other_key.data(), kAesGcmKeySize), n, *sealed, aad)},
        {"other nonce", implementation.open(k, AesGcmNonce(other_nonce.data(), kAesGcmNonceSize), *sealed, aad)},
        {"other associated data", implementation.open(k, n, *sealed, ToBytes("associatee"))},
        {"altered ciphertext", implementation.open(k, n, flipped, aad)},
        {"altered tag", implementation.open(k, n, tag_flipped, aad)},
        {"tag cut off", implementation.open(k, n, ByteView(*sealed).first(sealed->size() - 1), aad)},
        {"shorter than a tag", implementation.open(k, n, ByteView(*sealed).first(kAesGcmTagSize - 1), aad)},
        {"empty", implementation.open(k, n, {}, aad)},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.why);
      ASSERT_FALSE(c.result.has_value());
      EXPECT_EQ(c.result.error().text(), "cipher: message authentication failed");
    }
    auto opened = implementation.open(k, n, *sealed, aad);
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(*opened, plain);
  }
}

}  // namespace
}  // namespace platform
