// tests/support/der_signature.h — the DER signatures of published ECDSA test vectors, read by the tests of
// every layer that checks them.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "platform/bytes.h"

namespace vyrop::testing {

// r and s of a strict DER signature, each without its sign byte and at most `size` bytes; none for
// any other encoding or longer values (those cases concern the DER form, not the signature check).
inline std::optional<std::pair<platform::Bytes, platform::Bytes>> StrictDerValues(platform::ByteView der,
                                                                                  size_t size) {
  size_t at = 0;
  auto length = [&](size_t& out) {
    if (at >= der.size()) return false;
    const uint8_t first = der[at++];
    if (first < 0x80) {
      out = first;
      return true;
    }
    if (first != 0x81 || at >= der.size() || der[at] < 0x80) return false;
    out = der[at++];
    return true;
  };
  size_t total = 0;
  if (der.empty() || der[at++] != 0x30 || !length(total) || at + total != der.size()) return std::nullopt;
  platform::Bytes values[2];
  for (auto& value : values) {
    size_t n = 0;
    if (at >= der.size() || der[at++] != 0x02 || !length(n) || n == 0 || at + n > der.size()) return std::nullopt;
    platform::ByteView v = der.subspan(at, n);
    at += n;
    if ((v[0] & 0x80) != 0) return std::nullopt;                              // negative
    if (v.size() > 1 && v[0] == 0 && (v[1] & 0x80) == 0) return std::nullopt;  // padded
    if (v[0] == 0) v = v.subspan(1);
    if (v.size() > size) return std::nullopt;
    value.assign(v.begin(), v.end());
  }
  if (at != der.size()) return std::nullopt;
  return std::make_pair(std::move(values[0]), std::move(values[1]));
}

// The 64-byte form of a strict DER signature: r and s each right-aligned in 32 bytes; none where
// StrictDerValues gives none.
inline std::optional<platform::Bytes> CompactFromDer(platform::ByteView der) {
  auto rs = StrictDerValues(der, 32);
  if (!rs) return std::nullopt;
  platform::Bytes out(64, 0);
  std::copy(rs->first.begin(), rs->first.end(), out.begin() + static_cast<ptrdiff_t>(32 - rs->first.size()));
  std::copy(rs->second.begin(), rs->second.end(), out.end() - static_cast<ptrdiff_t>(rs->second.size()));
  return out;
}

}  // namespace vyrop::testing
