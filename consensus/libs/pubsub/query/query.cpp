#include "consensus/libs/pubsub/query/query.h"

#include <memory>
#include <optional>

#include <fmt/format.h>
#include <re2/re2.h>

namespace consensus::libs::pubsub::query {
namespace {

using platform::Error;
using platform::Result;
using syntax::Number;
using syntax::Token;

// The number at the start of an attribute value: digits, and a fraction only with a digit after the ".".
constexpr std::string_view kNumberPattern = R"([0-9]+(?:\.[0-9]+)?)";

const RE2& NumberPattern() {
  static const std::unique_ptr<const RE2> pattern = [] {
    RE2::Options options;
    options.set_log_errors(false);
    auto re = std::make_unique<const RE2>(re2::StringPiece(kNumberPattern.data(), kNumberPattern.size()), options);
    if (!re->ok()) platform::fatal(fmt::format("compile number pattern: {}", re->error()));
    return re;
  }();
  return *pattern;
}

// An attribute value read as a number: the number at its start, exact when the whole value is an
// integer, else rounded to 125 bits. So "6stake" is 6, "1e5" is 1, and "-5" (no digit first) is none.
std::optional<Number> ParseValueNumber(std::string_view value) {
  re2::StringPiece found;
  if (!NumberPattern().Match(re2::StringPiece(value.data(), value.size()), 0, value.size(), RE2::ANCHOR_START,
                             &found, 1)) {
    return std::nullopt;
  }
  const std::string_view prefix(found.data(), found.size());
  if (syntax::IsDecimalInteger(value)) {
    const mpfr_prec_t bits = syntax::BitLength(prefix);
    return syntax::ParseDecimal(prefix, bits == 0 ? 64 : bits);
  }
  return syntax::ParseDecimal(prefix, syntax::kFractionPrecision);
}

// The operator/argument pairs that compile; every other pair is refused.
bool Supported(Token op, Token arg) {
  switch (op) {
    case Token::kContains:
      return arg == Token::kString;
    case Token::kEq:
      return arg == Token::kString || arg == Token::kNumber || arg == Token::kTime || arg == Token::kDate;
    case Token::kLt:
    case Token::kLeq:
    case Token::kGt:
    case Token::kGeq:
      return arg == Token::kNumber || arg == Token::kTime || arg == Token::kDate;
    default:
      return false;
  }
}

// Whether `order` (negative, zero, positive: value against argument) satisfies the operator.
bool Holds(Token op, int order) {
  switch (op) {
    case Token::kEq: return order == 0;
    case Token::kLt: return order < 0;
    case Token::kLeq: return order <= 0;
    case Token::kGt: return order > 0;
    case Token::kGeq: return order >= 0;
    default: return false;
  }
}

// The match function of one condition, from an attribute value to yes or no.
struct Matcher {
  Token op = Token::kExists;
  Token arg = Token::kInvalid;
  std::string text;
  std::optional<Number> number;
  platform::Instant time;

  bool operator()(std::string_view value) const {
    if (op == Token::kExists) return true;
    switch (arg) {
      case Token::kString:
        return op == Token::kContains ? value.find(text) != std::string_view::npos : value == text;
      case Token::kNumber: {
        const auto parsed = ParseValueNumber(value);
        return parsed && Holds(op, Compare(*parsed, *number));
      }
      case Token::kTime:
      case Token::kDate: {
        const auto parsed = arg == Token::kTime ? syntax::ParseTime(value) : syntax::ParseDate(value);
        return parsed && Holds(op, *parsed < time ? -1 : *parsed > time ? 1 : 0);
      }
      default:
        return false;
    }
  }
};

struct CompiledCondition {
  std::string tag;
  // A key without "." has the empty event type, so its type "." key is "." and the key: the tag
  // without its leading "." names such a key when the rest has no ".".
  std::optional<std::string> bare_key;
  Matcher match;
};

Result<Matcher> CompileMatcher(const syntax::Condition& condition) {
  Matcher m;
  m.op = condition.op;
  if (condition.op == Token::kExists) return m;
  if (!condition.arg) return Error(fmt::format("missing argument for {}", syntax::Label(condition.op)));
  const syntax::Arg& arg = *condition.arg;
  m.arg = arg.type;
  switch (arg.type) {
    case Token::kString:
      m.text = arg.Value();
      break;
    case Token::kNumber:
      // Only trees built by other means than the parser can carry a number text that is no number.
      m.number = arg.Number();
      if (!m.number) return Error(fmt::format("invalid number {}", arg.Value()));
      break;
    case Token::kTime:
    case Token::kDate:
      m.time = arg.Time();
      break;
    default:
      return Error(fmt::format("unknown argument type {}", syntax::Label(arg.type)));
  }
  if (!Supported(condition.op, arg.type)) {
    return Error(fmt::format("invalid op/arg combination ({}, {})", syntax::Label(condition.op),
                             syntax::Label(arg.type)));
  }
  return m;
}

CompiledCondition Place(const syntax::Condition& condition, Matcher match) {
  CompiledCondition c{condition.tag, std::nullopt, std::move(match)};
  const std::string_view tag = condition.tag;
  if (tag.starts_with('.') && tag.find('.', 1) == std::string_view::npos) c.bare_key = std::string(tag.substr(1));
  return c;
}

bool AnyValue(const CompiledCondition& c, const std::vector<std::string>& values) {
  for (const auto& value : values) {
    if (c.match(value)) return true;
  }
  return false;
}

// Whether some event of the expanded set satisfies the condition, read off the flattened map. Only two
// kinds of event can say yes: one whose type "." key is the tag answers for its values, and one whose
// type is the tag answers for the empty text. Both sit at the tag in key order: the key equal to the tag
// (when the tag has a "."), then the keys of the tag, ".", and a last piece without ".".
bool MatchesAny(const CompiledCondition& c, const Events& events) {
  const std::string& tag = c.tag;
  if (tag.empty()) {
    for (const auto& entry : events) {
      if (entry.first.find('.') == std::string::npos) return c.match("");
    }
    return false;
  }
  auto it = events.lower_bound(tag);
  if (it != events.end() && it->first == tag) {
    if (tag.find('.') != std::string::npos && AnyValue(c, it->second)) return true;
    ++it;
  }
  for (; it != events.end() && it->first.size() > tag.size() && it->first.compare(0, tag.size(), tag) == 0; ++it) {
    const char next = it->first[tag.size()];
    if (next > '.') break;
    if (next == '.' && it->first.find('.', tag.size() + 1) == std::string::npos) {
      if (c.match("")) return true;
      break;
    }
  }
  if (c.bare_key) {
    const auto bare = events.find(*c.bare_key);
    if (bare != events.end() && AnyValue(c, bare->second)) return true;
  }
  return false;
}

}  // namespace

struct Query::Compiled {
  syntax::Query ast;
  std::vector<CompiledCondition> conditions;
};

Result<bool> Query::Matches(const Events& events) const {
  if (compiled_ == nullptr) return true;
  if (events.empty()) return false;
  for (const auto& condition : compiled_->conditions) {
    if (!MatchesAny(condition, events)) return false;
  }
  return true;
}

std::string Query::String() const { return compiled_ == nullptr ? "<empty>" : compiled_->ast.String(); }

const syntax::Query& Query::Syntax() const {
  static const syntax::Query kEmpty;
  return compiled_ == nullptr ? kEmpty : compiled_->ast;
}

Result<Query> Compile(const syntax::Query& ast) {
  auto compiled = std::make_shared<Query::Compiled>();
  compiled->ast = ast;
  for (const auto& condition : ast.conditions) {
    auto match = CompileMatcher(condition);
    if (!match) return Error::Wrap(match.error(), "compile " + condition.String());
    compiled->conditions.push_back(Place(condition, std::move(*match)));
  }
  return Query(std::move(compiled));
}

Result<Query> New(std::string_view text) {
  auto ast = syntax::Parse(text);
  if (!ast) return ast.error();
  return Compile(*ast);
}

Query MustCompile(std::string_view text) {
  auto query = New(text);
  if (!query) platform::fatal(query.error().text());
  return *query;
}

std::vector<Event> ExpandEvents(const Events& events) {
  std::vector<Event> out;
  out.reserve(events.size());
  for (const auto& [composite, values] : events) {
    const size_t dot = composite.rfind('.');
    Event event;
    std::string key = composite;
    if (dot != std::string::npos) {
      event.type = composite.substr(0, dot);
      key = composite.substr(dot + 1);
    }
    for (const auto& value : values) event.attributes.push_back({key, value, false});
    out.push_back(std::move(event));
  }
  return out;
}

void CompileNumberPattern() { (void)NumberPattern(); }

}  // namespace consensus::libs::pubsub::query
