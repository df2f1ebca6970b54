/*
 * Holds the duration pattern in one slot that is filled at start-up and then only read.
 * CompilePatterns has to run before the first DurationPattern call; a bad pattern or an early call
 * stops the program instead of returning an error.
 */
#include "sdk/x/tx/signing/textual/patterns.h"

#include <memory>
#include <string>

#include <fmt/format.h>

#include "platform/error.h"

namespace sdk::x::tx::signing::textual {

namespace {

// Units must come in this order, but each may be left out.
constexpr const char* kDurationPattern =
    R"(^(-)?(?:([0-9]+) days?)?(?:, )?(?:([0-9]+) hours?)?(?:, )?(?:([0-9]+) minutes?)?(?:, )?)"
    R"((?:([0-9]+)(?:\.([0-9]+))? seconds?)?$)";

std::unique_ptr<const RE2>& Duration() {
  static std::unique_ptr<const RE2> pattern;
  return pattern;
}

std::unique_ptr<const RE2> Compile(const std::string& text) {
  RE2::Options options;
  options.set_log_errors(false);  // a bad pattern is reported once, by the stop below
  auto pattern = std::make_unique<const RE2>(text, options);
  if (!pattern->ok()) platform::fatal(fmt::format("invalid textual pattern {}: {}", text, pattern->error()));
  return pattern;
}

}  // namespace

// A second call would destroy the earlier pattern and leave references to it dangling.
void CompilePatterns() { Duration() = Compile(kDurationPattern); }

const RE2& DurationPattern() {
  if (!Duration()) platform::fatal("textual patterns used before start-up");
  return *Duration();
}

}  // namespace sdk::x::tx::signing::textual
