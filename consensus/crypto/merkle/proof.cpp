/*
 * Builds Merkle membership proofs for a list and checks them. Building splits the list at
 * SplitPoint, recurses into both halves and, on the way back up, hands each item the root of the
 * half it is not in. Checking follows the same splits from a proof's index and total, then
 * rehashes from the leaf up to a root. Both sides must keep the same split rule and the same aunt
 * order, lowest sibling first, or proofs built here stop verifying.
 */
#include "consensus/crypto/merkle/proof.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>

#include "consensus/crypto/merkle/hash.h"
#include "platform/hex.h"

namespace consensus::crypto::merkle {
namespace {

using platform::ByteView;
using platform::Bytes;
using platform::Error;
using platform::Result;

Bytes ToBytes(const Hash& hash) { return Bytes(hash.begin(), hash.end()); }

// The four-iterator form of std::equal compares lengths too, so hashes of different sizes are
// unequal and neither is read past its end.
bool Same(ByteView a, ByteView b) { return std::equal(a.begin(), a.end(), b.begin(), b.end()); }

// The root from a leaf hash and the aunts still to be used, the last of them being the sibling at the
// top of this subtree. Each level uses one aunt and at least halves the total, so the recursion is at
// most 64 levels deep whatever the input.
Result<Bytes> ComputeHashFromAunts(int64_t index, int64_t total, ByteView leaf_hash, std::span<const Bytes> aunts) {
  // A total of zero fails here for every index. The recursive calls below cannot fail this check:
  // the left one passes an index below k, the right one an index - k below total - k.
  if (index < 0 || index >= total) return Error(fmt::format("invalid index {} and/or total {}", index, total));
  if (total == 1) {
    // An aunt left over at the leaf means the path is longer than the tree has levels at this
    // position, so a proof padded with extra hashes is refused.
    if (!aunts.empty()) return Error("unexpected inner hashes");
    return Bytes(leaf_hash.begin(), leaf_hash.end());
  }
  if (aunts.empty()) return Error("expected at least one inner hash");
  // With total 5, k is 4. Index 4 goes right and reaches its leaf after one aunt; index 2 goes
  // left into 4 items, right into 2 and left into 1, so it needs three.
  const auto k = static_cast<int64_t>(SplitPoint(static_cast<uint64_t>(total)));
  const Bytes& aunt = aunts.back();
  const auto below = aunts.first(aunts.size() - 1);
  if (index < k) {
    auto left = ComputeHashFromAunts(index, k, leaf_hash, below);
    if (!left) return left.error();
    // The aunt is the right-hand input here and the left-hand one in the other branch. InnerHash
    // depends on that order, so the index decides the root as much as the hashes do.
    return ToBytes(InnerHash(*left, aunt));
  }
  auto right = ComputeHashFromAunts(index - k, total - k, leaf_hash, below);
  if (!right) return right.error();
  return ToBytes(InnerHash(aunt, *right));
}

// Builds the subtree over items [offset, offset + items.size()), filling each item's leaf hash and
// appending, level by level from the bottom, the sibling of every subtree the item lies in.
template <typename Item>
Hash Build(std::span<const Item> items, size_t offset, std::vector<Proof>& proofs) {
  // This is the only base case, so the span must never be empty; Proofs answers the empty list
  // before calling.
  if (items.size() == 1) {
    const Hash leaf = LeafHash(ByteView(items[0]));
    proofs[offset].leaf_hash = ToBytes(leaf);
    return leaf;
  }
  const size_t k = SplitPoint(items.size());
  const Hash left = Build(items.first(k), offset, proofs);
  const Hash right = Build(items.subspan(k), offset + k, proofs);
  // The pushes come after both recursive calls, so each item already holds its lower siblings and
  // this one lands last, where ComputeHashFromAunts takes it first. Of five items, the first four
  // end with three aunts and the fifth with one.
  for (size_t i = 0; i < k; ++i) proofs[offset + i].aunts.push_back(ToBytes(right));
  for (size_t i = k; i < items.size(); ++i) proofs[offset + i].aunts.push_back(ToBytes(left));
  return InnerHash(left, right);
}

template <typename Item>
std::pair<Bytes, std::vector<Proof>> Proofs(std::span<const Item> items) {
  if (items.empty()) return {ToBytes(EmptyHash()), {}};
  std::vector<Proof> proofs(items.size());
  // No path is longer than the tree is deep: one allocation per proof, not one per level.
  const size_t depth = static_cast<size_t>(std::bit_width(items.size() - 1));
  for (size_t i = 0; i < items.size(); ++i) {
    proofs[i].total = static_cast<int64_t>(items.size());
    proofs[i].index = static_cast<int64_t>(i);
    // For 5 items the depth is bit_width(4) = 3; for one item it is bit_width(0) = 0, which suits
    // its empty aunt list.
    proofs[i].aunts.reserve(depth);
  }
  const Hash root = Build(items, 0, proofs);
  return {ToBytes(root), std::move(proofs)};
}

}  // namespace

Result<void> Proof::Verify(std::optional<ByteView> root_hash, ByteView leaf) const {
  if (!root_hash) return Error("invalid root hash: cannot be nil");
  if (total < 0) return Error("proof total must be positive");
  if (index < 0) return Error("proof index cannot be negative");
  // Hashing the caller's item ties it to the proof. Without this comparison the aunts would only
  // show that the stored leaf hash is in the tree, whatever `leaf` held.
  const Hash computed_leaf = LeafHash(leaf);
  if (!Same(computed_leaf, leaf_hash)) {
    return Error(fmt::format("invalid leaf hash: wanted {} got {}", platform::hex::EncodeUpper(computed_leaf),
                             platform::hex::EncodeUpper(leaf_hash)));
  }
  auto computed = ComputeHashFromAunts(index, total, leaf_hash, aunts);
  if (!computed) return Error::Wrap(computed.error(), "compute root hash");
  if (!Same(*root_hash, *computed)) {
    return Error(fmt::format("invalid root hash: wanted {} got {}", platform::hex::EncodeUpper(*root_hash),
                             platform::hex::EncodeUpper(*computed)));
  }
  return platform::Ok();
}

// Starts from the stored leaf hash and checks it against no item, so the result proves nothing
// until the caller compares it with a known root and the item with the leaf hash.
Result<Bytes> Proof::ComputeRootHash() const {
  auto computed = ComputeHashFromAunts(index, total, leaf_hash, aunts);
  if (!computed) return Error::WithCause("ComputeRootHash errored " + computed.error().text(), computed.error());
  return computed;
}

Result<void> Proof::ValidateBasic() const {
  if (total < 0) return Error("negative Total");
  if (index < 0) return Error("negative Index");
  if (leaf_hash.size() != kHashSize) {
    return Error(fmt::format("expected LeafHash size to be {}, got {}", kHashSize, leaf_hash.size()));
  }
  if (aunts.size() > kMaxAunts) return Error(fmt::format("expected no more than {} aunts, got {}", kMaxAunts, aunts.size()));
  for (size_t i = 0; i < aunts.size(); ++i) {
    if (aunts[i].size() != kHashSize) {
      return Error(fmt::format("expected Aunts#{} size to be {}, got {}", i, kHashSize, aunts[i].size()));
    }
  }
  return platform::Ok();
}

tendermint::crypto::Proof Proof::ToProto() const {
  tendermint::crypto::Proof out;
  out.set_total(total);
  out.set_index(index);
  out.set_leaf_hash(leaf_hash.data(), leaf_hash.size());
  for (const auto& aunt : aunts) out.add_aunts(aunt.data(), aunt.size());
  return out;
}

std::string Proof::StringIndented(std::string_view indent) const {
  std::string hashes;
  for (const auto& aunt : aunts) {
    if (!hashes.empty()) hashes += ' ';
    hashes += platform::hex::EncodeUpper(aunt);
  }
  return fmt::format("Proof{{\n{}  Aunts: [{}]\n{}}}", indent, hashes, indent);
}

std::pair<Bytes, std::vector<Proof>> ProofsFromByteSlices(std::span<const ByteView> items) { return Proofs(items); }
std::pair<Bytes, std::vector<Proof>> ProofsFromByteSlices(std::span<const Bytes> items) { return Proofs(items); }

}  // namespace consensus::crypto::merkle
