/*
 * Builds pieces of the governance records' text forms: coin lists and decimals are printed from
 * their parsed values when they read and as stored otherwise, and white space is trimmed by rune.
 */
#include "sdk/x/gov/types/text.h"

#include "platform/utf8.h"
#include "sdk/types/address.h"
#include "sdk/types/math/coin_proto.h"

namespace sdk::x::gov::types::detail {

namespace {

// The byte length of the rune at `i` when it is white space, else 0.
size_t SpaceWidthAt(std::string_view text, size_t i) {
  size_t width = 0;
  platform::utf8::DecodeRune(text.substr(i), width);
  return sdk::types::IsBlank(text.substr(i, width)) ? width : 0;
}

}  // namespace

std::string_view TrimSpace(std::string_view text) {
  size_t start = 0;
  while (start < text.size()) {
    const size_t width = SpaceWidthAt(text, start);
    if (width == 0) break;
    start += width;
  }
  // The end of the last rune that is not white space.
  size_t end = start;
  // Scans forward and moves `end` only past runes that are not blank, so inner blanks stay: " a b
  // " gives start 1 and end 4, hence "a b". An all-blank text gives an empty view.
  for (size_t i = start; i < text.size();) {
    const size_t width = SpaceWidthAt(text, i);
    if (width != 0) {
      i += width;
      continue;
    }
    size_t rune_width = 0;
    platform::utf8::DecodeRune(text.substr(i), rune_width);
    i += rune_width;
    end = i;
  }
  return text.substr(start, end - start);
}

std::string CoinsText(const google::protobuf::RepeatedPtrField<::cosmos::base::v1beta1::Coin>& coins) {
  // One unreadable coin sends the whole list to the raw form below, in the record's order.
  if (auto read = sdk::types::CoinsFromProto(coins)) return read->String();
  std::string out;
  for (const auto& coin : coins) {
    if (!out.empty()) out += ",";
    out += coin.amount() + coin.denom();
  }
  return out;
}

std::string DecText(const std::string& wire) {
  auto dec = sdk::types::DecFromWire(wire);
  if (!dec) return wire;
  return dec->IsNil() ? "<nil>" : dec->String();
}

}  // namespace sdk::x::gov::types::detail
