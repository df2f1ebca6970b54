/*
 * Cuts query text into tokens, reading it as UTF-8 with one character of lookahead. Next clears
 * the state of the previous token, skips white space and lets the first character choose the
 * routine that reads the rest. Such a routine reads until a character does not fit and gives that
 * one back, so that it can start the next token. The token kind is set only once a token is
 * complete, which leaves kInvalid after a failure. Stamps are checked for form and year here,
 * before the parser sees them.
 */
#include "consensus/libs/pubsub/query/syntax/syntax.h"

#include <fmt/format.h>

#include "platform/unicode.h"
#include "platform/utf8.h"

namespace consensus::libs::pubsub::query::syntax {
namespace {

using platform::Error;
using platform::Result;

constexpr char32_t kReplacement = 0xFFFD;

bool IsAsciiDigit(char32_t c) { return c >= '0' && c <= '9'; }

bool IsWordStart(char32_t c) { return c == '_' || platform::unicode::IsLetter(c) || platform::unicode::IsDigit(c); }

bool IsWordPart(char32_t c) { return IsWordStart(c) || c == '.' || c == '-'; }

bool IsTimeChar(char32_t c) {
  return IsAsciiDigit(c) || c == '-' || c == 'T' || c == ':' || c == '+' || c == 'Z';
}

bool IsDateChar(char32_t c) { return IsAsciiDigit(c) || c == '-'; }

// Encodes one character as one to four bytes of UTF-8, six low bits to each trailing byte: U+00E9
// becomes 0xC3 0xA9.
void AppendRune(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

bool Scanner::Read(char32_t& c) {
  if (end_ >= input_.size()) {
    // With a width of zero, an Unrune after the end of the input moves nothing.
    width_ = 0;
    return false;
  }
  c = platform::utf8::DecodeRune(input_.substr(end_), width_);
  if (c == platform::utf8::kInvalid) c = kReplacement;
  end_ += width_;
  return true;
}

Result<void> Scanner::Fail(Error err) {
  err_ = err;
  return err;
}

Error Scanner::Invalid(char32_t c) const {
  std::string shown;
  AppendRune(shown, c);
  // By now the character has been read, so this offset lies just behind it: for "a @ 1" it is 3,
  // while Pos() is 2.
  return Error(fmt::format("invalid input {} at offset {}", shown, end_));
}

Result<void> Scanner::Next() {
  text_.clear();
  token_ = syntax::Token::kInvalid;
  err_.reset();
  at_end_ = false;
  start_ = end_;
  char32_t c = 0;
  for (;;) {
    if (!Read(c)) {
      at_end_ = true;
      return Fail(Error("EOF"));
    }
    if (!platform::unicode::IsSpace(c)) break;
    // Moving the start along with the white space makes Pos() the first byte of the token, or the
    // input's length when only white space is left.
    start_ = end_;
  }
  // This test must precede the one for words, because IsWordStart accepts digits too and would
  // turn "1" into a tag. Digits outside ASCII do start a word.
  if (IsAsciiDigit(c)) return ScanNumber(c);
  if (IsWordStart(c)) return ScanWord(c);
  switch (c) {
    case '\'':
      return ScanString();
    case '=':
      text_ = "=";
      token_ = syntax::Token::kEq;
      return platform::Ok();
    case '<':
    case '>': {
      text_ = static_cast<char>(c);
      token_ = c == '<' ? syntax::Token::kLt : syntax::Token::kGt;
      char32_t next = 0;
      if (Read(next)) {
        if (next == '=') {
          text_ += '=';
          // Relies on the fixed token codes: kLt 10 becomes kLeq 11, and kGt 12 becomes kGeq 13.
          token_ = static_cast<syntax::Token>(static_cast<uint8_t>(token_) + 1);
        } else {
          Unrune();
        }
      }
      return platform::Ok();
    }
    default:
      return Fail(Invalid(c));
  }
}

// Digits, then optionally "." and digits (possibly none); no sign, no exponent.
Result<void> Scanner::ScanNumber(char32_t first) {
  text_ += static_cast<char>(first);
  char32_t c = 0;
  bool more = Read(c);
  while (more && IsAsciiDigit(c)) {
    text_ += static_cast<char>(c);
    more = Read(c);
  }
  if (more && c == '.') {
    text_ += '.';
    more = Read(c);
    while (more && IsAsciiDigit(c)) {
      text_ += static_cast<char>(c);
      more = Read(c);
    }
  }
  // The character that ended the number belongs to the next token: "1AND" gives "1" and then AND,
  // and "1.2.3" gives "1.2" and leaves ".3".
  if (more) Unrune();
  token_ = syntax::Token::kNumber;
  return platform::Ok();
}

Result<void> Scanner::ScanWord(char32_t first) {
  AppendRune(text_, first);
  char32_t c = 0;
  bool more = Read(c);
  while (more && IsWordPart(c)) {
    AppendRune(text_, c);
    more = Read(c);
  }
  // Only a plain space after TIME or DATE starts a stamp; the space is consumed with the word.
  if (more && c == ' ' && (text_ == "TIME" || text_ == "DATE")) {
    return ScanStamp(text_ == "TIME" ? syntax::Token::kTime : syntax::Token::kDate);
  }
  if (more) Unrune();
  // Keywords match the whole word and its case, so "and" and "ANDx" are tags. So is a TIME or DATE
  // that no space follows.
  if (text_ == "AND") {
    token_ = syntax::Token::kAnd;
  } else if (text_ == "CONTAINS") {
    token_ = syntax::Token::kContains;
  } else if (text_ == "EXISTS") {
    token_ = syntax::Token::kExists;
  } else {
    token_ = syntax::Token::kTag;
  }
  return platform::Ok();
}

// No escapes: the text runs to the next quote, which it cannot contain.
Result<void> Scanner::ScanString() {
  char32_t c = 0;
  for (;;) {
    // at_end_ stays false here, which lets the parser tell an open string from the regular end of
    // the query.
    if (!Read(c)) return Fail(Error("EOF"));
    if (c == '\'') break;
    AppendRune(text_, c);
  }
  token_ = syntax::Token::kString;
  return platform::Ok();
}

Result<void> Scanner::ScanStamp(syntax::Token kind) {
  const bool is_time = kind == syntax::Token::kTime;
  text_.clear();
  char32_t c = 0;
  bool more = Read(c);
  while (more && (is_time ? IsTimeChar(c) : IsDateChar(c))) {
    text_ += static_cast<char>(c);
    more = Read(c);
  }
  if (more) Unrune();
  auto parsed = is_time ? ParseTime(text_) : ParseDate(text_);
  if (!parsed) return Fail(Error::Wrap(parsed.error(), is_time ? "invalid TIME value" : "invalid DATE value"));
  // Both forms begin with the four digits of the year as written, whatever the zone.
  const int year = std::stoi(text_.substr(0, 4));
  if (year < 1900 || year > 2999) {
    return Fail(Error(fmt::format("{} year {} out of range", is_time ? "timestamp" : "datestamp", year)));
  }
  token_ = kind;
  return platform::Ok();
}

}  // namespace consensus::libs::pubsub::query::syntax
