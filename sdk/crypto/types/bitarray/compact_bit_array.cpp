/*
 * Packs bits into a byte array with the most significant bit first and converts them to and from
 * protobuf, JSON, compact binary and diagnostic text. NewCompactBitArray, FromProto and
 * UnmarshalJSON check sizes before a present array exists, and later reads and writes lean on
 * that. Count derives the bit total from the byte count and the extra bits, and the range checks
 * and text forms all go through it. An absent array and a present one with no bytes both count 0
 * bits, yet Equal, ToProto, MarshalJSON and StringIndented tell them apart.
 */
#include "sdk/crypto/types/bitarray/compact_bit_array.h"

#include <fmt/format.h>
#include <re2/re2.h>

#include <bit>
#include <limits>
#include <memory>
#include <vector>

#include "platform/error.h"
#include "platform/quote.h"
#include "platform/wire.h"

namespace sdk::crypto::types::bitarray {
namespace {

// The one group captures the marks without their quotes. The pattern's text also appears in
// UnmarshalJSON's error, so editing it changes that message.
constexpr std::string_view kJsonPattern = R"re(\A"([_x]*)"\z)re";
// In bits this allows at most 2147483647 * 8 = 17179869176.
constexpr int64_t kMaxBytes = std::numeric_limits<int32_t>::max();

// Compiled on the first call and then shared. RE2's own error logging is off because a bad pattern
// is reported through fatal instead.
const RE2& JsonPattern() {
  static const std::unique_ptr<const RE2> pattern = [] {
    RE2::Options options;
    options.set_log_errors(false);
    auto re = std::make_unique<const RE2>(re2::StringPiece(kJsonPattern.data(), kJsonPattern.size()), options);
    if (!re->ok()) platform::fatal(fmt::format("invalid compact bit array pattern: {}", re->error()));
    return re;
  }();
  return *pattern;
}

// Needs i >= 0, which callers check first. Bit 0 gives 0x80; bit 9 gives 9 % 8 = 1, so 0x40.
uint8_t Mask(int64_t i) { return static_cast<uint8_t>(1u << (7 - i % 8)); }

}  // namespace

void CompileCompactBitArrayPattern() { (void)JsonPattern(); }

CompactBitArray NewCompactBitArray(int64_t bits) {
  // The upper bound keeps bits + 7 below from overflowing.
  if (bits <= 0 || bits > std::numeric_limits<int64_t>::max() - 7) return {};
  // Rounds up: 10 bits give 17 / 8 = 2 bytes with 2 extra bits, and 16 bits give 2 bytes with 0
  // extra.
  const int64_t bytes = (bits + 7) / 8;
  if (bytes > kMaxBytes) return {};
  return CompactBitArray(platform::Bytes(static_cast<size_t>(bytes)), static_cast<uint32_t>(bits % 8));
}

platform::Result<CompactBitArray> CompactBitArray::FromProto(const Proto& message) {
  const uint32_t extra = message.extra_bits_stored();
  const std::string& elems = message.elems();
  // Every bit the array declares must lie in its bytes, so no access can reach past them.
  if (extra > 8 || (extra != 0 && elems.empty())) {
    // With 1 byte, 9 extra bits would make Count 9, one past the byte; 3 extra bits with no bytes
    // would make it -5.
    return platform::Error(
        fmt::format("invalid compact bit array: {} extra bits stored with {} bytes", extra, elems.size()));
  }
  return CompactBitArray(platform::ToBytes(elems), extra);
}

std::optional<CompactBitArray::Proto> CompactBitArray::ToProto() const {
  if (!present_) return std::nullopt;
  Proto message;
  message.set_extra_bits_stored(extra_bits_stored_);
  message.set_elems(platform::ToString(elems_));
  return message;
}

int64_t CompactBitArray::Count() const {
  if (!present_) return 0;
  const auto bytes = static_cast<int64_t>(elems_.size());
  // Taken first so that a present array with no bytes counts 0, where the formula below would give
  // -8.
  if (extra_bits_stored_ == 0) return bytes * 8;
  // The last byte is only partly used: 2 bytes with 2 extra bits give 8 + 2 = 10.
  return (bytes - 1) * 8 + extra_bits_stored_;
}

bool CompactBitArray::GetIndex(int64_t i) const {
  if (!present_ || i < 0 || i >= Count()) return false;
  const auto byte = static_cast<size_t>(i / 8);
  if (byte >= elems_.size()) return false;
  return (elems_[byte] & Mask(i)) != 0;
}

bool CompactBitArray::SetIndex(int64_t i, bool value) {
  if (!present_ || i < 0 || i >= Count()) return false;
  const auto byte = static_cast<size_t>(i / 8);
  if (byte >= elems_.size()) return false;
  if (value) {
    elems_[byte] |= Mask(i);
  } else {
    elems_[byte] &= static_cast<uint8_t>(~Mask(i));
  }
  return true;
}

int64_t CompactBitArray::NumTrueBitsBefore(int64_t index) const {
  index = std::min(index, Count());
  if (index <= 0) return 0;
  int64_t sum = 0;
  for (size_t e = 0; e < elems_.size(); ++e) {
    const uint8_t elem = elems_[e];
    // True for the byte that holds bit `index`. For index 8, byte 0 gives 7 and is added whole;
    // byte 1 gives 15 and ends the count with keep 0.
    if (static_cast<int64_t>(e) * 8 + 7 >= index) {
      const int64_t keep = index % 8;  // the byte's leading bits that count
      if (keep != 0) sum += std::popcount(static_cast<uint8_t>(elem >> (8 - keep)));
      return sum;
    }
    sum += std::popcount(elem);
  }
  // Reached when index is the end of a full last byte, such as 16 with 2 bytes.
  return sum;
}

bool CompactBitArray::Equal(const CompactBitArray& other) const {
  if (present_ != other.present_) return false;
  if (!present_) return true;
  // Compares the stored form, so 8 and 0 extra bits differ here although Count treats them alike.
  return extra_bits_stored_ == other.extra_bits_stored_ && elems_ == other.elems_;
}

std::string CompactBitArray::StringIndented(std::string_view indent) const {
  if (!present_) return "nil-BitArray";
  std::vector<std::string> lines;
  std::string bits;
  const int64_t count = Count();
  for (int64_t i = 0; i < count; ++i) {
    bits += GetIndex(i) ? 'x' : '_';
    // Runs before the indents are added, so those due after bit 100 open the next line instead of
    // ending this one.
    if (i % 100 == 99) {
      lines.push_back(std::move(bits));
      // A moved-from string has unspecified content, so it is emptied before reuse.
      bits.clear();
    }
    if (i % 10 == 9) bits += indent;
    if (i % 50 == 49) bits += indent;
  }
  if (!bits.empty()) lines.push_back(std::move(bits));
  std::string joined;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) joined += indent;
    joined += lines[i];
  }
  // Doubled braces are fmt's escape for literal ones: 3 bits print as BA{3:x_x}.
  return fmt::format("BA{{{}:{}}}", count, joined);
}

std::string CompactBitArray::MarshalJSON() const {
  if (!present_) return "null";
  std::string out = "\"";
  const int64_t count = Count();
  for (int64_t i = 0; i < count; ++i) out += GetIndex(i) ? 'x' : '_';
  out += '"';
  return out;
}

platform::Result<void> CompactBitArray::UnmarshalJSON(std::string_view text) {
  if (text == "null") {
    *this = CompactBitArray(platform::Bytes{}, 0);
    return platform::Ok();
  }
  // A view into `text`, not a copy, so it is valid only while the caller's text is.
  re2::StringPiece bits;
  if (!RE2::FullMatch(re2::StringPiece(text.data(), text.size()), JsonPattern(), &bits)) {
    return platform::Error(fmt::format("bitArray in JSON should be a string of format {} but got {}",
                                       platform::quote(kJsonPattern), text));
  }
  // No array can have zero bits, so the empty string reads like null.
  CompactBitArray decoded = bits.empty() ? CompactBitArray(platform::Bytes{}, 0)
                                         : NewCompactBitArray(static_cast<int64_t>(bits.size()));
  // NewCompactBitArray signals an excessive size by returning an absent array; the empty string
  // never gets here as absent because it was handled apart.
  if (decoded.IsAbsent()) return platform::Error("bitArray in JSON has too many bits");
  for (size_t i = 0; i < bits.size(); ++i) {
    // Only "x" needs a write, since a new array starts with its bits clear.
    if (bits[i] == 'x') decoded.SetIndex(static_cast<int64_t>(i), true);
  }
  *this = std::move(decoded);
  return platform::Ok();
}

platform::Bytes CompactBitArray::CompactMarshal() const {
  const int64_t count = Count();
  // Absent and present-but-empty arrays both become these four ASCII letters, so this form does
  // not tell them apart.
  if (count <= 0) return platform::ToBytes("null");
  platform::Bytes out;
  platform::wire::AppendVarint(out, static_cast<uint64_t>(count));
  platform::Append(out, elems_);
  return out;
}

}  // namespace sdk::crypto::types::bitarray
