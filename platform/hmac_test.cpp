/*
 * Checks HmacSha256 against a file of Wycheproof vectors, valid or not, and against fixed digests
 * for an empty, a short and a 200-byte key.
 */
#include "platform/hmac.h"

#include <gtest/gtest.h>


#include <nlohmann/json.hpp>

#include "platform/hex.h"
#include "tests/support/hex.h"
#include "tests/support/vectors.h"

namespace platform {
namespace {

using tests::support::LoadVectors;
using tests::support::Hex;

TEST(HmacSha256, MatchesWycheproof) {
  const auto doc = LoadVectors("wycheproof_hmac_sha256_test.json");
  ASSERT_FALSE(doc.is_null());
  int checked = 0;
  for (const auto& group : doc["testGroups"]) {
    // tagSize counts bits, so 256 gives 32 bytes and 128 gives 16.
    const size_t tag_bytes = group["tagSize"].get<size_t>() / 8;
    for (const auto& test : group["tests"]) {
      SCOPED_TRACE(test["tcId"].get<int>());
      const Bytes key = Hex(test["key"].get<std::string>());
      const Bytes msg = Hex(test["msg"].get<std::string>());
      const Bytes tag = Hex(test["tag"].get<std::string>());
      const Sha256Digest mac = HmacSha256(key, msg);
      // Truncated tags compare against the digest's leading bytes.
      const bool matches = tag.size() == tag_bytes && std::equal(tag.begin(), tag.end(), mac.begin());
      // Vectors not marked valid must fail to match, so a wrong tag that compares equal is
      // reported too.
      EXPECT_EQ(matches, test["result"] == "valid");
      ++checked;
    }
  }
  // Without this a loop that skipped vectors would still pass.
  EXPECT_EQ(checked, doc["numberOfTests"].get<int>());
}

TEST(HmacSha256, TakesKeysOfEveryLength) {
  struct Case { std::string key; std::string message; const char* mac; };
  // 200 bytes exceed SHA-256's 64-byte block, so HMAC hashes that key first; the empty key takes
  // the kNoKey path.
  const Case cases[] = {
      {"", "", "B613679A0814D9EC772F95D778C35FC5FF1697C493715653C6C712144292C5AD"},
      {"key", "The quick brown fox jumps over the lazy dog",
       "F7BC83F430538424B13298E6AA6FB143EF4D59A14946175997479DBC2D1A3CD8"},
      {std::string(200, 'k'), "", "D6B741E89F8F89ACFA4CFC9ED966E0770138EA3E3C1C2CE233BC818A7C29DD8A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key.size());
    EXPECT_EQ(hex::EncodeUpper(HmacSha256(AsBytes(c.key), AsBytes(c.message))), c.mac);
  }
}

}  // namespace
}  // namespace platform
