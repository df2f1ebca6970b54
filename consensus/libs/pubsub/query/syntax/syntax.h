// consensus/libs/pubsub/query/syntax/syntax.h — the text of event queries: tokens, the scanner, the
// parse tree with its text forms, and the parser.
//
//   query     = condition { "AND" condition }
//   condition = tag "EXISTS" | tag op argument | tag "CONTAINS" string
//   argument  = number | "TIME " timestamp | "DATE " datestamp | 'string'
#pragma once
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "consensus/libs/pubsub/query/syntax/number.h"
#include "consensus/proto/canonical.h"
#include "platform/result.h"
#include "platform/rfc3339.h"

namespace consensus::libs::pubsub::query::syntax {

// The kind of a lexical token. The codes are fixed: "<=" is "<" plus one, ">=" is ">" plus one.
enum class Token : uint8_t {
  kInvalid = 0,
  kTag = 1,
  kString = 2,
  kNumber = 3,
  kTime = 4,
  kDate = 5,
  kAnd = 6,
  kContains = 7,
  kExists = 8,
  kEq = 9,
  kLt = 10,
  kLeq = 11,
  kGt = 12,
  kGeq = 13,
};

// The label error messages print: "tag", "= operator", ...; "unknown token type" for other codes.
std::string_view Label(Token token);

// The time of an argument that holds none: 0001-01-01T00:00:00Z.
inline constexpr platform::Instant kZeroTime{consensus::proto::kMinTimestampSeconds, 0};

// An RFC 3339 date and time; the parse error is returned unchanged.
platform::Result<platform::Instant> ParseTime(std::string_view text);
// A date "2006-01-02" at midnight UTC; the parse error is returned unchanged.
platform::Result<platform::Instant> ParseDate(std::string_view text);

struct Arg {
  Token type = Token::kInvalid;  // kString, kNumber, kTime or kDate
  std::string text;              // without quotes or the leading "TIME "/"DATE "

  // 'text' for a string, "TIME text", "DATE text", the text itself for a number.
  std::string String() const;
  const std::string& Value() const { return text; }
  // A decimal integer exactly (64 bits of precision, more when it needs more); anything else as a
  // decimal fraction rounded to 125 bits; absent when the text is no number.
  std::optional<syntax::Number> Number() const;
  // For a timestamp or datestamp its instant; kZeroTime for other kinds or text that does not parse.
  platform::Instant Time() const;
};

struct Condition {
  std::string tag;
  Token op = Token::kInvalid;  // kContains to kGeq
  std::optional<Arg> arg;      // absent for EXISTS
  std::string op_text;         // the operator as written

  // "tag op" and, with an argument, " " and its text form.
  std::string String() const;
};

struct Query {
  std::vector<Condition> conditions;

  // The conditions' text forms joined by " AND ".
  std::string String() const;
};

// Splits the input into tokens. A byte that does not begin valid UTF-8 reads as U+FFFD, one byte wide.
class Scanner {
 public:
  explicit Scanner(std::string_view input) : input_(input) {}

  // Advances to the next token. At the end of the input (nothing but white space left) the error
  // is "EOF" and AtEnd() is true.
  platform::Result<void> Next();

  syntax::Token Token() const { return token_; }
  const std::string& Text() const { return text_; }
  // The byte offset where the current token starts.
  size_t Pos() const { return start_; }
  bool AtEnd() const { return at_end_; }

 private:
  // Reads one character; false at the end of the input.
  bool Read(char32_t& c);
  // Gives the last character read back to the input.
  void Unrune() { end_ -= width_; }
  platform::Result<void> Fail(platform::Error err);
  platform::Error Invalid(char32_t c) const;

  platform::Result<void> ScanNumber(char32_t first);
  platform::Result<void> ScanWord(char32_t first);
  platform::Result<void> ScanString();
  platform::Result<void> ScanStamp(syntax::Token kind);

  std::string_view input_;
  std::string text_;
  syntax::Token token_ = syntax::Token::kInvalid;
  std::optional<platform::Error> err_;
  size_t start_ = 0;
  size_t width_ = 0;
  size_t end_ = 0;
  bool at_end_ = false;
};

class Parser {
 public:
  explicit Parser(std::string_view input) : scanner_(input) {}
  platform::Result<Query> Parse();

 private:
  platform::Result<Condition> ParseCondition();
  // Advances and requires one of `kinds`; the message lists their labels.
  platform::Result<void> Require(std::initializer_list<syntax::Token> kinds);

  Scanner scanner_;
};

inline Scanner NewScanner(std::string_view input) { return Scanner(input); }
inline Parser NewParser(std::string_view input) { return Parser(input); }

// Parses the text of a query.
platform::Result<Query> Parse(std::string_view text);

}  // namespace consensus::libs::pubsub::query::syntax
