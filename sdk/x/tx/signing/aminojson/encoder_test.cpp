/*
 * Checks the encoder by building small messages, encoding them and comparing the result as text,
 * so key order, quoting and spacing are all fixed. Most tests go through a helper that makes a new
 * encoder per call and turns a failure into an "error: " string, which lets one table mix good and
 * bad inputs. In the expected texts of the test holder message, "coins", "kept" and "tags" turn up
 * even when unset, because they are written when empty; its other unset fields are left out.
 */
#include "sdk/x/tx/signing/aminojson/encoder.h"

#include <google/protobuf/any.pb.h>
#include <google/protobuf/duration.pb.h>
#include <google/protobuf/timestamp.pb.h>
#include <gtest/gtest.h>

#include "platform/json.h"

#include "sdk/x/tx/signing/aminojson/builtin.h"
#include "vyrop/test/aminojson.pb.h"

namespace sdk::x::tx::signing::aminojson {
namespace {

namespace t = vyrop::test::aminojson;

// The output, or "error: " and the failure text.
std::string Json(const google::protobuf::Message& message, void (*set)(EncoderOptions&) = nullptr) {
  // `set` is a plain function pointer, so a lambda passed here can change options but cannot
  // capture locals of the test.
  EncoderOptions options;
  if (set) set(options);
  auto bytes = NewEncoder(options).Marshal(message);
  // Encoded JSON cannot begin with this prefix, so a failure never matches an expected output by
  // accident.
  if (!bytes) return "error: " + bytes.error().text();
  return platform::ToString(*bytes);
}

void AddCoin(t::Send& send, const std::string& denom, const std::string& amount) {
  auto* coin = send.add_amount();
  coin->set_denom(denom);
  coin->set_amount(amount);
}

// The type URL is set by hand as "/" plus the full name; PackFrom would put "type.googleapis.com/"
// in front by default.
google::protobuf::Any Pack(const google::protobuf::Message& message) {
  google::protobuf::Any any;
  any.set_type_url("/" + message.GetDescriptor()->full_name());
  any.set_value(message.SerializeAsString());
  return any;
}

TEST(AminoJSON, TopLevelMessageWithAminoNameIsWrapped) {
  t::Send send;
  send.set_from_address("cosmos1from");
  send.set_to_address("cosmos1to");
  AddCoin(send, "uatom", "10");
  AddCoin(send, "stake", "");
  EXPECT_EQ(Json(send),
            R"({"type":"cosmos-sdk/MsgSend","value":{"amount":[{"amount":"10","denom":"uatom"},)"
            R"({"amount":"0","denom":"stake"}],"from_address":"cosmos1from","to_address":"cosmos1to"}})");
  // The option changes just the "type" text of the wrapper; the value stays the same, including
  // the empty amount written as "0".
  EXPECT_EQ(Json(send, [](EncoderOptions& o) { o.AminoNameAsTypeURL = true; }),
            R"({"type":"/vyrop.test.aminojson.Send","value":{"amount":[{"amount":"10","denom":"uatom"},)"
            R"({"amount":"0","denom":"stake"}],"from_address":"cosmos1from","to_address":"cosmos1to"}})");
}

// Here the empty coin list is [], while the holder's "coins" list is null when empty. The empty
// addresses are dropped.
TEST(AminoJSON, EmptyLegacyCoinsAreAnEmptyArray) {
  EXPECT_EQ(Json(t::Send()), R"({"type":"cosmos-sdk/MsgSend","value":{"amount":[]}})");
}

// Send has an amino name, yet as a plain field it gets no {"type","value"} wrapper; that is kept
// for the top level, for oneof members and for Any content. The 32-bit `small` is a bare number,
// while `kept` is quoted.
TEST(AminoJSON, NestedMessageHasNoWrapperAndEmptyFieldsFollowTheirOptions) {
  t::Holder holder;
  holder.mutable_send()->set_from_address("a");
  holder.set_small(5);
  EXPECT_EQ(Json(holder), R"({"coins":null,"kept":"0","send":{"amount":[],"from_address":"a"},"small":5,"tags":null})");
}

TEST(AminoJSON, CoinWithoutDenominationOrAmount) {
  cosmos::base::v1beta1::Coin coin;
  EXPECT_EQ(Json(coin), R"({"amount":"0"})");
  coin.set_denom("uatom");
  coin.set_amount("12");
  EXPECT_EQ(Json(coin), R"({"amount":"12","denom":"uatom"})");
}

TEST(AminoJSON, ScalarKinds) {
  t::Holder holder;
  holder.set_count(18446744073709551615ull);
  // Written as a subtraction because 9223372036854775808 does not fit in a long long, so the
  // smallest value cannot be spelled as one negated literal.
  holder.set_negative(-9223372036854775807ll - 1);
  holder.set_fixed(4294967295u);
  holder.set_small(-7);
  holder.set_flag(true);
  // The length 3 is needed because the data starts with a zero byte, which would end a C string at
  // once. The bytes 00 ff 10 become "AP8Q" in base64.
  holder.set_blob(std::string("\x00\xff\x10", 3));
  holder.set_kind(t::KIND_ONE);
  holder.add_kinds(t::KIND_ONE);
  // The value 7 has no name in the enumeration, so it stays the number 7 even when EnumsAsString
  // is on.
  holder.add_kinds(static_cast<t::Kind>(7));
  holder.add_tags("x");
  holder.add_tags("y");
  // This field is written under the key "a_first", and sorting uses that key: it lands before
  // "blob".
  holder.set_renamed("first");
  const std::string common =
      R"("blob":"AP8Q","coins":null,"count":"18446744073709551615","fixed":4294967295,"flag":true,)";
  EXPECT_EQ(Json(holder), R"({"a_first":"first",)" + common +
                              R"("kept":"0","kind":1,"kinds":[1,7],"negative":"-9223372036854775808",)"
                              R"("small":-7,"tags":["x","y"]})");
  EXPECT_EQ(Json(holder, [](EncoderOptions& o) { o.EnumsAsString = true; }),
            R"({"a_first":"first",)" + common +
                R"("kept":"0","kind":"KIND_ONE","kinds":["KIND_ONE",7],"negative":"-9223372036854775808",)"
                R"("small":-7,"tags":["x","y"]})");
}

// Neither the order of the setters nor the key text matters here: `memo` is set last but comes out
// before "a_first".
TEST(AminoJSON, DescriptorOrderWhenNotSorted) {
  t::Holder holder;
  holder.set_small(1);
  holder.set_renamed("r");
  holder.set_memo("m");
  EXPECT_EQ(Json(holder, [](EncoderOptions& o) { o.DoNotSortFields = true; }),
            R"({"tags":null,"kept":"0","small":1,"memo":"m","a_first":"r","coins":null})");
}

TEST(AminoJSON, StringsAreEscaped) {
  t::Holder holder;
  static const char kMemo[] = "<a&b>\"\\\b\f\n\r\t\x01\x1f/\xe2\x80\xa8\xe2\x80\xa9\xff\xc3\xa9";
  // sizeof counts the terminating zero of the array, so one is taken off to keep it out of the
  // memo.
  holder.set_memo(std::string(kMemo, sizeof kMemo - 1));
  EXPECT_EQ(Json(holder),
            R"({"coins":null,"kept":"0","memo":"\u003ca\u0026b\u003e\"\\\b\f\n\r\t\u0001\u001f/\u2028\u2029\ufffd)"
            "\xc3\xa9"
            R"(","tags":null})");
}

TEST(AminoJSON, OneofMembersAreWrappedAndAnEmptyOneofIsNullOnce) {
  t::StakeAuthorization auth;
  auth.mutable_allow_list()->add_address("cosmosvaloper1x");
  auth.set_authorization_type(1);
  EXPECT_EQ(Json(auth), R"({"type":"cosmos-sdk/StakeAuthorization","value":{"Validators":)"
                        R"({"type":"cosmos-sdk/StakeAuthorization/AllowList","value":{"allow_list":)"
                        R"({"address":["cosmosvaloper1x"]}}},"authorization_type":1}})");
  // This clears the oneof as a whole. Both members are then unset, yet "Validators":null appears
  // once and not once per member.
  auth.clear_validators();
  EXPECT_EQ(Json(auth), R"({"type":"cosmos-sdk/StakeAuthorization","value":{"Validators":null,"authorization_type":1}})");
  // A member set to its empty value still counts as set.
  auth.mutable_deny_list();
  EXPECT_EQ(Json(auth), R"({"type":"cosmos-sdk/StakeAuthorization","value":{"Validators":)"
                        R"({"type":"cosmos-sdk/StakeAuthorization/DenyList","value":{"deny_list":{}}},)"
                        R"("authorization_type":1}})");
}

TEST(AminoJSON, Failures) {
  t::Floats floats;
  floats.set_d(1.5);
  t::Mapped mapped;
  (*mapped.mutable_counts())["a"] = 1;
  struct Case {
    const google::protobuf::Message* message;
    const char* text;
  };
  // These three stay empty: their errors come from the field options or the missing key field, not
  // from any content. The double and the map above are given content.
  const t::BadOneof badOneof;
  const t::MissingMessage missing;
  const t::NoKey noKey;
  const Case cases[] = {
      {&badOneof, "error: field a within a oneof must have the amino.oneof_type_name option set"},
      {&missing, "error: not supported: dont_omit_empty=true on invalid (nil?) message field: send"},
      {&floats, "error: unknown type double"},
      {&mapped, "error: maps are not supported"},
      {&noKey, "error: message encoder for key_field: no field named \"key\" found"},
  };
  for (const auto& c : cases) EXPECT_EQ(Json(*c.message), c.text) << c.message->GetTypeName();
  // Json takes a reference and cannot express a null message, so the pointer overload is called
  // directly.
  auto nil = NewEncoder().Marshal(nullptr);
  ASSERT_FALSE(nil);
  EXPECT_EQ(nil.error().text(), "nil message");
}

TEST(AminoJSON, MapsWhenAsked) {
  t::Mapped mapped;
  (*mapped.mutable_counts())["b"] = -2;
  (*mapped.mutable_counts())["a"] = 9007199254740993;
  (*mapped.mutable_counts())["<"] = 0;
  (*mapped.mutable_flags())[10] = true;
  (*mapped.mutable_flags())[9] = false;
  // Keys are sorted as text, whatever the order of insertion: "<" comes before "a", and "10"
  // before "9". Zero and false entries are kept. Map integers are bare numbers, even
  // 9007199254740993, which is 2^53 + 1, unlike 64-bit message fields, which are quoted.
  EXPECT_EQ(Json(mapped, [](EncoderOptions& o) { o.MarshalMappings = true; }),
            R"({"counts":{"\u003c":0,"a":9007199254740993,"b":-2},"flags":{"10":true,"9":false}})");
}

TEST(AminoJSON, KeyField) {
  t::Key key;
  // An empty key gives null, not an empty string, and a set one gives a bare base64 string in
  // place of an object.
  EXPECT_EQ(Json(key), "null");
  key.set_key("\x01\x02\x03");
  EXPECT_EQ(Json(key), R"("AQID")");
  t::Holder holder;
  holder.mutable_packed()->CopyFrom(Pack(key));
  EXPECT_EQ(Json(holder), R"({"coins":null,"kept":"0","packed":{"type":"/vyrop.test.aminojson.Key","value":"AQID"},)"
                          R"("tags":null})");
}

TEST(AminoJSON, AnyContentIsAlwaysWrapped) {
  t::Send send;
  send.set_from_address("a");
  t::Holder holder;
  holder.mutable_packed()->CopyFrom(Pack(send));
  *holder.add_packed_list() = Pack(send);
  cosmos::base::v1beta1::Coin coin;
  coin.set_denom("d");
  *holder.add_packed_list() = Pack(coin);
  // Send is wrapped under its amino name. Coin has none, so its type name with a leading slash is
  // used instead.
  EXPECT_EQ(Json(holder),
            R"({"coins":null,"kept":"0","packed":{"type":"cosmos-sdk/MsgSend","value":{"amount":[],"from_address":"a"}},)"
            R"("packed_list":[{"type":"cosmos-sdk/MsgSend","value":{"amount":[],"from_address":"a"}},)"
            R"({"type":"/cosmos.base.v1beta1.Coin","value":{"amount":"0","denom":"d"}}],"tags":null})");
  // A top-level Any has no name of its own; its content is wrapped.
  EXPECT_EQ(Json(Pack(coin), [](EncoderOptions& o) { o.AminoNameAsTypeURL = true; }),
            R"({"type":"/cosmos.base.v1beta1.Coin","value":{"amount":"0","denom":"d"}})");
}

TEST(AminoJSON, UnresolvableAny) {
  google::protobuf::Any any;
  any.set_type_url("/vyrop.test.Nope");
  EXPECT_EQ(Json(any), "error: can't resolve type URL /vyrop.test.Nope: proto: not found");
  any.set_type_url("");
  EXPECT_EQ(Json(any), "error: can't resolve type URL : proto: not found");
  any.set_type_url("/vyrop.test.aminojson.Send");
  // The type resolves this time, so the failure comes from parsing: a single ff is a varint whose
  // continuation bit promises another byte that isn't there.
  any.set_value("\xff");
  EXPECT_EQ(Json(any), "error: proto: cannot parse invalid wire-format data");
}

TEST(AminoJSON, Timestamps) {
  struct Case {
    int64_t seconds;
    int32_t nanos;
    const char* json;
  };
  // The fraction loses its trailing zeros, so 500000000 nanoseconds print as .5. Nanoseconds count
  // forward even before 1970: -1 second plus 1 gives 23:59:59.000000001. A full second or more is
  // carried over, so 1500000000 becomes 1.5 seconds; with INT64_MAX seconds that carry would
  // overflow and is an error.
  const Case cases[] = {
      {0, 0, R"("1970-01-01T00:00:00Z")"},
      {0, 500000000, R"("1970-01-01T00:00:00.5Z")"},
      {1700000000, 123456789, R"("2023-11-14T22:13:20.123456789Z")"},
      {-62135596800, 0, R"("0001-01-01T00:00:00Z")"},
      {253402300799, 999999999, R"("9999-12-31T23:59:59.999999999Z")"},
      {-1, 1, R"("1969-12-31T23:59:59.000000001Z")"},
      {0, 1500000000, R"("1970-01-01T00:00:01.5Z")"},
      {951782400, 0, R"("2000-02-29T00:00:00Z")"},
      {-62135596801, 0, R"("0000-12-31T23:59:59Z")"},
      {0, -1, "error: nanos must be non-negative on timestamp nanos: -1"},
      {INT64_MAX, 1000000000, "error: timestamp of 9223372036854775807 seconds and 1000000000 nanoseconds is out of range"},
  };
  for (const auto& c : cases) {
    google::protobuf::Timestamp ts;
    ts.set_seconds(c.seconds);
    ts.set_nanos(c.nanos);
    EXPECT_EQ(Json(ts), c.json) << c.seconds << " " << c.nanos;
  }
  t::Holder holder;
  // Touching the field makes it present with zero contents, so the epoch is written and the field
  // is not left out.
  holder.mutable_time();
  EXPECT_EQ(Json(holder), R"({"coins":null,"kept":"0","tags":null,"time":"1970-01-01T00:00:00Z"})");
}

TEST(AminoJSON, Durations) {
  struct Case {
    int64_t seconds;
    int32_t nanos;
    const char* json;
  };
  // The value is seconds times 10^9 plus nanoseconds, as a quoted integer: 1 and 5 give
  // 1000000005. The last row lands exactly on the smallest int64. In the row with 2000000000
  // nanoseconds the seconds alone would fit, but the sum would not.
  const Case cases[] = {
      {0, 0, R"("0")"},
      {1, 5, R"("1000000005")"},
      {-2, -500, R"("-2000000500")"},
      {9223372035, 0, R"("9223372035000000000")"},
      {9223372035, 854775807, R"("9223372035854775807")"},
      {9223372036, 0, "error: 9223372036 seconds would overflow an int64 when represented as nanoseconds"},
      {9223372035, 2000000000, "error: 9223372035 seconds would overflow an int64 when represented as nanoseconds"},
      {-9223372037, 0, "error: -9223372037 seconds would overflow an int64 when represented as nanoseconds"},
      {-9223372036, -854775808, R"("-9223372036854775808")"},
  };
  for (const auto& c : cases) {
    google::protobuf::Duration d;
    d.set_seconds(c.seconds);
    d.set_nanos(c.nanos);
    EXPECT_EQ(Json(d), c.json) << c.seconds << " " << c.nanos;
  }
}

TEST(AminoJSON, InlineJSON) {
  struct Case {
    std::string in;
    const char* out;
  };
  // The bytes are parsed and written anew: spaces go, keys are sorted at every depth, and the last
  // of two equal keys wins. Numbers pass through a double, so 12345678901234567890 comes out as
  // 12345678901234567000, and 1e400, too large for a double, is refused. Exponents appear from
  // 1e21 upwards and at 1e-7, while 1e20 and 0.000001 are spelled out.
  const Case cases[] = {
      {R"({"b":1,"a":[true,null,"x<"]})", R"({"json":{"a":[true,null,"x\u003c"],"b":1}})"},
      {R"( {"z":{"d":2,"c":1},"a":{}} )", R"({"json":{"a":{},"z":{"c":1,"d":2}}})"},
      {"12345678901234567890", R"({"json":12345678901234567000})"},
      {"[1e21,1e-7,0.000001,1.5,-0,1E2,1e20,123456789e-20,0.1]",
       R"({"json":[1e+21,1e-7,0.000001,1.5,-0,100,100000000000000000000,1.23456789e-12,0.1]})"},
      {R"({"k":1,"k":2})", R"({"json":{"k":2}})"},
      {"\"\xff\"", "{\"json\":\"\xef\xbf\xbd\"}"},
      {"[1e400]", "error: could not normalize JSON: invalid JSON bytes"},
      {"{", "error: could not normalize JSON: invalid JSON bytes"},
      {" ", "error: could not normalize JSON: invalid JSON bytes"},
      {"{} x", "error: could not normalize JSON: invalid JSON bytes"},
  };
  for (const auto& c : cases) {
    t::Inline value;
    value.set_json(c.in);
    EXPECT_EQ(Json(value), c.out) << c.in;
  }
  t::Inline text;
  // "{}" is valid JSON, so this error is about the field being a string and not bytes.
  text.set_text("{}");
  EXPECT_EQ(Json(text), "error: unsupported type string");
}

TEST(AminoJSON, InlineJSONNestingIsBounded) {
  const int limit = platform::json::kMaxDepth;
  t::Inline value;
  // Exactly `limit` nested arrays still pass; one more gives the same error as malformed text.
  value.set_json(std::string(limit, '[') + std::string(limit, ']'));
  EXPECT_EQ(Json(value), "{\"json\":" + std::string(limit, '[') + std::string(limit, ']') + "}");
  value.set_json(std::string(limit + 1, '[') + std::string(limit + 1, ']'));
  EXPECT_EQ(Json(value), "error: could not normalize JSON: invalid JSON bytes");
}

TEST(AminoJSON, IntegerAndDecimalScalars) {
  t::Numbers numbers;
  // The digits count units of 10^-18: 50000000000000000 becomes 0.05, padded to 18 decimals.
  // `dec_text` keeps its "1.5" as it is, and the integer "007" loses its leading zeros.
  numbers.set_dec("50000000000000000");
  numbers.set_dec_text("1.5");
  numbers.set_int_bytes("007");
  numbers.set_dec_bytes("-1500000000000000000");
  EXPECT_EQ(Json(numbers), R"({"dec":"0.050000000000000000","dec_bytes":"-1.500000000000000000","dec_text":"1.5",)"
                           R"("int_bytes":"7"})");
  // The message is reused, so it is cleared before each case; a field left over could change the
  // output or fail first.
  numbers.Clear();
  numbers.add_ints("1");
  EXPECT_EQ(Json(numbers), "error: unsupported type list");
  numbers.Clear();
  numbers.set_dec("1.5");
  // rfind from position 0 tests for a prefix. The rest of the text, the reason the decimal was
  // refused, is left open.
  EXPECT_EQ(Json(numbers).rfind(R"(error: failed to unmarshal for Amino JSON encoding; string "1.5" into Dec: )", 0), 0u)
      << Json(numbers);
  numbers.Clear();
  numbers.set_int_bytes("x");
  EXPECT_EQ(Json(numbers), "error: invalid integer: x");
}

TEST(AminoJSON, Indentation) {
  t::Send send;
  send.set_from_address("a");
  EXPECT_EQ(Json(send, [](EncoderOptions& o) { o.Indent = "  "; }),
            "{\n  \"type\": \"cosmos-sdk/MsgSend\",\n  \"value\": {\n    \"amount\": [],\n    \"from_address\": \"a\"\n  }\n}");
}

// The copy is made before the definition and still uses it, since copies share their tables
// through pointers. The new encoder also applies to a Coin inside a list, where it replaces the
// whole object.
TEST(AminoJSON, DefinedEncodingsAreSharedByCopies) {
  Encoder enc = NewEncoder();
  const Encoder copy = enc;
  enc.DefineTypeEncoding("cosmos.base.v1beta1.Coin", [](const Encoder&, const google::protobuf::Message&, std::string& out) {
    out += "\"coin\"";
    return platform::Ok();
  });
  t::Send send;
  AddCoin(send, "a", "1");
  auto bytes = copy.Marshal(send);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(platform::ToString(*bytes), R"({"type":"cosmos-sdk/MsgSend","value":{"amount":["coin"]}})");
}

TEST(AminoJSON, UpperCamelCase) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Separators such as "_", "-", "." and spaces vanish and start a new word, and so does a digit:
  // "a1b" gives "A1B". The "$" is dropped without starting a word, so "x$y" gives "Xy". Capitals
  // inside a word are lowered, as in "ABCDef" to "Abcdef".
  const Case cases[] = {
      {"sum", "Sum"},           {"validators", "Validators"}, {"foo_bar", "FooBar"}, {" foo-bar.baz ", "FooBarBaz"},
      {"ABCDef", "Abcdef"},     {"a1b", "A1B"},               {"x$y", "Xy"},         {"ID", "Id"},
      {"", ""},                 {"__a", "A"},
  };
  for (const auto& c : cases) EXPECT_EQ(UpperCamelCase(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace sdk::x::tx::signing::aminojson
