/*
 * Exercises the signer lookup of Context: which fields it reads and in which order, the texts it
 * refuses with, how deep it follows nested messages, and what Validate reports. A test takes a
 * context from Make, fills a message with texts from Acc or Val, and expects the bytes that Filled
 * gives for the same number. Shapes that need a schema of their own come from DynamicFiles, which
 * builds one file from descriptor text on top of the generated pool. Error texts are compared
 * whole, so rewording one in the context breaks a test here.
 */
#include "sdk/x/tx/signing/context.h"

#include <fmt/format.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include "sdk/types/bech32/bech32.h"
#include "sdk/types/bech32_codec.h"
#include "vyrop/test/signing.pb.h"

namespace sdk::x::tx::signing {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::DescriptorPool;
using google::protobuf::DynamicMessageFactory;
using google::protobuf::FileDescriptor;
using google::protobuf::FileDescriptorProto;
using google::protobuf::Message;
using platform::Bytes;

// Twenty equal bytes let one small number stand for an address: a signer written as Acc(3) must
// come back as Filled(3).
Bytes Filled(uint8_t byte) { return Bytes(20, byte); }
std::string Acc(uint8_t byte) { return *types::bech32::ConvertAndEncode("cosmos", Filled(byte)); }
// Carries the same bytes as Acc under another prefix, so a mix-up of the two codecs shows up as a
// prefix error and not as a wrong address.
std::string Val(uint8_t byte) { return *types::bech32::ConvertAndEncode("cosmosvaloper", Filled(byte)); }

// Sets just the two required codecs. The resolvers stay null and the depth stays zero, so a
// context built from this also covers the defaults.
Options Standard() {
  Options options;
  options.address_codec = std::make_shared<types::Bech32Codec>("cosmos");
  options.validator_address_codec = std::make_shared<types::Bech32Codec>("cosmosvaloper");
  return options;
}

// The default argument is evaluated anew on each call, so contexts share neither codecs nor cached
// signer functions between tests.
std::unique_ptr<Context> Make(Options options = Standard()) {
  auto context = NewContext(std::move(options));
  EXPECT_TRUE(context.has_value());
  return std::move(*context);
}

// Test-only schemas built at run time, for shapes the compiled schemas should not carry.
class DynamicFiles final : public ProtoFileResolver {
 public:
  // The generated pool is the underlay of pool_: names the built file does not define are looked
  // up there. That is how the text can import "vyrop/test/signing.proto" and use its messages as
  // field or method types.
  explicit DynamicFiles(const std::string& text_proto) : pool_(DescriptorPool::generated_pool()) {
    FileDescriptorProto proto;
    EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(text_proto, &proto));
    // BuildFile answers null when the text does not form a valid schema, for example when a type
    // name cannot be resolved, so a typing slip in a test schema is reported here.
    file_ = pool_.BuildFile(proto);
    EXPECT_NE(file_, nullptr);
  }
  platform::Result<const Descriptor*> FindDescriptorByName(std::string_view name) const override {
    if (const auto* d = pool_.FindMessageTypeByName(std::string(name))) return d;
    return platform::Error("proto: not found");
  }
  platform::Result<const FileDescriptor*> FindFileByPath(std::string_view path) const override {
    if (const auto* f = pool_.FindFileByName(std::string(path))) return f;
    return platform::Error("proto: not found");
  }
  // Visits the built file alone and not its imports, so Validate sees just the services written in
  // the test's own text. With a single file there is nothing to stop, and the visitor's answer is
  // not needed.
  void RangeFiles(const std::function<bool(const FileDescriptor&)>& visit) const override { visit(*file_); }

  // The message depends on the prototype held by factory_, so it must be destroyed before this
  // object.
  std::unique_ptr<Message> New(std::string_view name) {
    return std::unique_ptr<Message>(factory_.GetPrototype(pool_.FindMessageTypeByName(std::string(name)))->New());
  }

 private:
  // Declared before factory_ so that it is destroyed after it: the factory's prototypes refer to
  // descriptors owned by this pool.
  DescriptorPool pool_;
  const FileDescriptor* file_ = nullptr;
  DynamicMessageFactory factory_;
};

TEST(SigningContext, ConstructionNeedsBothCodecsAndDefaultsTheDepth) {
  // With both codecs absent the account codec is the one named, which fixes the order of the two
  // checks.
  Options none;
  EXPECT_EQ(NewContext(none).error().text(), "address codec is required");
  Options only_account;
  only_account.address_codec = Standard().address_codec;
  EXPECT_EQ(NewContext(only_account).error().text(), "validator address codec is required");

  struct Case { int option; int limit; };
  for (const Case c : {Case{0, 32}, Case{-5, 32}, Case{1, 1}, Case{40, 40}}) {
    Options options = Standard();
    options.max_recursion_depth = c.option;
    EXPECT_EQ(Make(options)->MaxRecursionDepth(), c.limit);
  }
  // Shared pointers compare by identity, so these two checks also need GlobalFiles and GlobalTypes
  // to hand out the same object on each call.
  const auto context = Make();
  EXPECT_EQ(context->FileResolver(), GlobalFiles());
  EXPECT_EQ(context->TypeResolver(), GlobalTypes());
}

TEST(SigningContext, ReadsSignerFieldsInOptionOrder) {
  const auto context = Make();
  // A repeated field gives one signer per element, in element order, before the next named field
  // is read: two from list, then one from single.
  vyrop::test::TwoSigners two;
  two.add_list(Acc(1));
  two.add_list(Acc(2));
  two.set_single(Acc(3));
  EXPECT_EQ(*context->GetSigners(two), (std::vector<Bytes>{Filled(1), Filled(2), Filled(3)}));

  // The signer field is itself a repeated message here, so each element is followed to its own
  // address, giving 4 and then 5.
  vyrop::test::Inputs inputs;
  inputs.add_inputs()->set_address(Acc(4));
  inputs.add_inputs()->set_address(Acc(5));
  EXPECT_EQ(*context->GetSigners(inputs), (std::vector<Bytes>{Filled(4), Filled(5)})) << "nested, repeated";

  vyrop::test::ValidatorSigner validator;
  validator.set_validator(Val(6));
  EXPECT_EQ(*context->GetSigners(validator), std::vector<Bytes>{Filled(6)});
}

TEST(SigningContext, RefusesWithTheTextsOfEachCause) {
  const auto context = Make();
  // The list holds a good address and single stays empty. The call fails as a whole, with no
  // partial list of signers.
  vyrop::test::TwoSigners empty_single;
  empty_single.add_list(Acc(1));
  vyrop::test::ValidatorSigner account_as_validator;
  account_as_validator.set_validator(Acc(1));
  // TwoSigners is accepted at the top level by the test above, but not as a nested message, where
  // exactly one signer field may be named.
  vyrop::test::DoubleNested double_nested;
  double_nested.mutable_inner()->set_single(Acc(1));
  // The reference member binds to the temporaries NoSigner() and BadSigners() below. Brace
  // initialization keeps them alive as long as the array; a constructor taking the reference would
  // leave it dangling after the declaration.
  struct Case { const Message& message; const char* error; };
  const Case cases[] = {
      {empty_single, "empty address string is not allowed"},
      {account_as_validator,
       "hrp does not match bech32 prefix: expected 'cosmosvaloper' got 'cosmos': internal logic error"},
      {double_nested, "nested cosmos.msg.v1.signer option in message vyrop.test.TwoSigners must contain only one value"},
      {vyrop::test::NoSigner(),
       "no cosmos.msg.v1.signer option found for message vyrop.test.NoSigner; use DefineCustomGetSigners to specify a "
       "custom getter"},
      {vyrop::test::BadSigners(), "field missing not found in message vyrop.test.BadSigners"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    for (int attempt = 0; attempt < 2; ++attempt) {  // a failure is not cached: the same error again
      const auto signers = context->GetSigners(c.message);
      ASSERT_FALSE(signers.has_value());
      EXPECT_EQ(signers.error().text(), c.error);
    }
  }
}

// The message is empty, so reading its fields would fail on the empty single address. Success with
// the one-byte signer 7 shows that the option was not consulted.
TEST(SigningContext, CustomFunctionWinsOverTheOption) {
  Options options = Standard();
  options.custom_get_signers["vyrop.test.TwoSigners"] = [](const Message&) -> platform::Result<std::vector<Bytes>> {
    return std::vector<Bytes>{Bytes{7}};
  };
  const auto context = Make(std::move(options));
  EXPECT_EQ(*context->GetSigners(vyrop::test::TwoSigners()), std::vector<Bytes>{Bytes{7}});
}

// A map is written in its descriptor form, a repeated field of an entry message with map_entry
// set, and a proto3 optional field as the sole member of its own oneof. Only the Msg service
// carries the service option. Query repeats NoSigner without it, so a visit to Query would add a
// second line to the error that the Validate test expects.
constexpr const char* kShapes = R"pb(
  name: "vyrop/test/signing_shapes.proto"
  package: "shapes"
  dependency: "vyrop/test/signing.proto"
  syntax: "proto3"
  message_type {
    name: "Counted"
    options { [cosmos.msg.v1.signer]: "count" }
    field { name: "count" number: 1 label: LABEL_OPTIONAL type: TYPE_UINT64 }
  }
  message_type {
    name: "Mapped"
    options { [cosmos.msg.v1.signer]: "by_name" }
    field { name: "by_name" number: 1 label: LABEL_REPEATED type: TYPE_MESSAGE type_name: ".shapes.Mapped.ByNameEntry" }
    nested_type {
      name: "ByNameEntry"
      options { map_entry: true }
      field { name: "key" number: 1 label: LABEL_OPTIONAL type: TYPE_STRING }
      field { name: "value" number: 2 label: LABEL_OPTIONAL type: TYPE_STRING }
    }
  }
  message_type {
    name: "OptionalText"
    options { [cosmos.msg.v1.signer]: "text" }
    field { name: "text" number: 1 label: LABEL_OPTIONAL type: TYPE_STRING oneof_index: 0 proto3_optional: true }
    oneof_decl { name: "_text" }
  }
  message_type {
    name: "Inner"
    options { [cosmos.msg.v1.signer]: "n" }
    field { name: "n" number: 1 label: LABEL_OPTIONAL type: TYPE_UINT64 }
  }
  message_type {
    name: "Outer"
    options { [cosmos.msg.v1.signer]: "inner" }
    field { name: "inner" number: 1 label: LABEL_OPTIONAL type: TYPE_MESSAGE type_name: ".shapes.Inner" }
  }
  message_type {
    name: "NestedMap"
    options { [cosmos.msg.v1.signer]: "inner" }
    field { name: "inner" number: 1 label: LABEL_OPTIONAL type: TYPE_MESSAGE type_name: ".shapes.Mapped" }
  }
  service {
    name: "Msg"
    options { [cosmos.msg.v1.service]: true }
    method { name: "Two" input_type: ".vyrop.test.TwoSigners" output_type: ".vyrop.test.NoSigner" }
    method { name: "None" input_type: ".vyrop.test.NoSigner" output_type: ".vyrop.test.NoSigner" }
    method { name: "Validator" input_type: ".vyrop.test.ValidatorSigner" output_type: ".vyrop.test.NoSigner" }
    method { name: "Count" input_type: ".shapes.Counted" output_type: ".vyrop.test.NoSigner" }
  }
  service {
    name: "Query"
    method { name: "None" input_type: ".vyrop.test.NoSigner" output_type: ".vyrop.test.NoSigner" }
  }
)pb";

// The messages stay empty, so each refusal comes from the field's type and not from its value.
// Counted and Outer both end at a uint64 field, yet the text is longer when that field is reached
// through a nested message.
TEST(SigningContext, RefusesFieldShapesItCannotRead) {
  DynamicFiles files(kShapes);
  // This context keeps the global resolvers, which do not know the shapes package. The lookup
  // still works because the message brings its own descriptor.
  const auto context = Make();
  struct Case { const char* type; const char* error; };
  const Case cases[] = {
      {"shapes.Counted", "unexpected field type uint64 for field count in message shapes.Counted"},
      {"shapes.Mapped", "cosmos.msg.v1.signer field by_name in message shapes.Mapped must not be a map or optional"},
      {"shapes.OptionalText", "cosmos.msg.v1.signer field text in message shapes.OptionalText must not be a map or optional"},
      {"shapes.Outer",
       "unexpected field type uint64 for field n in message shapes.Inner, only string and message type are supported"},
      {"shapes.NestedMap", "cosmos.msg.v1.signer field by_name in message shapes.Mapped must not be a map or optional"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const auto message = files.New(c.type);
    const auto signers = context->GetSigners(*message);
    ASSERT_FALSE(signers.has_value());
    EXPECT_EQ(signers.error().text(), c.error);
  }
}

// Top -> N0 -> ... -> N<levels-1>, whose string field holds the signer; N<k> sits at nesting depth k.
std::string Chain(int levels) {
  std::string text = R"pb(name: "vyrop/test/chain.proto" package: "chain" syntax: "proto3"
    message_type { name: "Top" options { [cosmos.msg.v1.signer]: "next" }
      field { name: "next" number: 1 label: LABEL_OPTIONAL type: TYPE_MESSAGE type_name: ".chain.N0" } })pb";
  // The last level holds the address and the others point one further: two levels give Top, N0
  // with a field of type N1, and N1 with addr. At least one level is needed, since Top refers to
  // N0 in any case.
  for (int i = 0; i < levels; ++i) {
    if (i + 1 < levels) {
      // Braces are doubled because fmt::format turns each pair into one; the text for Top above is
      // not formatted and has single ones.
      text += fmt::format(R"pb( message_type {{ name: "N{}" options {{ [cosmos.msg.v1.signer]: "next" }}
        field {{ name: "next" number: 1 label: LABEL_OPTIONAL type: TYPE_MESSAGE type_name: ".chain.N{}" }} }})pb",
                          i, i + 1);
    } else {
      text += fmt::format(R"pb( message_type {{ name: "N{}" options {{ [cosmos.msg.v1.signer]: "addr" }}
        field {{ name: "addr" number: 1 label: LABEL_OPTIONAL type: TYPE_STRING }} }})pb",
                          i);
    }
  }
  return text;
}

// The chain's type names repeat from call to call with different shapes, so each call builds its
// own pool and its own context with an empty cache.
platform::Result<std::vector<Bytes>> SignersThroughChain(int levels, int max_depth) {
  DynamicFiles files(Chain(levels));
  auto top = files.New("chain.Top");
  Message* at = top.get();
  // MutableMessage creates the submessage when it is absent, so the walk builds the chain as it
  // descends. After three steps with three levels it stands on N2, the one type that has addr.
  for (int i = 0; i < levels; ++i) at = at->GetReflection()->MutableMessage(at, at->GetDescriptor()->FindFieldByName("next"));
  at->GetReflection()->SetString(at, at->GetDescriptor()->FindFieldByName("addr"), Acc(9));
  Options options = Standard();
  options.max_recursion_depth = max_depth;
  return Make(std::move(options))->GetSigners(*top);
}

TEST(SigningContext, FollowsNestedMessagesToTheDepthLimit) {
  // The limit itself is still allowed: with a limit of 1, two levels end at N1 on depth 1 and
  // pass, while three end at N2 on depth 2 and fail. A max_depth of 0 selects the default of 32.
  struct Case { int levels; int max_depth; bool passes; };
  const Case cases[] = {
      {1, 0, true},
      {33, 0, true},   // depths 0 to 32
      {34, 0, false},  // depth 33
      {2, 1, true},
      {3, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.levels);
    const auto signers = SignersThroughChain(c.levels, c.max_depth);
    if (c.passes) {
      ASSERT_TRUE(signers.has_value()) << signers.error().text();
      EXPECT_EQ(*signers, std::vector<Bytes>{Filled(9)});
    } else {
      ASSERT_FALSE(signers.has_value());
      EXPECT_EQ(signers.error().text(), "maximum recursion depth exceeded");
    }
  }
}

TEST(SigningContext, ValidateJoinsEveryProblemOfTheMsgServices) {
  auto files = std::make_shared<DynamicFiles>(kShapes);
  Options options = Standard();
  options.file_resolver = files;
  // ValidatorSigner already names its signer by option, so this entry makes the conflicting pair
  // that Validate must report.
  options.custom_get_signers["vyrop.test.ValidatorSigner"] = [](const Message&) -> platform::Result<std::vector<Bytes>> {
    return std::vector<Bytes>{};
  };
  const auto context = Make(std::move(options));
  const auto result = context->Validate();
  ASSERT_FALSE(result.has_value());
  // The lines follow the method order of Msg: None, Validator, Count. Two has no problem and adds
  // no line.
  EXPECT_EQ(result.error().text(),
            "no cosmos.msg.v1.signer option found for message vyrop.test.NoSigner; use DefineCustomGetSigners to "
            "specify a custom getter\n"
            "a custom signer function as been defined for message vyrop.test.ValidatorSigner which already has a "
            "signer field defined with (cosmos.msg.v1.signer)\n"
            "unexpected field type uint64 for field count in message shapes.Counted");
  // The custom function still serves GetSigners; only Validate reports the pair.
  EXPECT_TRUE(context->GetSigners(vyrop::test::ValidatorSigner()).has_value());
}

}  // namespace
}  // namespace sdk::x::tx::signing
