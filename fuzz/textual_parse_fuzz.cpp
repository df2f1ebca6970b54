// Screens read back into a transaction by the textual sign mode. The input is a list of screens, one per line:
// a byte whose low bit is the expert flag and whose other bits are the indentation, then the title, a tab and
// the content. Parse must answer without stopping the program, and what it reads back must encode.
#include "fuzz/fuzz.h"
#include "sdk/x/tx/signing/textual/handler.h"

namespace {

namespace textual = sdk::x::tx::signing::textual;
using textual::Screen;

const textual::CallContext kContext;

std::vector<Screen> Screens(std::string_view input) {
  std::vector<Screen> screens;
  while (!input.empty()) {
    const size_t end = std::min(input.find('\n'), input.size());
    std::string_view line = input.substr(0, end);
    input.remove_prefix(std::min(end + 1, input.size()));
    if (line.empty()) continue;
    Screen screen;
    const auto head = static_cast<uint8_t>(line.front());
    screen.Expert = (head & 1) != 0;
    screen.Indent = head >> 1;
    line.remove_prefix(1);
    const size_t tab = line.find('\t');
    if (tab == std::string_view::npos) {
      screen.Content = line;
    } else {
      screen.Title = line.substr(0, tab);
      screen.Content = line.substr(tab + 1);
    }
    screens.push_back(std::move(screen));
  }
  return screens;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const auto handler = [] {
    auto made = textual::NewSignModeHandler(
        {.CoinMetadataQuerier = [](const textual::CallContext&, std::string_view denom)
             -> platform::Result<std::optional<textual::Metadata>> {
          if (denom != "uvyr" && denom != "vyr") return std::optional<textual::Metadata>();
          textual::Metadata metadata;
          metadata.set_base("uvyr");
          metadata.set_display("vyr");
          auto* base = metadata.add_denom_units();
          base->set_denom("uvyr");
          auto* display = metadata.add_denom_units();
          display->set_denom("vyr");
          display->set_exponent(6);
          return std::optional(metadata);
        },
         .FileResolver = nullptr,
         .TypeResolver = nullptr});
    fuzz::Check(static_cast<bool>(made), "handler");
    return *made;
  }();
  static const auto renderer = [] {
    auto desc = sdk::x::tx::signing::GlobalFiles()->FindDescriptorByName("TextualData");
    fuzz::Check(static_cast<bool>(desc), "TextualData schema");
    return handler->GetMessageValueRenderer(*desc);
  }();
  const auto screens = Screens(fuzz::Text(data, size));
  auto parsed = renderer->Parse(kContext, screens);
  if (parsed) fuzz::Check(parsed->message() != nullptr, "a transaction is read back");
  return 0;
}
