/*
 * Converts 5-bit groups to checksummed lower-case text and back, and regroups bits between widths.
 * Encode and Decode both rest on PolyMod: one appends the characters that make the whole string
 * reduce to kChecksumConstant, the other accepts only strings that do. Decode's later steps rely
 * on its earlier checks. ConvertBits shares nothing with them; a caller holding 8-bit bytes runs
 * it before Encode and after Decode.
 */
#include "platform/bech32.h"

#include <array>
#include <cstdint>

#include <fmt/format.h>

namespace platform::bech32 {
namespace {

constexpr std::string_view kCharset = "qpzry9x8gf2tvdw0s3jn54khce6mua7l";
constexpr uint32_t kChecksumConstant = 1;  // bech32, not bech32m
constexpr size_t kChecksumLength = 6;

// The charset index of each byte, or -1.
constexpr std::array<int8_t, 256> kCharsetRev = [] {
  std::array<int8_t, 256> rev{};
  rev.fill(-1);
  for (size_t i = 0; i < kCharset.size(); ++i) rev[static_cast<uint8_t>(kCharset[i])] = static_cast<int8_t>(i);
  return rev;
}();

// Feeds the prefix in twice, first the high three bits of each character and then the low five,
// with a zero between; "a" (97) gives 3, 0, 1. `zeros` stands for checksum groups not known yet;
// Decode passes 0 because its groups already hold them.
uint32_t PolyMod(std::string_view prefix, ByteView groups, size_t zeros) {
  constexpr uint32_t kGen[5] = {0x3b6a57b2, 0x26508e6d, 0x1ea119fa, 0x3d4233dd, 0x2a1462b3};
  uint32_t chk = 1;
  const auto step = [&](uint8_t v) {
    const uint32_t top = chk >> 25;
    // The state is 30 bits wide. Its top five bits, saved above, select the generators; masking to
    // 25 bits before the shift keeps it within 30.
    chk = ((chk & 0x1ffffff) << 5) ^ v;
    for (int i = 0; i < 5; ++i) {
      if ((top >> i) & 1) chk ^= kGen[i];
    }
  };
  for (const char c : prefix) step(static_cast<uint8_t>(c) >> 5);
  step(0);
  for (const char c : prefix) step(static_cast<uint8_t>(c) & 31);
  for (const uint8_t g : groups) step(g);
  for (size_t i = 0; i < zeros; ++i) step(0);
  return chk;
}

std::string Checksum(std::string_view prefix, ByteView groups) {
  const uint32_t mod = PolyMod(prefix, groups, kChecksumLength) ^ kChecksumConstant;
  std::string out(kChecksumLength, ' ');
  // The first character comes from the top five bits (shift 25), the last from the lowest five
  // (shift 0).
  for (size_t i = 0; i < kChecksumLength; ++i) out[i] = kCharset[(mod >> (5 * (5 - i))) & 31];
  return out;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// One byte as the character of that code point, UTF-8 encoded (Go's %c of a byte).
std::string CharOf(uint8_t byte) {
  if (byte < 0x80) return std::string(1, static_cast<char>(byte));
  return {static_cast<char>(0xc0 | (byte >> 6)), static_cast<char>(0x80 | (byte & 0x3f))};
}

}  // namespace

Result<std::string> Encode(std::string_view prefix, ByteView groups) {
  const std::string lower = Lower(prefix);
  std::string out = lower + "1";
  for (const uint8_t g : groups) {
    // kCharset has 32 entries, so a larger group has to be refused before it is used as an index.
    if (g > 31) return Error(fmt::format("invalid data byte: {}", g));
    out += kCharset[g];
  }
  return out + Checksum(lower, groups);
}

Result<Decoded> Decode(std::string_view text, size_t limit) {
  // Length.
  if (text.size() < 8 || text.size() > limit) return Error(fmt::format("invalid bech32 string length {}", text.size()));
  // Printable ASCII, one case.
  bool lower = false;
  bool upper = false;
  for (const char ch : text) {
    const auto c = static_cast<uint8_t>(ch);
    // This also keeps the characters used below under 128, so their printed codes cannot come out
    // negative where char is signed.
    if (c < 33 || c > 126) return Error("invalid character in string: '" + CharOf(c) + "'");
    lower = lower || (c >= 'a' && c <= 'z');
    upper = upper || (c >= 'A' && c <= 'Z');
    if (lower && upper) return Error("string not all lowercase or all uppercase");
  }
  const std::string lowered = Lower(text);
  // The separator is the last '1'.
  const size_t found = lowered.rfind('1');
  // The alphabet has no '1', so valid data cannot contain one, while the prefix may. The index is
  // signed so that a missing separator prints as -1.
  const long one = found == std::string::npos ? -1 : static_cast<long>(found);
  // Testing for less than 1 first keeps -1 away from the unsigned cast. In "li1dgmt3" the index is
  // 2, and 2 + 6 + 1 exceeds its 8 characters.
  if (one < 1 || static_cast<size_t>(one) + kChecksumLength + 1 > lowered.size()) {
    return Error(fmt::format("invalid separator index {}", one));
  }
  const std::string_view prefix = std::string_view(lowered).substr(0, found);
  const std::string_view data = std::string_view(lowered).substr(found + 1);
  // Alphabet.
  Bytes groups;
  groups.reserve(data.size());
  for (const char ch : data) {
    const int8_t v = kCharsetRev[static_cast<uint8_t>(ch)];
    if (v < 0) return Error(fmt::format("invalid character not part of charset: {}", static_cast<int>(ch)));
    groups.push_back(static_cast<uint8_t>(v));
  }
  // Checksum.
  if (PolyMod(prefix, groups, 0) != kChecksumConstant) {
    // The separator check guarantees at least six groups, so this subtraction cannot wrap.
    const ByteView payload(groups.data(), groups.size() - kChecksumLength);
    return Error(fmt::format("invalid checksum (expected {} got {})", Checksum(prefix, payload),
                             data.substr(data.size() - kChecksumLength)));
  }
  // Drop the checksum groups.
  groups.resize(groups.size() - kChecksumLength);
  return Decoded{std::string(prefix), std::move(groups)};
}

Result<Bytes> ConvertBits(ByteView data, unsigned from_bits, unsigned to_bits, bool pad) {
  if (from_bits < 1 || from_bits > 8 || to_bits < 1 || to_bits > 8) return Error("only bit groups between 1 and 8 allowed");
  Bytes out;
  out.reserve(data.size() * from_bits / to_bits + 1);
  // At most 7 bits wait here between input groups, so with 8 new ones the 16 bits kept below are
  // enough.
  uint32_t acc = 0;
  unsigned bits = 0;
  const uint32_t mask = (1u << to_bits) - 1;
  for (const uint8_t value : data) {
    // Only the low from_bits bits of each input group count.
    acc = ((acc << from_bits) | (value & ((1u << from_bits) - 1))) & 0xffff;
    bits += from_bits;
    while (bits >= to_bits) {
      // For 0xff from 8 to 5 bits, 3 bits stay behind and 0xff >> 3 gives 31; padding then turns
      // the remaining 111 into 11100, which is 28.
      bits -= to_bits;
      out.push_back(static_cast<uint8_t>((acc >> bits) & mask));
    }
  }
  if (pad) {
    if (bits > 0) out.push_back(static_cast<uint8_t>((acc << (to_bits - bits)) & mask));
  } else if (bits >= from_bits || ((acc << (to_bits - bits)) & mask) != 0) {
    return Error("invalid incomplete group");
  }
  return out;
}

}  // namespace platform::bech32
