// Standard base64: decoding arbitrary text, and encoding arbitrary bytes.
#include "fuzz/fuzz.h"
#include "platform/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace base64 = platform::base64;
  // The input as text: what decodes re-encodes to text that decodes to the same bytes.
  if (auto decoded = base64::Decode(fuzz::Text(data, size))) {
    const std::string encoded = base64::Encode(*decoded);
    fuzz::Check(encoded.size() <= size, "the canonical text is never longer than an accepted one");
    auto again = base64::Decode(encoded);
    fuzz::Check(again && *again == *decoded, "re-encoded text decodes to the same bytes");
  } else {
    fuzz::Check(decoded.error().text().starts_with("illegal base64 data at input byte "), "failures name the byte");
  }
  // The input as bytes: the encoding decodes back to them.
  const std::string encoded = base64::Encode(fuzz::Input(data, size));
  fuzz::Check(encoded.size() == (size + 2) / 3 * 4, "padded length");
  auto decoded = base64::Decode(encoded);
  fuzz::Check(decoded && std::equal(decoded->begin(), decoded->end(), data, data + size) && decoded->size() == size,
              "encoded bytes decode back");
  return 0;
}
