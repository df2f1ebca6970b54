// sdk/x/tx/signing/textual/renderer_test.h — checks shared by the renderer tests.
#pragma once
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sdk/x/tx/signing/textual/value_renderer.h"

namespace sdk::x::tx::signing::textual::testing {

inline const CallContext& Context() {
  static const CallContext context;
  return context;
}

inline std::vector<Screen> One(std::string content) {
  std::vector<Screen> screens(1);
  screens.front().Content = std::move(content);
  return screens;
}

// The content of the single screen `value` renders as; an error or another number of screens fails the test.
inline std::string Shown(const ValueRenderer& renderer, const Value& value) {
  auto screens = renderer.Format(Context(), value);
  if (!screens) {
    ADD_FAILURE() << screens.error().text();
    return "";
  }
  EXPECT_EQ(screens->size(), 1u);
  if (screens->size() != 1) return "";
  const Screen& screen = screens->front();
  EXPECT_TRUE(screen.Title.empty() && screen.Indent == 0 && !screen.Expert) << "only the content is set";
  return screen.Content;
}

inline std::string FormatError(const ValueRenderer& renderer, const Value& value) {
  auto screens = renderer.Format(Context(), value);
  if (screens) {
    ADD_FAILURE() << "formatted " << value.TypeName();
    return "";
  }
  return screens.error().text();
}

inline std::string ParseError(const ValueRenderer& renderer, const std::vector<Screen>& screens) {
  auto value = renderer.Parse(Context(), screens);
  if (value) {
    ADD_FAILURE() << "parsed " << ScreensText(screens);
    return "";
  }
  return value.error().text();
}

// The value read back from one screen with `content`.
inline Value Read(const ValueRenderer& renderer, std::string content) {
  auto value = renderer.Parse(Context(), One(std::move(content)));
  if (!value) {
    ADD_FAILURE() << value.error().text();
    return Value();
  }
  return std::move(*value);
}

}  // namespace sdk::x::tx::signing::textual::testing
