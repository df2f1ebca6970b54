#include "sdk/types/math/denom.h"

#include <memory>

#include <fmt/format.h>
#include <re2/re2.h>

#include "platform/error.h"

namespace sdk::types {
namespace {

std::unique_ptr<const RE2>& DenomRule() {
  static std::unique_ptr<const RE2> rule;
  return rule;
}

}  // namespace

std::string DefaultCoinDenomRegex() { return "[a-zA-Z][a-zA-Z0-9/:._-]{2,127}"; }

void SetCoinDenomRegex(std::string (*pattern)()) {
  RE2::Options options;
  options.set_log_errors(false);  // a bad pattern is reported once, by the stop below
  const std::string anchored = fmt::format("^{}$", pattern());
  auto rule = std::make_unique<const RE2>(anchored, options);
  if (!rule->ok()) platform::fatal(fmt::format("invalid coin denomination pattern {}: {}", anchored, rule->error()));
  DenomRule() = std::move(rule);
}

platform::Result<void> ValidateDenom(std::string_view denom) {
  const auto& rule = DenomRule();
  if (!rule) platform::fatal("coin denomination rule used before start-up");
  if (!RE2::FullMatch(re2::StringPiece(denom.data(), denom.size()), *rule)) {
    return platform::Error(fmt::format("invalid denom: {}", denom));
  }
  return platform::Ok();
}

}  // namespace sdk::types
