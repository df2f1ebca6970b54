// consensus/types/data.h — what a block carries beside its header: the transactions and the evidence,
// each with a hash computed once.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "consensus/libs/bytes/hex_bytes.h"
#include "consensus/libs/json/json.h"
#include "consensus/types/time/time.h"
#include "consensus/types/tx.h"
#include "platform/bytes.h"
#include "platform/result.h"
#include "tendermint/abci/types.pb.h"
#include "tendermint/types/evidence.pb.h"
#include "tendermint/types/types.pb.h"

namespace consensus::types {

struct Data {
  using Proto = tendermint::types::Data;

  Txs txs;

  // The transactions' hash, computed once.
  libs::bytes::HexBytes Hash() const;
  // One line per transaction (its hash and size) for the first 20, then the total when there are more.
  std::string StringIndented(std::string_view indent) const;
  Proto ToProto() const;

  // Not serialised: unset until Hash fills it, never cleared.
  mutable std::optional<libs::bytes::HexBytes> cached_hash;

  static auto JsonFields() { return std::tuple{libs::json::Field("txs", &Data::txs)}; }
};

Data DataFromProto(const Data::Proto& message);

// "nil-Data" for an absent value.
std::string DataStringIndented(const Data* data, std::string_view indent);

// Proof of misbehaviour carried in a block; both kinds implement these, in this order.
class Evidence {
 public:
  virtual ~Evidence() = default;
  virtual std::vector<tendermint::abci::Misbehavior> ABCI() const = 0;
  virtual platform::Bytes Bytes() const = 0;
  virtual platform::Bytes Hash() const = 0;
  virtual int64_t Height() const = 0;
  virtual std::string String() const = 0;
  virtual time::Timestamp Time() const = 0;
  virtual platform::Result<void> ValidateBasic() const = 0;
  // The kind's fixed name in error texts ("*types.DuplicateVoteEvidence").
  virtual std::string_view TypeName() const = 0;
};

// The evidence a block holds, in order.
class EvidenceList : public std::vector<std::shared_ptr<const Evidence>> {
 public:
  using vector::vector;

  // The Merkle root of every item's Bytes, in list order.
  platform::Bytes Hash() const;
  // Whether some item's hash equals `evidence`'s.
  bool Has(const Evidence& evidence) const;
  // Every item's records, in list order.
  std::vector<tendermint::abci::Misbehavior> ToABCI() const;
  // Every item's text followed by two tabs.
  std::string String() const;

  const std::vector<std::shared_ptr<const Evidence>>& JsonValue() const { return *this; }
};

struct EvidenceData {
  using Proto = tendermint::types::EvidenceList;

  EvidenceList evidence;

  // The evidence list's hash, computed once.
  libs::bytes::HexBytes Hash() const;
  // The encoded size of the list, computed once; 0 for no evidence.
  int64_t ByteSize() const;
  std::string StringIndented(std::string_view indent) const;
  // Each item through EvidenceToProto, whose first error is returned.
  platform::Result<Proto> ToProto() const;
  // "nil evidenceData" for an absent message; each item through EvidenceFromProto, the first failure
  // (a failed check included) returned with the list unchanged. On success the cached size is the
  // message's encoded length.
  platform::Result<void> FromProto(const Proto* message);

  // Not serialised: unset (or 0) until computed, never cleared.
  mutable std::optional<libs::bytes::HexBytes> cached_hash;
  mutable int64_t cached_size = 0;

  static auto JsonFields() { return std::tuple{libs::json::Field("evidence", &EvidenceData::evidence)}; }
};

// "nil evidence data" for an absent value.
platform::Result<EvidenceData::Proto> EvidenceDataToProto(const EvidenceData* data);
// "nil-Evidence" for an absent value.
std::string EvidenceDataStringIndented(const EvidenceData* data, std::string_view indent);

}  // namespace consensus::types
