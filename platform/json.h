// platform/json.h — the JSON reader (one value into an explicit record, or a generic value) and writer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/result.h"

namespace platform::json {

// ---------------------------------------------------------------------------------------------------
// Generic values

struct Member;

// One JSON value. The reader keeps number text exactly as written and object members in document
// order (duplicates included); the writer also accepts kRaw, pre-encoded JSON written unchanged.
struct Value {
  enum class Kind : uint8_t { kNull, kBool, kNumber, kString, kArray, kObject, kRaw };

  Kind kind = Kind::kNull;
  bool boolean = false;          // kBool
  std::string text;              // kNumber: the number's text; kString: UTF-8 text; kRaw: one JSON value
  bool invalid_utf8 = false;     // kString as read: something in it was read as U+FFFD (see CheckedText)
  std::vector<Value> elements;   // kArray
  std::vector<Member> members;   // kObject, in order

  static Value Null();
  static Value Bool(bool b);
  static Value Int(int64_t n);
  static Value Uint(uint64_t n);
  static Value Number(std::string text);  // `text` must be a JSON number
  static Value String(std::string text);
  static Value Raw(std::string json);     // `json` must hold exactly one valid JSON value
  static Value Array();  // empty (no default arguments: Member is still incomplete here)
  static Value Array(std::vector<Value> elements);
  static Value Object();  // empty
  static Value Object(std::vector<Member> members);

  // Appends a member to an object; returns the object for chaining.
  Value& Add(std::string key, Value value);
  // The value of the last member named exactly `key`, or null when there is none.
  const Value* Find(std::string_view key) const;

  bool is_null() const { return kind == Kind::kNull; }
};

struct Member {
  std::string key;
  Value value;
};

// ---------------------------------------------------------------------------------------------------
// Reading

// Objects and arrays nested deeper than this are rejected ("exceeded max nesting depth 1000"): deep
// enough for any real document, shallow enough that recursive walks over a parsed Value (writing it,
// converting it) stay far inside a thread's stack, also under the sanitizers.
inline constexpr int kMaxDepth = 1000;

struct Record;

// A text target that also learns whether the JSON string was faithful text. The reader reads each
// byte that is not part of valid UTF-8, and each escaped surrogate that is not half of a pair, as
// U+FFFD, so different inputs can give the same text; `invalid_utf8` is set when that happened and
// cleared otherwise. A null leaves both untouched.
struct CheckedText {
  std::string* text;
  bool* invalid_utf8;
};

// Where one decoded value goes. A JSON null leaves every target but Value untouched (a Value becomes
// null). Integers take numbers without fraction or exponent within their range ("-0" is no uint64_t).
using Target = std::variant<std::string*, int64_t*, uint64_t*, bool*, Value*, const Record*, CheckedText>;

// A key of an object and where its value goes.
struct Field {
  std::string_view name;  // ASCII; keys match it without regard to letter case
  Target target;
};

// An object decoded into fields. A key given twice keeps its last value; nested records merge.
struct Record {
  std::vector<Field> fields;
};

struct DecodeOptions {
  // Fail with `json: unknown field "key"` on a key that matches no field (at every level).
  bool reject_unknown_fields = false;
};

// Decodes the first JSON value of `text` (leading white space skipped) into `target` and returns the
// offset just past it. Empty or all-white input fails with "EOF", a value cut short by the end of the
// text with "unexpected EOF"; syntax errors read like "invalid character 'x' looking for beginning of
// value", type errors like "json: cannot unmarshal number 1.5 into field amount of type int64".
// Text after the value is not examined (see OnlyWhiteSpaceAfter).
Result<size_t> Decode(std::string_view text, Target target, const DecodeOptions& options = {});

// True when `text` holds nothing but JSON white space from `offset` on.
bool OnlyWhiteSpaceAfter(std::string_view text, size_t offset);

// Decodes `text` that must hold exactly one JSON value, white space around it allowed; anything else
// after it fails with "invalid character 'x' after top-level value".
Result<void> DecodeWhole(std::string_view text, Target target, const DecodeOptions& options = {});

// The generic value of `text`, which must hold exactly one JSON value (as DecodeWhole).
Result<Value> Parse(std::string_view text);

// ---------------------------------------------------------------------------------------------------
// Writing

enum class KeyOrder { kSorted, kAsGiven };  // kSorted: ascending byte order of the keys (stable)

// How the two rarely seen controls backspace and form feed are escaped.
enum class ControlEscapes { kHex, kShort };  // kHex: \u0008 \u000c; kShort: \b \f

// Appends `text` as a JSON string: \" and \\; \n \r \t; other controls as \u00XX (or \b \f);
// <, >, & as \u003c \u003e \u0026; U+2028, U+2029 as \u2028 \u2029; each byte that is not part of
// valid UTF-8 as \ufffd; everything else unchanged.
void AppendString(std::string& out, std::string_view text, ControlEscapes controls = ControlEscapes::kHex);

// The value without any blank or line feed; kRaw values are copied unchanged.
std::string WriteCompact(const Value& value, KeyOrder order = KeyOrder::kSorted,
                         ControlEscapes controls = ControlEscapes::kHex);

// The value with one member or element per line, each line after the first beginning with `prefix`,
// one `indent` per level, a blank after each colon, {} and [] for empty ones, keys in the given order,
// no final line feed. kRaw values are re-indented with the rest.
std::string WriteIndented(const Value& value, std::string_view prefix = "", std::string_view indent = "  ");

// Re-indents JSON text holding exactly one value like WriteIndented: white space between tokens is
// replaced, strings are copied byte for byte, white space after the value is kept. Invalid JSON
// fails with the reader's error.
Result<std::string> Indent(std::string_view json, std::string_view prefix, std::string_view indent);

// ---------------------------------------------------------------------------------------------------
// Numbers as doubles, for JSON re-encoded the way a reader of numbers as doubles writes it back

// The double nearest to a JSON number's text. Fails with "json: cannot unmarshal number 1e400 into
// value of type float64" when the magnitude lies beyond the largest double; tiny values become
// subnormal or zero.
Result<double> NumberToDouble(std::string_view number);

// The shortest text that reads back as the finite `d`: plain decimal for zero and for magnitudes
// from 1e-6 up to below 1e21 ("0.000001", "100000000000000000000"), exponent notation otherwise,
// with a signed exponent without leading zeros ("1e+21", "1e-7", "-1.5e-10").
std::string FormatDouble(double d);

}  // namespace platform::json
