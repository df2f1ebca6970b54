// consensus/types/part.h — one part of an encoded block with its Merkle proof, and the header that names
// a set of parts by count and root.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "consensus/crypto/merkle/proof.h"
#include "consensus/libs/bytes/hex_bytes.h"
#include "consensus/libs/json/json.h"
#include "platform/bytes.h"
#include "platform/error.h"
#include "platform/result.h"
#include "tendermint/types/types.pb.h"

namespace consensus::types {

inline constexpr uint32_t kBlockPartSizeBytes = 65536;

inline constexpr std::string_view kErrPartSizeTooBig = "error part size too big";
inline constexpr std::string_view kErrPartInnerSize = "error inner part with invalid size";
inline constexpr std::string_view kErrPartSetUnexpectedIndex = "error part set unexpected index";
inline constexpr std::string_view kErrPartSetInvalidProof = "error part set invalid proof";

// "invalid part: " and the reason's text; the reason stays reachable as its cause.
platform::Error ErrInvalidPart(platform::Error reason);

// A part's data: a view into a buffer shared with the other parts cut from the same data, or bytes of
// its own. Shown, like HexBytes, as upper-case hexadecimal.
class PartBytes {
 public:
  PartBytes() = default;
  explicit PartBytes(platform::Bytes bytes);
  // Bytes [offset, offset + size) of `buffer`, which must hold them.
  PartBytes(std::shared_ptr<const platform::Bytes> buffer, size_t offset, size_t size);

  platform::ByteView View() const { return view_; }
  size_t size() const { return view_.size(); }
  bool empty() const { return view_.empty(); }

  std::string String() const;
  std::string MarshalJSON() const;

 private:
  std::shared_ptr<const platform::Bytes> buffer_;
  platform::ByteView view_;
};

struct Part {
  using Proto = tendermint::types::Part;

  uint32_t index = 0;
  PartBytes bytes;
  crypto::merkle::Proof proof;  // of the bytes against the set's root

  // In this order: "error part size too big" above 65536 bytes; "error inner part with invalid size" for
  // a part before the proof's last that is not exactly 65536 bytes; ErrInvalidPart around "part index
  // %d != proof index %d", or around "wrong Proof: %w" when the proof's own check fails.
  platform::Result<void> ValidateBasic() const;

  // "Part{#i", then on indented lines "Bytes: " with the first six bytes in hexadecimal and "...", and
  // "Proof: " with the proof, then the indent and "}".
  std::string StringIndented(std::string_view indent) const;
  std::string String() const { return StringIndented(""); }

  Proto ToProto() const;

  static auto JsonFields() {
    return std::tuple{libs::json::Field("index", &Part::index), libs::json::Field("bytes", &Part::bytes),
                      libs::json::Field("proof", &Part::proof)};
  }
};

// The protobuf form of a part that may be absent: "nil part" when it is.
platform::Result<Part::Proto> PartToProto(const Part* part);

struct PartSetHeader {
  using Proto = tendermint::types::PartSetHeader;

  uint32_t total = 0;
  libs::bytes::HexBytes hash;

  // The total, ":", and the first six bytes of the hash (zero-padded) in upper-case hexadecimal.
  std::string String() const;
  bool IsZero() const { return total == 0 && hash.empty(); }
  bool Equals(const PartSetHeader& other) const { return total == other.total && hash == other.hash; }
  // A hash that is neither empty nor 32 bytes: "wrong Hash: expected size to be 32 bytes, got %d bytes".
  platform::Result<void> ValidateBasic() const;

  Proto ToProto() const;

  static auto JsonFields() {
    return std::tuple{libs::json::Field("total", &PartSetHeader::total), libs::json::Field("hash", &PartSetHeader::hash)};
  }
};

// "nil PartSetHeader" (and no header) for an absent message; otherwise the header with the result of
// its ValidateBasic, the header kept even when the check fails.
std::pair<std::optional<PartSetHeader>, platform::Result<void>> PartSetHeaderFromProto(const PartSetHeader::Proto* message);

}  // namespace consensus::types
