// consensus/types/tx.h — transactions as the consensus layer sees them: opaque byte strings, listed in
// block order and committed to by the Merkle root of their SHA-256 hashes.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "consensus/crypto/merkle/proof.h"
#include "consensus/libs/bytes/hex_bytes.h"
#include "consensus/libs/json/json.h"
#include "platform/bytes.h"
#include "platform/result.h"
#include "tendermint/types/types.pb.h"

namespace consensus::types {

inline constexpr size_t kTxHashSize = 32;

// A transaction's SHA-256 hash as a fixed-size value, usable as a map key.
using TxKey = std::array<uint8_t, kTxHashSize>;

class Tx {
 public:
  Tx() = default;
  explicit Tx(platform::Bytes bytes) : bytes_(std::move(bytes)) {}
  explicit Tx(platform::ByteView bytes) : bytes_(bytes.begin(), bytes.end()) {}

  const platform::Bytes& Bytes() const { return bytes_; }
  size_t size() const { return bytes_.size(); }

  // SHA-256 of the bytes.
  platform::Bytes Hash() const;
  TxKey Key() const;
  // "Tx{" the bytes in upper-case hexadecimal "}".
  std::string String() const;

  // Written as a byte string (base64).
  const platform::Bytes& JsonValue() const { return bytes_; }

  bool operator==(const Tx&) const = default;

 private:
  platform::Bytes bytes_;
};

struct TxProof;

// A block's transactions, in block order.
class Txs {
 public:
  Txs() = default;
  explicit Txs(std::vector<Tx> txs) : txs_(std::move(txs)) {}

  // The Merkle root of the transactions' hashes (so each leaf hashes a hash, not the transaction).
  platform::Bytes Hash() const;
  // The position of the first transaction with exactly these bytes, or -1.
  int64_t Index(const Tx& tx) const;
  // The position of the first transaction whose hash is `hash`, or -1; a value that is not 32 bytes
  // matches nothing.
  int64_t IndexByHash(platform::ByteView hash) const;
  // The proof of transaction `i` against Hash(). An `i` outside the list stops the program.
  TxProof Proof(size_t i) const;

  size_t Len() const { return txs_.size(); }
  void Swap(size_t i, size_t j);
  // Byte-wise order; a proper prefix sorts first.
  bool Less(size_t i, size_t j) const;

  // Fails with "transaction data size exceeds maximum N" as soon as the encoded sizes, added up in order,
  // exceed `max_size_bytes`; a sum equal to it passes.
  platform::Result<void> Validate(int64_t max_size_bytes) const;

  // The transactions' bytes, shared, not copied.
  std::vector<platform::ByteView> ToSliceOfBytes() const;

  const std::vector<Tx>& List() const { return txs_; }
  const Tx& operator[](size_t i) const { return txs_[i]; }
  void Append(Tx tx) { txs_.push_back(std::move(tx)); }
  bool empty() const { return txs_.empty(); }
  auto begin() const { return txs_.begin(); }
  auto end() const { return txs_.end(); }

  // Written as the list of transactions.
  const std::vector<Tx>& JsonValue() const { return txs_; }

 private:
  std::vector<Tx> txs_;
};

// The encoded size of the transactions as the repeated field 1 of a block's data: per transaction one tag
// byte, the varint of its length and its bytes. 0 for no transactions.
int64_t ComputeProtoSizeForTxs(std::span<const Tx> txs);
inline int64_t ComputeProtoSizeForTxs(const Txs& txs) { return ComputeProtoSizeForTxs(txs.List()); }

// A proof that `data` is one of the transactions whose hashes have the Merkle root `root_hash`.
struct TxProof {
  libs::bytes::HexBytes root_hash;
  Tx data;
  crypto::merkle::Proof proof;  // its leaf is the transaction's hash

  // SHA-256 of the transaction.
  platform::Bytes Leaf() const;
  // Errors, in this order: "proof matches different data hash", "proof index cannot be negative",
  // "proof total must be positive", "proof is not internally consistent".
  platform::Result<void> Validate(platform::ByteView data_hash) const;

  tendermint::types::TxProof ToProto() const;

  static auto JsonFields() {
    return std::tuple{libs::json::Field("root_hash", &TxProof::root_hash), libs::json::Field("data", &TxProof::data),
                      libs::json::Field("proof", &TxProof::proof)};
  }
};

}  // namespace consensus::types
