// platform/lru_cache.h — a fixed-capacity map that drops its least recently used entry when full.
// Not thread-safe: callers that share one hold their own lock around each operation.
#pragma once
#include <cstddef>
#include <list>
#include <optional>
#include <unordered_map>
#include <utility>

namespace platform {

template <typename K, typename V, typename Hash = std::hash<K>>
class LruCache {
 public:
  // `capacity` must be at least 1.
  explicit LruCache(size_t capacity) : capacity_(capacity < 1 ? 1 : capacity) {}

  // The value under `key`, which becomes the most recently used entry.
  std::optional<V> Get(const K& key) {
    const auto it = index_.find(key);
    if (it == index_.end()) return std::nullopt;
    order_.splice(order_.begin(), order_, it->second);
    return it->second->second;
  }

  // Whether `key` is present, without touching the order.
  bool Contains(const K& key) const { return index_.contains(key); }

  // Stores `value` under `key` as the most recently used entry, dropping the least recently used one
  // when the cache is full. Returns true when an entry was dropped.
  bool Add(K key, V value) {
    if (const auto it = index_.find(key); it != index_.end()) {
      it->second->second = std::move(value);
      order_.splice(order_.begin(), order_, it->second);
      return false;
    }
    bool evicted = false;
    if (order_.size() >= capacity_) {
      index_.erase(order_.back().first);
      order_.pop_back();
      evicted = true;
    }
    order_.emplace_front(key, std::move(value));
    index_.emplace(std::move(key), order_.begin());
    return evicted;
  }

  size_t Len() const { return order_.size(); }
  size_t Capacity() const { return capacity_; }

 private:
  using Entry = std::pair<K, V>;
  size_t capacity_;
  std::list<Entry> order_;  // most recently used first
  std::unordered_map<K, typename std::list<Entry>::iterator, Hash> index_;
};

}  // namespace platform
