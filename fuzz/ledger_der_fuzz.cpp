// Signatures from a hardware wallet: any bytes through the DER-to-compact conversion. What converts is
// 64 bytes with R and S non-zero and S in the lower half, and every strict DER signature with values
// in range converts to its R and its lower-half S.
#include <algorithm>

#include "fuzz/fuzz.h"
#include "sdk/crypto/ledger/ledger.h"
#include "tests/support/der_signature.h"
#include "tests/support/high_s.h"

namespace {

// a <= b for 32-byte big-endian values.
bool NotAbove(platform::ByteView a, platform::ByteView b) {
  return !std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end());
}

platform::Bytes Padded(const platform::Bytes& value) {
  platform::Bytes out(32 - value.size(), 0);
  out.insert(out.end(), value.begin(), value.end());
  return out;
}

bool IsZero(platform::ByteView value) {
  return std::all_of(value.begin(), value.end(), [](uint8_t b) { return b == 0; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto der = fuzz::Input(data, size);
  auto converted = sdk::crypto::ledger::internal::ConvertDERtoBER(der);
  const auto& order = vyrop::testing::kSecp256k1Order;
  const platform::Bytes zero(32, 0);
  if (converted) {
    fuzz::Check(converted->size() == 64, "the compact form has 64 bytes");
    const platform::ByteView r = platform::ByteView(*converted).first(32);
    const platform::ByteView s = platform::ByteView(*converted).subspan(32);
    fuzz::Check(!IsZero(r) && !IsZero(s), "R and S are not zero");
    const platform::Bytes twin = vyrop::testing::HighSTwin(*converted, order);
    fuzz::Check(NotAbove(s, platform::ByteView(twin).subspan(32)), "S is in the lower half");
  }

  const auto values = vyrop::testing::StrictDerValues(der, 32);
  if (!values) return 0;
  const platform::Bytes r = Padded(values->first);
  const platform::Bytes s = Padded(values->second);
  const bool in_range = !IsZero(r) && !IsZero(s) && !NotAbove(order, r) && !NotAbove(order, s);
  if (!in_range) {
    fuzz::Check(!converted, "a value out of range is refused");
    return 0;
  }
  fuzz::Check(converted.has_value(), "a strict DER signature in range converts");
  fuzz::Check(std::equal(r.begin(), r.end(), converted->begin()), "R is kept");
  platform::Bytes as_given = r;
  as_given.insert(as_given.end(), s.begin(), s.end());
  const platform::Bytes twin = vyrop::testing::HighSTwin(as_given, order);
  const bool low = NotAbove(s, platform::ByteView(twin).subspan(32));
  fuzz::Check(*converted == (low ? as_given : twin), "S is the given one or its twin, whichever is lower");
  return 0;
}
