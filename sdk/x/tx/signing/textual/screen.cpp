/*
 * Turns screens into the bytes to sign and into a readable text for errors. EncodeScreens builds
 * one map per screen through ScreenCbor, in the order given, and hands the whole tree to the CBOR
 * encoder. ScreensText is separate and, unlike the maps, also prints members left at their
 * defaults.
 */
#include "sdk/x/tx/signing/textual/screen.h"

#include <memory>

#include <fmt/format.h>

#include "platform/quote.h"

namespace sdk::x::tx::signing::textual {

namespace cbor = platform::cbor;

cbor::Map ScreenCbor(const Screen& screen) {
  std::vector<cbor::Entry> entries;
  if (!screen.Title.empty()) {
    entries.push_back({std::make_shared<cbor::Uint>(1), std::make_shared<cbor::Text>(screen.Title)});
  }
  if (!screen.Content.empty()) {
    entries.push_back({std::make_shared<cbor::Uint>(2), std::make_shared<cbor::Text>(screen.Content)});
  }
  // Zero and negative indents are left out, so the cast to unsigned only sees positive numbers.
  if (screen.Indent > 0) {
    entries.push_back(
        {std::make_shared<cbor::Uint>(3), std::make_shared<cbor::Uint>(static_cast<uint64_t>(screen.Indent))});
  }
  // False is expressed by leaving the key out.
  if (screen.Expert) entries.push_back({std::make_shared<cbor::Uint>(4), std::make_shared<cbor::Bool>(true)});
  return cbor::Map(std::move(entries));
}

platform::Result<platform::Bytes> EncodeScreens(std::span<const Screen> screens) {
  std::vector<cbor::Item> maps;
  maps.reserve(screens.size());
  for (const Screen& screen : screens) maps.push_back(std::make_shared<cbor::Map>(ScreenCbor(screen)));
  const cbor::Map top({{std::make_shared<cbor::Uint>(1), std::make_shared<cbor::Array>(std::move(maps))}});
  return cbor::Encode(top);
}

std::string ScreensText(std::span<const Screen> screens) {
  std::string out = "[";
  for (size_t i = 0; i < screens.size(); ++i) {
    const Screen& s = screens[i];
    if (i > 0) out += ' ';
    // Doubled braces are fmt's escape for a literal brace.
    out += fmt::format("{{Title:{} Content:{} Indent:{} Expert:{}}}", platform::quote(s.Title),
                       platform::quote(s.Content), s.Indent, s.Expert);
  }
  out += ']';
  return out;
}

}  // namespace sdk::x::tx::signing::textual
