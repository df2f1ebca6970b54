#include "platform/text_template.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "platform/quote.h"
#include "platform/utf8.h"

// The lexer and the parser follow the structure of Go's own (a state machine feeding a recursive-descent
// parser with three tokens of look-ahead), since the verdicts must match that parser's case for case,
// quirks included. Nothing is built: each parse step reports only what its caller needs to decide.

namespace platform::text_template {
namespace {

// Past the last character; never a code point, and distinct from utf8::kInvalid.
constexpr char32_t kEndOfInput = 0xFFFFFFFE;

// Arguments of failure texts, formatted only when a failure is reported, so that the recursive steps
// keep small stack frames.
struct Rune {
  char32_t r;
};
struct Quoted {
  std::string_view text;
};

}  // namespace
}  // namespace platform::text_template

template <>
struct fmt::formatter<platform::text_template::Rune> : fmt::formatter<std::string_view> {
  auto format(platform::text_template::Rune rune, format_context& ctx) const {
    if (rune.r == platform::text_template::kEndOfInput) return fmt::format_to(ctx.out(), "EOF");
    if (rune.r == platform::utf8::kInvalid) return fmt::format_to(ctx.out(), "an invalid UTF-8 byte");
    return fmt::format_to(ctx.out(), "U+{:04X}", static_cast<uint32_t>(rune.r));
  }
};

template <>
struct fmt::formatter<platform::text_template::Quoted> : fmt::formatter<std::string_view> {
  auto format(platform::text_template::Quoted quoted, format_context& ctx) const {
    return fmt::format_to(ctx.out(), "{}", platform::quote(quoted.text));
  }
};

namespace platform::text_template {
namespace {

// ---------------------------------------------------------------------------------------------------
// Characters

struct Range {
  char32_t lo, hi;
};

// Letters and decimal digits above ASCII, as Go's unicode package has them.
constexpr Range kLettersAndDigits[] = {
#include "platform/text_template.inc"
};

bool IsSpaceByte(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsSpace(char32_t r) { return r == ' ' || r == '\t' || r == '\r' || r == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Lower(char c) { return static_cast<char>(c | ('x' - 'X')); }

bool IsAlphaNumeric(char32_t r) {
  if (r < 0x80) return r == '_' || (r >= '0' && r <= '9') || (r >= 'a' && r <= 'z') || (r >= 'A' && r <= 'Z');
  auto it = std::upper_bound(std::begin(kLettersAndDigits), std::end(kLettersAndDigits), r,
                             [](char32_t value, const Range& range) { return value < range.lo; });
  return it != std::begin(kLettersAndDigits) && r <= std::prev(it)->hi;
}

// White space as Go's unicode.IsSpace has it, which decides whether a text counts as empty.
bool IsUnicodeSpace(char32_t r) {
  switch (r) {
    case '\t': case '\n': case '\v': case '\f': case '\r': case ' ':
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return r >= 0x2000 && r <= 0x200A;
  }
}

bool IsBlank(std::string_view text) {
  while (!text.empty()) {
    size_t width = 0;
    if (!IsUnicodeSpace(utf8::DecodeRune(text, width))) return false;
    text.remove_prefix(width);
  }
  return true;
}

// ---------------------------------------------------------------------------------------------------
// Literals, checked as Go's strconv and fmt read them. Number texts come from the lexer, so they hold
// only digits, letters of base prefixes and exponents, '_', '.', signs and a final 'i'.

bool UnderscoreOK(std::string_view s) {
  char saw = '^';  // '^' start, '0' digit or base prefix, '_' underscore, '!' anything else
  size_t i = 0;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) s.remove_prefix(1);
  bool hex = false;
  if (s.size() >= 2 && s[0] == '0' && (Lower(s[1]) == 'b' || Lower(s[1]) == 'o' || Lower(s[1]) == 'x')) {
    i = 2;
    saw = '0';
    hex = Lower(s[1]) == 'x';
  }
  for (; i < s.size(); ++i) {
    if (IsDigit(s[i]) || (hex && Lower(s[i]) >= 'a' && Lower(s[i]) <= 'f')) {
      saw = '0';
      continue;
    }
    if (s[i] == '_') {
      if (saw != '0') return false;
      saw = '_';
      continue;
    }
    if (saw == '_') return false;
    saw = '!';
  }
  return saw != '_';
}

enum class IntParse { kOk, kSyntax, kRange };

// An unsigned 64-bit integer with Go's base prefixes (0b, 0o, 0x, and a bare leading 0 for octal).
IntParse ParseUnsigned(std::string_view s, uint64_t& value) {
  if (s.empty()) return IntParse::kSyntax;
  const std::string_view whole = s;
  uint64_t base = 10;
  if (s[0] == '0') {
    if (s.size() >= 3 && Lower(s[1]) == 'b') {
      base = 2, s.remove_prefix(2);
    } else if (s.size() >= 3 && Lower(s[1]) == 'o') {
      base = 8, s.remove_prefix(2);
    } else if (s.size() >= 3 && Lower(s[1]) == 'x') {
      base = 16, s.remove_prefix(2);
    } else {
      base = 8, s.remove_prefix(1);
    }
  }
  bool underscores = false;
  uint64_t n = 0;
  for (const char c : s) {
    uint64_t digit;
    if (c == '_') {
      underscores = true;
      continue;
    } else if (IsDigit(c)) {
      digit = static_cast<uint64_t>(c - '0');
    } else if (Lower(c) >= 'a' && Lower(c) <= 'z') {
      digit = static_cast<uint64_t>(Lower(c) - 'a' + 10);
    } else {
      return IntParse::kSyntax;
    }
    if (digit >= base) return IntParse::kSyntax;
    if (n > (UINT64_MAX - digit) / base) return IntParse::kRange;
    n = n * base + digit;
  }
  if (underscores && !UnderscoreOK(whole)) return IntParse::kSyntax;
  value = n;
  return IntParse::kOk;
}

// A signed 64-bit integer: an optional sign, then what ParseUnsigned reads.
bool SignedOK(std::string_view s) {
  if (s.empty()) return false;
  const bool negative = s[0] == '-';
  if (s[0] == '+' || s[0] == '-') s.remove_prefix(1);
  uint64_t magnitude = 0;
  if (ParseUnsigned(s, magnitude) != IntParse::kOk) return false;
  constexpr uint64_t kCutoff = uint64_t{1} << 63;
  return negative ? magnitude <= kCutoff : magnitude < kCutoff;
}

// A decimal int64 with an optional sign and no underscores or prefixes.
bool DecimalIntOK(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty() || !std::all_of(s.begin(), s.end(), IsDigit)) return false;
  while (s.size() > 1 && s[0] == '0') s.remove_prefix(1);
  constexpr std::string_view kMax = "9223372036854775807";
  if (s.size() != kMax.size()) return s.size() < kMax.size();
  return s <= kMax || (negative && s == "9223372036854775808");
}

// A float64 in Go's syntax (decimal, or hexadecimal with a binary exponent) that does not overflow.
bool FloatOK(std::string_view s) {
  size_t i = 0;
  const size_t n = s.size();
  if (n == 0) return false;
  bool negative = false;
  if (s[i] == '+') {
    ++i;
  } else if (s[i] == '-') {
    negative = true;
    ++i;
  }
  bool hex = false;
  if (i + 2 < n && s[i] == '0' && Lower(s[i + 1]) == 'x') {
    hex = true;
    i += 2;
  }
  bool underscores = false, saw_dot = false, saw_digits = false;
  int64_t digit_count = 0, point = 0;
  std::string digits;  // significant digits, leading zeros dropped
  for (; i < n; ++i) {
    const char c = s[i];
    if (c == '_') {
      underscores = true;
    } else if (c == '.') {
      if (saw_dot) break;
      saw_dot = true;
      point = digit_count;
    } else if (IsDigit(c) || (hex && Lower(c) >= 'a' && Lower(c) <= 'f')) {
      saw_digits = true;
      if (c == '0' && digit_count == 0) {
        --point;
        continue;
      }
      ++digit_count;
      digits += c;
    } else {
      break;
    }
  }
  if (!saw_digits) return false;
  if (!saw_dot) point = digit_count;
  if (hex) point *= 4;
  if (i < n && Lower(s[i]) == (hex ? 'p' : 'e')) {
    if (++i >= n) return false;
    int64_t sign = 1;
    if (s[i] == '+') {
      ++i;
    } else if (s[i] == '-') {
      ++i;
      sign = -1;
    }
    if (i >= n || !IsDigit(s[i])) return false;
    // Go stops adding digits to a long exponent once it passes 10000; so does this, for the same value.
    int64_t exponent = 0;
    for (; i < n && (IsDigit(s[i]) || s[i] == '_'); ++i) {
      if (s[i] == '_') {
        underscores = true;
      } else if (exponent < 10000) {
        exponent = exponent * 10 + (s[i] - '0');
      }
    }
    point += exponent * sign;
  } else if (hex) {
    return false;  // a hexadecimal mantissa needs its exponent
  }
  if (underscores && !UnderscoreOK(s.substr(0, i))) return false;
  if (i != n) return false;
  if (digits.empty()) return true;  // zero
  // The same digits and exponent through the C library's correctly rounded conversion (written without
  // a decimal point, so no locale applies): only an overflow to infinity is refused, as in Go; an
  // underflow to zero is not.
  const std::string normal = hex ? fmt::format("{}0x{}p{}", negative ? "-" : "", digits, point - 4 * digit_count)
                                 : fmt::format("{}{}e{}", negative ? "-" : "", digits, point - digit_count);
  return !std::isinf(std::strtod(normal.c_str(), nullptr));
}

// The float reading of fmt's scanner, which takes "p" as a binary exponent also after decimal digits.
bool ScannedFloatOK(std::string_view s) {
  const size_t p = s.find('p');
  if (p != std::string_view::npos && s.find_first_of("xX") == std::string_view::npos) {
    return FloatOK(s.substr(0, p)) && DecimalIntOK(s.substr(p + 1));
  }
  return FloatOK(s);
}

// A complex constant "N+Ni", read as fmt.Sscan reads a complex128.
[[gnu::noinline]] bool ComplexOK(std::string_view text) {
  size_t pos = 0;
  std::string token;
  auto accept = [&](std::string_view ok) {
    if (pos < text.size() && ok.find(text[pos]) != std::string_view::npos) {
      token += text[pos++];
      return true;
    }
    return false;
  };
  auto float_token = [&] {
    token.clear();
    if (accept("nN") && accept("aA") && accept("nN")) return token;
    accept("+-");
    if (accept("iI") && accept("nN") && accept("fF")) return token;
    std::string_view digits = "0123456789_", exponent = "eEpP";
    if (accept("0") && accept("xX")) digits = "0123456789aAbBcCdDeEfF_", exponent = "pP";
    while (accept(digits)) {
    }
    if (accept(".")) {
      while (accept(digits)) {
      }
    }
    if (accept(exponent)) {
      accept("+-");
      while (accept("0123456789_")) {
      }
    }
    return token;
  };
  const bool parens = accept("(");
  const std::string real = float_token();
  token.clear();
  if (!accept("+-")) return false;
  const std::string sign = token;
  const std::string imaginary = sign + float_token();
  token.clear();
  if (!accept("i")) return false;
  if (parens && !accept(")")) return false;
  return ScannedFloatOK(real) && ScannedFloatOK(imaginary);
}

// A number token as Go's template parser reads it: imaginary, unsigned, signed, then floating point,
// where a float that looks like an integer is an integer too large for 64 bits.
[[gnu::noinline]] bool NumberOK(std::string_view text) {
  if (!text.empty() && text.back() == 'i' && FloatOK(text.substr(0, text.size() - 1))) return true;
  uint64_t unsigned_value = 0;
  if (ParseUnsigned(text, unsigned_value) == IntParse::kOk || SignedOK(text)) return true;
  return FloatOK(text) && text.find_first_of(".eEpP") != std::string_view::npos;
}

bool HexDigit(char c, uint32_t& value) {
  if (IsDigit(c)) {
    value = static_cast<uint32_t>(c - '0');
  } else if (Lower(c) >= 'a' && Lower(c) <= 'f') {
    value = static_cast<uint32_t>(Lower(c) - 'a' + 10);
  } else {
    return false;
  }
  return true;
}

void AppendUtf8(std::string& out, uint32_t r) {
  if (r < 0x80) {
    out += static_cast<char>(r);
  } else if (r < 0x800) {
    out += static_cast<char>(0xC0 | r >> 6);
    out += static_cast<char>(0x80 | (r & 0x3F));
  } else if (r < 0x10000) {
    out += static_cast<char>(0xE0 | r >> 12);
    out += static_cast<char>(0x80 | (r >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (r & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | r >> 18);
    out += static_cast<char>(0x80 | (r >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (r >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (r & 0x3F));
  }
}

// Reads one character of a quoted literal, escape sequences included, drops it from `s` and, given
// `out`, appends its value there.
bool UnquoteChar(std::string_view& s, char quote, std::string* out = nullptr) {
  if (s.empty()) return false;
  const char c = s[0];
  if (c == quote) return false;
  if (c != '\\') {
    // One byte, or one UTF-8 sequence; a byte that is not valid UTF-8 reads as U+FFFD, so two names
    // that differ only in such bytes are the same name.
    size_t width = 1;
    const bool invalid = static_cast<unsigned char>(c) >= 0x80 && utf8::DecodeRune(s, width) == utf8::kInvalid;
    if (out) *out += invalid ? std::string_view("\xEF\xBF\xBD") : s.substr(0, width);
    s.remove_prefix(width);
    return true;
  }
  if (s.size() <= 1) return false;
  const char escape = s[1];
  s.remove_prefix(2);
  uint32_t value = 0;
  switch (escape) {
    case 'a': value = '\a'; break;
    case 'b': value = '\b'; break;
    case 'f': value = '\f'; break;
    case 'n': value = '\n'; break;
    case 'r': value = '\r'; break;
    case 't': value = '\t'; break;
    case 'v': value = '\v'; break;
    case '\\': value = '\\'; break;
    case '\'': case '"':
      if (escape != quote) return false;
      value = static_cast<uint32_t>(escape);
      break;
    case 'x': case 'u': case 'U': {
      const size_t count = escape == 'x' ? 2 : escape == 'u' ? 4 : 8;
      if (s.size() < count) return false;
      for (size_t j = 0; j < count; ++j) {
        uint32_t digit = 0;
        if (!HexDigit(s[j], digit)) return false;
        value = value << 4 | digit;
      }
      s.remove_prefix(count);
      if (escape == 'x') {  // one byte, not necessarily UTF-8
        if (out) *out += static_cast<char>(value);
        return true;
      }
      if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
      if (out) AppendUtf8(*out, value);
      return true;
    }
    case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': {
      if (s.size() < 2) return false;
      value = static_cast<uint32_t>(escape - '0');
      for (size_t j = 0; j < 2; ++j) {
        if (s[j] < '0' || s[j] > '7') return false;
        value = value << 3 | static_cast<uint32_t>(s[j] - '0');
      }
      s.remove_prefix(2);
      if (value > 255) return false;
      if (out) *out += static_cast<char>(value);
      return true;
    }
    default:
      return false;
  }
  if (out) *out += static_cast<char>(value);
  return true;
}

// Reads a string token into `out`, if given. Raw strings always read (carriage returns dropped); for
// the others the lexer already found the closing quote.
[[gnu::noinline]] bool Unquote(std::string_view text, std::string* out = nullptr) {
  if (text[0] == '`') {
    if (out) {
      out->assign(text.substr(1, text.size() - 2));
      std::erase(*out, '\r');
    }
    return true;
  }
  std::string_view rest = text.substr(1);
  while (!rest.empty() && rest[0] != '"') {
    if (!UnquoteChar(rest, '"', out)) return false;
  }
  return rest.size() == 1;
}

// A character constant: exactly one character between the single quotes.
[[gnu::noinline]] bool CharConstantOK(std::string_view text) {
  std::string_view rest = text.substr(1);
  return UnquoteChar(rest, '\'') && rest == "'";
}

// ---------------------------------------------------------------------------------------------------
// Lexer

enum class Item : uint8_t {
  kError,
  kBool,
  kChar,  // a printable ASCII character with no meaning of its own, such as ','
  kCharConstant,
  kComplex,
  kAssign,
  kDeclare,
  kEof,
  kField,
  kIdentifier,
  kLeftDelim,
  kLeftParen,
  kNumber,
  kPipe,
  kRawString,
  kRightDelim,
  kRightParen,
  kSpace,
  kString,
  kText,
  kVariable,
  // Keywords, from here on.
  kBlock,
  kBreak,
  kContinue,
  kDot,
  kDefine,
  kElse,
  kEnd,
  kIf,
  kNil,
  kRange,
  kTemplate,
  kWith,
};

struct Token {
  Item type = Item::kEof;
  std::string_view text;
  size_t pos = 0;  // where it starts; its line is counted only for a failure
};

Item Keyword(std::string_view word) {
  struct Entry {
    std::string_view word;
    Item item;
  };
  static constexpr Entry kKeywords[] = {
      {"block", Item::kBlock}, {"break", Item::kBreak}, {"continue", Item::kContinue}, {"define", Item::kDefine},
      {"else", Item::kElse},   {"end", Item::kEnd},     {"if", Item::kIf},             {"nil", Item::kNil},
      {"range", Item::kRange}, {"template", Item::kTemplate}, {"with", Item::kWith},
  };
  for (const auto& entry : kKeywords) {
    if (entry.word == word) return entry.item;
  }
  if (word == "true" || word == "false") return Item::kBool;
  return Item::kIdentifier;
}

constexpr std::string_view kLeftDelim = "{{";
constexpr std::string_view kRightDelim = "}}";

bool HasLeftTrimMarker(std::string_view s) { return s.size() >= 2 && s[0] == '-' && IsSpaceByte(s[1]); }
bool HasRightTrimMarker(std::string_view s) { return s.size() >= 2 && IsSpaceByte(s[0]) && s[1] == '-'; }

// Splits the text into tokens on demand. After the end or an error it keeps answering that token.
class Lexer {
 public:
  explicit Lexer(std::string_view input) : input_(input) {}

  // Out of line: the states inlined here make a large frame, which must not add to every level of the
  // parser's recursion.
  [[gnu::noinline]] Token Next() {
    while (count_ == 0) {
      if (state_ == State::kDone) return last_;
      state_ = Step(state_);
    }
    const Token token = queue_[head_];
    head_ = (head_ + 1) % kQueue;
    --count_;
    return token;
  }

  // The text of the error token, once there is one.
  const std::string& error() const { return error_; }

  // The line, counting from 1, of the byte at `pos`.
  int LineAt(size_t pos) const {
    const auto end = input_.begin() + static_cast<ptrdiff_t>(std::min(pos, input_.size()));
    return 1 + static_cast<int>(std::count(input_.begin(), end, '\n'));
  }

 private:
  enum class State : uint8_t {
    kText, kLeftDelim, kComment, kRightDelim, kInsideAction, kSpace, kIdentifier, kField, kVariable,
    kChar, kNumber, kQuote, kRawQuote, kDone,
  };
  // No state emits more than two tokens (text, then the end).
  static constexpr size_t kQueue = 2;

  std::string_view Rest(size_t at) const { return at < input_.size() ? input_.substr(at) : std::string_view(); }

  char32_t RuneAt(size_t at, size_t& width) const {
    if (at >= input_.size()) {
      width = 0;
      return kEndOfInput;
    }
    if (static_cast<unsigned char>(input_[at]) < 0x80) {
      width = 1;
      return static_cast<unsigned char>(input_[at]);
    }
    return utf8::DecodeRune(input_.substr(at), width);
  }

  bool Accept(std::string_view valid) {
    if (pos_ < input_.size() && valid.find(input_[pos_]) != std::string_view::npos) {
      ++pos_;
      return true;
    }
    return false;
  }
  void AcceptRun(std::string_view valid) {
    while (Accept(valid)) {
    }
  }

  void Push(Token token) {
    queue_[(head_ + count_) % kQueue] = token;
    ++count_;
  }
  void Emit(Item type) {
    Push({type, input_.substr(start_, pos_ - start_), start_});
    Ignore();
  }
  void Ignore() { start_ = pos_; }
  template <typename... Args>
  [[gnu::noinline]] State Fail(fmt::format_string<Args...> format, Args&&... args) {
    error_ = fmt::format(format, std::forward<Args>(args)...);
    last_ = {Item::kError, {}, start_};
    Push(last_);
    return State::kDone;
  }

  bool AtRightDelim(bool& trim) const {
    trim = HasRightTrimMarker(Rest(pos_)) && Rest(pos_ + 2).starts_with(kRightDelim);
    return trim || Rest(pos_).starts_with(kRightDelim);
  }

  // Whether a name may end here: white space, the end, punctuation that can follow it, or "}}".
  bool AtTerminator() const {
    size_t width = 0;
    const char32_t r = RuneAt(pos_, width);
    if (IsSpace(r) || r == kEndOfInput) return true;
    switch (r) {
      case '.': case ',': case '|': case ':': case ')': case '(':
        return true;
      default:
        return Rest(pos_).starts_with(kRightDelim);
    }
  }

  State Step(State state) {
    switch (state) {
      case State::kText: return LexText();
      case State::kLeftDelim: return LexLeftDelim();
      case State::kComment: return LexComment();
      case State::kRightDelim: return LexRightDelim();
      case State::kInsideAction: return LexInsideAction();
      case State::kSpace: return LexSpace();
      case State::kIdentifier: return LexIdentifier();
      case State::kField: return LexFieldOrVariable(Item::kField);
      case State::kVariable: return LexVariable();
      case State::kChar: return LexQuoted('\'', Item::kCharConstant, "unterminated character constant");
      case State::kNumber: return LexNumber();
      case State::kQuote: return LexQuoted('"', Item::kString, "unterminated quoted string");
      case State::kRawQuote: return LexRawQuote();
      case State::kDone: break;
    }
    return State::kDone;
  }

  State LexText() {
    const size_t at = input_.find(kLeftDelim, pos_);
    if (at == std::string_view::npos) {
      pos_ = input_.size();
      if (pos_ > start_) Emit(Item::kText);
      Emit(Item::kEof);
      last_ = {Item::kEof, {}, start_};
      return State::kDone;
    }
    pos_ = at;
    // "{{- " eats the white space before it.
    size_t trim = 0;
    if (HasLeftTrimMarker(Rest(pos_ + kLeftDelim.size()))) {
      while (trim < pos_ - start_ && IsSpaceByte(input_[pos_ - trim - 1])) ++trim;
    }
    pos_ -= trim;
    if (pos_ > start_) Emit(Item::kText);
    pos_ += trim;
    Ignore();
    return State::kLeftDelim;
  }

  State LexLeftDelim() {
    pos_ += kLeftDelim.size();
    const size_t marker = HasLeftTrimMarker(Rest(pos_)) ? 2 : 0;
    if (Rest(pos_ + marker).starts_with("/*")) {
      pos_ += marker;
      Ignore();
      return State::kComment;
    }
    Emit(Item::kLeftDelim);
    pos_ += marker;
    Ignore();
    paren_depth_ = 0;
    return State::kInsideAction;
  }

  State LexComment() {
    pos_ += 2;
    const size_t end = input_.find("*/", pos_);
    if (end == std::string_view::npos) return Fail("unclosed comment");
    pos_ = end + 2;
    bool trim = false;
    if (!AtRightDelim(trim)) return Fail("comment ends before closing delimiter");
    pos_ += (trim ? 2 : 0) + kRightDelim.size();
    if (trim) SkipSpaces();
    Ignore();
    return State::kText;
  }

  void SkipSpaces() {
    while (pos_ < input_.size() && IsSpaceByte(input_[pos_])) ++pos_;
  }

  State LexRightDelim() {
    const bool trim = HasRightTrimMarker(Rest(pos_));
    if (trim) {
      pos_ += 2;
      Ignore();
    }
    pos_ += kRightDelim.size();
    Emit(Item::kRightDelim);
    if (trim) {
      SkipSpaces();
      Ignore();
    }
    return State::kText;
  }

  State LexInsideAction() {
    bool trim = false;
    if (AtRightDelim(trim)) {
      if (paren_depth_ == 0) return State::kRightDelim;
      return Fail("unclosed left paren");
    }
    size_t width = 0;
    const char32_t r = RuneAt(pos_, width);
    if (r == kEndOfInput) return Fail("unclosed action");
    if (IsSpace(r)) return State::kSpace;
    pos_ += width;
    switch (r) {
      case '=':
        Emit(Item::kAssign);
        break;
      case ':':
        if (!Accept("=")) return Fail("expected :=");
        Emit(Item::kDeclare);
        break;
      case '|':
        Emit(Item::kPipe);
        break;
      case '"':
        return State::kQuote;
      case '`':
        return State::kRawQuote;
      case '$':
        return State::kVariable;
      case '\'':
        return State::kChar;
      case '.':
        // A field, unless a digit follows: ".5" is a number.
        if (pos_ < input_.size() && !IsDigit(input_[pos_])) return State::kField;
        --pos_;
        return State::kNumber;
      case '+': case '-': case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8':
      case '9':
        --pos_;
        return State::kNumber;
      case '(':
        Emit(Item::kLeftParen);
        ++paren_depth_;
        break;
      case ')':
        Emit(Item::kRightParen);
        if (--paren_depth_ < 0) return Fail("unexpected right paren");
        break;
      default:
        if (IsAlphaNumeric(r)) {
          pos_ -= width;
          return State::kIdentifier;
        }
        if (r < 0x7F && r >= 0x20) {
          Emit(Item::kChar);
          break;
        }
        return Fail("unrecognized character in action: {}", Rune{r});
    }
    return State::kInsideAction;
  }

  // A run of white space; the one before a " -}}" belongs to the delimiter.
  State LexSpace() {
    size_t count = 0;
    while (pos_ < input_.size() && IsSpaceByte(input_[pos_])) ++pos_, ++count;
    if (HasRightTrimMarker(Rest(pos_ - 1)) && Rest(pos_ + 1).starts_with(kRightDelim)) {
      --pos_;
      if (count == 1) return State::kRightDelim;
    }
    Emit(Item::kSpace);
    return State::kInsideAction;
  }

  void SkipName(char32_t& stop) {
    size_t width = 0;
    while (IsAlphaNumeric(stop = RuneAt(pos_, width))) pos_ += width;
  }

  State LexIdentifier() {
    char32_t stop = 0;
    SkipName(stop);
    if (!AtTerminator()) return Fail("bad character {}", Rune{stop});
    Emit(Keyword(input_.substr(start_, pos_ - start_)));
    return State::kInsideAction;
  }

  State LexVariable() {
    if (AtTerminator()) {  // "$" alone
      Emit(Item::kVariable);
      return State::kInsideAction;
    }
    return LexFieldOrVariable(Item::kVariable);
  }

  State LexFieldOrVariable(Item type) {
    if (AtTerminator()) {  // "." or "$" alone
      Emit(type == Item::kVariable ? Item::kVariable : Item::kDot);
      return State::kInsideAction;
    }
    char32_t stop = 0;
    SkipName(stop);
    if (!AtTerminator()) return Fail("bad character {}", Rune{stop});
    Emit(type);
    return State::kInsideAction;
  }

  // A quoted string or character constant; escapes are checked by the parser.
  State LexQuoted(char quote, Item type, const char* unterminated) {
    while (true) {
      if (pos_ >= input_.size()) return Fail("{}", unterminated);
      const char c = input_[pos_++];
      if (c == '\\') {
        if (pos_ < input_.size() && input_[pos_] != '\n') {
          ++pos_;
          continue;
        }
        return Fail("{}", unterminated);
      }
      if (c == '\n') return Fail("{}", unterminated);
      if (c == quote) break;
    }
    Emit(type);
    return State::kInsideAction;
  }

  State LexRawQuote() {
    const size_t end = input_.find('`', pos_);
    if (end == std::string_view::npos) return Fail("unterminated raw quoted string");
    pos_ = end + 1;
    Emit(Item::kRawString);
    return State::kInsideAction;
  }

  // Takes in roughly what a number may hold; the parser decides whether it is one.
  bool ScanNumber() {
    Accept("+-");
    std::string_view digits = "0123456789_";
    if (Accept("0")) {
      if (Accept("xX")) {
        digits = "0123456789abcdefABCDEF_";
      } else if (Accept("oO")) {
        digits = "01234567_";
      } else if (Accept("bB")) {
        digits = "01_";
      }
    }
    AcceptRun(digits);
    if (Accept(".")) AcceptRun(digits);
    const bool decimal = digits.size() == 11, hex = digits.size() == 23;
    if ((decimal && Accept("eE")) || (hex && Accept("pP"))) {
      Accept("+-");
      AcceptRun("0123456789_");
    }
    Accept("i");
    size_t width = 0;
    if (IsAlphaNumeric(RuneAt(pos_, width))) {
      pos_ += width;
      return false;
    }
    return true;
  }

  State LexNumber() {
    const auto bad = [this] {
      return Fail("bad number syntax: {}", Quoted{input_.substr(start_, pos_ - start_)});
    };
    if (!ScanNumber()) return bad();
    if (pos_ < input_.size() && (input_[pos_] == '+' || input_[pos_] == '-')) {
      // A complex constant "1+2i": no blanks, and it ends in 'i'.
      if (!ScanNumber() || input_[pos_ - 1] != 'i') return bad();
      Emit(Item::kComplex);
    } else {
      Emit(Item::kNumber);
    }
    return State::kInsideAction;
  }

  std::string_view input_;
  State state_ = State::kText;
  size_t pos_ = 0;
  size_t start_ = 0;
  int paren_depth_ = 0;
  Token queue_[kQueue];
  size_t head_ = 0, count_ = 0;
  Token last_;
  std::string error_;
};

// ---------------------------------------------------------------------------------------------------
// Parser

// What a step of the text level produced; kFailed when it failed.
enum class Node : uint8_t { kFailed, kBlankText, kText, kAction, kControl, kEnd, kElse };

// What an operand is, as far as the checks of a pipeline need to know; kNone when no operand starts here.
enum class Operand : uint8_t {
  kFailed, kNone, kIdentifier, kDot, kNil, kVariable, kField, kBool, kNumber, kString, kPipe, kChain,
};

// The end of a list of text and actions: {{end}} or {{else}}, and whether the list holds anything
// but white space.
struct ListEnd {
  Node end = Node::kFailed;
  bool filled = false;
};

constexpr std::string_view kBuiltins[] = {
    "and", "call", "html", "index", "slice", "js", "len", "not", "or", "print", "printf", "println",
    "urlquery", "eq", "ge", "gt", "le", "lt", "ne",
};

class Parser {
 public:
  Parser(std::string_view name, std::string_view text, std::span<const std::string_view> extra_functions)
      : name_(name), lexer_(text), extra_functions_(extra_functions) {}

  Result<void> Run() {
    PushVariable("$");
    if (!ParseTop()) return Error(error_);
    return Ok();
  }

 private:
  // Token stream with up to three tokens pushed back; token_[0] is always the latest from the lexer.

  Token NextToken() {
    if (peek_count_ > 0) {
      --peek_count_;
    } else {
      token_[0] = lexer_.Next();
    }
    return token_[peek_count_];
  }
  void Backup() { ++peek_count_; }
  void Backup2(const Token& t1) {
    token_[1] = t1;
    peek_count_ = 2;
  }
  void Backup3(const Token& t2, const Token& t1) {
    token_[1] = t1;
    token_[2] = t2;
    peek_count_ = 3;
  }
  Token Peek() {
    if (peek_count_ > 0) return token_[peek_count_ - 1];
    peek_count_ = 1;
    token_[0] = lexer_.Next();
    return token_[0];
  }
  Token NextNonSpace() {
    Token token;
    do {
      token = NextToken();
    } while (token.type == Item::kSpace);
    return token;
  }
  Token PeekNonSpace() {
    const Token token = NextNonSpace();
    Backup();
    return token;
  }

  // Failures: the first one is kept, and every step returns at once.

  // The line is that of the latest token read, as Go reports it.
  template <typename... Args>
  bool Fail(fmt::format_string<Args...> format, Args&&... args) {
    return FailAt(token_[0].pos, format, std::forward<Args>(args)...);
  }
  template <typename... Args>
  [[gnu::noinline]] bool FailAt(size_t pos, fmt::format_string<Args...> format, Args&&... args) {
    error_ = fmt::format("template: {}:{}: {}", name_, lexer_.LineAt(pos),
                         fmt::format(format, std::forward<Args>(args)...));
    return false;
  }
  template <typename... Args>
  Operand Failed(fmt::format_string<Args...> format, Args&&... args) {
    Fail(format, std::forward<Args>(args)...);
    return Operand::kFailed;
  }

  static std::string Describe(const Token& token) {
    if (token.type == Item::kEof) return "EOF";
    if (token.type >= Item::kBlock) return fmt::format("<{}>", token.text);
    if (token.text.size() > 10) return quote(token.text.substr(0, 10)) + "...";
    return quote(token.text);
  }

  [[gnu::noinline]] bool Unexpected(const Token& token, std::string_view context) {
    if (token.type == Item::kError) {
      std::string extra;
      const int action_line = action_pos_ == kNoAction ? 0 : lexer_.LineAt(action_pos_);
      if (action_line != 0 && action_line != lexer_.LineAt(token.pos)) {
        extra = fmt::format(" in action started at {}:{}", name_, action_line);
        if (lexer_.error().ends_with(" action")) extra.erase(0, std::string_view(" in action").size());
      }
      return Fail("{}{}", lexer_.error(), extra);
    }
    return Fail("unexpected {} in {}", Describe(token), context);
  }

  static std::string_view NodeText(Node node) { return node == Node::kEnd ? "{{end}}" : "{{else}}"; }

  bool Enter() {
    if (++depth_ > kMaxNesting) return Fail("nested deeper than {} levels", kMaxNesting);
    return true;
  }
  void Leave() { --depth_; }

  // Variables in scope: a stack, with the latest entry of each name indexed, so a look-up costs the
  // same however many are declared.

  struct Variable {
    std::string_view name;
    int previous;  // the entry of the same name below this one, or -1
  };

  [[gnu::noinline]] void PushVariable(std::string_view name) {
    auto [it, inserted] = latest_.try_emplace(name, -1);
    variables_.push_back({name, it->second});
    it->second = static_cast<int>(variables_.size()) - 1;
  }
  [[gnu::noinline]] void PopVariables(size_t size) {
    while (variables_.size() > size) {
      const Variable& top = variables_.back();
      if (top.previous < 0) {
        latest_.erase(top.name);
      } else {
        latest_[top.name] = top.previous;
      }
      variables_.pop_back();
    }
  }
  // Only the variables of the template being parsed count: a definition starts afresh.
  [[gnu::noinline]] bool IsDefined(std::string_view name) const {
    auto it = latest_.find(name);
    return it != latest_.end() && static_cast<size_t>(it->second) >= scope_base_;
  }

  // The body of {{define}} or {{block}} is a template of its own: no outer variables, no outer range.
  struct Scope {
    size_t base;
    size_t size;
    int range_depth;
  };
  Scope EnterTemplate() {
    const Scope saved{scope_base_, variables_.size(), range_depth_};
    scope_base_ = variables_.size();
    range_depth_ = 0;
    PushVariable("$");
    return saved;
  }
  void LeaveTemplate(const Scope& saved) {
    PopVariables(saved.size);
    scope_base_ = saved.base;
    range_depth_ = saved.range_depth;
  }

  // Records a template of the set. A later definition replaces an empty one; two that both hold
  // something conflict.
  bool AddTemplate(std::string name, bool filled) {
    auto [it, inserted] = templates_.try_emplace(std::move(name), filled);
    if (inserted || !it->second) {
      it->second = filled;
      return true;
    }
    if (filled) return Fail("template {} defined twice", Quoted{it->first});
    return true;
  }

  [[gnu::noinline]] bool HasFunction(std::string_view name) const {
    return std::find(std::begin(kBuiltins), std::end(kBuiltins), name) != std::end(kBuiltins) ||
           std::find(extra_functions_.begin(), extra_functions_.end(), name) != extra_functions_.end();
  }

  // The top level: text, actions and {{define}}, to the end.
  bool ParseTop() {
    bool filled = false;
    while (Peek().type != Item::kEof) {
      if (Peek().type == Item::kLeftDelim) {
        const Token delim = NextToken();
        if (NextNonSpace().type == Item::kDefine) {
          if (!ParseDefinition()) return false;
          continue;
        }
        Backup2(delim);
      }
      const Node node = TextOrAction();
      if (node == Node::kFailed) return false;
      if (node == Node::kEnd || node == Node::kElse) return Fail("unexpected {}", NodeText(node));
      filled = filled || node != Node::kBlankText;
    }
    return AddTemplate(std::string(name_), filled);
  }

  // {{define "name"}} ... {{end}}, the keyword already read.
  [[gnu::noinline]] bool ParseDefinition() {
    constexpr std::string_view kContext = "define clause";
    const Token name = NextNonSpace();
    if (name.type != Item::kString && name.type != Item::kRawString) return Unexpected(name, kContext);
    std::string unquoted;
    if (!Unquote(name.text, &unquoted)) return Fail("bad template name {}", name.text);
    if (const Token end = NextNonSpace(); end.type != Item::kRightDelim) return Unexpected(end, kContext);
    if (!Enter()) return false;
    const Scope saved = EnterTemplate();
    const ListEnd list = ItemList();
    if (list.end == Node::kFailed) return false;
    if (list.end != Node::kEnd) return Fail("unexpected {} in {}", NodeText(list.end), kContext);
    LeaveTemplate(saved);
    Leave();
    return AddTemplate(std::move(unquoted), list.filled);
  }

  // Text and actions up to {{end}} or {{else}}.
  ListEnd ItemList() {
    ListEnd list;
    while (PeekNonSpace().type != Item::kEof) {
      const Node node = TextOrAction();
      if (node == Node::kFailed) return {};
      if (node == Node::kEnd || node == Node::kElse) {
        list.end = node;
        return list;
      }
      list.filled = list.filled || node != Node::kBlankText;
    }
    Fail("unexpected EOF");
    return {};
  }

  Node TextOrAction() {
    const Token token = NextNonSpace();
    switch (token.type) {
      case Item::kText:
        return IsBlank(token.text) ? Node::kBlankText : Node::kText;
      case Item::kLeftDelim: {
        action_pos_ = token.pos;
        const Node node = Action();
        action_pos_ = kNoAction;
        return node;
      }
      default:
        Unexpected(token, "input");
        return Node::kFailed;
    }
  }

  // An action, the left delimiter already read: a control word, or a pipeline.
  Node Action() {
    const Token token = NextNonSpace();
    switch (token.type) {
      case Item::kBlock: return BlockControl();
      case Item::kBreak: return LoopControl("{{break}}");
      case Item::kContinue: return LoopControl("{{continue}}");
      case Item::kElse: return ElseControl();
      case Item::kEnd: return EndControl();
      case Item::kIf: return ParseControl(true, "if");
      case Item::kRange: return ParseControl(false, "range");
      case Item::kTemplate: return TemplateControl();
      case Item::kWith: return ParseControl(false, "with");
      default: break;
    }
    Backup();
    // Variables declared here stay in scope up to the end of the enclosing control structure.
    return Pipeline("command", Item::kRightDelim) ? Node::kAction : Node::kFailed;
  }

  [[gnu::noinline]] Node LoopControl(std::string_view word) {
    if (const Token token = NextNonSpace(); token.type != Item::kRightDelim) {
      Unexpected(token, word);
      return Node::kFailed;
    }
    if (range_depth_ == 0) {
      Fail("{} outside {{{{range}}}}", word);
      return Node::kFailed;
    }
    return Node::kControl;
  }

  // if, range or with: pipeline, list, and an optional {{else}} list ("else if" only for if).
  [[gnu::noinline]] Node ParseControl(bool allow_else_if, std::string_view context) {
    if (!Enter()) return Node::kFailed;
    const size_t scope = variables_.size();
    if (!Pipeline(context, Item::kRightDelim)) return Node::kFailed;
    const bool is_range = context == "range";
    if (is_range) ++range_depth_;
    const ListEnd list = ItemList();
    if (list.end == Node::kFailed) return Node::kFailed;
    if (is_range) --range_depth_;
    if (list.end == Node::kElse) {
      if (allow_else_if && Peek().type == Item::kIf) {
        // {{else if b}} reads as {{else}}{{if b}}...{{end}}{{end}}, sharing the one {{end}}.
        NextToken();
        if (ParseControl(true, "if") == Node::kFailed) return Node::kFailed;
      } else {
        const ListEnd other = ItemList();
        if (other.end == Node::kFailed) return Node::kFailed;
        if (other.end != Node::kEnd) {
          Fail("expected end; found {}", NodeText(other.end));
          return Node::kFailed;
        }
      }
    }
    PopVariables(scope);
    Leave();
    return Node::kControl;
  }

  [[gnu::noinline]] Node EndControl() {
    if (const Token token = NextNonSpace(); token.type != Item::kRightDelim) {
      Unexpected(token, "end");
      return Node::kFailed;
    }
    return Node::kEnd;
  }

  [[gnu::noinline]] Node ElseControl() {
    if (PeekNonSpace().type == Item::kIf) return Node::kElse;  // "else if": the if stays unread
    if (const Token token = NextNonSpace(); token.type != Item::kRightDelim) {
      Unexpected(token, "else");
      return Node::kFailed;
    }
    return Node::kElse;
  }

  bool TemplateName(const Token& token, std::string_view context) {
    if (token.type != Item::kString && token.type != Item::kRawString) return Unexpected(token, context);
    if (!Unquote(token.text)) return Fail("bad template name {}", token.text);
    return true;
  }

  // {{block "name" pipeline}} ... {{end}}: defines the template and calls it.
  [[gnu::noinline]] Node BlockControl() {
    constexpr std::string_view kContext = "block clause";
    const Token name = NextNonSpace();
    if (!TemplateName(name, kContext) || !Pipeline(kContext, Item::kRightDelim)) return Node::kFailed;
    // Go reads the body as a template of its own, and reports a wrong end at the line of the block's
    // own last token.
    const size_t block_end = token_[0].pos;
    if (!Enter()) return Node::kFailed;
    const Scope saved = EnterTemplate();
    const ListEnd list = ItemList();
    if (list.end == Node::kFailed) return Node::kFailed;
    if (list.end != Node::kEnd) {
      FailAt(block_end, "unexpected {} in {}", NodeText(list.end), kContext);
      return Node::kFailed;
    }
    LeaveTemplate(saved);
    Leave();
    std::string unquoted;
    (void)Unquote(name.text, &unquoted);  // checked by TemplateName
    return AddTemplate(std::move(unquoted), list.filled) ? Node::kControl : Node::kFailed;
  }

  // {{template "name"}} or {{template "name" pipeline}}.
  [[gnu::noinline]] Node TemplateControl() {
    constexpr std::string_view kContext = "template clause";
    if (!TemplateName(NextNonSpace(), kContext)) return Node::kFailed;
    if (NextNonSpace().type != Item::kRightDelim) {
      Backup();
      if (!Pipeline(kContext, Item::kRightDelim)) return Node::kFailed;
    }
    return Node::kControl;
  }

  static bool StartsOperand(Item type) {
    switch (type) {
      case Item::kBool: case Item::kCharConstant: case Item::kComplex: case Item::kDot: case Item::kField:
      case Item::kIdentifier: case Item::kNumber: case Item::kNil: case Item::kRawString: case Item::kString:
      case Item::kVariable: case Item::kLeftParen:
        return true;
      default:
        return false;
    }
  }

  // "$x :=", "$x =" or, for range, "$i, $v :=": declares the variables. Leaves a variable that turns out
  // to be an operand unread.
  [[gnu::noinline]] bool Declarations(std::string_view context) {
    int declarations = 0;
    while (PeekNonSpace().type == Item::kVariable) {
      const Token variable = NextToken();
      // Three tokens of look-ahead: in "$x foo" only "foo" tells that $x is an argument.
      const Token after = Peek();
      const Token next = PeekNonSpace();
      if (next.type == Item::kAssign || next.type == Item::kDeclare) {
        NextNonSpace();
        PushVariable(variable.text);
        return true;
      }
      if (next.type == Item::kChar && next.text == ",") {
        NextNonSpace();
        PushVariable(variable.text);
        ++declarations;
        if (context == "range" && declarations < 2) {
          const Item second = PeekNonSpace().type;
          if (second == Item::kVariable || second == Item::kRightDelim || second == Item::kRightParen) continue;
          return Fail("range can only initialize variables");
        }
        return Fail("too many declarations in {}", context);
      }
      if (after.type == Item::kSpace) {
        Backup3(variable, after);
      } else {
        Backup2(variable);
      }
      return true;
    }
    return true;
  }

  // Optional declarations, then commands joined by '|', up to `end`.
  bool Pipeline(std::string_view context, Item end) {
    if (PeekNonSpace().type == Item::kVariable && !Declarations(context)) return false;
    int commands = 0;
    int non_executable_stage = 0;
    while (true) {
      const Token token = NextNonSpace();
      if (token.type == end) break;
      if (!StartsOperand(token.type)) return Unexpected(token, context);
      Backup();
      const Operand first = Command();
      if (first == Operand::kFailed) return false;
      ++commands;
      // Only the first command may start with a value that cannot be called.
      const bool value = first == Operand::kBool || first == Operand::kDot || first == Operand::kNil ||
                         first == Operand::kNumber || first == Operand::kString;
      if (commands > 1 && value && non_executable_stage == 0) non_executable_stage = commands;
    }
    if (commands == 0) return Fail("missing value for {}", context);
    if (non_executable_stage != 0) {
      return Fail("non executable command in pipeline stage {}", non_executable_stage);
    }
    return true;
  }

  // Operands separated by blanks, up to '|' (consumed) or a closing delimiter or parenthesis (not
  // consumed). Answers the kind of the first operand.
  Operand Command() {
    Operand first = Operand::kNone;
    while (true) {
      PeekNonSpace();
      const Operand operand = ParseOperand();
      if (operand == Operand::kFailed) return Operand::kFailed;
      if (operand != Operand::kNone && first == Operand::kNone) first = operand;
      const Token token = NextToken();
      if (token.type == Item::kSpace) continue;
      if (token.type == Item::kRightDelim || token.type == Item::kRightParen) {
        Backup();
      } else if (token.type != Item::kPipe) {
        Unexpected(token, "operand");
        return Operand::kFailed;
      }
      break;
    }
    if (first == Operand::kNone) {
      Fail("empty command");
      return Operand::kFailed;
    }
    return first;
  }

  // A term, then a chain of fields.
  Operand ParseOperand() {
    const Token start = Peek();
    Operand node = Term();
    if (node == Operand::kFailed || node == Operand::kNone) return node;
    if (Peek().type != Item::kField) return node;
    while (Peek().type == Item::kField) NextToken();
    switch (node) {
      case Operand::kField: case Operand::kVariable:
        return node;
      case Operand::kBool: case Operand::kString: case Operand::kNumber: case Operand::kNil: case Operand::kDot:
        Fail("unexpected . after term {}", Quoted{start.text});
        return Operand::kFailed;
      default:
        return Operand::kChain;
    }
  }

  Operand Term() {
    const Token token = NextNonSpace();
    switch (token.type) {
      case Item::kIdentifier:
        if (!HasFunction(token.text)) return Failed("function {} not defined", Quoted{token.text});
        return Operand::kIdentifier;
      case Item::kDot:
        return Operand::kDot;
      case Item::kNil:
        return Operand::kNil;
      case Item::kVariable:
        if (!IsDefined(token.text)) return Failed("undefined variable {}", Quoted{token.text});
        return Operand::kVariable;
      case Item::kField:
        return Operand::kField;
      case Item::kBool:
        return Operand::kBool;
      case Item::kCharConstant:
        if (!CharConstantOK(token.text)) return Failed("malformed character constant: {}", token.text);
        return Operand::kNumber;
      case Item::kComplex:
      case Item::kNumber:
        if (!(token.type == Item::kComplex ? ComplexOK(token.text) : NumberOK(token.text))) {
          return Failed("illegal number syntax: {}", Quoted{token.text});
        }
        return Operand::kNumber;
      case Item::kLeftParen: {
        if (!Enter()) return Operand::kFailed;
        if (!Pipeline("parenthesized pipeline", Item::kRightParen)) return Operand::kFailed;
        Leave();
        return Operand::kPipe;
      }
      case Item::kString:
      case Item::kRawString:
        if (!Unquote(token.text)) return Failed("bad escape in {}", token.text);
        return Operand::kString;
      default:
        Backup();
        return Operand::kNone;
    }
  }

  std::string_view name_;
  Lexer lexer_;
  std::span<const std::string_view> extra_functions_;
  Token token_[3];
  int peek_count_ = 0;
  std::vector<Variable> variables_;
  std::unordered_map<std::string_view, int> latest_;
  size_t scope_base_ = 0;
  int range_depth_ = 0;
  int depth_ = 0;
  static constexpr size_t kNoAction = std::string_view::npos;
  size_t action_pos_ = kNoAction;  // of the action being read, for failure texts
  std::unordered_map<std::string, bool> templates_;  // name -> holds more than white space
  std::string error_;
};

}  // namespace

Result<void> Parse(std::string_view name, std::string_view text, std::span<const std::string_view> extra_functions) {
  return Parser(name, text, extra_functions).Run();
}

}  // namespace platform::text_template
