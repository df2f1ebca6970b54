// consensus/libs/bytes/hex_bytes.h — a byte string shown as upper-case hexadecimal.
#pragma once
#include <fmt/format.h>

#include <string>

#include "platform/bytes.h"
#include "platform/result.h"

namespace consensus::libs::bytes {

// The address type of every consensus key; its text and JSON forms are upper-case hexadecimal.
class HexBytes {
 public:
  HexBytes() = default;
  explicit HexBytes(platform::Bytes bytes) : bytes_(std::move(bytes)) {}
  explicit HexBytes(platform::ByteView bytes) : bytes_(bytes.begin(), bytes.end()) {}

  // The bytes themselves.
  const platform::Bytes& Bytes() const { return bytes_; }
  size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }

  // Two upper-case digits per byte; "" for no bytes.
  std::string String() const;
  // The String text in double quotes.
  std::string MarshalJSON() const;
  // Takes a JSON string of hexadecimal digits of either case. The text between the quotes is decoded
  // as it stands (no unescaping); anything but a quoted value fails with "invalid hex string: " and the
  // raw value, a bad digit string with the hexadecimal decoder's error. On failure the value is unchanged.
  platform::Result<void> UnmarshalJSON(platform::ByteView raw);

  // The protobuf form of a custom byte field: the bytes as they are.
  platform::Bytes Marshal() const { return bytes_; }
  void Unmarshal(platform::ByteView data) { bytes_.assign(data.begin(), data.end()); }

  bool operator==(const HexBytes&) const = default;

 private:
  platform::Bytes bytes_;
};

}  // namespace consensus::libs::bytes

// Every format spec prints the String form, flags and width ignored; "{:p}" alone prints the address
// of the byte storage.
template <>
struct fmt::formatter<consensus::libs::bytes::HexBytes> {
  bool pointer = false;

  constexpr auto parse(format_parse_context& ctx) {
    auto it = ctx.begin();
    if (it != ctx.end() && *it == 'p' && it + 1 != ctx.end() && *(it + 1) == '}') {
      pointer = true;
      return it + 1;
    }
    while (it != ctx.end() && *it != '}') ++it;
    return it;
  }

  template <typename Context>
  auto format(const consensus::libs::bytes::HexBytes& value, Context& ctx) const {
    if (pointer) return fmt::format_to(ctx.out(), "{}", fmt::ptr(value.Bytes().data()));
    return fmt::format_to(ctx.out(), "{}", value.String());
  }
};
