#include "sdk/types/math/denom.h"

#include <memory>

#include <fmt/format.h>
#include <re2/re2.h>

#include "platform/error.h"

namespace sdk::types {
namespace {

constexpr std::string_view kDefaultPattern = "[a-zA-Z][a-zA-Z0-9/:._-]{2,127}";

// The rule in force: the default one matched by hand, or another pattern compiled. Compiling the
// default's bounded repetition would cost every run of the tool more than all its other patterns.
struct Rule {
  bool set = false;
  std::unique_ptr<const RE2> compiled;  // null for the default rule
};

Rule& DenomRule() {
  static Rule rule;
  return rule;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Exactly the text the default pattern matches whole: only ASCII bytes can match its classes.
bool MatchesDefault(std::string_view denom) {
  if (denom.size() < 3 || denom.size() > 128 || !IsLetter(denom[0])) return false;
  for (const char c : denom.substr(1)) {
    const bool other = (c >= '0' && c <= '9') || c == '/' || c == ':' || c == '.' || c == '_' || c == '-';
    if (!IsLetter(c) && !other) return false;
  }
  return true;
}

}  // namespace

std::string DefaultCoinDenomRegex() { return std::string(kDefaultPattern); }

void SetCoinDenomRegex(std::string (*pattern)()) {
  const std::string text = pattern();
  if (text == kDefaultPattern) {
    DenomRule() = Rule{true, nullptr};
    return;
  }
  RE2::Options options;
  options.set_log_errors(false);  // a bad pattern is reported once, by the stop below
  const std::string anchored = fmt::format("^{}$", text);
  auto rule = std::make_unique<const RE2>(anchored, options);
  if (!rule->ok()) platform::fatal(fmt::format("invalid coin denomination pattern {}: {}", anchored, rule->error()));
  DenomRule() = Rule{true, std::move(rule)};
}

platform::Result<void> ValidateDenom(std::string_view denom) {
  const Rule& rule = DenomRule();
  if (!rule.set) platform::fatal("coin denomination rule used before start-up");
  const bool valid = rule.compiled ? RE2::FullMatch(re2::StringPiece(denom.data(), denom.size()), *rule.compiled)
                                   : MatchesDefault(denom);
  if (!valid) return platform::Error(fmt::format("invalid denom: {}", denom));
  return platform::Ok();
}

}  // namespace sdk::types
