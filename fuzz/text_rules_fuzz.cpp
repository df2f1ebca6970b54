// The coin-denomination and chain-identifier rules, matched by hand, against RE2 compiled from their patterns.
#include <re2/re2.h>

#include "fuzz/fuzz.h"
#include "sdk/types/math/denom.h"
#include "security/hybrid/keys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const RE2 denom("^" + sdk::types::DefaultCoinDenomRegex() + "$");
  // One leading character and 2 to 49 more make 3 to 50 in all, so "ab" fails and "abc" passes.
  // Latin-1 has RE2 take each byte as one character, even where the input is not valid UTF-8.
  static const RE2 chain_id("^[A-Za-z0-9][A-Za-z0-9_-]{2,49}$", [] {
    RE2::Options options;
    options.set_encoding(RE2::Options::EncodingLatin1);
    return options;
  }());
  const std::string_view text = fuzz::Text(data, size);
  // The explicit length keeps zero bytes inside the text being matched.
  const re2::StringPiece piece(text.data(), text.size());
  fuzz::Check(sdk::types::ValidateDenom(text).has_value() == RE2::FullMatch(piece, denom),
              "the denomination rule gives RE2's verdict");
  fuzz::Check(security::hybrid::ValidChainId(text) == RE2::FullMatch(piece, chain_id),
              "the chain-identifier rule gives RE2's verdict");
  return 0;
}
