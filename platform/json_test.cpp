/*
 * Exercises the JSON reader, writer, re-indenter and double conversions against exact expected
 * values, error texts and end offsets. The decode tests bind local variables to field names
 * through a Record, run Decode on a literal and then inspect the variables, so those variables
 * must stay in place while the record is used. Table-driven tests build fresh targets inside the
 * loop where left-over values would blur the result. Writer tests go the other way: they build or
 * parse a Value and compare its whole text, which pins key order, escapes and white space. Error
 * messages are compared in full, so a change of wording in the reader shows up here.
 */
#include "platform/json.h"

#include <gtest/gtest.h>

#include <cmath>

#include <fmt/format.h>

namespace platform::json {
namespace {

// A request-like record: every field kind the reader fills.
struct Input {
  std::string dir;
  // The numbers start at zero and the flag at false, so a test that must tell "written as zero"
  // from "never written" has to set another starting value first.
  int64_t amount = 0;
  uint64_t sequence = 0;
  bool flag = false;

  // The returned record holds pointers into this very object, not copies. It must not outlive the
  // Input, and copying or moving the Input does not redirect it: decoding would still write to the
  // original.
  Record record() {
    return Record{{{"dir", &dir}, {"amount_uvyr", &amount}, {"sequence", &sequence}, {"flag", &flag}}};
  }
};

// Turns a key that matches no field into an error. Tests that pass it prove a key was really
// matched, because a missed match fails the decode instead of being skipped silently.
constexpr DecodeOptions kStrict{.reject_unknown_fields = true};

TEST(JsonDecode, FillsFieldsAndReportsTheEndOfTheValue) {
  Input in;
  const Record record = in.record();
  // Two leading blanks and a second value after the first make the returned offset meaningful: it
  // must count the blanks and stop before " {}".
  const std::string_view text = R"(  {"dir":"d","amount_uvyr":-5,"sequence":18446744073709551615,"flag":true} {})";
  auto end = Decode(text, &record, kStrict);
  ASSERT_TRUE(end.has_value()) << end.error().text();
  // The first closing brace in the text ends the first object, since that object has no nested
  // one. One past it is the offset Decode must return.
  EXPECT_EQ(*end, text.find('}') + 1);
  EXPECT_EQ(in.dir, "d");
  EXPECT_EQ(in.amount, -5);
  // This is 2^64 - 1, the largest uint64_t. It would lose digits if the reader went through a
  // signed integer or a double.
  EXPECT_EQ(in.sequence, 18446744073709551615u);
  EXPECT_TRUE(in.flag);
  EXPECT_FALSE(OnlyWhiteSpaceAfter(text, *end));
}

TEST(JsonDecode, MatchesKeysWithoutRegardToCaseAndKeepsTheLastDuplicate) {
  struct Case {
    const char* json;
    const char* dir;
    int64_t amount;
  };
  // Fields a row does not mention keep their defaults, hence the zeros and empty strings. The last
  // row's key starts with U+017F, which folds onto s, so it fills sequence, a field this test does
  // not compare. Its literal is split in two because a hex escape takes every hex digit that
  // follows, and the e of "equence" is one.
  const Case cases[] = {
      {R"({"DIR":"a"})", "a", 0},
      {R"({"Dir":"a","dIr":"b"})", "b", 0},
      {R"({"dir":"a","dir":null})", "a", 0},  // null leaves the earlier value
      {R"({"Amount_UVYR":7,"amount_uvyr":8})", "", 8},
      {"{\"d\xC4\xB0r\":\"x\"}", "", 0},  // dotted capital I does not fold onto i: unknown, ignored
      {"{\"\xC5\xBF" "equence\":1,\"amount_uvyr\":2}", "", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    Input in;
    const Record record = in.record();
    ASSERT_TRUE(Decode(c.json, &record).has_value());
    EXPECT_EQ(in.dir, c.dir);
    EXPECT_EQ(in.amount, c.amount);
  }
}

TEST(JsonDecode, FoldsKelvinSignAndLongSOntoAsciiLetters) {
  uint64_t sequence = 0;
  std::string kind;
  const Record record{{{"sequence", &sequence}, {"kind", &kind}}};
  // The bytes C5 BF are U+017F (long s) and E2 84 AA are U+212A (Kelvin sign). Matching must
  // therefore compare folded characters and not just ASCII bytes.
  ASSERT_TRUE(Decode("{\"\xC5\xBF" "equence\":4,\"\xE2\x84\xAAind\":\"x\"}", &record, kStrict).has_value());
  EXPECT_EQ(sequence, 4u);
  EXPECT_EQ(kind, "x");
}

TEST(JsonDecode, NullLeavesRecordAndFieldsUntouched) {
  // Every field starts away from its default, so a null that reset a field to empty, zero or false
  // would be caught.
  Input in{.dir = "keep", .amount = 9, .sequence = 3, .flag = true};
  const Record record = in.record();
  // The first text is a null for the record as a whole, the second a null for each field in turn.
  // Both run against the same Input, as neither may change it.
  for (const char* json : {"null", R"({"dir":null,"amount_uvyr":null,"sequence":null,"flag":null})"}) {
    SCOPED_TRACE(json);
    ASSERT_TRUE(Decode(json, &record, kStrict).has_value());
    EXPECT_EQ(in.dir, "keep");
    EXPECT_EQ(in.amount, 9);
    EXPECT_EQ(in.sequence, 3u);
    EXPECT_TRUE(in.flag);
  }
}

TEST(JsonDecode, AcceptsIntegersAtTheEdgesOfTheirRange) {
  struct Case {
    const char* json;
    int64_t amount;
    uint64_t sequence;
  };
  // The negative limit has the magnitude 9223372036854775808, one more than int64_t can hold as a
  // positive number, so the sign has to be taken into account before the range is judged.
  const Case cases[] = {
      {R"({"amount_uvyr":-9223372036854775808})", INT64_MIN, 0},
      {R"({"amount_uvyr":9223372036854775807})", INT64_MAX, 0},
      {R"({"amount_uvyr":-0})", 0, 0},
      {R"({"sequence":0})", 1, 0},
      {R"({"sequence":18446744073709551615})", 1, UINT64_MAX},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    Input in;
    // Starting from 1 shows that "-0" really stores 0, while the rows that give only a sequence
    // must leave the 1 alone.
    in.amount = 1;
    const Record record = in.record();
    ASSERT_TRUE(Decode(c.json, &record).has_value());
    EXPECT_EQ(in.amount, c.amount);
    EXPECT_EQ(in.sequence, c.sequence);
  }
}

TEST(JsonDecode, RejectsWhatTheRecordCannotHold) {
  struct Case {
    const char* json;
    const char* error;
  };
  // An integer target quotes the number's text in its error, because the text explains the
  // refusal: 1e2 equals 100 but is refused for its exponent. A string target says just "number",
  // since no number would fit. The key in an unknown-field error is quoted and escaped again, so
  // n"pe appears as "n\"pe".
  const Case cases[] = {
      {R"({"amount_uvyr":1.5})", "json: cannot unmarshal number 1.5 into field amount_uvyr of type int64"},
      {R"({"amount_uvyr":1e2})", "json: cannot unmarshal number 1e2 into field amount_uvyr of type int64"},
      {R"({"amount_uvyr":"5"})", "json: cannot unmarshal string into field amount_uvyr of type int64"},
      {R"({"amount_uvyr":9223372036854775808})",
       "json: cannot unmarshal number 9223372036854775808 into field amount_uvyr of type int64"},
      {R"({"amount_uvyr":-9223372036854775809})",
       "json: cannot unmarshal number -9223372036854775809 into field amount_uvyr of type int64"},
      {R"({"sequence":-1})", "json: cannot unmarshal number -1 into field sequence of type uint64"},
      {R"({"sequence":-0})", "json: cannot unmarshal number -0 into field sequence of type uint64"},
      {R"({"sequence":18446744073709551616})",
       "json: cannot unmarshal number 18446744073709551616 into field sequence of type uint64"},
      {R"({"dir":5})", "json: cannot unmarshal number into field dir of type string"},
      {R"({"dir":true})", "json: cannot unmarshal bool into field dir of type string"},
      {R"({"dir":["a"]})", "json: cannot unmarshal array into field dir of type string"},
      {R"({"flag":"true"})", "json: cannot unmarshal string into field flag of type bool"},
      {R"({"sequence":{}})", "json: cannot unmarshal object into field sequence of type uint64"},
      {R"({"nope":1})", "json: unknown field \"nope\""},
      {R"({"n\"pe":1})", "json: unknown field \"n\\\"pe\""},
      {"[]", "json: cannot unmarshal array into value of type object"},
      {"\"x\"", "json: cannot unmarshal string into value of type object"},
      // The first problem in document order is the one reported.
      {R"({"nope":1,"dir":5})", "json: unknown field \"nope\""},
      {R"({"dir":5,"nope":1})", "json: cannot unmarshal number into field dir of type string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    Input in;
    const Record record = in.record();
    // Strict options let the unknown-key rows share this table; in the two rows with both an
    // unknown key and a wrong type, whichever comes first in the text decides the message.
    auto end = Decode(c.json, &record, kStrict);
    // An ASSERT that fails leaves the whole test function, so the rows after a failing one are not
    // run. The trace above tells which row it was.
    ASSERT_FALSE(end.has_value());
    EXPECT_EQ(end.error().text(), c.error);
  }
}

TEST(JsonDecode, IgnoresUnknownKeysUnlessAskedButStillChecksTheirValues) {
  Input in;
  const Record record = in.record();
  ASSERT_TRUE(Decode(R"({"other":{"deep":[1,"x",null,true]},"dir":"d"})", &record).has_value());
  EXPECT_EQ(in.dir, "d");
  // The skipped value is malformed: after "1," the reader expects another element and meets the
  // brace. Ignoring a key does not mean jumping over its text unread.
  auto bad = Decode(R"({"other":[1,}],"dir":"d"})", &record);
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().text(), "invalid character '}' looking for beginning of value");
}

TEST(JsonDecode, NestedRecordsNameTheirPathAndMerge) {
  struct Inner {
    std::string a;
    uint64_t b = 0;
  } inner;
  // The outer record stores the address of this one, so it needs a name and a lifetime that covers
  // each Decode below.
  const Record inner_record{{{"a", &inner.a}, {"b", &inner.b}}};
  std::string top;
  const Record record{{{"top", &top}, {"inner", &inner_record}}};

  // The second key differs in case but matches the same field. Its object fills b without
  // resetting a, so both parts are present afterwards.
  ASSERT_TRUE(Decode(R"({"inner":{"a":"x"},"INNER":{"b":2},"top":"t"})", &record, kStrict).has_value());
  EXPECT_EQ(inner.a, "x");
  EXPECT_EQ(inner.b, 2u);
  EXPECT_EQ(top, "t");

  auto bad = Decode(R"({"inner":{"b":"2"}})", &record);
  ASSERT_FALSE(bad.has_value());
  // A type error gives the dotted path from the outermost record, "inner.b", whereas the
  // unknown-key error below names just the key "c".
  EXPECT_EQ(bad.error().text(), "json: cannot unmarshal string into field inner.b of type uint64");
  auto unknown = Decode(R"({"inner":{"c":1}})", &record, kStrict);
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ(unknown.error().text(), "json: unknown field \"c\"");
  auto wrong = Decode(R"({"inner":5})", &record);
  ASSERT_FALSE(wrong.has_value());
  // A wrong kind for the nested record itself is reported at the record's own name, with "object"
  // as the expected type.
  EXPECT_EQ(wrong.error().text(), "json: cannot unmarshal number into field inner of type object");
}

TEST(JsonDecode, ScalarAndGenericTargets) {
  std::string s;
  ASSERT_TRUE(Decode(R"("abc")", &s).has_value());
  EXPECT_EQ(s, "abc");
  // The old content makes the null visible: unlike the other targets, a Value is overwritten by
  // null.
  Value v = Value::String("old");
  ASSERT_TRUE(Decode("null", &v).has_value());
  EXPECT_TRUE(v.is_null());
  ASSERT_TRUE(Decode(R"({"n":1.50e+3,"n":2})", &v).has_value());
  ASSERT_EQ(v.members.size(), 2u);  // duplicates kept, in order
  // The text survives as written, including the trailing zero and the plus sign; parsing it into a
  // double and printing it would give 1500.
  EXPECT_EQ(v.members[0].value.text, "1.50e+3");
  // Find takes the last of the duplicates, which agrees with what a record field would end up
  // with. Unlike a record field it compares keys exactly, so "N" finds nothing.
  EXPECT_EQ(v.Find("n")->text, "2");
  EXPECT_EQ(v.Find("N"), nullptr);
  uint64_t n = 0;
  auto bad = Decode("1.0", &n);
  ASSERT_FALSE(bad.has_value());
  // With no enclosing record there is no field to name, so the message says "value". 1.0 is
  // refused although it is a whole number, because the fraction part alone rules it out.
  EXPECT_EQ(bad.error().text(), "json: cannot unmarshal number 1.0 into value of type uint64");
}

// Decodes one JSON string into text.
std::string DecodeString(std::string_view json) {
  // The check below is an EXPECT because gtest's ASSERT macros return without a value and cannot
  // be used in a function returning a string. After a failed decode the caller therefore still
  // gets whatever s holds.
  std::string s;
  auto end = Decode(json, &s);
  EXPECT_TRUE(end.has_value()) << end.error().text();
  return s;
}

TEST(JsonDecode, StringsUnescapeAndReplaceInvalidUtf8) {
  struct Case {
    const char* json;
    std::string_view text;
    bool replaced;  // what a CheckedText target learns
  };
  // Raw literals leave the backslash escapes to the JSON reader, while the ordinary ones place the
  // bytes themselves in the text. For the pair d83d de00 the code point is 0x10000 + 0x3D * 0x400
  // + 0x200 = 0x1F600, in UTF-8 F0 9F 98 80. The NUL row gives its length explicitly, since a view
  // made from a plain C string would end at the NUL and be empty.
  const Case cases[] = {
      {R"("a\"\\\/\b\f\n\r\t")", "a\"\\/\b\f\n\r\t", false},
      {R"("\u0041\u00e9\u20AC")", "A\xC3\xA9\xE2\x82\xAC", false},
      {R"("\u0000")", std::string_view("\0", 1), false},
      {R"("\ufffd")", "\xEF\xBF\xBD", false},                            // the character itself
      {"\"\xEF\xBF\xBD\"", "\xEF\xBF\xBD", false},
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80", false},                  // surrogate pair
      {R"("\ud83d")", "\xEF\xBF\xBD", true},                             // lone high
      {R"("\ude00x")", "\xEF\xBF\xBDx", true},                           // lone low
      {R"("\ud83d\u0041")", "\xEF\xBF\xBD" "A", true},                   // high then no low: both read
      {R"("\ud83d\ud83d\ude00")", "\xEF\xBF\xBD\xF0\x9F\x98\x80", true},  // second high pairs
      {"\"\xC3\xA9\xF0\x9F\x98\x80\"", "\xC3\xA9\xF0\x9F\x98\x80", false},
      {"\"a\xFFz\"", "a\xEF\xBF\xBDz", true},
      {"\"\xE2\x82z\"", "\xEF\xBF\xBD\xEF\xBF\xBDz", true},               // truncated: one per byte
      {"\"\xED\xA0\x80\"", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", true},  // encoded surrogate
      {"\"\xC0\xAF\"", "\xEF\xBF\xBD\xEF\xBF\xBD", true},                 // overlong
      {"\"\xF4\x90\x80\x80\"", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", true},  // beyond U+10FFFF
      {"\"\xE2\x82\"", "\xEF\xBF\xBD\xEF\xBF\xBD", true},                 // cut by the closing quote
      {"\"\x7f\"", "\x7f", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(DecodeString(c.json), c.text);
    std::string text;
    // Starts as the opposite of what is expected, so the reader must really write the flag in both
    // directions: set it for replaced input and clear it for faithful input.
    bool replaced = !c.replaced;
    ASSERT_TRUE(Decode(c.json, CheckedText{&text, &replaced}));
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(replaced, c.replaced);
  }
}

TEST(JsonDecode, CheckedTextFollowsTheValueThatIsKept) {
  struct Request {
    std::string secret;
    bool replaced = false;
  };
  // The why text labels the row in failure output, in place of JSON that may hold invalid bytes.
  struct Case {
    const char* json;
    const char* why;
    bool replaced;
  };
  // The flag describes the value that remains in the field. In the second row the first string
  // sets it and the duplicate "ok" clears it again; in the fourth the null changes neither text
  // nor flag, so it stays true.
  const Case cases[] = {
      {"{\"secret\":\"\xFF\"}", "invalid byte", true},
      {"{\"secret\":\"\xFF\",\"SECRET\":\"ok\"}", "a later duplicate without one", false},
      {"{\"secret\":\"ok\",\"Secret\":\"\\udfff\"}", "a later duplicate with one", true},
      {"{\"secret\":\"\xFF\",\"secret\":null}", "null leaves the last value's report", true},
      {"{\"other\":\"\xFF\",\"secret\":\"ok\"}", "another key's string is not the field's", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Request r;
    std::string other;
    // The other field is a plain string target: its invalid byte is replaced without any report,
    // and must not leak into the flag of secret.
    const Record with_other{{{"secret", CheckedText{&r.secret, &r.replaced}}, {"other", &other}}};
    ASSERT_TRUE(Decode(c.json, &with_other));
    EXPECT_EQ(r.replaced, c.replaced);
  }
  std::string text;
  bool replaced = false;
  // A CheckedText target calls itself "string" in type errors, just as a plain string target does.
  EXPECT_EQ(Decode("5", CheckedText{&text, &replaced}).error().text(),
            "json: cannot unmarshal number into value of type string");
}

TEST(JsonDecode, SyntaxErrorsNameTheOffendingCharacter) {
  struct Case {
    std::string_view json;
    const char* error;
  };
  // Characters that do not print plainly are shown escaped, such as \n, \x00 or \xef. In "[01]"
  // the 0 is already a complete number, so the 1 is blamed as coming after an array element. A
  // byte order mark is not skipped, and just its first byte is named. The row with a NUL states
  // its length of 3 so that the view does not end early.
  const Case cases[] = {
      {"x", "invalid character 'x' looking for beginning of value"},
      {"  }", "invalid character '}' looking for beginning of value"},
      {"{,}", "invalid character ',' looking for beginning of object key string"},
      {R"({"a":1,})", "invalid character '}' looking for beginning of object key string"},
      {R"({"a" 1})", "invalid character '1' after object key"},
      {R"({"a":1 "b":2})", "invalid character '\"' after object key:value pair"},
      {"[1 2]", "invalid character '2' after array element"},
      {"[1,]", "invalid character ']' looking for beginning of value"},
      {"\"a\nb\"", "invalid character '\\n' in string literal"},
      {"\"a\tb\"", "invalid character '\\t' in string literal"},
      {std::string_view("\"\0\"", 3), "invalid character '\\x00' in string literal"},
      {R"("\x")", "invalid character 'x' in string escape code"},
      {R"("\'")", "invalid character '\\'' in string escape code"},
      {R"("\u12G4")", "invalid character 'G' in \\u hexadecimal character escape"},
      {"-x", "invalid character 'x' in numeric literal"},
      {"-", "unexpected EOF"},
      {"1.x", "invalid character 'x' after decimal point in numeric literal"},
      {"1ex", "invalid character 'x' in exponent of numeric literal"},
      {"1e+]", "invalid character ']' in exponent of numeric literal"},
      {"[01]", "invalid character '1' after array element"},
      {"[+1]", "invalid character '+' looking for beginning of value"},
      {"[.5]", "invalid character '.' looking for beginning of value"},
      {"tru e", "invalid character ' ' in literal true (expecting 'e')"},
      {"nul", "unexpected EOF"},
      {"[NaN]", "invalid character 'N' looking for beginning of value"},
      {"\xEF\xBB\xBF{}", "invalid character '\\xef' looking for beginning of value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    // A generic target accepts any kind of value, so each error in this table can come from syntax
    // alone and never from a type mismatch.
    Value v;
    auto end = Decode(c.json, &v);
    ASSERT_FALSE(end.has_value());
    EXPECT_EQ(end.error().text(), c.error);
  }
}

TEST(JsonDecode, EndOfInputIsEofAndACutValueIsUnexpectedEof) {
  struct Case {
    std::string_view json;
    const char* error;
  };
  // Plain "EOF" is kept for input in which no value has begun, so a caller can tell a clean end
  // from a truncated value. In the row ending in 12 the number could be complete, but the object
  // around it is still open.
  const Case cases[] = {
      {"", "EOF"},
      {" \t\r\n ", "EOF"},
      {"{", "unexpected EOF"},
      {R"({"dir")", "unexpected EOF"},
      {R"({"dir":)", "unexpected EOF"},
      {R"({"dir":"abc)", "unexpected EOF"},
      {R"({"dir":"a\)", "unexpected EOF"},
      {R"({"dir":"\u12)", "unexpected EOF"},
      {R"({"dir":"a",)", "unexpected EOF"},
      {R"({"amount_uvyr":12)", "unexpected EOF"},
      {"[1,", "unexpected EOF"},
      {"1.", "unexpected EOF"},
      {"1e", "unexpected EOF"},
      {"1e-", "unexpected EOF"},
      {"tr", "unexpected EOF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    Value v;
    auto end = Decode(c.json, &v);
    ASSERT_FALSE(end.has_value());
    EXPECT_EQ(end.error().text(), c.error);
  }
}

TEST(JsonDecode, TrailingInputIsLeftToTheCaller) {
  struct Case {
    std::string_view json;
    size_t end;
    bool only_white;
  };
  // Offsets count from the start of the text, leading blanks included: in the row with "s" the
  // blank is at 0 and the string covers 1 to 3, so the end is 4. A number ends at the first
  // character that cannot continue it, which is why "123x" succeeds with 3.
  const Case cases[] = {
      {"{} \n\t\r", 2, true},   {"null", 4, true},  {"{}{}", 2, false}, {"{}x", 2, false},
      {"123", 3, true},         {"123x", 3, false}, {"0 1", 1, false},  {" \"s\" ", 4, true},
      {"[[]]  ]", 4, false},    {"true,", 4, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    Value v;
    auto end = Decode(c.json, &v);
    ASSERT_TRUE(end.has_value()) << end.error().text();
    EXPECT_EQ(*end, c.end);
    EXPECT_EQ(OnlyWhiteSpaceAfter(c.json, *end), c.only_white);
  }
  // The second read of the command's request: only plain end of input is accepted.
  Value v;
  // Dropping the two characters of the first value leaves a single blank, the state a caller is in
  // when it reads on after that value.
  EXPECT_EQ(Decode(std::string_view("{} ").substr(2), &v).error().text(), "EOF");
}

TEST(JsonDecode, BoundsNesting) {
  // Builds depth opening brackets followed by as many closing ones. The parentheses matter: they
  // select the constructor taking a count and a character, where braces would make a two-character
  // string.
  const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  Value v;
  // The limit is inclusive: 1000 levels pass and 1001 fail, so an off-by-one in the reader's depth
  // count breaks one of the two checks.
  ASSERT_TRUE(Decode(nested(kMaxDepth), &v).has_value());
  EXPECT_EQ(WriteCompact(v), nested(kMaxDepth));  // the deepest value also writes and re-indents
  EXPECT_TRUE(Indent(nested(kMaxDepth), "", " ").has_value());
  auto deep = Decode(nested(kMaxDepth + 1), &v);
  ASSERT_FALSE(deep.has_value());
  EXPECT_EQ(deep.error().text(), "exceeded max nesting depth 1000");
  std::string objects;
  // The loop's <= gives 1001 opening braces and nothing closes them. The depth error must
  // therefore come as the last brace is read, before the reader can notice that the text is cut
  // short.
  for (int i = 0; i <= kMaxDepth; ++i) objects += "{\"a\":";
  EXPECT_EQ(Decode(objects, &v).error().text(), "exceeded max nesting depth 1000");
}

TEST(JsonDecodeWhole, AllowsOnlyWhiteSpaceAroundTheValue) {
  struct Case {
    std::string_view json;
    const char* error;  // nullptr: accepted
  };
  // Empty and all-white texts give "unexpected EOF" here, where Decode alone gives "EOF", because
  // a value is required. In the last row 5 does not fit dir, yet the trailing x is what gets
  // reported.
  const Case cases[] = {
      {" {\"dir\":\"d\"} \n", nullptr},
      {"{} {}", "invalid character '{' after top-level value"},
      {"{}x", "invalid character 'x' after top-level value"},
      {"", "unexpected EOF"},
      {"  ", "unexpected EOF"},
      {"{", "unexpected EOF"},
      // Syntax is checked through the whole text before the value is bound.
      {"{\"dir\":5} x", "invalid character 'x' after top-level value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    Input in;
    const Record record = in.record();
    auto done = DecodeWhole(c.json, &record);
    if (!c.error) {
      EXPECT_TRUE(done.has_value()) << done.error().text();
      // Applies to each accepted row, so any row added with a null error must set dir to "d".
      EXPECT_EQ(in.dir, "d");
    } else {
      ASSERT_FALSE(done.has_value());
      EXPECT_EQ(done.error().text(), c.error);
    }
    // Parse has to accept and refuse the same texts as DecodeWhole. That holds for this table
    // because none of its rows fails on a field's type, which a generic value would not notice.
    EXPECT_EQ(Parse(c.json).has_value(), c.error == nullptr);
  }
}

TEST(JsonWrite, EscapesStringsHtmlSafely) {
  struct Case {
    std::string_view text;
    const char* json;
    const char* json_short;  // with short \b and \f
  };
  const Case cases[] = {
      {"plain é €", "\"plain é €\"", nullptr},
      {"q\"b\\s/", R"("q\"b\\s/")", nullptr},
      {"\n\r\t", R"("\n\r\t")", nullptr},
      {"\b\f", R"("\u0008\u000c")", R"("\b\f")"},
      {std::string_view("\0\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\x7f\"", nullptr},
      {"<a>&", R"("\u003ca\u003e\u0026")", nullptr},
      {"\xE2\x80\xA8\xE2\x80\xA9", R"("\u2028\u2029")", nullptr},
      {"a\xFFz\xE2\x82", R"("a\ufffdz\ufffd\ufffd")", nullptr},
      {"\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")", nullptr},
      {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\"", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    std::string out;
    AppendString(out, c.text);
    EXPECT_EQ(out, c.json);
    std::string out_short;
    AppendString(out_short, c.text, ControlEscapes::kShort);
    EXPECT_EQ(out_short, c.json_short ? c.json_short : c.json);
  }
}

Value Sample() {
  Value inner = Value::Object();
  // Add returns the object it was called on, so the chained calls all extend inner and not the
  // value just added.
  inner.Add("z", Value::Array({Value::Int(-1), Value::Uint(UINT64_MAX), Value::Bool(false), Value::Null()}))
      .Add("a", Value::Object())
      .Add("m", Value::Array());
  Value top = Value::Object();
  // The keys are added out of byte order on purpose for the sorting checks, and the raw value
  // contains a blank after its comma to show whether a writer copies or reformats it. inner is
  // moved from here and not used again.
  top.Add("b", Value::String("<x>")).Add("a", std::move(inner)).Add("B", Value::Raw(R"({"r":[1, 2]})"));
  top.Add("\xC3\xA9", Value::Bool(true)).Add("", Value::Number("1.5e3"));
  return top;
}

TEST(JsonWrite, CompactSortsKeysByBytesAtEveryLevel) {
  // Bytes decide the order: the empty key first, then B (42 hex), a (61), b (62) and é, which
  // starts with C3. The nested object is sorted as well, while the raw value keeps its blank in
  // "[1, 2]".
  EXPECT_EQ(WriteCompact(Sample()),
            R"({"":1.5e3,"B":{"r":[1, 2]},"a":{"a":{},"m":[],"z":[-1,18446744073709551615,false,null]},)"
            R"("b":"\u003cx\u003e","é":true})");
  EXPECT_EQ(WriteCompact(Sample(), KeyOrder::kAsGiven),
            R"({"b":"\u003cx\u003e","a":{"z":[-1,18446744073709551615,false,null],"a":{},"m":[]},)"
            R"("B":{"r":[1, 2]},"é":true,"":1.5e3})");
  EXPECT_EQ(WriteCompact(Value::String("s")), R"("s")");
  EXPECT_EQ(WriteCompact(Value::Int(INT64_MIN)), "-9223372036854775808");
}

TEST(JsonWrite, IndentedKeepsOrderAndWritesEmptyOnesAsPairs) {
  EXPECT_EQ(WriteIndented(Sample()),
            "{\n"
            "  \"b\": \"\\u003cx\\u003e\",\n"
            "  \"a\": {\n"
            "    \"z\": [\n"
            "      -1,\n"
            "      18446744073709551615,\n"
            "      false,\n"
            "      null\n"
            "    ],\n"
            "    \"a\": {},\n"
            "    \"m\": []\n"
            "  },\n"
            "  \"B\": {\n"
            "    \"r\": [\n"
            "      1,\n"
            "      2\n"
            "    ]\n"
            "  },\n"
            "  \"é\": true,\n"
            "  \"\": 1.5e3\n"
            "}");
  EXPECT_EQ(WriteIndented(Value::Object()), "{}");
  EXPECT_EQ(WriteIndented(Value::Int(5)), "5");
  Value vault = Value::Object();
  vault.Add("version", Value::Int(1)).Add("salt", Value::String("c2FsdA=="));
  EXPECT_EQ(WriteIndented(vault), "{\n  \"version\": 1,\n  \"salt\": \"c2FsdA==\"\n}");
}

TEST(JsonIndent, ReindentsTextWithPrefixAndIndent) {
  struct Case {
    std::string_view json;
    std::string_view prefix, indent;
    const char* out;
  };
  const Case cases[] = {
      {R"({"a":[1,{"b":null}],"c":{}})", "", "  ",
       "{\n  \"a\": [\n    1,\n    {\n      \"b\": null\n    }\n  ],\n  \"c\": {}\n}"},
      {R"({"a":1,"b":[]})", ">", "\t", "{\n>\t\"a\": 1,\n>\t\"b\": []\n>}"},
      {" [ ] ", "", "  ", "[] "},  // leading white space dropped, trailing kept
      {"{ \"a\" :\n[ true ] }", "", " ", "{\n \"a\": [\n  true\n ]\n}"},
      {R"(["x\"y: {,}", "\u003c"])", "", "  ", "[\n  \"x\\\"y: {,}\",\n  \"\\u003c\"\n]"},
      {"\"\xFF\"", "", "  ", "\"\xFF\""},  // strings are copied byte for byte
      {"-1.5e+3", "", "  ", "-1.5e+3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    auto out = Indent(c.json, c.prefix, c.indent);
    ASSERT_TRUE(out.has_value()) << out.error().text();
    EXPECT_EQ(*out, c.out);
  }
  EXPECT_EQ(Indent("{\"a\":}", "", "  ").error().text(), "invalid character '}' looking for beginning of value");
  EXPECT_EQ(Indent("{} 1", "", "  ").error().text(), "invalid character '1' after top-level value");
  // Indent reports empty text as DecodeWhole does, with "unexpected EOF", as it too requires
  // exactly one value.
  EXPECT_EQ(Indent("", "", "  ").error().text(), "unexpected EOF");
}

TEST(JsonRoundTrip, ParsedValuesWriteBackAsRead) {
  // 18446744073709551616 is 2^64, one too large for uint64_t; it survives because a parsed number
  // is kept as text.
  const char* texts[] = {
      R"({"a":[1,-0.5e-7,"s\u003c",true,null,{}],"b":{"c":[]}})",
      R"([18446744073709551616,"\ud83d\ude00"])",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    auto value = Parse(text);
    ASSERT_TRUE(value.has_value()) << value.error().text();
    // The two written forms are compared with each other, not with the source, since writing may
    // change the spelling: the escaped surrogate pair comes back as four UTF-8 bytes. Keeping the
    // given order here leaves the sorting to the final comparison.
    auto again = Parse(WriteCompact(*value, KeyOrder::kAsGiven));
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(WriteCompact(*again), WriteCompact(*value));
  }
  EXPECT_EQ(WriteCompact(*Parse(R"({"b":1,"a":"\u2028<"})")), R"({"a":"\u2028\u003c","b":1})");
}

TEST(JsonDouble, FormatsTheShortestTextThatReadsBack) {
  struct Case {
    double d;
    const char* text;
  };
  // The rows sit on both sides of the switches in notation: 0.000001 stays plain but 1e-7 does
  // not, and 9.999999999999999e20 is padded with zeros to 21 digits while 1e21 gets an exponent.
  // 0.1 + 0.2 needs all seventeen digits, as a shorter text would read back as a neighbouring
  // double.
  const Case cases[] = {
      {0.0, "0"},
      {-0.0, "-0"},
      {1.0, "1"},
      {100.0, "100"},
      {1.5, "1.5"},
      {0.1 + 0.2, "0.30000000000000004"},
      {0.000001, "0.000001"},
      {-2.5e-5, "-0.000025"},
      {1e-7, "1e-7"},
      {123456789e-15, "1.23456789e-7"},
      {-1.5e-10, "-1.5e-10"},
      {5e-324, "5e-324"},
      {1e20, "100000000000000000000"},
      {9.999999999999999e20, "999999999999999900000"},
      {1e21, "1e+21"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {12345678901234567890.0, "12345678901234567000"},  // seventeen significant digits, then zeros
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatDouble(c.d), c.text);
  }
}

TEST(JsonDouble, ReadsNumberTextAsTheNearestDouble) {
  struct Case {
    const char* number;
    double d;
  };
  // Magnitudes too small for a double are not errors: 1e-400 becomes zero, and 2.5e-320 is kept as
  // a subnormal.
  const Case cases[] = {
      {"0.1", 0.1},          {"-0", -0.0},          {"1E2", 100.0},   {"12345678901234567890", 12345678901234567890.0},
      {"1e-400", 0.0},       {"2.5e-320", 2.5e-320}, {"1.7976931348623157e308", 1.7976931348623157e308},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    auto d = NumberToDouble(c.number);
    ASSERT_TRUE(d.has_value()) << d.error().text();
    // Exact equality is intended, as the nearest double is a single value and a tolerance would
    // hide wrong rounding.
    EXPECT_EQ(*d, c.d);
    // -0.0 and 0.0 compare equal, so the sign needs a check of its own.
    EXPECT_EQ(std::signbit(*d), std::signbit(c.d));
  }
  // 1.8e308 lies just above the largest double, about 1.797e308, so it tests the limit itself,
  // while 1e400 is far beyond it. The message must repeat the number as it was written.
  for (const char* number : {"1e400", "-1e400", "1.8e308"}) {
    SCOPED_TRACE(number);
    auto d = NumberToDouble(number);
    ASSERT_FALSE(d.has_value());
    EXPECT_EQ(d.error().text(), fmt::format("json: cannot unmarshal number {} into value of type float64", number));
  }
}

TEST(JsonWrite, CompactCanUseShortControlEscapes) {
  Value v = Value::Object();
  // The key holds a backspace too, so the chosen style has to reach keys as well as values. The
  // line feed and < are there because their escapes do not depend on the style.
  v.Add("k\b", Value::String("\b\f\n<"));
  EXPECT_EQ(WriteCompact(v, KeyOrder::kSorted, ControlEscapes::kShort), R"({"k\b":"\b\f\n\u003c"})");
}

}  // namespace
}  // namespace platform::json
