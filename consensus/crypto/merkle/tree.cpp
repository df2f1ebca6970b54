#include "consensus/crypto/merkle/tree.h"

#include <algorithm>
#include <vector>

namespace consensus::crypto::merkle {
namespace {

constexpr size_t kChunk = 64;

// Level by level from the leaves: pairs are joined left to right and an odd last node moves up as it
// is. Since every split point is a power of two, this is the same tree as splitting each list at its
// largest power of two below its length. One buffer per call, none per node.
template <typename Item>
platform::Bytes RootBytes(std::span<const Item> items) {
  Hash root;
  if (items.empty()) {
    root = EmptyHash();
  } else {
    std::vector<Hash> level(items.size());
    platform::ByteView views[kChunk];
    for (size_t start = 0; start < items.size(); start += kChunk) {
      const size_t count = std::min(kChunk, items.size() - start);
      for (size_t i = 0; i < count; ++i) views[i] = platform::ByteView(items[start + i]);
      LeafHashes(std::span<const platform::ByteView>(views, count), level.data() + start);
    }
    for (size_t size = level.size(); size > 1; size = (size + 1) / 2) {
      InnerHashesOfPairs(level.data(), size / 2, level.data());
      if (size % 2 == 1) level[size / 2] = level[size - 1];
    }
    root = level[0];
  }
  return platform::Bytes(root.begin(), root.end());
}

}  // namespace

platform::Bytes HashFromByteSlices(std::span<const platform::ByteView> items) { return RootBytes(items); }
platform::Bytes HashFromByteSlices(std::span<const platform::Bytes> items) { return RootBytes(items); }
platform::Bytes HashFromByteSlices(std::span<const Hash> items) { return RootBytes(items); }

}  // namespace consensus::crypto::merkle
