/*
 * Reads JSON text into a tree of Values, binds that tree to typed targets, and writes trees back
 * as compact or indented text. Parser moves one position through the text; ParseFirst and
 * ParseOnly decide what may surround the value, and Binder then moves strings out of the tree into
 * the caller's fields. Binding starts after parsing has succeeded, so a syntax error leaves the
 * target untouched, while a type error can come after earlier members were stored. Indentation
 * works on text, not on the tree, and relies on a validating parse made first.
 */
#include "platform/json.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include <fmt/format.h>

#include "platform/quote.h"
#include "platform/shortest_decimal.h"
#include "platform/utf8.h"

namespace platform::json {
namespace {

// One character in two forms: the code point for comparing and for AppendRune, the UTF-8 bytes for
// ParseString to copy in.
constexpr char32_t kReplacement = 0xFFFD;
constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

// JSON's own set of four; isspace would also accept vertical tab and form feed.
bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The rune at the start of `s`, an invalid byte counting as U+FFFD, as it does once decoded.
char32_t RuneOrReplacement(std::string_view s, size_t& width) {
  const char32_t r = utf8::DecodeRune(s, width);
  return r == utf8::kInvalid ? kReplacement : r;
}

// Encodes a code point as UTF-8, six bits in each continuation byte. U+20AC takes the three-byte
// branch: 0xe0 | 2, 0x80 | 0x02 and 0x80 | 0x2c give E2 82 AC. Surrogates must not be passed, as
// they would come out as invalid UTF-8; ParseUnicodeEscape replaces them beforehand.
void AppendRune(std::string& out, char32_t r) {
  if (r < 0x80) {
    out += static_cast<char>(r);
  } else if (r < 0x800) {
    out += static_cast<char>(0xc0 | r >> 6);
    out += static_cast<char>(0x80 | (r & 0x3f));
  } else if (r < 0x10000) {
    out += static_cast<char>(0xe0 | r >> 12);
    out += static_cast<char>(0x80 | (r >> 6 & 0x3f));
    out += static_cast<char>(0x80 | (r & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | r >> 18);
    out += static_cast<char>(0x80 | (r >> 12 & 0x3f));
    out += static_cast<char>(0x80 | (r >> 6 & 0x3f));
    out += static_cast<char>(0x80 | (r & 0x3f));
  }
}

// A byte in single quotes for syntax errors: 'x', '\n', '"', '\''.
std::string QuoteChar(char c) {
  if (c == '\'') return "'\\''";
  if (c == '"') return "'\"'";
  // Drops the outer character at each end of quote's result and puts single quotes there. The two
  // quote characters are handled above, since which of them needs a backslash depends on the
  // quotes around it.
  const std::string q = quote(std::string_view(&c, 1));
  return "'" + q.substr(1, q.size() - 2) + "'";
}

Error SyntaxError(char c, std::string_view context) {
  return Error(fmt::format("invalid character {} {}", QuoteChar(c), context));
}

// ParseOnly also passes this as its error for blank text, so an empty document and a cut-off value
// read the same.
const Error& UnexpectedEof() {
  static const Error error("unexpected EOF");
  return error;
}

// The reader of one text. Every failure names the offending byte, or is "unexpected EOF" when the
// text ends inside a value. A null output only validates.
class Parser {
 public:
  // Keeps a view, not a copy: the text must outlive the parser.
  explicit Parser(std::string_view text) : text_(text) {}

  size_t pos() const { return pos_; }
  bool AtEnd() const { return pos_ >= text_.size(); }
  // Has no bounds check: it needs AtEnd() to be false, from a test made here or by the caller.
  char Peek() const { return text_[pos_]; }
  void SkipWhiteSpace() {
    while (!AtEnd() && IsWhiteSpace(Peek())) ++pos_;
  }

  // One value at pos_ (white space before it skipped). Open containers live on an explicit stack,
  // not the call stack, so deep nesting cannot exhaust it.
  Result<void> ParseValue(Value* out) {
    struct Open {
      Value value;      // kind kObject or kArray; members and elements only when kept
      std::string key;  // key of the object member being read
    };
    const bool keep = out != nullptr;
    std::vector<Open> open;
    Value done;  // the value completed last
    while (true) {
      SkipWhiteSpace();
      if (AtEnd()) return UnexpectedEof();
      const char c = Peek();
      if (c == '{' || c == '[') {
        // Tested before pushing, so kMaxDepth containers may be open at once and the next bracket
        // fails.
        if (open.size() >= static_cast<size_t>(kMaxDepth)) {
          return Error(fmt::format("exceeded max nesting depth {}", kMaxDepth));
        }
        ++pos_;
        open.emplace_back();
        // Set even when only validating, because the kind decides which closing bracket is
        // expected and which error text applies.
        open.back().value.kind = c == '{' ? Value::Kind::kObject : Value::Kind::kArray;
        SkipWhiteSpace();
        // At the end of the text this branch is taken too; ReadKey or the next round then reports
        // the end.
        if (AtEnd() || Peek() != (c == '{' ? '}' : ']')) {
          if (c == '{') VYROP_TRY(ReadKey(keep ? &open.back().key : nullptr));
          continue;  // read the first member or element
        }
        ++pos_;
        done = std::move(open.back().value);
        open.pop_back();
      } else {
        // Clears what an earlier move left behind, since ParseScalar sets only the fields its kind
        // needs.
        done = Value();
        VYROP_TRY(ParseScalar(keep ? &done : nullptr));
      }
      // Hand completed values to their containers until one expects another value.
      while (true) {
        // In [[1]] the 1 joins the inner array, the first ] completes that array, and the next
        // round adds it to the outer one. The second ] leaves the stack empty and ends the parse.
        if (open.empty()) {
          // The one place that writes *out, so a failed parse leaves it as it was.
          if (keep) *out = std::move(done);
          return Ok();
        }
        Open& top = open.back();
        const bool object = top.value.kind == Value::Kind::kObject;
        // Duplicate keys are all kept, in text order; Find later takes the last one.
        if (keep && object) top.value.members.push_back(Member{std::move(top.key), std::move(done)});
        if (keep && !object) top.value.elements.push_back(std::move(done));
        SkipWhiteSpace();
        if (AtEnd()) return UnexpectedEof();
        if (Peek() == (object ? '}' : ']')) {
          ++pos_;
          // Moved out before pop_back destroys it. `top` dangles after the pop, so the next round
          // fetches the new back of the stack.
          done = std::move(top.value);
          open.pop_back();
          continue;
        }
        if (Peek() != ',') return Fail(object ? "after object key:value pair" : "after array element");
        ++pos_;
        // Reuses the key string just moved from; ParseString clears it before filling it again.
        if (object) VYROP_TRY(ReadKey(keep ? &top.key : nullptr));
        break;
      }
    }
  }

 private:
  // Picks the error from the current position, so pos_ must already stand on the offending byte.
  Error Fail(std::string_view context) const {
    if (AtEnd()) return UnexpectedEof();
    return SyntaxError(Peek(), context);
  }

  // The caller has matched the first letter, so comparison starts at index 1. "trux" fails on x,
  // expecting e. On success pos_ is one past the word, and a trailing letter as in "truex" is left
  // for the caller to refuse.
  Result<void> ParseLiteral(std::string_view word, Value* out, Value::Kind kind, bool b) {
    for (size_t i = 1; i < word.size(); ++i) {
      ++pos_;
      if (AtEnd()) return UnexpectedEof();
      if (Peek() != word[i]) {
        return Fail(fmt::format("in literal {} (expecting {})", word, QuoteChar(word[i])));
      }
    }
    ++pos_;
    if (out) {
      out->kind = kind;
      out->boolean = b;
    }
    return Ok();
  }

  // False means not one digit was there, which is how fractions and exponents insist on at least
  // one.
  bool SkipDigits() {
    const size_t start = pos_;
    while (!AtEnd() && IsDigit(Peek())) ++pos_;
    return pos_ > start;
  }

  // Checks the grammar and keeps the spelling without converting it. 1e400 or a 30-digit integer
  // therefore parses, and can fail only when it is bound or converted to a type.
  Result<void> ParseNumber(Value* out) {
    const size_t start = pos_;
    if (Peek() == '-') ++pos_;
    if (AtEnd() || !IsDigit(Peek())) return Fail("in numeric literal");
    // A leading zero stands alone: 012 ends after the 0, and the caller then meets 1 as an invalid
    // character.
    if (Peek() == '0') {
      ++pos_;
    } else {
      SkipDigits();
    }
    if (!AtEnd() && Peek() == '.') {
      ++pos_;
      if (!SkipDigits()) return Fail("after decimal point in numeric literal");
    }
    if (!AtEnd() && (Peek() == 'e' || Peek() == 'E')) {
      ++pos_;
      if (!AtEnd() && (Peek() == '+' || Peek() == '-')) ++pos_;
      if (!SkipDigits()) return Fail("in exponent of numeric literal");
    }
    if (out) {
      out->kind = Value::Kind::kNumber;
      out->text.assign(text_.substr(start, pos_ - start));
    }
    return Ok();
  }

  // Four hexadecimal digits at `at`, or -1 when they are not there.
  int PeekHex4(size_t at) const {
    // The lookahead for a second surrogate may run into the end of the text.
    if (at + 4 > text_.size()) return -1;
    int v = 0;
    for (size_t i = at; i < at + 4; ++i) {
      const char c = text_[i];
      int d;
      if (c >= '0' && c <= '9') {
        d = c - '0';
      } else if (c >= 'a' && c <= 'f') {
        d = c - 'a' + 10;
      } else if (c >= 'A' && c <= 'F') {
        d = c - 'A' + 10;
      } else {
        return -1;
      }
      // Adds four bits per digit: 00e9 gives 0, 0, 14 and then 14 * 16 + 9 = 233.
      v = v << 4 | d;
    }
    return v;
  }

  // After "\u": four hexadecimal digits, and a second escape when they open a surrogate pair.
  Result<void> ParseUnicodeEscape(std::string& out, bool& replaced) {
    // Steps through the digits one at a time so that pos_ stops on the bad one for the error
    // message.
    for (size_t i = 0; i < 4; ++i) {
      if (AtEnd()) return UnexpectedEof();
      if (!IsHexDigit(Peek())) {
        return Fail("in \\u hexadecimal character escape");
      }
      ++pos_;
    }
    // Cannot be -1 here, as the loop has just checked these four bytes.
    const auto r = static_cast<char32_t>(PeekHex4(pos_ - 4));
    if (r < 0xD800 || r >= 0xE000) {
      AppendRune(out, r);
      return Ok();
    }
    // A high surrogate followed by an escaped low one is one character; any other surrogate is
    // U+FFFD, and an escape after it is read on its own.
    if (r < 0xDC00 && pos_ + 6 <= text_.size() && text_[pos_] == '\\' && text_[pos_ + 1] == 'u') {
      // A result of -1 fails the range test below, so a malformed second escape is not consumed;
      // ParseString meets it next and reports it.
      const int low = PeekHex4(pos_ + 2);
      if (low >= 0xDC00 && low < 0xE000) {
        pos_ += 6;
        // D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        AppendRune(out, 0x10000 + ((r - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00));
        return Ok();
      }
    }
    AppendRune(out, kReplacement);
    replaced = true;
    return Ok();
  }

  // A string literal into `out`; `replaced` tells whether anything in it was read as U+FFFD.
  Result<void> ParseString(std::string* out, bool* replaced = nullptr) {
    std::string scratch;
    // Validation decodes as well, into the scratch string, so both modes take the same path and
    // fail alike.
    std::string& dst = out ? *out : scratch;
    dst.clear();
    bool scratch_replaced = false;
    bool& any_replaced = replaced ? *replaced : scratch_replaced;
    any_replaced = false;
    ++pos_;  // opening quote
    while (true) {
      if (AtEnd()) return UnexpectedEof();
      const char c = Peek();
      if (c == '"') {
        ++pos_;
        return Ok();
      }
      // Control characters must be escaped inside JSON strings. The cast keeps bytes from 0x80 up
      // from counting as negative where char is signed.
      if (static_cast<unsigned char>(c) < 0x20) return Fail("in string literal");
      if (c == '\\') {
        ++pos_;
        if (AtEnd()) return UnexpectedEof();
        const char e = Peek();
        // Stepped over before the switch so that ParseUnicodeEscape starts on the hex digits; the
        // default case steps back so the error names this character.
        ++pos_;
        switch (e) {
          case '"': case '\\': case '/': dst += e; break;
          case 'b': dst += '\b'; break;
          case 'f': dst += '\f'; break;
          case 'n': dst += '\n'; break;
          case 'r': dst += '\r'; break;
          case 't': dst += '\t'; break;
          case 'u': VYROP_TRY(ParseUnicodeEscape(dst, any_replaced)); break;
          default: --pos_; return Fail("in string escape code");
        }
        continue;
      }
      if (static_cast<unsigned char>(c) < 0x80) {
        dst += c;
        ++pos_;
        continue;
      }
      size_t width;
      // Invalid bytes are replaced, not refused. The loop relies on width being set in that case
      // too, or it could not move past them.
      if (utf8::DecodeRune(text_.substr(pos_), width) == utf8::kInvalid) {
        dst += kReplacementUtf8;
        any_replaced = true;
      } else {
        dst.append(text_.substr(pos_, width));
      }
      pos_ += width;
    }
  }

  // Leaves pos_ just after the colon, where ParseValue expects the member's value. A null key
  // still has its syntax checked.
  Result<void> ReadKey(std::string* key) {
    SkipWhiteSpace();
    if (AtEnd() || Peek() != '"') return Fail("looking for beginning of object key string");
    VYROP_TRY(ParseString(key));
    SkipWhiteSpace();
    if (AtEnd() || Peek() != ':') return Fail("after object key");
    ++pos_;
    return Ok();
  }

  // Chooses by the first byte alone, so white space must be skipped and the end of the text ruled
  // out beforehand.
  Result<void> ParseScalar(Value* out) {
    switch (Peek()) {
      case '"': {
        if (!out) return ParseString(nullptr);
        out->kind = Value::Kind::kString;
        return ParseString(&out->text, &out->invalid_utf8);
      }
      case 't': return ParseLiteral("true", out, Value::Kind::kBool, true);
      case 'f': return ParseLiteral("false", out, Value::Kind::kBool, false);
      case 'n': return ParseLiteral("null", out, Value::Kind::kNull, false);
      default: break;
    }
    if (Peek() == '-' || IsDigit(Peek())) return ParseNumber(out);
    // A closing bracket after a comma lands here, which is how [1,] is refused.
    return Fail("looking for beginning of value");
  }

  std::string_view text_;
  size_t pos_ = 0;
};

// The first value of `text` into `out`; the offset after it. Empty or all-white text fails with
// `empty`: a stream reader's "EOF", or a cut document for the whole-text readers.
Result<size_t> ParseFirst(std::string_view text, Value* out, const Error& empty) {
  Parser parser(text);
  parser.SkipWhiteSpace();
  if (parser.AtEnd()) return empty;
  VYROP_TRY(parser.ParseValue(out));
  return parser.pos();
}

// ParseFirst, then nothing but white space; an empty text is cut short like any other.
Result<void> ParseOnly(std::string_view text, Value* out, size_t* end = nullptr) {
  auto first = ParseFirst(text, out, UnexpectedEof());
  if (!first) return first.error();
  size_t pos = *first;
  // Set before trailing white space is skipped, because Indent copies that space unchanged.
  if (end) *end = pos;
  while (pos < text.size() && IsWhiteSpace(text[pos])) ++pos;
  if (pos < text.size()) return SyntaxError(text[pos], "after top-level value");
  return Ok();
}

// Simple case folding restricted to what can equal an ASCII name: ASCII letters, and the Kelvin
// sign and long s, which fold onto k and s.
char32_t Fold(char32_t r) {
  if (r >= 'a' && r <= 'z') return r - 'a' + 'A';
  if (r == 0x212A) return 'K';
  if (r == 0x017F) return 'S';
  return r;
}

// Goes rune by rune because equal names can differ in length: the Kelvin sign takes three bytes
// and k takes one. Both texts must run out together, otherwise one is merely a prefix of the
// other.
bool FoldEqual(std::string_view a, std::string_view b) {
  while (!a.empty() && !b.empty()) {
    size_t wa, wb;
    const char32_t ra = RuneOrReplacement(a, wa);
    const char32_t rb = RuneOrReplacement(b, wb);
    if (Fold(ra) != Fold(rb)) return false;
    a.remove_prefix(wa);
    b.remove_prefix(wb);
  }
  return a.empty() && b.empty();
}

// An exact match anywhere in the record beats a folded one, hence two passes. With fields "ID" and
// "id", the key "id" finds the second, while "Id" finds the first.
const Field* FindField(const Record& record, std::string_view key) {
  for (const Field& field : record.fields) {
    if (field.name == key) return &field;
  }
  for (const Field& field : record.fields) {
    if (FoldEqual(key, field.name)) return &field;
  }
  return nullptr;
}

std::string_view KindName(Value::Kind kind) {
  switch (kind) {
    case Value::Kind::kNull: return "null";
    case Value::Kind::kBool: return "bool";
    case Value::Kind::kNumber: return "number";
    case Value::Kind::kString: return "string";
    case Value::Kind::kArray: return "array";
    case Value::Kind::kObject: return "object";
    case Value::Kind::kRaw: break;
  }
  return "value";
}

// Moves a parsed value into its target, naming the dotted field path in type errors.
class Binder {
 public:
  explicit Binder(const DecodeOptions& options) : options_(options) {}

  // Takes the value by mutable reference because texts and subtrees are moved out of it, so a
  // value can be bound only once.
  Result<void> Bind(Value& value, const Target& target) {
    if (auto* dst = std::get_if<Value*>(&target)) {
      **dst = std::move(value);
      return Ok();
    }
    // null leaves a typed target, records included, as it was. A Value target has already been
    // served above, so it does receive the null.
    if (value.is_null()) return Ok();
    if (auto* dst = std::get_if<std::string*>(&target)) {
      if (value.kind != Value::Kind::kString) return Mismatch(KindName(value.kind), "string");
      **dst = std::move(value.text);
      return Ok();
    }
    // Replaced bytes are no error here: the target gets the repaired text together with the flag.
    if (auto* dst = std::get_if<CheckedText>(&target)) {
      if (value.kind != Value::Kind::kString) return Mismatch(KindName(value.kind), "string");
      *dst->text = std::move(value.text);
      *dst->invalid_utf8 = value.invalid_utf8;
      return Ok();
    }
    if (auto* dst = std::get_if<bool*>(&target)) {
      if (value.kind != Value::Kind::kBool) return Mismatch(KindName(value.kind), "bool");
      **dst = value.boolean;
      return Ok();
    }
    if (auto* dst = std::get_if<int64_t*>(&target)) return BindInteger(value, **dst, "int64");
    if (auto* dst = std::get_if<uint64_t*>(&target)) return BindInteger(value, **dst, "uint64");
    // std::get throws for an alternative not handled above, so a new kind of target needs its own
    // branch before this line.
    return BindRecord(value, *std::get<const Record*>(target));
  }

 private:
  // Reads path_, so it must run while the failing field is still on it: "field a.b" inside
  // records, plain "value" at the top.
  Error Mismatch(std::string_view what, std::string_view type) const {
    const std::string where = path_.empty() ? "value" : "field " + path_;
    return Error(fmt::format("json: cannot unmarshal {} into {} of type {}", what, where, type));
  }

  // The whole number text must be a decimal integer of the type; from_chars takes no "-" for
  // unsigned types, so "-0" fails there.
  template <typename T>
  Result<void> BindInteger(const Value& value, T& dst, std::string_view type) const {
    if (value.kind != Value::Kind::kNumber) return Mismatch(KindName(value.kind), type);
    const char* first = value.text.data();
    const char* last = first + value.text.size();
    // Parsing into a local keeps dst unchanged on failure. 1.0 and 1e3 stop before the end of the
    // text and are refused, and a value out of range is reported through ec.
    T n{};
    const auto [end, ec] = std::from_chars(first, last, n);
    if (ec != std::errc() || end != last) return Mismatch("number " + value.text, type);
    dst = n;
    return Ok();
  }

  // Binds members in text order, so a repeated key overwrites the earlier value unless the repeat
  // is null. The first failure stops the loop and keeps what earlier members stored.
  Result<void> BindRecord(Value& value, const Record& record) {
    if (value.kind != Value::Kind::kObject) return Mismatch(KindName(value.kind), "object");
    for (Member& member : value.members) {
      const Field* field = FindField(record, member.key);
      if (!field) {
        if (options_.reject_unknown_fields) {
          return Error(fmt::format("json: unknown field {}", quote(member.key)));
        }
        continue;
      }
      // One string serves the whole descent. Its length is restored after each member, on failure
      // too, as the message has been built by then.
      const size_t saved = path_.size();
      if (!path_.empty()) path_ += '.';
      // Uses the declared name, which may differ in case from the key in the text.
      path_ += field->name;
      auto bound = Bind(member.value, field->target);
      path_.resize(saved);
      if (!bound) return bound;
    }
    return Ok();
  }

  // Held by reference, so the options must outlive the binder.
  const DecodeOptions& options_;
  std::string path_;
};

// The prefix follows each line break, so the first line of the output carries none.
void AppendNewline(std::string& out, std::string_view prefix, std::string_view indent, int depth) {
  out += '\n';
  out += prefix;
  for (int i = 0; i < depth; ++i) out += indent;
}

void WriteValue(std::string& out, const Value& value, KeyOrder order, ControlEscapes controls) {
  switch (value.kind) {
    case Value::Kind::kNull: out += "null"; return;
    case Value::Kind::kBool: out += value.boolean ? "true" : "false"; return;
    case Value::Kind::kNumber:
    // Written as stored, with no check: malformed text here makes malformed output.
    case Value::Kind::kRaw: out += value.text; return;
    case Value::Kind::kString: AppendString(out, value.text, controls); return;
    case Value::Kind::kArray: {
      out += '[';
      for (size_t i = 0; i < value.elements.size(); ++i) {
        if (i) out += ',';
        WriteValue(out, value.elements[i], order, controls);
      }
      out += ']';
      return;
    }
    case Value::Kind::kObject: {
      // Sorting rearranges indexes because the value is const. Keys compare by bytes, so "Z" comes
      // before "a", and the stable sort keeps duplicates in their given order, so the last one
      // stays last.
      std::vector<size_t> index(value.members.size());
      std::iota(index.begin(), index.end(), size_t{0});
      if (order == KeyOrder::kSorted) {
        std::stable_sort(index.begin(), index.end(), [&](size_t a, size_t b) {
          return value.members[a].key < value.members[b].key;
        });
      }
      out += '{';
      for (size_t i = 0; i < index.size(); ++i) {
        if (i) out += ',';
        const Member& member = value.members[index[i]];
        AppendString(out, member.key, controls);
        out += ':';
        WriteValue(out, member.value, order, controls);
      }
      out += '}';
      return;
    }
  }
}

}  // namespace

// Relies on a default-constructed Value being null, as ParseValue's reset does.
Value Value::Null() { return Value(); }

Value Value::Bool(bool b) {
  Value v;
  v.kind = Kind::kBool;
  v.boolean = b;
  return v;
}

// Integers are held as decimal text, like parsed numbers, so the full 64-bit range survives
// without rounding through a double.
Value Value::Int(int64_t n) { return Number(std::to_string(n)); }
Value Value::Uint(uint64_t n) { return Number(std::to_string(n)); }

// The text is not checked; it must already follow JSON's number grammar.
Value Value::Number(std::string text) {
  Value v;
  v.kind = Kind::kNumber;
  v.text = std::move(text);
  return v;
}

Value Value::String(std::string text) {
  Value v;
  v.kind = Kind::kString;
  v.text = std::move(text);
  return v;
}

// The text goes into the output unchanged, so it must be one complete JSON value.
Value Value::Raw(std::string json) {
  Value v;
  v.kind = Kind::kRaw;
  v.text = std::move(json);
  return v;
}

Value Value::Array() { return Array(std::vector<Value>()); }
Value Value::Object() { return Object(std::vector<Member>()); }

Value Value::Array(std::vector<Value> elements) {
  Value v;
  v.kind = Kind::kArray;
  v.elements = std::move(elements);
  return v;
}

Value Value::Object(std::vector<Member> members) {
  Value v;
  v.kind = Kind::kObject;
  v.members = std::move(members);
  return v;
}

// Appends without looking for an existing key and leaves kind alone, so it belongs on an object.
// Returning *this lets calls be chained.
Value& Value::Add(std::string key, Value value) {
  members.push_back(Member{std::move(key), std::move(value)});
  return *this;
}

// Searches from the back so that the last of several duplicate keys wins. The result points into
// members, so a later Add may invalidate it.
const Value* Value::Find(std::string_view key) const {
  for (auto it = members.rbegin(); it != members.rend(); ++it) {
    if (it->key == key) return &it->value;
  }
  return nullptr;
}

// Reads one value from a stream: what follows it is not looked at, and the returned offset tells
// where to resume. Blank text gives "EOF", which callers can tell from the "unexpected EOF" of a
// value cut short.
Result<size_t> Decode(std::string_view text, Target target, const DecodeOptions& options) {
  Value value;
  static const Error eof("EOF");
  auto end = ParseFirst(text, &value, eof);
  if (!end) return end.error();
  VYROP_TRY(Binder(options).Bind(value, target));
  return *end;
}

// Complements Decode, whose offset it takes; an offset at or past the end gives true.
bool OnlyWhiteSpaceAfter(std::string_view text, size_t offset) {
  for (size_t i = offset; i < text.size(); ++i) {
    if (!IsWhiteSpace(text[i])) return false;
  }
  return true;
}

// Trailing text is refused before binding starts: "1 x" leaves the target untouched here, while
// Decode would store the 1.
Result<void> DecodeWhole(std::string_view text, Target target, const DecodeOptions& options) {
  Value value;
  VYROP_TRY(ParseOnly(text, &value));
  return Binder(options).Bind(value, target);
}

Result<Value> Parse(std::string_view text) {
  Value value;
  VYROP_TRY(ParseOnly(text, &value));
  return value;
}

// Besides what JSON requires, this escapes <, > and &, so the text cannot close an HTML script
// element, and the separators U+2028 and U+2029, which older JavaScript does not allow in string
// literals.
void AppendString(std::string& out, std::string_view text, ControlEscapes controls) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b >= 0x80) {
      size_t width;
      const char32_t r = utf8::DecodeRune(text.substr(i), width);
      // Written as an ASCII escape, so the output is valid UTF-8 whatever came in. Reading it back
      // gives U+FFFD without the invalid_utf8 mark, since the escape itself is well formed.
      if (r == utf8::kInvalid) {
        out += "\\ufffd";
      } else if (r == 0x2028 || r == 0x2029) {
        out += r == 0x2028 ? "\\u2028" : "\\u2029";
      } else {
        out.append(text.substr(i, width));
      }
      i += width;
      continue;
    }
    ++i;
    if (b >= 0x20 && b != '"' && b != '\\' && b != '<' && b != '>' && b != '&') {
      out += static_cast<char>(b);
      continue;
    }
    const bool short_form = controls == ControlEscapes::kShort;
    switch (b) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      case '\b': if (short_form) { out += "\\b"; continue; } break;
      case '\f': if (short_form) { out += "\\f"; continue; } break;
      default: break;
    }
    out += "\\u00";
    out += kHex[b >> 4];
    out += kHex[b & 0xf];
  }
  out += '"';
}

std::string WriteCompact(const Value& value, KeyOrder order, ControlEscapes controls) {
  std::string out;
  WriteValue(out, value, order, controls);
  return out;
}

std::string WriteIndented(const Value& value, std::string_view prefix, std::string_view indent) {
  auto indented = Indent(WriteCompact(value, KeyOrder::kAsGiven), prefix, indent);
  // Indent parses the compact text again, so malformed raw or number text ends the process here,
  // as does nesting beyond kMaxDepth.
  if (!indented) fatal("json: a raw value is not valid JSON: " + indented.error().text());
  return std::move(*indented);
}

// Works on text, so number spellings, escapes and duplicate keys come through unchanged. The
// validating parse must come first: the loop below matches no brackets and has no bounds checks
// inside strings.
Result<std::string> Indent(std::string_view json, std::string_view prefix, std::string_view indent) {
  size_t end = 0;
  VYROP_TRY(ParseOnly(json, nullptr, &end));
  std::string out;
  out.reserve(json.size() * 2);
  bool need_indent = false;  // an opening bracket waits to see whether it is empty
  int depth = 0;
  for (size_t i = 0; i < end; ++i) {
    const char c = json[i];
    if (IsWhiteSpace(c)) continue;
    // The line break after an opening bracket waits for the first content, and depth rises with
    // it. With two spaces of indent, {"a":[]} becomes an opening brace, an indented "a": [] and a
    // closing brace on three lines.
    if (need_indent && c != '}' && c != ']') {
      need_indent = false;
      AppendNewline(out, prefix, indent, ++depth);
    }
    switch (c) {
      case '"': {
        // Validated already: copy up to the closing quote, stepping over escapes.
        const size_t start = i++;
        while (json[i] != '"') i += json[i] == '\\' ? 2 : 1;
        // i rests on the closing quote, and the for loop then steps past it.
        out.append(json.substr(start, i - start + 1));
        break;
      }
      case '{':
      case '[':
        need_indent = true;
        out += c;
        break;
      case ',':
        out += c;
        AppendNewline(out, prefix, indent, depth);
        break;
      case ':':
        out += ": ";
        break;
      case '}':
      case ']':
        // The flag still being set means the container is empty: it closes on the same line, and
        // depth was never raised for it.
        if (need_indent) {
          need_indent = false;
        } else {
          AppendNewline(out, prefix, indent, --depth);
        }
        out += c;
        break;
      default:
        out += c;
    }
  }
  // White space after the value is kept as it was, while white space before it has been dropped by
  // the loop.
  out.append(json.substr(end));
  return out;
}

Result<double> NumberToDouble(std::string_view number) {
  // strtod rounds correctly and tells overflow (an infinity) from underflow; the C locale keeps the
  // decimal point a point whatever the process's locale.
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  // strtod_l needs a terminated string, which a view does not promise.
  const std::string text(number);
  char* end = nullptr;
  // The C library does not clear errno on success, so a value left by an earlier call would look
  // like a range error.
  errno = 0;
  const double d = strtod_l(text.c_str(), &end, c_locale);
  // The end check refuses leftover characters. ERANGE alone is not enough, as underflow may set it
  // too: 1e400 is an error, but 1e-400 is accepted as 0.
  if (end != text.c_str() + text.size() || (errno == ERANGE && std::isinf(d))) {
    return Error(fmt::format("json: cannot unmarshal number {} into value of type float64", number));
  }
  return d;
}

// Writes plain digits from 1e-6 up to but not including 1e21, and an exponent outside that range:
// 1e20 is spelled out, 1e21 is not. Zero is tested first, as it would otherwise count as too
// small, and fabs makes negative numbers follow the same limits.
std::string FormatDouble(double d) {
  const ShortestDecimal decimal = Shortest(d);
  const double magnitude = std::fabs(d);
  if (magnitude != 0 && (magnitude < 1e-6 || magnitude >= 1e21)) return ExponentNotation(decimal, 1);
  return FixedNotation(decimal);
}

}  // namespace platform::json
