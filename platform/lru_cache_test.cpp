/*
 * Checks eviction order by filling very small caches, touching entries, and seeing which key the
 * next Add drops.
 */
#include "platform/lru_cache.h"

#include <string>

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(LruCache, DropsTheLeastRecentlyUsedEntry) {
  LruCache<std::string, int> cache(2);
  EXPECT_FALSE(cache.Add("a", 1));
  EXPECT_FALSE(cache.Add("b", 2));
  EXPECT_EQ(cache.Get("a"), 1);  // "b" is now the least recently used
  // True reports that a full cache dropped an entry, here "b".
  EXPECT_TRUE(cache.Add("c", 3));
  EXPECT_FALSE(cache.Contains("b"));
  EXPECT_EQ(cache.Get("a"), 1);
  EXPECT_EQ(cache.Get("c"), 3);
  EXPECT_EQ(cache.Len(), 2u);
}

TEST(LruCache, AddingAnExistingKeyReplacesAndRefreshesIt) {
  LruCache<std::string, int> cache(2);
  cache.Add("a", 1);
  cache.Add("b", 2);
  // Overwriting needs no room, so nothing is dropped even though the cache is full.
  EXPECT_FALSE(cache.Add("a", 10));
  EXPECT_EQ(cache.Len(), 2u);
  cache.Add("c", 3);  // drops "b", not the refreshed "a"
  EXPECT_EQ(cache.Get("a"), 10);
  EXPECT_EQ(cache.Get("b"), std::nullopt);
}

TEST(LruCache, ContainsDoesNotRefresh) {
  LruCache<int, int> cache(2);
  cache.Add(1, 1);
  cache.Add(2, 2);
  EXPECT_TRUE(cache.Contains(1));
  // Had Contains refreshed key 1, this would drop key 2 instead.
  cache.Add(3, 3);
  EXPECT_FALSE(cache.Contains(1));
}

TEST(LruCache, CapacityOfOne) {
  LruCache<int, int> cache(1);
  cache.Add(1, 1);
  EXPECT_TRUE(cache.Add(2, 2));
  EXPECT_EQ(cache.Get(1), std::nullopt);
  EXPECT_EQ(cache.Get(2), 2);
}

}  // namespace
}  // namespace platform
