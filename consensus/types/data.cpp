/*
 * Hashes, prints and converts to and from protobuf the transactions and the evidence of a block.
 * Hash and ByteSize compute on the first call and keep the result in the record, so the lists must
 * be complete before either is asked. Both printers build one line per item and hand the lines to
 * Framed with whatever hash is already cached. Evidence conversion can fail on an item;
 * transaction conversion reports no errors.
 */
#include "consensus/types/data.h"

#include <fmt/format.h>

#include "consensus/crypto/tmhash/hash.h"
#include "consensus/types/evidence.h"
#include "platform/hex.h"

namespace consensus::types {
namespace {

inline constexpr size_t kMaxListedItems = 20;

// The lines joined by a newline and the indent, the whole framed as "<kind>{ lines }#hash".
std::string Framed(std::string_view kind, const std::vector<std::string>& lines, std::string_view indent,
                   const std::optional<libs::bytes::HexBytes>& hash) {
  // Every line sits two spaces inside the indent: the first gets them from the final format, later
  // ones here. With an empty indent and no hash, kind Data with lines a and b gives "Data{\n  a\n
  // b\n}#".
  std::string joined;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) joined += fmt::format("\n{}  ", indent);
    joined += lines[i];
  }
  return fmt::format("{}{{\n{}  {}\n{}}}#{}", kind, indent, joined, indent, hash ? hash->String() : "");
}

}  // namespace

libs::bytes::HexBytes Data::Hash() const {
  if (!cached_hash) cached_hash = libs::bytes::HexBytes(txs.Hash());
  return *cached_hash;
}

std::string Data::StringIndented(std::string_view indent) const {
  std::vector<std::string> lines;
  for (const auto& tx : txs) {
    // Tested before the push, so exactly 20 transactions print in full; 25 give 20 lines and then
    // "... (25 total)".
    if (lines.size() == kMaxListedItems) {
      lines.push_back(fmt::format("... ({} total)", txs.Len()));
      break;
    }
    lines.push_back(fmt::format("{} ({} bytes)", platform::hex::EncodeUpper(tx.Hash()), tx.size()));
  }
  // Passes the cache rather than calling Hash, so printing computes no list hash and the text ends
  // in a bare # until Hash has run.
  return Framed("Data", lines, indent, cached_hash);
}

Data::Proto Data::ToProto() const {
  Proto out;
  for (const auto& tx : txs) out.add_txs(tx.Bytes().data(), tx.size());
  return out;
}

Data DataFromProto(const Data::Proto& message) {
  Data data;
  for (const auto& tx : message.txs()) data.txs.Append(Tx(platform::ToBytes(tx)));
  return data;
}

std::string DataStringIndented(const Data* data, std::string_view indent) {
  return data == nullptr ? "nil-Data" : data->StringIndented(indent);
}

libs::bytes::HexBytes EvidenceData::Hash() const {
  if (!cached_hash) cached_hash = libs::bytes::HexBytes(evidence.Hash());
  return *cached_hash;
}

int64_t EvidenceData::ByteSize() const {
  // Zero doubles as the mark for not yet computed. A non-empty list cannot encode to 0 bytes,
  // since each item takes at least a tag and a length.
  if (cached_size == 0 && !evidence.empty()) {
    auto proto = ToProto();
    // The return type has no room for an error, so evidence that fails to convert ends here.
    if (!proto) platform::fatal(proto.error().text());
    cached_size = static_cast<int64_t>(proto->ByteSizeLong());
  }
  return cached_size;
}

std::string EvidenceData::StringIndented(std::string_view indent) const {
  std::vector<std::string> lines;
  for (const auto& item : evidence) {
    if (lines.size() == kMaxListedItems) {
      lines.push_back(fmt::format("... ({} total)", evidence.size()));
      break;
    }
    lines.push_back("Evidence:" + item->String());
  }
  return Framed("EvidenceData", lines, indent, cached_hash);
}

platform::Result<EvidenceData::Proto> EvidenceData::ToProto() const {
  Proto out;
  for (const auto& item : evidence) {
    auto converted = EvidenceToProto(item.get());
    if (!converted) return converted.error();
    *out.add_evidence() = std::move(*converted);
  }
  return out;
}

platform::Result<void> EvidenceData::FromProto(const Proto* message) {
  if (message == nullptr) return platform::Error("nil evidenceData");
  // Items gather in a local list that replaces the member only after the last one has converted.
  EvidenceList read;
  read.reserve(static_cast<size_t>(message->evidence_size()));
  for (const auto& item : message->evidence()) {
    auto converted = EvidenceFromProto(&item);
    if (!converted.check) return std::move(converted.check);
    read.push_back(std::move(*converted.value));
  }
  evidence = std::move(read);
  cached_size = static_cast<int64_t>(message->ByteSizeLong());
  return platform::Ok();
}

platform::Result<EvidenceData::Proto> EvidenceDataToProto(const EvidenceData* data) {
  if (data == nullptr) return platform::Error("nil evidence data");
  return data->ToProto();
}

std::string EvidenceDataStringIndented(const EvidenceData* data, std::string_view indent) {
  return data == nullptr ? "nil-Evidence" : data->StringIndented(indent);
}

}  // namespace consensus::types
