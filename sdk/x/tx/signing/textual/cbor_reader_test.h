// sdk/x/tx/signing/textual/cbor_reader_test.h — a reader of the sign bytes, for checking them apart from the encoder.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "sdk/x/tx/signing/textual/value_renderer.h"

namespace sdk::x::tx::signing::textual::testing {

// A reader of just the CBOR the sign bytes use: {1: [{1: title, 2: content, 3: indent, 4: true}...]}.
class CborReader {
 public:
  explicit CborReader(const platform::Bytes& bytes) : bytes_(bytes) {}

  // Walks the bytes front to back and gives nothing at the first item that does not fit. The
  // position is never reset, so a reader serves for one call.
  std::optional<std::vector<Screen>> Screens() {
    auto top = Head(5);
    // The outer map must hold exactly one pair, with key 1, whose value is the array of screens.
    if (!top || *top != 1 || Head(0) != std::optional<uint64_t>(1)) return std::nullopt;
    auto count = Head(4);
    if (!count) return std::nullopt;
    std::vector<Screen> screens;
    for (uint64_t i = 0; i < *count; ++i) {
      auto pairs = Head(5);
      if (!pairs) return std::nullopt;
      // A key missing from the map leaves its field at the default, and a repeated key overwrites
      // the earlier value.
      Screen screen;
      for (uint64_t j = 0; j < *pairs; ++j) {
        auto key = Head(0);
        if (!key) return std::nullopt;
        if (*key == 1 || *key == 2) {
          auto text = Text();
          if (!text) return std::nullopt;
          (*key == 1 ? screen.Title : screen.Content) = *text;
        } else if (*key == 3) {
          auto indent = Head(0);
          if (!indent) return std::nullopt;
          screen.Indent = static_cast<int64_t>(*indent);
        } else if (*key == 4 && pos_ < bytes_.size() && bytes_[pos_] == 0xF5) {
          ++pos_;
          screen.Expert = true;
        } else {
          return std::nullopt;
        }
      }
      screens.push_back(std::move(screen));
    }
    // Bytes left over after the last screen make the whole input a mismatch.
    if (pos_ != bytes_.size()) return std::nullopt;
    return screens;
  }

 private:
  // The argument of an item of major type `major`.
  std::optional<uint64_t> Head(int major) {
    // The top three bits of an item's first byte hold the major type, the low five the argument or
    // its width.
    if (pos_ >= bytes_.size() || bytes_[pos_] >> 5 != major) return std::nullopt;
    const int info = bytes_[pos_++] & 31;
    if (info < 24) return info;
    if (info > 27) return std::nullopt;
    // Values 24 to 27 announce 1, 2, 4 or 8 big-endian bytes: 0x19 0x01 0x00 has width 2 and gives
    // 256.
    const size_t width = size_t{1} << (info - 24);
    if (bytes_.size() - pos_ < width) return std::nullopt;
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i) value = value << 8 | bytes_[pos_++];
    return value;
  }
  std::optional<std::string> Text() {
    auto length = Head(3);
    // Compared with what is left rather than added to the position, since a huge length could wrap
    // the sum.
    if (!length || bytes_.size() - pos_ < *length) return std::nullopt;
    std::string text(bytes_.begin() + static_cast<ptrdiff_t>(pos_), bytes_.begin() + static_cast<ptrdiff_t>(pos_ + *length));
    pos_ += *length;
    return text;
  }

  // Held by reference, so the bytes must outlive the reader.
  const platform::Bytes& bytes_;
  size_t pos_ = 0;
};

}  // namespace sdk::x::tx::signing::textual::testing
