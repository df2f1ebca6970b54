// consensus/types/header.h — a block header: its check, its hash over the fields encoded one by one,
// its text and its protobuf form.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "consensus/libs/bytes/hex_bytes.h"
#include "consensus/libs/json/json.h"
#include "consensus/types/block_id.h"
#include "consensus/types/checked.h"
#include "consensus/types/time/time.h"
#include "platform/result.h"
#include "tendermint/types/types.pb.h"

namespace consensus::types {

inline constexpr uint64_t kBlockProtocol = 11;
inline constexpr size_t kMaxChainIDLen = 50;

// The block and application protocol versions a header was made under.
struct ConsensusVersion {
  uint64_t block = 0;
  uint64_t app = 0;

  // "{11 0}".
  std::string String() const;
  bool operator==(const ConsensusVersion&) const = default;

  static auto JsonFields() {
    return std::tuple{libs::json::Field("block", &ConsensusVersion::block), libs::json::Field("app", &ConsensusVersion::app)};
  }
};

struct Header {
  using Proto = tendermint::types::Header;

  ConsensusVersion version;
  std::string chain_id;
  int64_t height = 0;
  time::Timestamp time;
  BlockID last_block_id;
  libs::bytes::HexBytes last_commit_hash;
  libs::bytes::HexBytes data_hash;
  libs::bytes::HexBytes validators_hash;
  libs::bytes::HexBytes next_validators_hash;
  libs::bytes::HexBytes consensus_hash;
  libs::bytes::HexBytes app_hash;
  libs::bytes::HexBytes last_results_hash;
  libs::bytes::HexBytes evidence_hash;
  libs::bytes::HexBytes proposer_address;

  // Sets every field but the height and the last-commit, data and evidence hashes.
  void Populate(ConsensusVersion version, std::string chain_id, time::Timestamp time, BlockID last_block_id,
                libs::bytes::HexBytes validators_hash, libs::bytes::HexBytes next_validators_hash,
                libs::bytes::HexBytes consensus_hash, libs::bytes::HexBytes app_hash,
                libs::bytes::HexBytes last_results_hash, libs::bytes::HexBytes proposer_address);

  // The first failing rule, in field order save that the proposer comes before the validator hashes;
  // the app hash may have any length.
  platform::Result<void> ValidateBasic() const;

  // The Merkle root of the fourteen encoded fields; empty while the validators hash is empty or when
  // the time cannot be encoded.
  libs::bytes::HexBytes Hash() const;

  std::string StringIndented(std::string_view indent) const;

  Proto ToProto() const;

  static auto JsonFields() {
    using H = Header;
    return std::tuple{libs::json::Field("version", &H::version),
                      libs::json::Field("chain_id", &H::chain_id),
                      libs::json::Field("height", &H::height),
                      libs::json::Field("time", &H::time),
                      libs::json::Field("last_block_id", &H::last_block_id),
                      libs::json::Field("last_commit_hash", &H::last_commit_hash),
                      libs::json::Field("data_hash", &H::data_hash),
                      libs::json::Field("validators_hash", &H::validators_hash),
                      libs::json::Field("next_validators_hash", &H::next_validators_hash),
                      libs::json::Field("consensus_hash", &H::consensus_hash),
                      libs::json::Field("app_hash", &H::app_hash),
                      libs::json::Field("last_results_hash", &H::last_results_hash),
                      libs::json::Field("evidence_hash", &H::evidence_hash),
                      libs::json::Field("proposer_address", &H::proposer_address)};
  }
};

// "nil Header" for an absent message; the last block ID's conversion failure with no header; otherwise
// the header with its own check.
Checked<Header> HeaderFromProto(const Header::Proto* message);

// The text of a header that may be absent: "nil-Header" when it is.
std::string HeaderStringIndented(const Header* header, std::string_view indent);

}  // namespace consensus::types
