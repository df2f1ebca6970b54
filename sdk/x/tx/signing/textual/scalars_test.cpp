/*
 * Checks each scalar renderer in both directions: the text a value is shown as, the value read
 * back from it, and the exact error texts of both. The cases go through Shown, Read, FormatError
 * and ParseError, which record a test failure themselves when a call succeeds or fails against
 * expectation. Field descriptors come from the Scalars test message and from protobuf's own
 * descriptor messages, so no schema is built at run time.
 */
#include "sdk/x/tx/signing/textual/scalars.h"

#include <fmt/format.h>
#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest.h>

#include "platform/sha256.h"
#include "sdk/x/tx/signing/textual/renderer_test.h"
#include "tests/support/program_stop.h"
#include "vyrop/test/aminojson.pb.h"
#include "vyrop/test/unknownproto.pb.h"

namespace sdk::x::tx::signing::textual {
namespace {

using namespace textual::testing;
using google::protobuf::FieldDescriptor;

// Gives null for an unknown name, and intValueRenderer would then fail only when Parse uses the
// field, so names here must match the message.
const FieldDescriptor* ScalarField(const char* name) {
  return vyrop::test::Scalars::descriptor()->FindFieldByName(name);
}

TEST(IntValueRenderer, ShowsGroupedDigitsAndReadsByFieldKind) {
  struct Case { const char* field; Value value; const char* shown; };
  // The values sit on the edges: 999 and 1000 lie on both sides of the first apostrophe, and the
  // largest and smallest 64-bit numbers show that no digit or sign is lost.
  const Case cases[] = {
      {"u64", Value::Uint64(1000), "1'000"},
      {"u64", Value::Uint64(999), "999"},
      {"u64", Value::Uint64(UINT64_MAX), "18'446'744'073'709'551'615"},
      {"i64", Value::Int64(-1234), "-1'234"},
      {"i64", Value::Int64(INT64_MIN), "-9'223'372'036'854'775'808"},
      {"i32", Value::Int32(0), "0"},
      {"u32", Value::Uint32(4294967295u), "4'294'967'295"},
      {"text", Value::String("1000000"), "1'000'000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    const intValueRenderer renderer(ScalarField(c.field));
    EXPECT_EQ(Shown(renderer, c.value), c.shown);
    const Value back = Read(renderer, c.shown);
    // The shown text is the same for every integer type, so the type is compared as well;
    // otherwise a uint32 field read as uint64 would pass.
    EXPECT_EQ(back.TypeName(), c.value.TypeName());
    EXPECT_EQ(Shown(renderer, back), c.shown) << "round trip";
  }
  // The loop compares texts and types; this reads the number itself.
  EXPECT_EQ(*Read(intValueRenderer(ScalarField("u32")), "1'000").get<uint32_t>(), 1000u);
}

TEST(IntValueRenderer, Failures) {
  const intValueRenderer u32(ScalarField("u32"));
  // The error quotes the digits without apostrophes, since grouping is removed before the range
  // check. 5000000000 is above the uint32 limit of 4294967295.
  EXPECT_EQ(ParseError(u32, One("5'000'000'000")), "parsing \"5000000000\": value out of range");
  EXPECT_EQ(ParseError(u32, One("")), "expecting a non-empty string");
  EXPECT_EQ(ParseError(u32, {}), "expected 1 screen, got: 0");
  EXPECT_EQ(ParseError(u32, {Screen{}, Screen{}}), "expected 1 screen, got: 2");
  // One below the smallest int32, -2147483648.
  EXPECT_EQ(ParseError(intValueRenderer(ScalarField("i32")), One("-2'147'483'649")),
            "parsing \"-2147483649\": value out of range");
  // The field is a sint64, which Parse does not list among its kinds, so even a plain "1" fails.
  EXPECT_EQ(ParseError(intValueRenderer(ScalarField("s64")), One("1")),
            "parsing integers into a sint64 field is not supported");
  // The message quotes an empty text, not the "00" that was given.
  EXPECT_EQ(FormatError(u32, Value::String("00")), "expecting only digits 0-9, but got non-digits in \"\"");
  EXPECT_EQ(FormatError(u32, Value::Bool(true)), "expected integer value, got bool");
}

TEST(DecValueRenderer, ShowsWireFormsAndTextsAsDecimals) {
  const decValueRenderer renderer;
  struct Case { const char* value; const char* shown; const char* back; };
  // Texts without a point are in units of 10^-18, so "-1" is the smallest step below zero. Those
  // with a point are taken literally and lose their trailing zeros, and "1000.000" loses the point
  // too. The third column is what Parse returns: the decimal text without apostrophes, not the
  // wire form.
  const Case cases[] = {
      {"2500000000000000000", "2.5", "2.5"},
      {"1500000000000000000", "1.5", "1.5"},
      {"0", "0", "0"},
      {"-1", "-0.000000000000000001", "-0.000000000000000001"},
      {"1234000000000000000000", "1'234", "1234"},
      {"0.050", "0.05", "0.05"},
      {"1000.000", "1'000", "1000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(Shown(renderer, Value::String(c.value)), c.shown);
    EXPECT_EQ(*Read(renderer, c.shown).get<std::string>(), c.back);
  }
  // A wire text of any length is shown, not computed with: 10^99 is 10^81 in units.
  const std::string big = Shown(renderer, Value::String("1" + std::string(99, '0')));
  // 10^81 has 82 digits, and an apostrophe before each full group of three after the first digit
  // makes 81 / 3 = 27.
  EXPECT_EQ(big.size(), 82u + 27u);
  EXPECT_EQ(*Read(renderer, big).get<std::string>(), "1" + std::string(81, '0'));
  // A text without a point fails in the wire-form branch, while "1.2.3" below skips that branch
  // and fails in FormatDecimal, hence the different wording.
  EXPECT_EQ(FormatError(renderer, Value::String("12x")), "invalid decimal: 12x");
  EXPECT_EQ(FormatError(renderer, Value::String("")), "invalid decimal: ");
  EXPECT_EQ(FormatError(renderer, Value::String("1.2.3")), "invalid decimal: too many points in 1.2.3");
  EXPECT_EQ(FormatError(renderer, Value::Uint64(1)), "expected string value, got uint64");
  EXPECT_EQ(ParseError(renderer, {}), "expected 1 screen, got: 0");
  EXPECT_EQ(ParseError(renderer, One("1.2.3")), "invalid decimal: too many points in 1.2.3");
}

TEST(BoolStringRenderers, RoundTrip) {
  const boolValueRenderer flags;
  EXPECT_EQ(Shown(flags, Value::Bool(true)), "True");
  EXPECT_EQ(Shown(flags, Value::Bool(false)), "False");
  struct Case { const char* content; bool value; };
  // Only the exact "True" reads as true; lower case and the empty text give false without an
  // error.
  for (const Case& c : {Case{"True", true}, Case{"False", false}, Case{"true", false}, Case{"", false}}) {
    EXPECT_EQ(*Read(flags, c.content).get<bool>(), c.value) << c.content;
  }
  EXPECT_EQ(FormatError(flags, Value::String("True")), "expected bool value, got string");

  const stringValueRenderer texts;
  // Line breaks and quotes must pass through untouched, with no escaping in either direction.
  for (const char* text : {"", "memo", "a\nb \"c\""}) {
    EXPECT_EQ(Shown(texts, Value::String(text)), text);
    EXPECT_EQ(*Read(texts, text).get<std::string>(), text);
  }
  EXPECT_EQ(FormatError(texts, Value::Bytes({})), "expected string value, got bytes");
  // The one-screen rule of these renderers shows the screens it got.
  for (const ValueRenderer* renderer : std::initializer_list<const ValueRenderer*>{&flags, &texts}) {
    EXPECT_EQ(ParseError(*renderer, {}), "expected single screen: []");
    // Members not named in the initializers keep their defaults, and the error lists those as
    // well.
    EXPECT_EQ(ParseError(*renderer, {Screen{.Title = "t", .Content = "a"}, Screen{.Indent = 1, .Expert = true}}),
              "expected single screen: [{Title:\"t\" Content:\"a\" Indent:0 Expert:false} "
              "{Title:\"\" Content:\"\" Indent:1 Expert:true}]");
  }
}

TEST(BytesValueRenderer, HexInGroupsOrDigest) {
  const bytesValueRenderer renderer;
  const auto counting = [](size_t n) {
    platform::Bytes bytes(n);
    // For the sizes used here the largest value is 35 * 7 + 1 = 246, so the bytes stay distinct
    // and none wraps around.
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    return bytes;
  };
  // A grouping written separately from the renderer's own, so that a mistake there cannot hide in
  // the expected text.
  const auto grouped = [](const std::string& digits) {
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) out += (i > 0 && i % 4 == 0 ? " " : "") + std::string(1, digits[i]);
    return out;
  };
  EXPECT_EQ(Shown(renderer, Value::Bytes({1, 2, 3})), "0102 03");
  EXPECT_EQ(Shown(renderer, Value::Bytes({0xAB, 0xCD})), "ABCD");
  EXPECT_EQ(Shown(renderer, Value::Bytes({})), "");

  const platform::Bytes b35 = counting(35);
  const std::string shown35 = Shown(renderer, Value::Bytes(b35));
  // 35 bytes give 70 digits; 17 full groups and a last one of two digits need 17 blanks.
  EXPECT_EQ(shown35.size(), 70u + 17u);
  // The last byte is 34 * 7 + 1 = 239, which is EF.
  EXPECT_EQ(shown35.substr(shown35.size() - 3), " EF") << "the last group of two digits";
  EXPECT_EQ(*Read(renderer, shown35).get<platform::Bytes>(), b35);

  // One byte over the limit, the shortest input that is shown as a digest.
  const platform::Bytes b36 = counting(36);
  const auto digest = platform::Sha256(b36);
  std::string digits;
  for (uint8_t byte : digest) digits += fmt::format("{:02X}", byte);
  EXPECT_EQ(Shown(renderer, Value::Bytes(b36)), "SHA-256=" + grouped(digits));
  EXPECT_EQ(Read(renderer, "SHA-256=" + grouped(digits)).get<platform::Bytes>()->size(), 0u);

  // Reading accepts lower case, though Format writes upper case.
  EXPECT_EQ(*Read(renderer, "ab cd").get<platform::Bytes>(), (platform::Bytes{0xAB, 0xCD}));
  EXPECT_EQ(ParseError(renderer, One("0G")), "encoding/hex: invalid byte: U+0047 'G'");
  EXPECT_EQ(ParseError(renderer, One("ABC")), "encoding/hex: odd length hex string");
  EXPECT_EQ(ParseError(renderer, {}), "expected single screen: []");
  EXPECT_EQ(FormatError(renderer, Value::String("a")), "expected bytes value, got string");
}

TEST(EnumValueRenderer, GoesByDeclaredValues) {
  // A protobuf enum whose numbering starts at 1, which makes 0 a number without a declared value
  // for the failure below.
  const auto* type = google::protobuf::FieldDescriptorProto::descriptor()->FindFieldByName("type");
  const auto renderer = NewEnumValueRenderer(type);
  EXPECT_EQ(Shown(*renderer, Value::Enum(9)), "TYPE_STRING");
  EXPECT_EQ(Read(*renderer, "TYPE_BYTES").get<EnumNumber>()->number, 12);
  EXPECT_EQ(FormatError(*renderer, Value::Enum(0)),
            "cannot get enum google.protobuf.FieldDescriptorProto.Type variant of number 0");
  EXPECT_EQ(ParseError(*renderer, One("TYPE_NOPE")),
            "cannot parse TYPE_NOPE as enum on field google.protobuf.FieldDescriptorProto.Type");
  EXPECT_EQ(ParseError(*renderer, {}), "expected single screen: []");
  // The number 9 is declared, but a plain int32 is still refused: the value must hold an
  // EnumNumber.
  EXPECT_EQ(FormatError(*renderer, Value::Int32(9)), "expected enum value, got int32");

  // Zero is not special in itself; it is shown when the enum declares it.
  const auto kinds = NewEnumValueRenderer(vyrop::test::aminojson::Holder::descriptor()->FindFieldByName("kinds"));
  EXPECT_EQ(Shown(*kinds, Value::Enum(0)), "KIND_UNSPECIFIED");
  // The wrong kind of field is caught when the renderer is made, before any value is seen.
  EXPECT_PROGRAM_STOP(NewEnumValueRenderer(ScalarField("u64")), "expected enum field, got uint64");
}

}  // namespace
}  // namespace sdk::x::tx::signing::textual
