/*
 * Turns the text of an event query into a tree of conditions, and prints such a tree back as text.
 * Parse pulls tokens one at a time from the scanner, and each step inside a condition goes through
 * Require, which advances the scanner and then checks the kind it stopped on. The scanner holds a
 * single current token, so its text is copied into the tree before the next advance. Arg keeps its
 * text as written and converts it to a number or an instant on each call.
 */
#include "consensus/libs/pubsub/query/syntax/syntax.h"

#include <algorithm>

#include <fmt/format.h>

namespace consensus::libs::pubsub::query::syntax {
namespace {

using platform::Error;
using platform::Result;

// "a", "a or b", "a, b or c".
std::string JoinLabels(std::initializer_list<Token> kinds) {
  std::string out;
  size_t i = 0;
  for (const Token kind : kinds) {
    if (i > 0) out += i + 1 == kinds.size() ? " or " : ", ";
    out += Label(kind);
    ++i;
  }
  return out;
}

}  // namespace

std::string_view Label(Token token) {
  switch (token) {
    case Token::kInvalid: return "invalid token";
    case Token::kTag: return "tag";
    case Token::kString: return "string";
    case Token::kNumber: return "number";
    case Token::kTime: return "timestamp";
    case Token::kDate: return "datestamp";
    case Token::kAnd: return "AND operator";
    case Token::kContains: return "CONTAINS operator";
    case Token::kExists: return "EXISTS operator";
    case Token::kEq: return "= operator";
    case Token::kLt: return "< operator";
    case Token::kLeq: return "<= operator";
    case Token::kGt: return "> operator";
    case Token::kGeq: return ">= operator";
  }
  return "unknown token type";
}

Result<platform::Instant> ParseTime(std::string_view text) { return platform::ParseRFC3339(text); }

Result<platform::Instant> ParseDate(std::string_view text) { return platform::ParseRFC3339Date(text); }

std::string Arg::String() const {
  switch (type) {
    case Token::kString: return "'" + text + "'";
    case Token::kTime: return "TIME " + text;
    case Token::kDate: return "DATE " + text;
    default: return text;
  }
}

std::optional<Number> Arg::Number() const {
  if (IsDecimalInteger(text)) {
    // The sign must not count towards the bit length, so "-5" is measured as "5".
    // 18446744073709551615 fits the minimum of 64 bits, while 18446744073709551616 needs 65 and
    // gets them.
    const std::string_view digits = text[0] == '+' || text[0] == '-' ? std::string_view(text).substr(1) : text;
    return ParseDecimal(text, std::max<mpfr_prec_t>(64, BitLength(digits)));
  }
  return ParseDecimal(text, kFractionPrecision);
}

platform::Instant Arg::Time() const {
  // Starting from an error sends strings, numbers and other kinds down the same path to kZeroTime
  // as a stamp that fails to parse.
  Result<platform::Instant> parsed = Error("no time");
  if (type == Token::kTime) {
    parsed = ParseTime(text);
  } else if (type == Token::kDate) {
    parsed = ParseDate(text);
  }
  return parsed ? *parsed : kZeroTime;
}

std::string Condition::String() const {
  std::string out = tag + " " + op_text;
  if (arg) out += " " + arg->String();
  return out;
}

std::string Query::String() const {
  std::string out;
  for (const auto& condition : conditions) {
    if (!out.empty()) out += " AND ";
    out += condition.String();
  }
  return out;
}

Result<void> Parser::Require(std::initializer_list<Token> kinds) {
  // A scanner failure keeps its own message behind the offset, as in "offset 3: EOF" for "a =".
  if (auto next = scanner_.Next(); !next) return Error::Wrap(next.error(), fmt::format("offset {}", scanner_.Pos()));
  for (const Token kind : kinds) {
    if (scanner_.Token() == kind) return platform::Ok();
  }
  return Error(fmt::format("offset {}: got {}, wanted {}", scanner_.Pos(), Label(scanner_.Token()), JoinLabels(kinds)));
}

Result<Condition> Parser::ParseCondition() {
  VYROP_TRY(Require({Token::kTag}));
  Condition condition;
  condition.tag = scanner_.Text();
  // The order of this list is the order in which the error message names the operators, so
  // reordering it changes that text.
  VYROP_TRY(Require({Token::kLeq, Token::kGeq, Token::kLt, Token::kGt, Token::kEq, Token::kContains, Token::kExists}));
  condition.op = scanner_.Token();
  condition.op_text = scanner_.Text();
  switch (condition.op) {
    case Token::kExists:
      return condition;
    case Token::kLt:
    case Token::kLeq:
    case Token::kGt:
    case Token::kGeq:
      VYROP_TRY(Require({Token::kNumber, Token::kTime, Token::kDate}));
      break;
    case Token::kEq:
      VYROP_TRY(Require({Token::kNumber, Token::kTime, Token::kDate, Token::kString}));
      break;
    // Require has already limited the operator, so CONTAINS is the one kind that arrives here.
    default:
      VYROP_TRY(Require({Token::kString}));
      break;
  }
  condition.arg = Arg{scanner_.Token(), scanner_.Text()};
  return condition;
}

Result<Query> Parser::Parse() {
  Query query;
  for (;;) {
    auto condition = ParseCondition();
    if (!condition) return condition.error();
    query.conditions.push_back(std::move(*condition));
    // Only the end of the input completes the query: an unterminated string is no end.
    if (auto next = scanner_.Next(); !next && scanner_.AtEnd()) return query;
    // A failed scan leaves kInvalid as the current token and so ends here too: "a = 1 @" reports
    // "got invalid token" at offset 6, and the scanner's own message is dropped. After AND the
    // loop demands another condition, which makes a trailing AND an error.
    if (scanner_.Token() != Token::kAnd) {
      return Error(fmt::format("offset {}: got {}, want {}", scanner_.Pos(), Label(scanner_.Token()), Label(Token::kAnd)));
    }
  }
}

Result<Query> Parse(std::string_view text) { return NewParser(text).Parse(); }

}  // namespace consensus::libs::pubsub::query::syntax
