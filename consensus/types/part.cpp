/*
 * Checks, prints and converts a block part and the header naming a set of parts. The bytes of a
 * part are a view paired with shared ownership of the buffer behind it, so parts can be copied
 * without copying data. ValidateBasic tests sizes, indexes and the proof's own form; whether the
 * proof fits a root is left to PartSet::AddPart.
 */
#include "consensus/types/part.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "consensus/crypto/merkle/hash.h"

#include "platform/hex.h"

namespace consensus::types {
namespace {

// The first six bytes, zero-padded, in upper-case hexadecimal.
std::string Fingerprint(platform::ByteView bytes) {
  std::array<uint8_t, 6> head{};
  // The smaller length keeps the copy within both ranges; an empty hash prints as 000000000000.
  std::copy_n(bytes.begin(), std::min(bytes.size(), head.size()), head.begin());
  return platform::hex::EncodeUpper(head);
}

}  // namespace

platform::Error ErrInvalidPart(platform::Error reason) {
  // Built before the next statement moves the reason away to become the cause.
  std::string text = "invalid part: " + reason.text();
  return platform::Error::WithCause(std::move(text), std::move(reason));
}

// view_ is made from *buffer_, which works because buffer_ is declared first in the class and so
// initialised first.
PartBytes::PartBytes(platform::Bytes bytes)
    : buffer_(std::make_shared<const platform::Bytes>(std::move(bytes))), view_(*buffer_) {}

PartBytes::PartBytes(std::shared_ptr<const platform::Bytes> buffer, size_t offset, size_t size)
    : buffer_(std::move(buffer)), view_(platform::ByteView(*buffer_).subspan(offset, size)) {}

std::string PartBytes::String() const { return platform::hex::EncodeUpper(view_); }

std::string PartBytes::MarshalJSON() const { return "\"" + String() + "\""; }

// With a proof total of 3, parts 0 and 1 must hold exactly 65536 bytes, while part 2 may be
// shorter. The index is widened to 64 bits before 1 is added, since 4294967295 + 1 would wrap to 0
// in 32 bits.
platform::Result<void> Part::ValidateBasic() const {
  if (bytes.size() > kBlockPartSizeBytes) return platform::Error(std::string(kErrPartSizeTooBig));
  // Index < Total - 1, written so that no Total overflows.
  if (static_cast<int64_t>(index) + 1 < proof.total && bytes.size() != kBlockPartSizeBytes) {
    return platform::Error(std::string(kErrPartInnerSize));
  }
  if (static_cast<int64_t>(index) != proof.index) {
    return ErrInvalidPart(platform::Error(fmt::format("part index {} != proof index {}", index, proof.index)));
  }
  if (auto checked = proof.ValidateBasic(); !checked) {
    return ErrInvalidPart(platform::Error::Wrap(checked.error(), "wrong Proof"));
  }
  return platform::Ok();
}

std::string Part::StringIndented(std::string_view indent) const {
  return fmt::format("Part{{#{}\n{}  Bytes: {}...\n{}  Proof: {}\n{}}}", index, indent, Fingerprint(bytes.View()), indent,
                     proof.StringIndented(std::string(indent) + "  "), indent);
}

Part::Proto Part::ToProto() const {
  Proto out;
  out.set_index(index);
  out.set_bytes(bytes.View().data(), bytes.size());
  *out.mutable_proof() = proof.ToProto();
  return out;
}

platform::Result<Part::Proto> PartToProto(const Part* part) {
  if (part == nullptr) return platform::Error("nil part");
  return part->ToProto();
}

std::string PartSetHeader::String() const { return fmt::format("{}:{}", total, Fingerprint(hash.Bytes())); }

platform::Result<void> PartSetHeader::ValidateBasic() const {
  // An empty hash passes, so a zero header is valid.
  if (!hash.empty() && hash.size() != crypto::merkle::kHashSize) {
    return platform::Error::Wrap(
        platform::Error(fmt::format("expected size to be {} bytes, got {} bytes", crypto::merkle::kHashSize, hash.size())),
        "wrong Hash");
  }
  return platform::Ok();
}

PartSetHeader::Proto PartSetHeader::ToProto() const {
  Proto out;
  out.set_total(total);
  out.set_hash(hash.Bytes().data(), hash.size());
  return out;
}

std::pair<std::optional<PartSetHeader>, platform::Result<void>> PartSetHeaderFromProto(const PartSetHeader::Proto* message) {
  if (message == nullptr) return {std::nullopt, platform::Error("nil PartSetHeader")};
  PartSetHeader header;
  header.total = message->total();
  header.hash = libs::bytes::HexBytes(platform::ToBytes(message->hash()));
  // The check has to run before the header is moved into the pair.
  auto checked = header.ValidateBasic();
  return {std::move(header), std::move(checked)};
}

}  // namespace consensus::types
