// tests/support/high_s.h — the high-S twin of an ECDSA signature, which the signature checks of every layer refuse.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/bytes.h"
#include "platform/hex.h"

namespace vyrop::testing {

// The order n of the secp256k1 group, big-endian.
inline const platform::Bytes kSecp256k1Order =
    *platform::hex::Decode("FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFEBAAEDCE6AF48A03BBFD25E8CD0364141");

// The other valid signature of a 64-byte (r, s) one: r, then n - s, for the 32-byte group order `order`
// (s below n).
inline platform::Bytes HighSTwin(platform::ByteView signature, platform::ByteView order) {
  platform::Bytes twin(signature.begin(), signature.begin() + 32);
  twin.resize(64);
  int borrow = 0;
  for (size_t i = 32; i-- > 0;) {
    const int d = int{order[i]} - int{signature[32 + i]} - borrow;
    twin[32 + i] = static_cast<uint8_t>(d);
    borrow = d < 0 ? 1 : 0;
  }
  return twin;
}

}  // namespace vyrop::testing
