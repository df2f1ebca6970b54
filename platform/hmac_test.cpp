#include "platform/hmac.h"

#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/hex.h"

namespace platform {
namespace {

Bytes FromHex(const std::string& text) {
  auto decoded = hex::Decode(text);
  EXPECT_TRUE(decoded.has_value()) << text;
  return decoded ? *decoded : Bytes{};
}

TEST(HmacSha256, MatchesWycheproof) {
  std::ifstream in(VYROP_SOURCE_DIR "/platform/testdata/wycheproof_hmac_sha256_test.json");
  ASSERT_TRUE(in.good());
  const auto doc = nlohmann::json::parse(in);
  int checked = 0;
  for (const auto& group : doc["testGroups"]) {
    const size_t tag_bytes = group["tagSize"].get<size_t>() / 8;
    for (const auto& test : group["tests"]) {
      SCOPED_TRACE(test["tcId"].get<int>());
      const Bytes key = FromHex(test["key"]);
      const Bytes msg = FromHex(test["msg"]);
      const Bytes tag = FromHex(test["tag"]);
      const Sha256Digest mac = HmacSha256(key, msg);
      // Truncated tags compare against the digest's leading bytes.
      const bool matches = tag.size() == tag_bytes && std::equal(tag.begin(), tag.end(), mac.begin());
      EXPECT_EQ(matches, test["result"] == "valid");
      ++checked;
    }
  }
  EXPECT_EQ(checked, doc["numberOfTests"].get<int>());
}

}  // namespace
}  // namespace platform
