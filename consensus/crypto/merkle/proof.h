// consensus/crypto/merkle/proof.h — proofs that one item belongs to a list with a given Merkle root.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "consensus/libs/json/json.h"
#include "platform/bytes.h"
#include "platform/result.h"
#include "tendermint/crypto/proof.pb.h"

namespace consensus::crypto::merkle {

inline constexpr size_t kMaxAunts = 100;

struct Proof {
  int64_t total = 0;           // the number of items in the list
  int64_t index = 0;           // the item's position, from 0
  platform::Bytes leaf_hash;   // the item's leaf hash
  // The sibling hashes on the way from the leaf to the root, the leaf's sibling first.
  std::vector<platform::Bytes> aunts;

  // Whether `leaf` is item `index` of a list of `total` items with root `root_hash`. An absent root
  // fails ("invalid root hash: cannot be nil"); an empty one is compared like any other.
  platform::Result<void> Verify(std::optional<platform::ByteView> root_hash, platform::ByteView leaf) const;
  // The root implied by the leaf hash and the aunts.
  platform::Result<platform::Bytes> ComputeRootHash() const;
  // The sizes: 32-byte hashes, at most kMaxAunts aunts. The index is not compared with the total.
  platform::Result<void> ValidateBasic() const;

  tendermint::crypto::Proof ToProto() const;

  // "Proof{", then on its own line the indent and "  Aunts: [" with the aunts in upper-case
  // hexadecimal separated by blanks and "]", then the indent and "}".
  std::string StringIndented(std::string_view indent) const;
  std::string String() const { return StringIndented(""); }

  static auto JsonFields() {
    return std::tuple{libs::json::Field("total", &Proof::total), libs::json::Field("index", &Proof::index),
                      libs::json::Field("leaf_hash", &Proof::leaf_hash),
                      libs::json::Field("aunts", &Proof::aunts, libs::json::kOmitEmpty)};
  }
};

// The root of the list and one proof per item, in item order. An empty list gives the root of no
// items and no proofs; a single item a proof without aunts.
std::pair<platform::Bytes, std::vector<Proof>> ProofsFromByteSlices(std::span<const platform::ByteView> items);
std::pair<platform::Bytes, std::vector<Proof>> ProofsFromByteSlices(std::span<const platform::Bytes> items);

}  // namespace consensus::crypto::merkle
