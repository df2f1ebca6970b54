/*
 * Feeds hand-built wire bytes to the schema check and the descriptor check and compares the
 * outcome, mostly down to the exact error text. The small builders Field, Delimited, Concat and
 * AnyOf nest from the inside out, while NestedChain and AnyChain write very deep input into one
 * buffer. Schema checks resolve Any values through the registry in a Fixture; descriptor checks
 * look them up by name in the global files and need no registry. The global operator new is
 * replaced so that one test can bound how many bytes a check allocates.
 */
#include "sdk/codec/unknownproto/unknownproto.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "cosmos/tx/v1beta1/tx.pb.h"
#include "platform/wire.h"
#include "sdk/codec/types/interface.h"
#include "sdk/codec/types/interface_registry.h"
#include "vyrop/test/unknownproto.pb.h"

// Bytes allocated by this thread while it counts: to show what a check copies.
namespace {
// Set just around the call being measured. Being per thread, it keeps allocations made by other
// threads out of the total.
thread_local bool counting = false;
std::atomic<size_t> allocated{0};
}  // namespace

// Replaces allocation for the whole test binary, so with counting off it has to behave like the
// standard one. It must go to malloc and not to new, or it would call itself. malloc(0) may return
// null, which would be taken for exhausted memory, so a request for 0 bytes asks for 1.
void* operator new(size_t size) {
  if (counting) allocated += size;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// Not inlined: the compiler would otherwise see free() meet a pointer from operator new and warn.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace sdk::codec::unknownproto {
namespace {

using platform::Bytes;
using platform::wire::AppendDelimited;
using platform::wire::AppendFixed32;
using platform::wire::AppendFixed64;
using platform::wire::AppendTag;
using platform::wire::AppendVarint;
using platform::wire::WireType;

// A registry that resolves the test messages.
struct Fixture {
  Fixture() : registry(types::InterfaceRegistry::New()), resolver(*registry) {
    // These are the packed types the schema tests expect to resolve. "/vyrop.test.Missing" is
    // absent, which gives the tests a type URL that fails.
    registry->RegisterImplementations<types::Msg, vyrop::test::Nest, vyrop::test::Scalars>();
  }
  // Must stay above the resolver: members are initialised in declaration order, and the resolver
  // is built from *registry and keeps a reference to it. Destruction runs in reverse, so the
  // reference does not outlive the registry.
  std::unique_ptr<types::InterfaceRegistry> registry;
  RegistryResolver resolver;
};

// One complete field with the smallest useful value: 1 for the numeric wire types, length 0 for
// bytes. Field(6, kVarint) gives 30 01, since the tag is 6 * 8 + 0 = 48. An empty bytes value is
// valid as a string, an embedded message or a packed list alike. Other wire types get a tag with
// no value.
Bytes Field(uint32_t number, WireType type) {
  Bytes out;
  AppendTag(out, number, type);
  switch (type) {
    case WireType::kVarint: AppendVarint(out, 1); break;
    case WireType::kFixed64: AppendFixed64(out, 1); break;
    case WireType::kBytes: AppendVarint(out, 0); break;
    case WireType::kFixed32: AppendFixed32(out, 1); break;
    default: break;
  }
  return out;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& part : parts) platform::Append(out, part);
  return out;
}

// Wraps content as a length-delimited field, so nested calls read as a path: Delimited(1,
// Delimited(4, x)) puts x in field 4 of the message in field 1. Empty content still writes the
// field, with length 0.
Bytes Delimited(uint32_t number, const Bytes& content) {
  Bytes out;
  AppendDelimited(out, number, content);
  return out;
}

Bytes AnyOf(std::string_view type_url, const Bytes& value) {
  return Concat({Delimited(1, platform::ToBytes(type_url)), Delimited(2, value)});
}

// `levels` Nest messages around a Nest holding only a name: the named one sits `levels` below the top.
Bytes NestedChain(size_t levels) {
  // A length prefix comes before its content, so the sizes are worked out innermost first and the
  // prefixes are then written outermost first. Wrapping with Delimited at each level would copy
  // the content every time, quadratic work for 200000 levels. For 2 levels the sizes are 3, 5 and
  // 7, and the output is 0a 05 0a 03 12 01 78.
  const Bytes inner = Delimited(2, platform::ToBytes("x"));
  std::vector<size_t> sizes{inner.size()};
  for (size_t i = 0; i < levels; ++i) sizes.push_back(1 + platform::wire::VarintSize(sizes.back()) + sizes.back());
  Bytes out;
  out.reserve(sizes.back());
  for (size_t i = levels; i > 0; --i) {
    AppendTag(out, 1, WireType::kBytes);
    AppendVarint(out, sizes[i - 1]);
  }
  platform::Append(out, inner);
  return out;
}

// Nothing in these tests calls RegisterErrors, so both codes have to be registered before the
// tests run.
TEST(UnknownProto, TxCodespaceIsRegisteredAtStartUp) {
  EXPECT_TRUE(::sdk::types::errors::IsRegistered("tx", 1));
  EXPECT_TRUE(::sdk::types::errors::IsRegistered("tx", 2));
  EXPECT_EQ(ErrUnknownField.text(), "unknown protobuf field");
  EXPECT_EQ(ErrTxDecode.text(), "tx parse error");
}

// A tag keeps its wire type in the low 3 bits, so 0 to 7 covers every value that can arrive,
// including the two that protobuf does not define.
TEST(UnknownProto, WireTypeNames) {
  const char* names[] = {"varint", "fixed64", "bytes", "start_group", "end_group", "fixed32", "unknown type: 6",
                         "unknown type: 7"};
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(WireTypeName(i), names[i]);
}

// Tries every scalar field with four wire types. Numeric fields accept bytes as well as their own
// type, because a packed repeated field is length-delimited; string and bytes fields accept
// nothing else.
TEST(UnknownProto, KnownFieldsAcceptOnlyTheirWireTypes) {
  Fixture f;
  const vyrop::test::Scalars scalars;
  struct Case {
    uint32_t field;
    const char* name;
    const char* want;  // the wire type the field expects
    std::vector<WireType> accepted;
  };
  using W = WireType;
  const Case cases[] = {
      {1, "int32", "varint", {W::kVarint, W::kBytes}},    {2, "int64", "varint", {W::kVarint, W::kBytes}},
      {3, "uint32", "varint", {W::kVarint, W::kBytes}},   {4, "uint64", "varint", {W::kVarint, W::kBytes}},
      {5, "sint32", "varint", {W::kVarint, W::kBytes}},   {6, "sint64", "varint", {W::kVarint, W::kBytes}},
      {7, "bool", "varint", {W::kVarint, W::kBytes}},     {8, "enum", "varint", {W::kVarint, W::kBytes}},
      {9, "fixed64", "fixed64", {W::kFixed64, W::kBytes}}, {10, "sfixed64", "fixed64", {W::kFixed64, W::kBytes}},
      {11, "double", "fixed64", {W::kFixed64, W::kBytes}}, {12, "fixed32", "fixed32", {W::kFixed32, W::kBytes}},
      {13, "sfixed32", "fixed32", {W::kFixed32, W::kBytes}}, {14, "float", "fixed32", {W::kFixed32, W::kBytes}},
      {15, "string", "bytes", {W::kBytes}},               {16, "bytes", "bytes", {W::kBytes}},
  };
  // Indexed by the wire type's number. Slots 3 and 4 are the group types, which the loop below
  // does not try.
  const char* found_names[] = {"varint", "fixed64", "bytes", "", "", "fixed32"};
  for (const auto& c : cases) {
    for (const W type : {W::kVarint, W::kFixed64, W::kBytes, W::kFixed32}) {
      SCOPED_TRACE(std::string(c.name) + " as " + found_names[static_cast<int>(type)]);
      const auto result = RejectUnknownFields(Field(c.field, type), scalars, false, f.resolver);
      const bool accepted = std::find(c.accepted.begin(), c.accepted.end(), type) != c.accepted.end();
      if (accepted) {
        // The streamed text is evaluated just when the expectation fails, so error() is not called
        // on a successful result.
        EXPECT_TRUE(result.has_value()) << result.error().text();
        continue;
      }
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error().text(),
                fmt::format("Mismatched \"vyrop.test.Scalars\": {{TagNum: {}, GotWireType: \"{}\" != WantWireType: \"{}\"}}",
                            c.field, found_names[static_cast<int>(type)], c.want));
    }
  }
}

TEST(UnknownProto, PackedFloatsAndReservedWireTypes) {
  Fixture f;
  const vyrop::test::Scalars scalars;
  Bytes floats;
  AppendFixed32(floats, 0x3f800000);
  AppendFixed32(floats, 0x40000000);
  // Two 4-byte values in one length-delimited field: 8 bytes of content that the check has to
  // accept as a packed list.
  EXPECT_TRUE(RejectUnknownFieldsStrict(Delimited(17, floats), scalars, f.resolver).has_value());

  // A known field with the reserved wire type 6 names it in the mismatch.
  Bytes reserved;
  // The tag is built by hand as 15 * 8 + 6 = 126, a single byte with no value after it. Getting
  // the mismatch text and not an unexpected EOF shows that the wire type is compared before the
  // value is read.
  AppendVarint(reserved, (15u << 3) | 6);
  auto result = RejectUnknownFieldsStrict(reserved, scalars, f.resolver);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().text(),
            "Mismatched \"vyrop.test.Scalars\": {TagNum: 15, GotWireType: \"unknown type: 6\" != WantWireType: \"bytes\"}");

  // A message field written as a varint.
  result = RejectUnknownFieldsStrict(Field(1, WireType::kVarint), vyrop::test::Nest(), f.resolver);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().text(),
            "Mismatched \"vyrop.test.Nest\": {TagNum: 1, GotWireType: \"varint\" != WantWireType: \"bytes\"}");
}

// Non-critical fields are allowed throughout, to show that the permission does not excuse
// unreadable bytes. In the third case 0x12 is field 2 as bytes and claims 5 bytes where 1 is left.
TEST(UnknownProto, MalformedInput) {
  Fixture f;
  const cosmos::tx::v1beta1::TxBody body;
  struct Case {
    Bytes bytes;
    const char* want;
  };
  const Case cases[] = {
      {{0x80}, "invalid length"},                // a tag that never ends
      {{0x00}, "invalid length"},                // field number 0
      {{0x12, 0x05, 'a'}, "could not consume field value for tagNum: 2, wireType: \"bytes\"; unexpected EOF"},
      {{0x18, 0xff}, "could not consume field value for tagNum: 3, wireType: \"varint\"; unexpected EOF"},
      {{0x0a, 0x02, 0x08}, "could not consume field value for tagNum: 1, wireType: \"bytes\"; unexpected EOF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    const auto result = RejectUnknownFields(c.bytes, body, true, f.resolver);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().text(), c.want);
  }
  // A length of 2^64 - 1 is compared with what remains, never added to a position.
  Bytes huge = {0x12};
  // The tag and this ten-byte varint end at position 11. Adding 2^64 - 1 to 11 would wrap to 10,
  // an end that appears to lie inside the input.
  AppendVarint(huge, UINT64_MAX);
  const auto result = RejectUnknownFields(huge, body, true, f.resolver);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().text(), "could not consume field value for tagNum: 2, wireType: \"bytes\"; unexpected EOF");
}

TEST(UnknownProto, UnknownFieldsOfTheBody) {
  Fixture f;
  const cosmos::tx::v1beta1::TxBody body;
  struct Case {
    Bytes bytes;
    bool allow;
    const char* error;  // empty: passes
    bool seen;
  };
  // Permission matters just for numbers with bit 1024 set: 1030 is 1024 + 6 and 3072 is 2048 +
  // 1024, while 6 and 100 lack the bit and fail either way. Declared fields are looked up first,
  // so 2047 passes without permission and is not reported as seen. Fields may come in any order,
  // and empty input passes.
  const Case cases[] = {
      {Field(6, WireType::kVarint), false, "errUnknownField \"cosmos.tx.v1beta1.TxBody\": {TagNum: 6, WireType:\"varint\"}", false},
      {Field(6, WireType::kVarint), true, "errUnknownField \"cosmos.tx.v1beta1.TxBody\": {TagNum: 6, WireType:\"varint\"}", false},
      {Field(100, WireType::kBytes), true, "errUnknownField \"cosmos.tx.v1beta1.TxBody\": {TagNum: 100, WireType:\"bytes\"}", false},
      {Field(1030, WireType::kVarint), false, "errUnknownField \"cosmos.tx.v1beta1.TxBody\": {TagNum: 1030, WireType:\"varint\"}", false},
      {Field(1030, WireType::kVarint), true, "", true},
      {Field(3072, WireType::kFixed32), true, "", true},
      {Delimited(2047, AnyOf("/vyrop.test.Nest", {})), false, "", false},  // a known field with the bit set
      {Concat({Field(3, WireType::kVarint), Field(2, WireType::kBytes)}), false, "", false},
      {{}, false, "", false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const auto& c = cases[i];
    const auto result = RejectUnknownFields(c.bytes, body, c.allow, f.resolver);
    // Tests the first character, so an empty string marks a case that should pass. The seen flag
    // is compared for those cases alone, as a failed result carries no flag.
    if (*c.error != '\0') {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error().text(), c.error);
      continue;
    }
    ASSERT_TRUE(result.has_value()) << result.error().text();
    EXPECT_EQ(*result, c.seen);
  }
}

TEST(UnknownProto, DescendsIntoMessagesAndAnys) {
  Fixture f;
  const cosmos::tx::v1beta1::TxBody body;
  const Bytes non_critical = Field(1030, WireType::kVarint);
  const Bytes nest_with_non_critical = Concat({Delimited(2, platform::ToBytes("n")), non_critical});

  // An unknown non-critical field inside the first message is accepted with permission, and seen.
  const Bytes body_bytes = Delimited(1, AnyOf("/vyrop.test.Nest", nest_with_non_critical));
  // The unknown field sits in the packed Nest, two messages below the body, yet the flag reaches
  // the caller. The strict check refuses the same bytes and names the inner type, not TxBody.
  auto seen = RejectUnknownFields(body_bytes, body, true, f.resolver);
  ASSERT_TRUE(seen.has_value()) << seen.error().text();
  EXPECT_TRUE(*seen);
  auto strict = RejectUnknownFieldsStrict(body_bytes, body, f.resolver);
  ASSERT_FALSE(strict.has_value());
  EXPECT_EQ(strict.error().text(), "errUnknownField \"vyrop.test.Nest\": {TagNum: 1030, WireType:\"varint\"}");

  struct Case {
    Bytes bytes;
    const char* want;
  };
  // The first case goes from the body to the Any, its Nest, the Nest in field 1 and the Scalars in
  // field 4, where 40 is undeclared. Each error names the message that holds the bad field, so the
  // text also proves how far the walk got.
  const Case cases[] = {
      // A critical unknown field two messages down, through a nested message and an Any.
      {Delimited(1, AnyOf("/vyrop.test.Nest", Delimited(1, Delimited(4, Field(40, WireType::kVarint))))),
       "errUnknownField \"vyrop.test.Scalars\": {TagNum: 40, WireType:\"varint\"}"},
      // An Any inside a message inside an Any.
      {Delimited(1, AnyOf("/vyrop.test.Nest", Delimited(3, AnyOf("/vyrop.test.Scalars", Field(99, WireType::kFixed64))))),
       "errUnknownField \"vyrop.test.Scalars\": {TagNum: 99, WireType:\"fixed64\"}"},
      {Delimited(1, AnyOf("/vyrop.test.Missing", {})), "unable to resolve type URL /vyrop.test.Missing"},
      {Delimited(1, Concat({AnyOf("/vyrop.test.Nest", {}), Field(3, WireType::kVarint)})),
       "errUnknownField \"google.protobuf.Any\": {TagNum: 3, WireType:\"varint\"}"},
      // An empty Any still names a type, and "" names none.
      {Delimited(1, {}), "unable to resolve type URL "},
      // The Any itself is checked before its type URL is resolved.
      {Delimited(1, Concat({AnyOf("/vyrop.test.Missing", {}), Field(1030, WireType::kVarint)})),
       "errUnknownField \"google.protobuf.Any\": {TagNum: 1030, WireType:\"varint\"}"},
      // A wrong wire type below a timestamp.
      {Delimited(5, Field(1, WireType::kFixed32)),
       "Mismatched \"google.protobuf.Timestamp\": {TagNum: 1, GotWireType: \"fixed32\" != WantWireType: \"varint\"}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    const auto result = RejectUnknownFieldsStrict(c.bytes, body, f.resolver);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().text(), c.want);
  }
}

// The top message uses up one unit of the budget, so 9999 levels below it make 10000 messages and
// pass, while one more level fails. Both checks have to agree on this boundary.
TEST(UnknownProto, NestingDepthIsBounded) {
  Fixture f;
  const vyrop::test::Nest nest;
  const auto deepest_allowed = RejectUnknownFieldsStrict(NestedChain(kRecursionLimit - 1), nest, f.resolver);
  EXPECT_TRUE(deepest_allowed.has_value()) << deepest_allowed.error().text();
  const auto too_deep = RejectUnknownFieldsStrict(NestedChain(kRecursionLimit), nest, f.resolver);
  ASSERT_FALSE(too_deep.has_value());
  EXPECT_EQ(too_deep.error().text(), "recursion limit reached");
  // Far deeper input costs no native stack either.
  EXPECT_FALSE(RejectUnknownFieldsStrict(NestedChain(200000), nest, f.resolver).has_value());

  const auto files = x::tx::signing::GlobalFiles();
  EXPECT_TRUE(RejectUnknownFieldsByDescriptor(NestedChain(kRecursionLimit - 1), *nest.GetDescriptor(), false, *files)
                  .has_value());
  const auto by_descriptor =
      RejectUnknownFieldsByDescriptor(NestedChain(kRecursionLimit), *nest.GetDescriptor(), false, *files);
  ASSERT_FALSE(by_descriptor.has_value());
  EXPECT_EQ(by_descriptor.error().text(), "recursion limit reached");
  // The caller's budget counts: three levels need a budget of four.
  EXPECT_TRUE(RejectUnknownFieldsByDescriptor(NestedChain(3), *nest.GetDescriptor(), false, *files, 4).has_value());
  EXPECT_FALSE(RejectUnknownFieldsByDescriptor(NestedChain(3), *nest.GetDescriptor(), false, *files, 3).has_value());
}

// `levels` Nest messages, each packing the next in its Any, around a Nest whose scalars hold `payload`.
Bytes AnyChain(size_t levels, const Bytes& payload) {
  // Sizes are computed innermost first and written outermost first, as in NestedChain, but each
  // level needs two: the packed value and the Any around it.
  const Bytes type_url = Delimited(1, platform::ToBytes("/vyrop.test.Nest"));
  const Bytes inner = Delimited(4, Delimited(16, payload));
  std::vector<size_t> values{inner.size()};  // the packed value at each level, innermost first
  std::vector<size_t> anys;
  for (size_t i = 0; i < levels; ++i) {
    // With a 1 MiB payload a level adds 26 bytes: 18 for the type URL field, 4 for the tag and
    // length of the value, and 4 for those of the Any on the next line.
    anys.push_back(type_url.size() + 1 + platform::wire::VarintSize(values.back()) + values.back());
    values.push_back(1 + platform::wire::VarintSize(anys.back()) + anys.back());
  }
  Bytes out;
  out.reserve(values.back());
  for (size_t i = levels; i > 0; --i) {
    AppendTag(out, 3, WireType::kBytes);
    AppendVarint(out, anys[i - 1]);
    platform::Append(out, type_url);
    AppendTag(out, 2, WireType::kBytes);
    AppendVarint(out, values[i - 1]);
  }
  platform::Append(out, inner);
  return out;
}

TEST(UnknownProto, WalksNestedAnysWithoutCopyingTheirValues) {
  Fixture f;
  const vyrop::test::Nest nest;
  const auto files = x::tx::signing::GlobalFiles();
  // The whole chain is 1061585 bytes, of which 500 levels add just 13000. One copy of the value
  // per level would therefore allocate about 500 MiB, far above the bound of one input size.
  const Bytes chain = AnyChain(500, Bytes(1 << 20, 7));
  for (const bool by_descriptor : {false, true}) {
    SCOPED_TRACE(by_descriptor);
    allocated = 0;
    // The input and the files are built before this point and so are not counted. Counting stops
    // before the assertions, which may allocate too.
    counting = true;
    const auto result = by_descriptor ? RejectUnknownFieldsByDescriptor(chain, *nest.GetDescriptor(), false, *files)
                                      : RejectUnknownFields(chain, nest, false, f.resolver);
    counting = false;
    ASSERT_TRUE(result.has_value()) << result.error().text();
    // A copy of the packed value at every level would come to hundreds of times the input.
    EXPECT_LT(allocated.load(), chain.size());
  }
}

TEST(UnknownProto, DescriptorCheck) {
  const auto files = x::tx::signing::GlobalFiles();
  const auto& body = *cosmos::tx::v1beta1::TxBody::descriptor();

  auto unknown = RejectUnknownFieldsByDescriptor(Field(6, WireType::kVarint), body, true, *files);
  ASSERT_FALSE(unknown.has_value());
  // Callers can recognise this failure by its registered error, not just by its text, so wrapping
  // has to keep ErrUnknownField reachable.
  EXPECT_TRUE(::sdk::types::errors::Is(unknown.error(), ErrUnknownField));
  EXPECT_EQ(unknown.error().text(),
            "cosmos.tx.v1beta1.TxBody: {TagNum: 6, WireType:\"varint\"}: unknown protobuf field");

  auto non_critical = RejectUnknownFieldsByDescriptor(Field(1030, WireType::kVarint), body, true, *files);
  ASSERT_TRUE(non_critical.has_value());
  EXPECT_TRUE(*non_critical);
  EXPECT_FALSE(RejectUnknownFieldsByDescriptor(Field(1030, WireType::kVarint), body, false, *files).has_value());

  // Wire types of known scalar fields are not compared: a memo written as a varint passes.
  EXPECT_TRUE(RejectUnknownFieldsByDescriptor(Field(2, WireType::kVarint), body, false, *files).has_value());

  // A message field must be length-delimited, at the top and inside an Any alike.
  struct Case { Bytes input; const char* field; };
  // 0x28 is field 5 as a varint. Read as a length, 7 would run past the end but 0 would look like
  // an empty message, so both are here to show that the wire type itself is tested.
  const Case mismatched[] = {
      {{0x28, 0x07}, "cosmos.tx.v1beta1.TxBody.timeout_timestamp"},
      {{0x28, 0x00}, "cosmos.tx.v1beta1.TxBody.timeout_timestamp"},
      {Field(5, WireType::kFixed64), "cosmos.tx.v1beta1.TxBody.timeout_timestamp"},
      {Field(5, WireType::kFixed32), "cosmos.tx.v1beta1.TxBody.timeout_timestamp"},
      {Field(1, WireType::kVarint), "cosmos.tx.v1beta1.TxBody.messages"},
      {Delimited(1, AnyOf("/vyrop.test.Nest", Field(4, WireType::kVarint))), "vyrop.test.Nest.scalars"},
  };
  for (const auto& c : mismatched) {
    SCOPED_TRACE(c.field);
    auto refused = RejectUnknownFieldsByDescriptor(c.input, body, true, *files);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().text(), std::string("length prefix > len(fieldBytes) for nested message: ") + c.field);
  }
  // The counterpart of the cases above: the same field with wire type bytes and length 0 is a
  // valid empty message.
  EXPECT_TRUE(RejectUnknownFieldsByDescriptor(Delimited(5, {}), body, false, *files).has_value());

  // Any values are found by name through the files, one leading "/" dropped or none.
  const Bytes scalars_with_unknown = Field(99, WireType::kVarint);
  for (const char* url : {"/vyrop.test.Scalars", "vyrop.test.Scalars"}) {
    SCOPED_TRACE(url);
    auto nested = RejectUnknownFieldsByDescriptor(Delimited(1, AnyOf(url, scalars_with_unknown)), body, false, *files);
    ASSERT_FALSE(nested.has_value());
    EXPECT_EQ(nested.error().text(), "vyrop.test.Scalars: {TagNum: 99, WireType:\"varint\"}: unknown protobuf field");
  }
  auto missing = RejectUnknownFieldsByDescriptor(Delimited(1, AnyOf("/vyrop.test.Missing", {})), body, false, *files);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().text(), "proto: not found");
  // An Any without a type URL is not skipped: the empty name is looked up and fails just like an
  // unregistered one.
  auto empty_url = RejectUnknownFieldsByDescriptor(Delimited(1, {}), body, false, *files);
  ASSERT_FALSE(empty_url.has_value());
  EXPECT_EQ(empty_url.error().text(), "proto: not found");

  auto truncated = RejectUnknownFieldsByDescriptor(Bytes{0x12, 0x03, 'a'}, body, false, *files);
  ASSERT_FALSE(truncated.has_value());
  EXPECT_EQ(truncated.error().text(), "could not consume field value for tagNum: 2, wireType: \"bytes\"; unexpected EOF");
}

}  // namespace
}  // namespace sdk::codec::unknownproto
