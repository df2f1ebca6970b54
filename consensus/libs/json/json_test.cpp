/*
 * Pins the exact text that Marshal and MarshalIndent give for records, wrapped types, maps,
 * timestamps and types with their own JSON form, and the error texts for values they refuse. Tests
 * that need Circle and Blob in the type registry run on the Registered fixture, which registers
 * both before its first test; the AminoJson tests do without registered types. The registry is
 * shared by the whole process, so a name or type registered here stays taken for every later test.
 * Expected strings are compared whole, which makes field order and spacing part of the check.
 */
#include "consensus/libs/json/json.h"

#include <gtest/gtest.h>

#include <unordered_map>

#include "consensus/libs/bytes/hex_bytes.h"
#include "tests/support/program_stop.h"

namespace consensus::libs::json {
namespace {

using platform::Bytes;

// An interface with two implementations, one of them registered.
class Shape {
 public:
  virtual ~Shape() = default;
  virtual std::string_view TypeName() const = 0;
};

// Encoded through JsonFields, so its wrapped value is an object. The radius is 64 bits wide and
// therefore comes out quoted.
class Circle final : public Shape {
 public:
  static constexpr std::string_view kTypeName = "test.Circle";
  explicit Circle(int64_t r) : radius(r) {}
  std::string_view TypeName() const override { return kTypeName; }
  int64_t radius;
  static auto JsonFields() { return std::tuple{Field("radius", &Circle::radius)}; }
};

// Encoded through JsonValue instead of JsonFields, so its wrapped value is a bare base64 string,
// not an object.
class Blob final : public Shape {
 public:
  explicit Blob(Bytes b) : bytes(std::move(b)) {}
  std::string_view TypeName() const override { return "test.Blob"; }
  const Bytes& JsonValue() const { return bytes; }
  Bytes bytes;
};

// Never registered, so encoding one through a Shape pointer fails. The error takes its name from
// TypeName().
class Square final : public Shape {
 public:
  std::string_view TypeName() const override { return "test.Square"; }
  static auto JsonFields() { return std::tuple{}; }
};

struct Inner {
  int32_t n = 0;
  static auto JsonFields() { return std::tuple{Field("n", &Inner::n)}; }
};

// Holds one field of each kind the encoder has to tell apart. The field declared with Hidden must
// not show up in the output.
struct Record {
  int64_t height = 0;
  int32_t round = 0;
  int8_t step = 0;
  uint64_t big = 0;
  bool flag = false;
  std::string text;
  Bytes bytes;
  // Unset gives null; set but empty gives an empty string.
  std::optional<Bytes> maybe_bytes;
  bytes::HexBytes address;
  std::shared_ptr<const Shape> shape;
  std::optional<Inner> inner;
  std::vector<int64_t> list;
  std::string secret;

  static auto JsonFields() {
    return std::tuple{Field("height", &Record::height),      Field("round", &Record::round),
                      Field("step", &Record::step),          Field("big", &Record::big),
                      Field("flag", &Record::flag),          Field("text", &Record::text),
                      Field("bytes", &Record::bytes),        Field("maybe_bytes", &Record::maybe_bytes),
                      Field("address", &Record::address),    Field("shape", &Record::shape),
                      Field("inner", &Record::inner),        Field("list", &Record::list),
                      Hidden("secret", &Record::secret)};
  }
};

// Every field but d carries kOmitEmpty, so a default value still writes d.
struct Sparse {
  int64_t a = 0;
  int32_t b = 0;
  Bytes c;
  int64_t d = 0;
  std::shared_ptr<const Shape> e;
  Inner f;
  static auto JsonFields() {
    return std::tuple{Field("a", &Sparse::a, kOmitEmpty), Field("b", &Sparse::b, kOmitEmpty),
                      Field("c", &Sparse::c, kOmitEmpty), Field("d", &Sparse::d),
                      Field("e", &Sparse::e, kOmitEmpty), Field("f", &Sparse::f, kOmitEmpty)};
  }
};

class Registered : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The local static makes registration happen once per process. If the suite is set up again,
    // as with repeated runs, a second RegisterType of the same name would stop the program.
    static const bool done = [] {
      RegisterType<Circle>("test/Circle");
      // Registering the pointer type files the entry under Blob itself and sets return_ptr, which
      // the misuse test below checks.
      RegisterType<Blob*>("test/Blob");
      return true;
    }();
    (void)done;
  }
};

// Integers of 64 bits are written as quoted strings, also inside a list, while 32-bit and 8-bit
// ones stay bare numbers.
TEST_F(Registered, WritesEveryKindOfField) {
  Record r;
  r.height = -5;
  r.round = -5;
  r.step = 3;
  r.big = UINT64_MAX;
  r.flag = true;
  r.text = "a<b>&\"\n\x01\b";
  // The bits 111111 110000 0000, padded with two zero bits, give the base64 digits 63, 48 and 0,
  // which is "/wA=".
  r.bytes = {0xff, 0x00};
  r.address = bytes::HexBytes(Bytes{0x0a, 0xff});
  r.shape = std::make_shared<Circle>(7);
  r.list = {1, -2};
  r.secret = "not written";
  auto json = Marshal(r);
  ASSERT_TRUE(json.has_value()) << json.error().text();
  EXPECT_EQ(*json,
            R"({"height":"-5","round":-5,"step":3,"big":"18446744073709551615","flag":true,)"
            R"("text":"a\u003cb\u003e\u0026\"\n\u0001\b","bytes":"/wA=","maybe_bytes":null,"address":"0AFF",)"
            R"("shape":{"type":"test/Circle","value":{"radius":"7"}},"inner":null,"list":["1","-2"]})");
}

// A plain byte field has no null state, so both fields read as an empty string here; the previous
// test shows null for the unset optional.
TEST_F(Registered, TellsEmptyBytesFromNull) {
  Record r;
  r.maybe_bytes = Bytes{};
  auto json = Marshal(r);
  ASSERT_TRUE(json.has_value());
  EXPECT_NE(json->find(R"("bytes":"","maybe_bytes":"")"), std::string::npos) << *json;
}

TEST_F(Registered, LeavesOutEmptyOmittableFields) {
  struct Case {
    Sparse value;
    const char* json;
  };
  Sparse all;
  all.a = 1;
  all.b = 2;
  all.c = {1};
  all.d = 4;
  // The pointer is set, so the field counts as present even though the Blob it points to holds no
  // bytes.
  all.e = std::make_shared<Blob>(Bytes{});
  // A struct whose fields are all at their defaults counts as empty, as the first case shows by
  // leaving f out; one nonzero member brings it back.
  all.f.n = 6;
  const Case cases[] = {
      {Sparse{}, R"({"d":"0"})"},
      {all, R"({"a":"1","b":2,"c":"AQ==","d":"4","e":{"type":"test/Blob","value":""},"f":{"n":6}})"},
  };
  for (const auto& c : cases) {
    auto json = Marshal(c.value);
    ASSERT_TRUE(json.has_value());
    EXPECT_EQ(*json, c.json);
  }
}

// The wrapper follows the object's dynamic type, whether it is passed directly, through a shared
// pointer or by interface reference. A null pointer gives a bare null, and Inner, which has no
// registration, gets no wrapper.
TEST_F(Registered, WrapsRegisteredValuesAtTheTop) {
  struct Case {
    platform::Result<std::string> json;
    const char* want;
  };
  const Circle circle(-1);
  const std::shared_ptr<const Shape> shape = std::make_shared<Blob>(Bytes{1, 2, 3});
  const std::shared_ptr<const Shape> none;
  const Case cases[] = {
      {Marshal(circle), R"({"type":"test/Circle","value":{"radius":"-1"}})"},
      {Marshal(shape), R"({"type":"test/Blob","value":"AQID"})"},
      {Marshal(*shape), R"({"type":"test/Blob","value":"AQID"})"},
      {Marshal(none), "null"},
      {Marshal(Inner{3}), R"({"n":3})"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(c.json.has_value()) << c.json.error().text();
    EXPECT_EQ(*c.json, c.want);
  }
}

TEST_F(Registered, RefusesUnregisteredTypesBehindAnInterface) {
  Record r;
  r.shape = std::make_shared<Square>();
  auto json = Marshal(r);
  ASSERT_FALSE(json.has_value());
  EXPECT_EQ(json.error().text(), "cannot encode unregistered type test.Square");
  // One element that cannot be encoded fails the whole list, even after a good one.
  std::vector<std::shared_ptr<const Shape>> shapes = {std::make_shared<Circle>(1), std::make_shared<Square>()};
  EXPECT_FALSE(Marshal(shapes).has_value());
}

// Hash map iteration order is unspecified, so the encoder has to sort. The order is by byte value:
// "B" is 0x42 and comes before "a", 0x61.
TEST(AminoJson, WritesMapsInKeyOrder) {
  const std::unordered_map<std::string, int32_t> map = {{"b", 2}, {"a", 1}, {"c", 3}, {"B", 0}};
  auto json = Marshal(map);
  ASSERT_TRUE(json.has_value());
  EXPECT_EQ(*json, R"({"B":0,"a":1,"b":2,"c":3})");

  // A non-string key is refused, not converted to text.
  const std::map<int32_t, int32_t> numbered = {{1, 1}};
  auto refused = Marshal(numbered);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().text(), "map key must be string");
}

// Text returned by MarshalJSON is parsed and rewritten, not copied through. Whitespace between
// tokens goes, whitespace inside strings stays, and text that is not exactly one JSON value is an
// error.
TEST(AminoJson, CompactsAndEscapesOwnJsonForms) {
  struct Own {
    std::string json;
    std::string MarshalJSON() const { return json; }
  };
  struct Case {
    std::string own;
    bool ok;
    std::string want;
  };
  const Case cases[] = {
      {R"( { "a" : [ 1 , "x y" ] } )", true, R"({"a":[1,"x y"]})"},
      {"\"<&>\xe2\x80\xa8\\\"\"", true, R"("\u003c\u0026\u003e\u2028\"")"},
      {"{", false, ""},
      {"1 2", false, ""},
  };
  for (const auto& c : cases) {
    auto json = Marshal(Own{c.own});
    ASSERT_EQ(json.has_value(), c.ok) << c.own;
    // The failing rows have no output to compare.
    if (c.ok) {
      EXPECT_EQ(*json, c.want);
    }
  }
}

// Empty maps and lists stay closed on one line, while filled ones put each element on its own
// line.
TEST(AminoJson, IndentsLikeTheStandardIndenter) {
  struct Doc {
    std::map<std::string, int32_t> empty_map;
    std::vector<int32_t> empty_list;
    std::vector<int32_t> list;
    Inner inner;
    static auto JsonFields() {
      return std::tuple{Field("empty_map", &Doc::empty_map), Field("empty_list", &Doc::empty_list),
                        Field("list", &Doc::list), Field("inner", &Doc::inner)};
    }
  };
  Doc doc;
  doc.list = {1, 2};
  doc.inner.n = 5;
  auto json = MarshalIndent(doc, "", "  ");
  ASSERT_TRUE(json.has_value());
  EXPECT_EQ(*json,
            "{\n  \"empty_map\": {},\n  \"empty_list\": [],\n  \"list\": [\n    1,\n    2\n  ],\n"
            "  \"inner\": {\n    \"n\": 5\n  }\n}");
  // The prefix starts each line except the first, so a caller placing the text after something
  // else must write the first prefix itself.
  auto prefixed = MarshalIndent(doc.inner, ">", "\t");
  ASSERT_TRUE(prefixed.has_value());
  EXPECT_EQ(*prefixed, "{\n>\t\"n\": 5\n>}");
}

// Trailing zeros of the fraction are dropped, and a zero fraction loses its point too: 120000000
// nanoseconds become ".12". Nanoseconds count forward even before the epoch, so {-1, 999999999} is
// one nanosecond before 1970. Year 0 is accepted although it lies below kMinTimestampSeconds.
TEST(AminoJson, WritesPointsInTimeAsRFC3339InUTC) {
  using proto::Timestamp;
  struct Case { Timestamp time; const char* want; };
  const Case cases[] = {
      {{0, 0}, R"("1970-01-01T00:00:00Z")"},
      {{1700000000, 500000000}, R"("2023-11-14T22:13:20.5Z")"},
      {{1700000000, 120000000}, R"("2023-11-14T22:13:20.12Z")"},
      {{1700000000, 1}, R"("2023-11-14T22:13:20.000000001Z")"},
      {{-1, 999999999}, R"("1969-12-31T23:59:59.999999999Z")"},
      {{proto::kMinTimestampSeconds, 0}, R"("0001-01-01T00:00:00Z")"},
      {{-62167219200, 0}, R"("0000-01-01T00:00:00Z")"},
      {{proto::kMaxTimestampSeconds, 999999999}, R"("9999-12-31T23:59:59.999999999Z")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    auto json = Marshal(c.time);
    ASSERT_TRUE(json.has_value()) << json.error().text();
    EXPECT_EQ(*json, c.want);
  }

  struct Bad { Timestamp time; const char* error; };
  // The first two rows lie one second outside each end of the accepted range, and the last two do
  // the same for nanoseconds.
  const Bad bad[] = {
      {{-62167219201, 0}, "Time.MarshalJSON: year outside of range [0,9999]"},
      {{proto::kMaxTimestampSeconds + 1, 0}, "Time.MarshalJSON: year outside of range [0,9999]"},
      {{INT64_MIN, 0}, "Time.MarshalJSON: year outside of range [0,9999]"},
      {{0, -1}, "Time.MarshalJSON: nanoseconds outside of range [0,999999999]"},
      {{0, 1000000000}, "Time.MarshalJSON: nanoseconds outside of range [0,999999999]"},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.time.seconds);
    // The same error text must come back unchanged when the bad time sits inside a list.
    const std::vector<Timestamp> inside = {{0, 0}, c.time};
    for (const auto& json : {Marshal(c.time), Marshal(inside)}) {
      ASSERT_FALSE(json.has_value());
      EXPECT_EQ(json.error().text(), c.error);
    }
  }
}

// Omission looks at both parts of a timestamp: in the last case one nanosecond past the zero time
// is enough to keep the field. In the second, 30 nanoseconds are 000000030 in nine digits, hence
// ".00000003".
TEST(AminoJson, PointsInTimeInRecords) {
  struct Stamped {
    proto::Timestamp time;
    proto::Timestamp maybe;
    std::optional<proto::Timestamp> absent;
    std::vector<proto::Timestamp> list;
    static auto JsonFields() {
      return std::tuple{Field("time", &Stamped::time), Field("maybe", &Stamped::maybe, kOmitEmpty),
                        Field("absent", &Stamped::absent), Field("list", &Stamped::list, kOmitEmpty)};
    }
  };
  struct Case { Stamped value; const char* want; };
  const proto::Timestamp zero{proto::kMinTimestampSeconds, 0};
  const Case cases[] = {
      // The zero time is the empty value; the Unix epoch is not.
      {{zero, zero, std::nullopt, {}}, R"({"time":"0001-01-01T00:00:00Z","absent":null})"},
      {{{0, 0}, {0, 0}, proto::Timestamp{1, 0}, {{2, 30}}},
       R"({"time":"1970-01-01T00:00:00Z","maybe":"1970-01-01T00:00:00Z","absent":"1970-01-01T00:00:01Z",)"
       R"("list":["1970-01-01T00:00:02.00000003Z"]})"},
      {{{0, 0}, {proto::kMinTimestampSeconds, 1}, std::nullopt, {}},
       R"({"time":"1970-01-01T00:00:00Z","maybe":"0001-01-01T00:00:00.000000001Z","absent":null})"},
  };
  for (const auto& c : cases) {
    auto json = Marshal(c.value);
    ASSERT_TRUE(json.has_value()) << json.error().text();
    EXPECT_EQ(*json, c.want);
  }
  // Omitted fields must leave neither a blank line nor a stray comma when indented.
  auto indented = MarshalIndent(cases[0].value, "", "  ");
  ASSERT_TRUE(indented.has_value());
  EXPECT_EQ(*indented, "{\n  \"time\": \"0001-01-01T00:00:00Z\",\n  \"absent\": null\n}");
}

// The fatal stop arrives here as a ProgramStop exception. Unwinding releases the registry lock,
// which lets the lookups at the end take it.
TEST_F(Registered, RegistrationMisuseStopsTheProgram) {
  struct Fresh {
    static auto JsonFields() { return std::tuple{}; }
  };
  EXPECT_THROW(RegisterType<Fresh>(""), platform::ProgramStop);
  // An unused type under a taken name reaches the name check; the next line uses a taken type
  // under a free name to reach the type check.
  EXPECT_PROGRAM_STOP(RegisterType<Fresh>("test/Circle"), "a type with name \"test/Circle\" is already registered");
  EXPECT_PROGRAM_STOP(RegisterType<Circle>("test/OtherCircle"), "the type test.Circle is already registered");
  // A pointer type is the type it points to.
  EXPECT_THROW(RegisterType<Circle**>("test/CirclePointer"), platform::ProgramStop);
  // Nothing of the refused registrations stayed behind.
  EXPECT_EQ(LookupType(typeid(Fresh)), nullptr);
  const TypeInfo* circle = LookupType(typeid(Circle));
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(circle->name, "test/Circle");
  // return_ptr records the form used at registration: Circle was given as a value, Blob as a
  // pointer.
  EXPECT_FALSE(circle->return_ptr);
  const TypeInfo* blob = LookupType(typeid(Blob));
  ASSERT_NE(blob, nullptr);
  EXPECT_TRUE(blob->return_ptr);
}

}  // namespace
}  // namespace consensus::libs::json
