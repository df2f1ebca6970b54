/*
 * Hashes transactions, searches and orders lists of them, and builds and checks the proof that one
 * belongs to a list. The Merkle leaves are the SHA-256 digests of the transactions, not their
 * bytes, so Txs::Hash, Txs::Proof and TxProof::Leaf have to agree on that or proofs stop
 * verifying. Size limits count the bytes each transaction takes in protobuf, through the one
 * helper EncodedSize.
 */
#include "consensus/types/tx.h"

#include <fmt/format.h>

#include <algorithm>

#include "consensus/crypto/merkle/tree.h"
#include "platform/error.h"
#include "platform/hex.h"
#include "platform/sha256.h"
#include "platform/wire.h"

namespace consensus::types {

using platform::Bytes;
using platform::ByteView;
using platform::Error;
using platform::Result;

namespace {

// One transaction as an entry of the repeated bytes field 1: the tag, the length, the bytes.
int64_t EncodedSize(const Tx& tx) {
  // The tag of field 1 takes one byte. A 200-byte transaction needs a 2-byte length, so it counts
  // 1 + 2 + 200 = 203.
  return static_cast<int64_t>(1 + platform::wire::VarintSize(tx.size()) + tx.size());
}

std::vector<crypto::merkle::Hash> Hashes(const std::vector<Tx>& txs) {
  std::vector<crypto::merkle::Hash> hashes;
  hashes.reserve(txs.size());
  for (const auto& tx : txs) hashes.push_back(platform::Sha256(tx.Bytes()));
  return hashes;
}

}  // namespace

Bytes Tx::Hash() const {
  const auto digest = platform::Sha256(bytes_);
  return platform::Bytes(digest.begin(), digest.end());
}

TxKey Tx::Key() const { return platform::Sha256(bytes_); }

std::string Tx::String() const { return fmt::format("Tx{{{}}}", platform::hex::EncodeUpper(bytes_)); }

Bytes Txs::Hash() const { return crypto::merkle::HashFromByteSlices(Hashes(txs_)); }

int64_t Txs::Index(const Tx& tx) const {
  const auto found = std::find(txs_.begin(), txs_.end(), tx);
  return found == txs_.end() ? -1 : static_cast<int64_t>(found - txs_.begin());
}

int64_t Txs::IndexByHash(ByteView hash) const {
  // Also keeps std::equal from reading past a short hash, since it takes its length from the key
  // alone.
  if (hash.size() != kTxHashSize) return -1;
  for (size_t i = 0; i < txs_.size(); ++i) {
    const TxKey key = txs_[i].Key();
    if (std::equal(key.begin(), key.end(), hash.begin())) return static_cast<int64_t>(i);
  }
  return -1;
}

TxProof Txs::Proof(size_t i) const {
  if (i >= txs_.size()) platform::fatal(fmt::format("Txs.Proof: index {} out of range for {} transactions", i, txs_.size()));
  const auto hashes = Hashes(txs_);
  // These views point into hashes, which must stay alive and unchanged until the proofs are built.
  std::vector<ByteView> items(hashes.begin(), hashes.end());
  auto [root, proofs] = crypto::merkle::ProofsFromByteSlices(items);
  return TxProof{libs::bytes::HexBytes(std::move(root)), txs_[i], std::move(proofs[i])};
}

void Txs::Swap(size_t i, size_t j) {
  if (i >= txs_.size() || j >= txs_.size()) {
    platform::fatal(fmt::format("Txs.Swap: index {} or {} out of range for {} transactions", i, j, txs_.size()));
  }
  std::swap(txs_[i], txs_[j]);
}

bool Txs::Less(size_t i, size_t j) const {
  if (i >= txs_.size() || j >= txs_.size()) {
    platform::fatal(fmt::format("Txs.Less: index {} or {} out of range for {} transactions", i, j, txs_.size()));
  }
  return txs_[i].Bytes() < txs_[j].Bytes();
}

Result<void> Txs::Validate(int64_t max_size_bytes) const {
  int64_t total = 0;
  for (const auto& tx : txs_) {
    total += EncodedSize(tx);
    // The limit itself is allowed: two 200-byte transactions pass at 406 and fail at 405.
    if (total > max_size_bytes) return Error(fmt::format("transaction data size exceeds maximum {}", max_size_bytes));
  }
  return platform::Ok();
}

std::vector<ByteView> Txs::ToSliceOfBytes() const {
  std::vector<ByteView> out;
  out.reserve(txs_.size());
  // The views borrow the transactions' storage, so they must not be used once the list is changed
  // or destroyed.
  for (const auto& tx : txs_) out.emplace_back(tx.Bytes());
  return out;
}

int64_t ComputeProtoSizeForTxs(std::span<const Tx> txs) {
  int64_t total = 0;
  for (const auto& tx : txs) total += EncodedSize(tx);
  return total;
}

Bytes TxProof::Leaf() const { return data.Hash(); }

Result<void> TxProof::Validate(ByteView data_hash) const {
  const Bytes& root = root_hash.Bytes();
  // Comparing the roots ties the proof to the caller's hash; Verify alone would only show that it
  // fits the root it brought along.
  if (!std::equal(root.begin(), root.end(), data_hash.begin(), data_hash.end())) {
    return Error("proof matches different data hash");
  }
  if (proof.index < 0) return Error("proof index cannot be negative");
  if (proof.total <= 0) return Error("proof total must be positive");
  const Bytes leaf = Leaf();
  if (!proof.Verify(ByteView(root), leaf)) return Error("proof is not internally consistent");
  return platform::Ok();
}

tendermint::types::TxProof TxProof::ToProto() const {
  tendermint::types::TxProof out;
  out.set_root_hash(root_hash.Bytes().data(), root_hash.size());
  // The whole transaction goes out, not its leaf hash, which Leaf works out again from the data.
  out.set_data(data.Bytes().data(), data.size());
  *out.mutable_proof() = proof.ToProto();
  return out;
}

}  // namespace consensus::types
