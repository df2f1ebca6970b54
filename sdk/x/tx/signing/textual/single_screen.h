// sdk/x/tx/signing/textual/single_screen.h — what the one-screen renderers share.
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "platform/error.h"
#include "platform/result.h"
#include "sdk/x/tx/signing/textual/screen.h"
#include "sdk/x/tx/signing/textual/value.h"

namespace sdk::x::tx::signing::textual {

// The one screen of `screens`, or "expected single screen: %v".
inline platform::Result<const Screen*> SingleScreen(std::span<const Screen> screens) {
  if (screens.size() != 1) return platform::Error("expected single screen: " + ScreensText(screens));
  return &screens.front();
}

// A value that is not what the renderer shows: "expected %s value, got %s".
inline platform::Error WrongValue(std::string_view want, const Value& got) {
  return platform::Error(fmt::format("expected {} value, got {}", want, got.TypeName()));
}

// A screen list of one screen with only its content.
inline std::vector<Screen> ContentScreen(std::string content) {
  std::vector<Screen> screens(1);
  screens.front().Content = std::move(content);
  return screens;
}

}  // namespace sdk::x::tx::signing::textual
