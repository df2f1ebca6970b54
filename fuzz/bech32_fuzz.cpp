// Bech32 text: the BIP-173 decoder, address bytes from text, account addresses (text and JSON), the bech32
// address codec; and encoding arbitrary bytes as an address.
#include <algorithm>
#include <cctype>

#include "fuzz/fuzz.h"
#include "platform/bech32.h"
#include "sdk/types/address.h"
#include "sdk/types/bech32/bech32.h"
#include "sdk/types/bech32_codec.h"

namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::Text(data, size);

  // 5-bit groups: an accepted text is exactly the encoding of what it decodes to, in lower case.
  if (auto groups = platform::bech32::Decode(text, sdk::types::bech32::kMaxTextLength)) {
    auto encoded = platform::bech32::Encode(groups->prefix, groups->data);
    fuzz::Check(encoded && *encoded == Lower(text), "bech32 text re-encodes to itself");
  }

  // Bytes: the same for the regrouped form.
  if (auto decoded = sdk::types::bech32::DecodeAndConvert(text)) {
    auto encoded = sdk::types::bech32::ConvertAndEncode(decoded->prefix, decoded->data);
    fuzz::Check(encoded && *encoded == Lower(text), "address text re-encodes to itself");
  } else {
    fuzz::Check(decoded.error().text().starts_with("decoding bech32 failed: "), "decoder failures are wrapped");
  }

  // Account addresses, as text and as a JSON string: an accepted one renders as the text it came from.
  if (auto address = sdk::types::AccAddressFromBech32(text)) {
    fuzz::Check(!address->Empty() && address->Bytes().size() <= sdk::types::MaxAddrLen, "address format rule");
    fuzz::Check(address->String() == Lower(text), "account address renders as its text");
    sdk::types::AccAddress from_json;
    fuzz::Check(from_json.UnmarshalJSON(address->MarshalJSON()).has_value() && from_json == *address,
                "account address JSON round trip");
  }
  sdk::types::AccAddress from_json;
  if (from_json.UnmarshalJSON(text)) {
    sdk::types::AccAddress again;
    fuzz::Check(again.UnmarshalJSON(from_json.MarshalJSON()).has_value() && again == from_json,
                "JSON address re-encodes to the same address");
  }

  // The codec of the validator-operator prefix.
  const sdk::types::Bech32Codec codec("cosmosvaloper");
  if (auto bytes = codec.StringToBytes(text)) {
    auto encoded = codec.BytesToString(*bytes);
    fuzz::Check(encoded && *encoded == Lower(text), "codec text re-encodes to itself");
  }

  // The input as address bytes: the text decodes back to them.
  const platform::ByteView bytes = fuzz::Input(data, std::min(size, sdk::types::MaxAddrLen));
  const sdk::types::AccAddress address(platform::Bytes(bytes.begin(), bytes.end()));
  const std::string rendered = address.String();
  if (bytes.empty()) {
    fuzz::Check(rendered.empty(), "the empty address renders as nothing");
  } else {
    auto parsed = sdk::types::AccAddressFromBech32(rendered);
    fuzz::Check(parsed && *parsed == address, "rendered address parses back");
  }
  return 0;
}
