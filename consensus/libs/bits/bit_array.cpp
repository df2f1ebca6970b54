/*
 * Implements a bit set over 64-bit words behind a shared handle, with set operations, a random
 * pick and text, byte, JSON and protobuf forms. Methods deal with an absent handle first, then
 * lock the shared state and work on its fields directly; the mutex is not recursive, so code
 * holding it must not call a locking method on the same array. Or, And, Sub, Not and Copy build a
 * new array through Make, while SetIndex, Update, UnmarshalJSON and FromProto change the shared
 * one. The bit count and the words are stored separately and can disagree after FromProto, so
 * loops and output sizes are bounded by the stored words.
 */
#include "consensus/libs/bits/bit_array.h"

#include <fmt/format.h>
#include <re2/re2.h>

#include <algorithm>
#include <bit>

#include "consensus/libs/rand/rand.h"
#include "platform/error.h"
#include "platform/quote.h"

namespace consensus::libs::bits {
namespace {

// `__extension__` keeps GCC and Clang from warning about the non-standard type in pedantic builds.
__extension__ typedef __int128 i128;  // (Bits + 63) without overflow

// The group captures the characters between the quotes. It may be empty, which reads as zero bits;
// spaces around the string or escapes inside it do not match.
constexpr std::string_view kJsonPattern = R"re(\A"([_x]*)"\z)re";

// The function-local static is compiled once, on the first call, even when several threads arrive
// together. RE2's own logging is off because a failure is reported through fatal.
const RE2& JsonPattern() {
  static const std::unique_ptr<const RE2> pattern = [] {
    RE2::Options options;
    options.set_log_errors(false);
    auto re = std::make_unique<const RE2>(re2::StringPiece(kJsonPattern.data(), kJsonPattern.size()), options);
    if (!re->ok()) platform::fatal(fmt::format("invalid bit array pattern: {}", re->error()));
    return re;
  }();
  return *pattern;
}

// The words `bits` bits need; none for bits <= 0. Written so that no `bits` overflows.
size_t NumWords(int64_t bits) {
  if (bits <= 0) return 0;
  // 64 bits need 1 + 0 = 1 word, 65 bits need 1 + 1 = 2.
  return static_cast<size_t>(bits / 64 + (bits % 64 != 0 ? 1 : 0));
}

// The word count a consistent array has, truncating toward zero as the check's message reports it.
int64_t ExpectedWords(int64_t bits) { return static_cast<int64_t>((static_cast<i128>(bits) + 63) / 64); }

// The bits that the stored words back: what any output may be sized by.
int64_t BackedBits(int64_t bits, const std::vector<uint64_t>& elems) {
  // With one stored word, a count of 1000 gives 64, a count of 10 stays 10 and a negative count
  // gives 0.
  const auto stored = static_cast<int64_t>(elems.size()) * 64;
  return std::clamp<int64_t>(bits, 0, stored);
}

uint64_t WordAt(const std::vector<uint64_t>& elems, size_t i) { return i < elems.size() ? elems[i] : 0; }

// `i` must not be negative, since the shift would be undefined. Bit 70 is bit 6 of word 1.
bool Bit(const std::vector<uint64_t>& elems, int64_t i) {
  return ((WordAt(elems, static_cast<size_t>(i / 64)) >> (i % 64)) & 1) != 0;
}

}  // namespace

void CompileBitArrayPattern() { (void)JsonPattern(); }

// Takes bits and words as given, without checking that they agree. No lock is needed, as no other
// thread can reach the new state yet.
BitArray BitArray::Make(int64_t bits, std::vector<uint64_t> elems) {
  BitArray out;
  out.state_ = std::make_shared<State>();
  out.state_->bits = bits;
  out.state_->elems = std::move(elems);
  return out;
}

BitArray NewBitArray(int64_t bits) {
  if (bits <= 0) return {};
  return BitArray::Make(bits, std::vector<uint64_t>(NumWords(bits)));
}

int64_t BitArray::Size() const {
  if (!state_) return 0;
  std::lock_guard lock(state_->mutex);
  return state_->bits;
}

std::vector<uint64_t> BitArray::Elems() const {
  if (!state_) return {};
  std::lock_guard lock(state_->mutex);
  return state_->elems;
}

bool BitArray::GetIndex(int64_t i) const {
  if (!state_ || i < 0) return false;
  std::lock_guard lock(state_->mutex);
  if (i >= state_->bits) return false;
  return Bit(state_->elems, i);
}

bool BitArray::SetIndex(int64_t i, bool value) {
  if (!state_ || i < 0) return false;
  std::lock_guard lock(state_->mutex);
  const auto word = static_cast<size_t>(i / 64);
  // The word check is separate because the bit count may promise more than is stored: with 1000
  // bits and one word, index 70 passes the first test but would write past the vector.
  if (i >= state_->bits || word >= state_->elems.size()) return false;
  const uint64_t mask = uint64_t{1} << (i % 64);
  if (value) {
    state_->elems[word] |= mask;
  } else {
    state_->elems[word] &= ~mask;
  }
  return true;
}

BitArray BitArray::Copy() const {
  if (!state_) return {};
  std::lock_guard lock(state_->mutex);
  return Make(state_->bits, state_->elems);
}

namespace {

// Runs `body` on both states with both locks held; an array combined with itself is locked once.
template <typename Body>
auto WithBoth(std::mutex& a, std::mutex& b, Body body) {
  // Locking a std::mutex twice from one thread is undefined, so x.Or(x) must take this branch.
  if (&a == &b) {
    std::lock_guard lock(a);
    return body();
  }
  // scoped_lock avoids deadlock when another thread combines the same two arrays in the opposite
  // order.
  std::scoped_lock lock(a, b);
  return body();
}

}  // namespace

BitArray BitArray::Or(const BitArray& other) const {
  if (!state_ && !other.state_) return {};
  if (!state_) return other.Copy();
  if (!other.state_) return Copy();
  const State& a = *state_;
  const State& b = *other.state_;
  return WithBoth(a.mutex, b.mutex, [&] {
    const int64_t bits = std::max(a.bits, b.bits);
    // Arrays of 70 and 130 bits give 130 bits in 3 words. If neither array stores the words its
    // count calls for, the result holds only as many as the longer one has.
    const size_t words = std::min(NumWords(bits), std::max(a.elems.size(), b.elems.size()));
    std::vector<uint64_t> elems(words);
    for (size_t i = 0; i < words; ++i) elems[i] = WordAt(a.elems, i) | WordAt(b.elems, i);
    return Make(bits, std::move(elems));
  });
}

BitArray BitArray::And(const BitArray& other) const {
  if (!state_ || !other.state_) return {};
  const State& a = *state_;
  const State& b = *other.state_;
  return WithBoth(a.mutex, b.mutex, [&] {
    const int64_t bits = std::min(a.bits, b.bits);
    // This array's first words, as many as the smaller size needs and it has.
    const size_t words = std::min(NumWords(bits), a.elems.size());
    std::vector<uint64_t> elems(words);
    for (size_t i = 0; i < words; ++i) elems[i] = a.elems[i] & WordAt(b.elems, i);
    return Make(bits, std::move(elems));
  });
}

BitArray BitArray::Sub(const BitArray& other) const {
  if (!state_ || !other.state_) return {};
  const State& a = *state_;
  const State& b = *other.state_;
  return WithBoth(a.mutex, b.mutex, [&] {
    std::vector<uint64_t> elems = a.elems;
    // Words past the other's end are kept as copied. Within the common words, 1110 minus 0110
    // leaves 1000.
    const size_t common = std::min(elems.size(), b.elems.size());
    for (size_t i = 0; i < common; ++i) elems[i] &= ~b.elems[i];
    return Make(a.bits, std::move(elems));
  });
}

BitArray BitArray::Not() const {
  if (!state_) return {};
  std::lock_guard lock(state_->mutex);
  std::vector<uint64_t> elems = state_->elems;
  for (auto& word : elems) word = ~word;
  return Make(state_->bits, std::move(elems));
}

void BitArray::Update(const BitArray& other) {
  if (!state_ || !other.state_) return;
  State& a = *state_;
  const State& b = *other.state_;
  WithBoth(a.mutex, b.mutex, [&] {
    if (&a == &b) return;
    const size_t common = std::min(a.elems.size(), b.elems.size());
    // Words past the common length keep their old contents: three words updated from two leave the
    // third as it was.
    std::copy_n(b.elems.begin(), common, a.elems.begin());
  });
}

bool BitArray::IsEmpty() const {
  if (!state_) return true;
  std::lock_guard lock(state_->mutex);
  return std::all_of(state_->elems.begin(), state_->elems.end(), [](uint64_t word) { return word == 0; });
}

bool BitArray::IsFull() const {
  if (!state_) return true;
  std::lock_guard lock(state_->mutex);
  const auto& elems = state_->elems;
  // An array without words counts as full here and as empty in IsEmpty, so the two are not
  // opposites.
  if (elems.empty()) return true;
  for (size_t i = 0; i + 1 < elems.size(); ++i) {
    if (elems[i] != ~uint64_t{0}) return false;
  }
  // (Bits + 63) mod 64 taken in unsigned arithmetic: exact for every Bits, 1 to 64 bits checked.
  const unsigned last_bits = static_cast<unsigned>((static_cast<uint64_t>(state_->bits) + 63) % 64) + 1;
  // A shift by 64 would be undefined, so a completely used last word gets its mask directly. For
  // 70 bits, (70 + 63) % 64 + 1 = 6 and the mask is 0x3F.
  const uint64_t mask = last_bits == 64 ? ~uint64_t{0} : (uint64_t{1} << last_bits) - 1;
  return (elems.back() & mask) == mask;
}

// Counts the set bits, draws a rank n among them and walks the words to the set bit of that rank,
// so each is equally likely.
std::pair<int64_t, bool> BitArray::PickRandom() const {
  if (!state_) return {0, false};
  std::lock_guard lock(state_->mutex);
  const int64_t bits = state_->bits;
  const auto& elems = state_->elems;
  // The word count must match exactly; that keeps last_bits below between 1 and 64.
  if (bits <= 0 || elems.empty() || elems.size() != NumWords(bits)) return {0, false};

  int64_t count = 0;
  for (size_t i = 0; i + 1 < elems.size(); ++i) count += std::popcount(elems[i]);
  const int64_t last_bits = bits - 64 * static_cast<int64_t>(elems.size() - 1);
  // Not also sets the unused high bits of the last word, so they must stay out of the count: a
  // 10-bit array inverted from all clear counts 10, not 64.
  const uint64_t last_mask = last_bits >= 64 ? ~uint64_t{0} : (uint64_t{1} << last_bits) - 1;
  count += std::popcount(elems.back() & last_mask);
  if (count == 0) return {0, false};

  // The shared source's lock is taken while this array's is held, always in this order.
  const int64_t n = rand::Intn(count);
  int64_t seen = 0;
  for (size_t w = 0; w < elems.size(); ++w) {
    const int64_t in_word = std::popcount(elems[w]);
    // Skips whole words below the rank. With 3 and 5 set bits and n = 4, the first word is
    // skipped, seen becomes 3, and the second set bit of the next word is returned. Unused high
    // bits are not reached, since the counted bits of the last word come first.
    if (seen + in_word <= n) {
      seen += in_word;
      continue;
    }
    for (int j = 0; j < 64; ++j) {
      if (((elems[w] >> j) & 1) == 0) continue;
      if (seen == n) return {static_cast<int64_t>(w) * 64 + j, true};
      ++seen;
    }
  }
  return {0, false};
}

std::string BitArray::StringIndented(std::string_view indent) const {
  if (!state_) return "nil-BitArray";
  std::lock_guard lock(state_->mutex);
  std::vector<std::string> lines;
  std::string line;
  const int64_t shown = BackedBits(state_->bits, state_->elems);
  for (int64_t i = 0; i < shown; ++i) {
    line += Bit(state_->elems, i) ? 'x' : '_';
    // The 100th bit ends the line before the indents below are added, so a full line has no
    // trailing indent; the 50th bit gets two.
    if (i % 100 == 99) {
      lines.push_back(std::move(line));
      line.clear();
    }
    if (i % 10 == 9) line += indent;
    if (i % 50 == 49) line += indent;
  }
  if (!line.empty()) lines.push_back(std::move(line));
  std::string joined;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) joined += indent;
    joined += lines[i];
  }
  // Prints the stored count even when fewer bits are shown. Three bits with only bit 1 set give
  // BA{3:_x_}.
  return fmt::format("BA{{{}:{}}}", state_->bits, joined);
}

platform::Bytes BitArray::Bytes() const {
  if (!state_) return {};
  std::lock_guard lock(state_->mutex);
  const auto& elems = state_->elems;
  // 70 backed bits give (70 + 7) / 8 = 9 bytes, the last being the lowest byte of word 1. Sizing
  // by backed bits keeps i / 8 within the words.
  const auto size = static_cast<size_t>((BackedBits(state_->bits, elems) + 7) / 8);
  platform::Bytes out(size);
  for (size_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>(elems[i / 8] >> (8 * (i % 8)));
  return out;
}

std::string BitArray::MarshalJSON() const {
  if (!state_) return "null";
  std::lock_guard lock(state_->mutex);
  const int64_t shown = BackedBits(state_->bits, state_->elems);
  std::string out;
  out.reserve(static_cast<size_t>(shown) + 2);
  out += '"';
  for (int64_t i = 0; i < shown; ++i) out += Bit(state_->elems, i) ? 'x' : '_';
  out += '"';
  return out;
}

platform::Result<void> BitArray::UnmarshalJSON(std::string_view text) {
  int64_t bits = 0;
  std::vector<uint64_t> elems;
  // Parsing fills the locals only, so a failure leaves the array untouched. For null they stay
  // zero and empty, which clears a present array at the end.
  if (text == "null") {
    if (!state_) return platform::Ok();
  } else {
    re2::StringPiece match;
    if (!RE2::FullMatch(re2::StringPiece(text.data(), text.size()), JsonPattern(), &match)) {
      return platform::Error(fmt::format("bitArray in JSON should be a string of format {} but got {}",
                                         platform::quote(kJsonPattern), text));
    }
    bits = static_cast<int64_t>(match.size());
    elems.resize(NumWords(bits));
    // The first character is bit 0: x_x gives 3 bits and the word 5.
    for (size_t i = 0; i < match.size(); ++i) {
      if (match[i] == 'x') elems[i / 64] |= uint64_t{1} << (i % 64);
    }
  }
  if (!state_) {
    *this = Make(bits, std::move(elems));
    return platform::Ok();
  }
  // A present array is changed in place, so every handle that shares it sees the new contents.
  std::lock_guard lock(state_->mutex);
  state_->bits = bits;
  state_->elems = std::move(elems);
  return platform::Ok();
}

std::optional<BitArray::Proto> BitArray::ToProto() const {
  if (!state_) return std::nullopt;
  std::lock_guard lock(state_->mutex);
  if (state_->elems.empty()) return std::nullopt;
  Proto out;
  out.set_bits(state_->bits);
  out.mutable_elems()->Add(state_->elems.begin(), state_->elems.end());
  return out;
}

// Takes the message without comparing its bit count with its words; ValidateBasic makes that
// comparison.
void BitArray::FromProto(const Proto* message) {
  if (message == nullptr) return;
  if (!state_) state_ = std::make_shared<State>();
  std::lock_guard lock(state_->mutex);
  state_->bits = message->bits();
  // An empty word list keeps the words already there.
  if (message->elems_size() > 0) state_->elems.assign(message->elems().begin(), message->elems().end());
}

platform::Result<void> BitArray::ValidateBasic() const {
  if (!state_) return platform::Ok();
  std::lock_guard lock(state_->mutex);
  // 65 bits expect (65 + 63) / 64 = 2 words. A count of -127 gives -1, which no stored size
  // equals, so it fails.
  const int64_t expected = ExpectedWords(state_->bits);
  const auto stored = static_cast<int64_t>(state_->elems.size());
  if (stored != expected) {
    return platform::Error(fmt::format(
        "mismatch between specified number of bits {}, and number of elements {}, expected {} elements",
        state_->bits, stored, expected));
  }
  return platform::Ok();
}

}  // namespace consensus::libs::bits
