// consensus/proto/canonical.h — the canonical consensus messages (package tendermint.types) that
// validators sign, with a hand-written codec.
//
// The protobuf runtime keeps unknown fields and writes them back, so a message decoded and re-encoded by
// it need not be canonical. Here Unmarshal keeps only the schema's fields and Marshal writes the one
// deterministic encoding: fields in ascending number order, scalars, texts and byte strings at their
// default left out, an absent block ID left out, the timestamp and the part-set header always written.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "platform/bytes.h"
#include "platform/result.h"

namespace consensus::proto {

enum class SignedMsgType : int32_t {
  SIGNED_MSG_TYPE_UNKNOWN = 0,
  SIGNED_MSG_TYPE_PREVOTE = 1,
  SIGNED_MSG_TYPE_PRECOMMIT = 2,
  SIGNED_MSG_TYPE_PROPOSAL = 32,
};

// google.protobuf.Timestamp. Valid instants lie in the years 1 to 9999 with nanos 0 to 999999999; no
// other value is encoded or accepted.
struct Timestamp {
  int64_t seconds = 0;  // since 1970-01-01T00:00:00Z, negative before it
  int32_t nanos = 0;

  bool operator==(const Timestamp&) const = default;
};

inline constexpr int64_t kMinTimestampSeconds = -62135596800;  // 0001-01-01T00:00:00Z
inline constexpr int64_t kMaxTimestampSeconds = 253402300799;  // 9999-12-31T23:59:59Z

struct CanonicalPartSetHeader {
  uint32_t total = 0;    // 1
  platform::Bytes hash;  // 2

  bool operator==(const CanonicalPartSetHeader&) const = default;
};

struct CanonicalBlockID {
  platform::Bytes hash;                    // 1
  CanonicalPartSetHeader part_set_header;  // 2, always written

  bool operator==(const CanonicalBlockID&) const = default;
};

struct CanonicalVote {
  SignedMsgType type = SignedMsgType::SIGNED_MSG_TYPE_UNKNOWN;  // 1
  int64_t height = 0;                                            // 2, sfixed64
  int64_t round = 0;                                             // 3, sfixed64
  std::optional<CanonicalBlockID> block_id;                      // 4, absent for a vote for no block
  Timestamp timestamp;                                           // 5, always written
  std::string chain_id;                                          // 6

  // Fails only for a timestamp out of range.
  platform::Result<platform::Bytes> Marshal() const;
  // Fills the fields the bytes carry (merging into those already set, as protobuf does); fields of
  // other numbers are skipped. Fails on malformed wire data, a wire type that does not fit the field,
  // or a timestamp out of range.
  platform::Result<void> Unmarshal(platform::ByteView bytes);

  bool operator==(const CanonicalVote&) const = default;
};

struct CanonicalProposal {
  SignedMsgType type = SignedMsgType::SIGNED_MSG_TYPE_UNKNOWN;  // 1
  int64_t height = 0;                                            // 2, sfixed64
  int64_t round = 0;                                             // 3, sfixed64
  int64_t pol_round = 0;                                         // 4, varint (-1 takes ten bytes)
  std::optional<CanonicalBlockID> block_id;                      // 5
  Timestamp timestamp;                                           // 6, always written
  std::string chain_id;                                          // 7

  platform::Result<platform::Bytes> Marshal() const;
  platform::Result<void> Unmarshal(platform::ByteView bytes);

  bool operator==(const CanonicalProposal&) const = default;
};

struct CanonicalVoteExtension {
  platform::Bytes extension;  // 1
  int64_t height = 0;         // 2, sfixed64
  int64_t round = 0;          // 3, sfixed64
  std::string chain_id;       // 4

  platform::Result<platform::Bytes> Marshal() const;
  platform::Result<void> Unmarshal(platform::ByteView bytes);

  bool operator==(const CanonicalVoteExtension&) const = default;
};

}  // namespace consensus::proto
