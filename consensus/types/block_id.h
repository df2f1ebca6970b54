// consensus/types/block_id.h — the name of a block: its header hash and the header of its part set.
#pragma once
#include <fmt/format.h>

#include <string>
#include <tuple>

#include "consensus/libs/bytes/hex_bytes.h"
#include "consensus/libs/json/json.h"
#include "consensus/types/checked.h"
#include "consensus/types/part.h"
#include "platform/bytes.h"
#include "platform/result.h"
#include "tendermint/types/types.pb.h"

namespace consensus::types {

inline constexpr size_t kHashSize = 32;
inline constexpr size_t kAddressSize = 20;

// Empty or 32 bytes; otherwise "expected size to be 32 bytes, got %d bytes".
platform::Result<void> ValidateHash(platform::ByteView hash);

struct BlockID {
  using Proto = tendermint::types::BlockID;

  libs::bytes::HexBytes hash;
  PartSetHeader part_set_header;

  bool Equals(const BlockID& other) const {
    return hash == other.hash && part_set_header.Equals(other.part_set_header);
  }
  // The hash bytes followed by the encoded part-set header, for use as a map key; empty for the zero ID.
  std::string Key() const;
  // "wrong Hash" (the cause left out), or "wrong PartSetHeader: " and the header's failure.
  platform::Result<void> ValidateBasic() const;
  // Empty hash, no parts and an empty part-set hash.
  bool IsZero() const { return hash.empty() && part_set_header.IsZero(); }
  // A 32-byte hash, at least one part and a 32-byte part-set hash.
  bool IsComplete() const {
    return hash.size() == kHashSize && part_set_header.total > 0 && part_set_header.hash.size() == kHashSize;
  }
  // The hash in upper-case hexadecimal, ":", the part-set header's text.
  std::string String() const;

  // The part-set header always present.
  Proto ToProto() const;

  static auto JsonFields() {
    return std::tuple{libs::json::Field("hash", &BlockID::hash), libs::json::Field("parts", &BlockID::part_set_header)};
  }
};

// "nil BlockID" for an absent message; a failing part-set header conversion alone; otherwise the ID
// with its own check.
Checked<BlockID> BlockIDFromProto(const BlockID::Proto* message);

}  // namespace consensus::types

template <>
struct fmt::formatter<consensus::types::BlockID> : fmt::formatter<std::string_view> {
  auto format(const consensus::types::BlockID& id, format_context& ctx) const {
    return fmt::format_to(ctx.out(), "{}", id.String());
  }
};
