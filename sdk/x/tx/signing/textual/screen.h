// sdk/x/tx/signing/textual/screen.h — one screen of the textual sign mode, and the CBOR the mode signs.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "platform/bytes.h"
#include "platform/cbor.h"
#include "platform/result.h"

namespace sdk::x::tx::signing::textual {

struct Screen {
  std::string Title{};
  std::string Content{};
  int64_t Indent = 0;   // nesting level; 0 is the top level
  bool Expert = false;  // shown only in expert mode

  friend bool operator==(const Screen&, const Screen&) = default;
};

// The screen as a CBOR map holding only what is set: 1 the title when not empty, 2 the content when not empty,
// 3 the indent when above 0, 4 true when expert.
platform::cbor::Map ScreenCbor(const Screen& screen);

// The sign bytes of `screens`: the CBOR map {1: [screen maps in order]}. Nothing on failure.
platform::Result<platform::Bytes> EncodeScreens(std::span<const Screen> screens);

// A readable form of a screen list for error texts: [{Title:"" Content:"a" Indent:0 Expert:false} ...].
std::string ScreensText(std::span<const Screen> screens);

}  // namespace sdk::x::tx::signing::textual
