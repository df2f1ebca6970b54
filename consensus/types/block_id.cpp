/*
 * Validates block IDs, turns them into map keys and text, and converts them to and from protobuf.
 * Reading a message ends in the same ValidateBasic that callers can run on an ID they built
 * themselves.
 */
#include "consensus/types/block_id.h"

#include <fmt/format.h>

#include "consensus/libs/protoio/protoio.h"
#include "platform/error.h"

namespace consensus::types {

platform::Result<void> ValidateHash(platform::ByteView hash) {
  if (!hash.empty() && hash.size() != kHashSize) {
    return platform::Error(fmt::format("expected size to be {} bytes, got {} bytes", kHashSize, hash.size()));
  }
  return platform::Ok();
}

std::string BlockID::Key() const {
  auto encoded = libs::protoio::MarshalDeterministic(part_set_header.ToProto());
  if (!encoded) platform::fatal(encoded.error().text());
  // The raw hash goes first with no separator, so a 32-byte hash puts the encoded part-set header
  // at byte 32.
  std::string key(hash.Bytes().begin(), hash.Bytes().end());
  key.append(encoded->begin(), encoded->end());
  return key;
}

platform::Result<void> BlockID::ValidateBasic() const {
  if (!ValidateHash(hash.Bytes())) return platform::Error("wrong Hash");
  if (auto checked = part_set_header.ValidateBasic(); !checked) {
    return platform::Error::Wrap(checked.error(), "wrong PartSetHeader");
  }
  return platform::Ok();
}

std::string BlockID::String() const { return fmt::format("{}:{}", hash.String(), part_set_header.String()); }

BlockID::Proto BlockID::ToProto() const {
  Proto out;
  out.set_hash(hash.Bytes().data(), hash.size());
  *out.mutable_part_set_header() = part_set_header.ToProto();
  return out;
}

Checked<BlockID> BlockIDFromProto(const BlockID::Proto* message) {
  if (message == nullptr) return {std::nullopt, platform::Error("nil BlockID")};
  auto [header, header_check] = PartSetHeaderFromProto(&message->part_set_header());
  // A failed check ends the conversion even if a header value came with it.
  if (!header_check) return {std::nullopt, std::move(header_check)};
  BlockID id{libs::bytes::HexBytes(platform::ToBytes(message->hash())), std::move(*header)};
  // Must run before the ID is moved into the result.
  auto checked = id.ValidateBasic();
  return {std::move(id), std::move(checked)};
}

}  // namespace consensus::types
