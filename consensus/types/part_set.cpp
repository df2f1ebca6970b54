/*
 * Splits data into parts with proofs, or gathers such parts into a set until its bytes can be read
 * back. A set built from data starts full; one built from a header starts with null slots that
 * AddPart fills after checking the proof against the root. Handles share one State, whose total
 * and root never change and are read without the lock, while slots, bit array and counters change
 * together under it. GetReader needs a complete set and gives a reader with its own list of the
 * parts.
 */
#include "consensus/types/part_set.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <tuple>

#include "consensus/crypto/merkle/hash.h"
#include "consensus/libs/json/json.h"
#include "platform/error.h"

namespace consensus::types {
namespace {

platform::Bytes EmptyRoot() {
  const auto empty = crypto::merkle::EmptyHash();
  return platform::Bytes(empty.begin(), empty.end());
}

// A value already in JSON form.
struct RawJson {
  // MarshalJSON hands the text back as it is, so the bit array's JSON is embedded without being
  // quoted as a string.
  std::string text;
  const std::string& MarshalJSON() const { return text; }
  bool empty() const { return text.empty(); }
};

// The JSON object of a present set.
struct PartSetJson {
  std::string count_total;
  RawJson parts_bit_array;

  static auto JsonFields() {
    return std::tuple{libs::json::Field("count/total", &PartSetJson::count_total),
                      libs::json::Field("parts_bit_array", &PartSetJson::parts_bit_array)};
  }
};

}  // namespace

PartSetReader::PartSetReader(std::vector<std::shared_ptr<const Part>> parts) : parts_(std::move(parts)) {}

// Parts of 4 and 2 bytes read through a 3-byte buffer give 3, then 3 (1 + 2), both without the
// end, and then 0 with it: an exact fit does not report the end until the next call.
PartSetReader::ReadResult PartSetReader::Read(std::span<uint8_t> buffer) {
  size_t n = 0;
  for (;;) {
    if (i_ >= parts_.size()) return {n, true};
    const platform::ByteView part = parts_[i_]->bytes.View();
    const size_t unread = part.size() - offset_;
    const size_t wanted = buffer.size() - n;
    // On equality offset_ ends up at the part's size; the next call with room in its buffer copies
    // nothing from this part and moves on.
    if (unread >= wanted) {
      std::copy_n(part.begin() + static_cast<ptrdiff_t>(offset_), wanted, buffer.begin() + static_cast<ptrdiff_t>(n));
      offset_ += wanted;
      return {n + wanted, false};
    }
    // Take the rest of this part, then go on with the next ones.
    std::copy_n(part.begin() + static_cast<ptrdiff_t>(offset_), unread, buffer.begin() + static_cast<ptrdiff_t>(n));
    n += unread;
    ++i_;
    offset_ = 0;
  }
}

// For 10 bytes in parts of 4 there are 2 full ones and 1 for the rest, so 3; 8 bytes give 2, and
// no bytes give 0.
uint64_t PartCount(uint64_t size, uint32_t part_size) {
  // Not (size + part_size - 1) / part_size in 32 bits: that sum wraps for data above 4 GiB and cuts too few parts.
  return size / part_size + (size % part_size != 0 ? 1 : 0);
}

PartSet NewPartSetFromData(std::shared_ptr<const platform::Bytes> data, uint32_t part_size) {
  if (part_size == 0) platform::fatal("NewPartSetFromData: part size must not be zero");
  const uint64_t size = data->size();
  const uint64_t total = PartCount(size, part_size);
  // Checked before the casts to 32 bits below, which would silently drop the high bits.
  if (total > std::numeric_limits<uint32_t>::max()) {
    platform::fatal(fmt::format("NewPartSetFromData: {} parts do not fit a 32-bit part count", total));
  }

  std::vector<platform::ByteView> items;
  items.reserve(static_cast<size_t>(total));
  const platform::ByteView all(*data);
  for (uint64_t i = 0; i < total; ++i) {
    const uint64_t begin = i * part_size;
    // The last part takes what is left: 10 bytes in parts of 4 are cut at 0, 4 and 8 into 4, 4 and
    // 2 bytes.
    items.push_back(all.subspan(static_cast<size_t>(begin), static_cast<size_t>(std::min<uint64_t>(part_size, size - begin))));
  }
  auto [root, proofs] = crypto::merkle::ProofsFromByteSlices(items);

  PartSet set;
  set.state_ = std::make_shared<PartSet::State>(static_cast<uint32_t>(total), std::move(root));
  PartSet::State& state = *set.state_;
  state.parts.reserve(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    auto part = std::make_shared<Part>();
    part->index = static_cast<uint32_t>(i);
    // The pointer difference recovers the part's offset in the buffer. Sharing `data` keeps the
    // buffer alive as long as a part uses it.
    part->bytes = PartBytes(data, static_cast<size_t>(items[i].data() - all.data()), items[i].size());
    part->proof = std::move(proofs[i]);
    state.parts.push_back(std::move(part));
  }
  state.parts_bit_array = libs::bits::NewBitArray(static_cast<int64_t>(total));
  for (uint64_t i = 0; i < total; ++i) state.parts_bit_array.SetIndex(static_cast<int64_t>(i), true);
  // No lock is taken, as no other handle to this state exists yet.
  state.count = static_cast<uint32_t>(total);
  state.byte_size = static_cast<int64_t>(size);
  return set;
}

PartSet NewPartSetFromData(platform::Bytes data, uint32_t part_size) {
  return NewPartSetFromData(std::make_shared<const platform::Bytes>(std::move(data)), part_size);
}

PartSet NewPartSetFromHeader(const PartSetHeader& header) {
  PartSet set;
  set.state_ = std::make_shared<PartSet::State>(header.total, header.hash.Bytes());
  set.state_->parts.resize(header.total);
  set.state_->parts_bit_array = libs::bits::NewBitArray(header.total);
  return set;
}

PartSetHeader PartSet::Header() const {
  if (!state_) return {};
  return PartSetHeader{state_->total, libs::bytes::HexBytes(state_->hash)};
}

bool PartSet::HasHeader(const PartSetHeader& header) const {
  return state_ && header.total == state_->total && header.hash.Bytes() == state_->hash;
}

platform::Bytes PartSet::Hash() const { return state_ ? state_->hash : EmptyRoot(); }

bool PartSet::HashesTo(platform::ByteView hash) const {
  // The four-iterator form compares lengths too, so a mere prefix of the root does not match.
  return state_ && std::equal(hash.begin(), hash.end(), state_->hash.begin(), state_->hash.end());
}

uint32_t PartSet::Count() const {
  if (!state_) return 0;
  std::lock_guard lock(state_->mutex);
  return state_->count;
}

uint32_t PartSet::Total() const { return state_ ? state_->total : 0; }

int64_t PartSet::ByteSize() const {
  if (!state_) return 0;
  std::lock_guard lock(state_->mutex);
  return state_->byte_size;
}

bool PartSet::IsComplete() const {
  if (!state_) return true;
  std::lock_guard lock(state_->mutex);
  return state_->count == state_->total;
}

libs::bits::BitArray PartSet::BitArray() const {
  if (!state_) return {};
  std::lock_guard lock(state_->mutex);
  return state_->parts_bit_array.Copy();
}

// The checks come before the first change, so a refused part leaves the set as it was. The lock
// spans both, so of two threads adding the same valid part to an empty slot one gets true and the
// other false.
platform::Result<bool> PartSet::AddPart(Part part) {
  if (!state_) return false;
  std::lock_guard lock(state_->mutex);
  if (part.index >= state_->total) return platform::Error(std::string(kErrPartSetUnexpectedIndex));
  // A filled slot answers before the proof is looked at, so even a part with a bad proof gives
  // false here, not an error.
  if (state_->parts[part.index]) return false;
  if (part.proof.total != static_cast<int64_t>(state_->total)) return platform::Error(std::string(kErrPartSetInvalidProof));
  // A proof verifies only for the slot it names: without this a slot could take another slot's bytes and
  // proof, and the honest part would then be refused as a duplicate.
  if (part.proof.index != static_cast<int64_t>(part.index)) return platform::Error(std::string(kErrPartSetInvalidProof));
  if (!part.proof.Verify(platform::ByteView(state_->hash), part.bytes.View())) {
    return platform::Error(std::string(kErrPartSetInvalidProof));
  }
  // The index and the size are read before the part is moved from.
  const uint32_t index = part.index;
  state_->byte_size += static_cast<int64_t>(part.bytes.size());
  state_->parts[index] = std::make_shared<const Part>(std::move(part));
  state_->parts_bit_array.SetIndex(index, true);
  ++state_->count;
  return true;
}

std::shared_ptr<const Part> PartSet::GetPart(int64_t i) const {
  if (!state_ || i < 0 || i >= static_cast<int64_t>(state_->total)) return nullptr;
  std::lock_guard lock(state_->mutex);
  return state_->parts[static_cast<size_t>(i)];
}

PartSetReader PartSet::GetReader() const {
  if (!state_) return PartSetReader({});
  std::lock_guard lock(state_->mutex);
  if (state_->count != state_->total) platform::fatal("Cannot GetReader() on incomplete PartSet");
  return PartSetReader(state_->parts);
}

std::string PartSet::StringShort() const {
  if (!state_) return "nil-PartSet";
  std::lock_guard lock(state_->mutex);
  return fmt::format("({} of {})", state_->count, state_->total);
}

platform::Result<std::string> PartSet::MarshalJSON() const {
  if (!state_) return std::string("{}");
  std::lock_guard lock(state_->mutex);
  // Both fields are taken under one lock, so the count agrees with the bits.
  const PartSetJson json{fmt::format("{}/{}", state_->count, state_->total), {state_->parts_bit_array.MarshalJSON()}};
  return libs::json::Marshal(json);
}

}  // namespace consensus::types
