// The hybrid key encodings read from outside: ParsePublicKey and ParsePrivate (with its self-test) over the
// same bytes. A parsed key encodes back to exactly the bytes it came from.
#include <algorithm>

#include "fuzz/fuzz.h"
#include "security/hybrid/keys.h"

namespace {

bool Equal(const platform::Bytes& a, platform::ByteView b) { return std::equal(a.begin(), a.end(), b.begin(), b.end()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace hybrid = security::hybrid;
  const platform::ByteView input = fuzz::Input(data, size);

  if (auto key = hybrid::ParsePublicKey(input)) {
    fuzz::Check(key->initialized, "a parsed key is usable");
    auto encoded = key->Bytes();
    fuzz::Check(encoded && Equal(*encoded, input), "public key re-encodes to its bytes");
    fuzz::Check(key->Address().has_value(), "a parsed key has an address");
  }

  if (auto key = hybrid::ParsePrivate(input)) {
    auto envelope = key->MarshalPrivate();
    fuzz::Check(envelope && Equal(*envelope, input), "envelope re-encodes to its bytes");
    auto again = hybrid::ParsePrivate(*envelope);
    fuzz::Check(again.has_value(), "a re-encoded envelope parses");
    auto public_bytes = key->public_key.Bytes();
    auto again_public = again->public_key.Bytes();
    fuzz::Check(public_bytes && again_public && *public_bytes == *again_public, "the same public key");
    auto reparsed = hybrid::ParsePublicKey(*public_bytes);
    fuzz::Check(reparsed.has_value(), "the derived public key parses");
    platform::Wipe(*envelope);
  }
  return 0;
}
